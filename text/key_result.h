// What a key's operation from a mode's dispatch table tells the handler that
// ran it.
#pragma once

#include <cstdint>

namespace scrivon {

enum class KeyResult : uint8_t {
  Done = 0,
  // the handler starts editing its line again (INPUT's new line, the
  // command field with a recalled command)
  EditLineAgain = 1,
};

}  // namespace scrivon
