// The INPUT-mode entries of the dispatch tables that end or leave the line
// being typed.
#pragma once

namespace scrivon {

struct Editor;

// Enter: the new line is finished; result 0
int KeyEndInputLine(Editor& ed);
// KeyUp: the cursor one row up (not above row 1) and back to the text
int KeyInputRowUp(Editor& ed);
// KeyDown: back to the text on the same row
int KeyInputRowDown(Editor& ed);

}  // namespace scrivon
