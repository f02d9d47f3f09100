// What the line editor keeps between calls: the characters removed by
// Delete, Backspace and End, for recall with Esc.
#pragma once

#include <array>
#include <cstdint>

namespace scrivon {

inline constexpr int kDeletedCharsSize = 254;

struct EditFieldState {
  // newest character at the highest index; when full, the oldest (index 0)
  // makes room
  std::array<uint8_t, kDeletedCharsSize> DeletedChars{};
  uint8_t deleted_count = 0;

  void ClearDeletedChars() { deleted_count = 0; }
  void PushDeleted(uint8_t c) {
    if (deleted_count == kDeletedCharsSize) {
      for (int i = 1; i < kDeletedCharsSize; ++i) DeletedChars[i - 1] = DeletedChars[i];
      --deleted_count;
    }
    DeletedChars[deleted_count++] = c;
  }
  // the newest character, or 0 when the store is empty
  uint8_t PopDeleted() { return deleted_count == 0 ? 0 : DeletedChars[--deleted_count]; }
};

}  // namespace scrivon
