// What every layer reads of the session: which input handler runs, the one
// INPUT mode goes back to, whether the text is only being viewed, and the
// charset of the text.
#pragma once

#include <cstdint>

#include "state/edit_mode.h"

namespace scrivon {

// how the bytes of a file meet the code page 437 bytes of the text
enum class Charset : uint8_t {
  Cp437,  // file bytes are text bytes
  Utf8    // characters with a code page 437 form are that byte; others keep
          // their UTF-8 bytes
};

struct SessionState {
  EditMode edit_mode = EditMode::Options;
  // the mode to resume when INPUT mode ends
  EditMode ReturnMode = EditMode::Command;
  uint8_t ViewDisplay = 0;
  // the text's charset, decided when the input is opened; typed characters,
  // pastes and every file written from the text follow it
  Charset charset = Charset::Cp437;
};

}  // namespace scrivon
