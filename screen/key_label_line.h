// The key-label line (the bottom row): the labels of the current key set and the
// keyboard-state letters.
#pragma once

#include <cstdint>

namespace scrivon {

struct ScreenContext;

// the key-label template at the bottom row, column 1, whatever the row shows; the
// guarded redraw is RestoreRow25
void DrawKeyLabelLine(ScreenContext& ed);
// the keyboard-state letters alone at the bottom row, column 77
void DrawKeyboardState(ScreenContext& ed);
void SetKeyboardStateLetters(ScreenContext& ed, uint8_t shift_state);

}  // namespace scrivon
