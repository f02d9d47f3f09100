// The modes of the session, read by every layer: which input handler runs,
// the one INPUT mode goes back to, and whether the text is only being viewed.
#pragma once

#include <cstdint>

#include "state/edit_mode.h"

namespace scrivon {

struct SessionState {
  EditMode edit_mode = EditMode::Options;
  // the mode to resume when INPUT mode ends
  EditMode ReturnMode = EditMode::Command;
  uint8_t ViewDisplay = 0;
};

}  // namespace scrivon
