#pragma once

#include <cstdint>

namespace scrivon {

// which input handler runs next
enum class EditMode : uint8_t {
  Exit = 0,
  Options = 1,
  Text = 2,
  Input = 3,
  Line = 4,
  Command = 5,
  Terminated = 6,
  View = 7,
};

}  // namespace scrivon
