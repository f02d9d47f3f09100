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
// Ctrl-Z: INPUT mode ends and UNDO takes back the last step (the line in
// hand, when one was typed); result 0
int KeyInputUndo(Editor& ed);

}  // namespace scrivon
