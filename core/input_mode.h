// The INPUT-mode entries of the dispatch tables that end or leave the line
// being typed.
#pragma once

namespace scrivon {

struct Editor;

// Enter: the new line is finished
void KeyEndInputLine(Editor& ed);
// KeyUp: the cursor one row up (not above row 1) and back to the text
void KeyInputRowUp(Editor& ed);
// KeyDown: back to the text on the same row
void KeyInputRowDown(Editor& ed);
// Ctrl-Z: INPUT mode ends and UNDO takes back the last step (the line in
// hand, when one was typed)
void KeyInputUndo(Editor& ed);

}  // namespace scrivon
