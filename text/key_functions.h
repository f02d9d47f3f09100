// The handlers of the editing function keys that switch modes and work on
// whole lines: SWAP, LINE, VIEW, INSERT, DELETE, SPLIT, UNDELE and SCREEN. Each runs after the line
// editor has left the cursor where the key was pressed; the result is 0.
#pragma once

namespace scrivon {

struct TextContext;

// between the command line and the text (INPUT mode for an empty text)
int SwapKey(TextContext& ed);
// between the prefix area and the text
int LineKey(TextContext& ed);
// VIEW mode on and off
int ViewKey(TextContext& ed);
// INPUT mode, returning to the mode it was pressed in
int InsertKey(TextContext& ed);
int DeleteKey(TextContext& ed);
int SplitKey(TextContext& ed);
int UndeleKey(TextContext& ed);
// to the other display adapter, then the screen again with key set 0
int ScreenKey(TextContext& ed);

// the switch itself, with the note left on the display being left; the
// option screens' SCREEN key redraws its own screen afterwards. False when
// the console could not switch.
bool SwitchDisplay(TextContext& ed);
// the 24 text rows, and the command field when the command line is active
void RedrawTextArea(TextContext& ed);
// after REFORM, CANCEL and SCREEN: key set 0 shown and the bottom row restored
void ResetKeySet(TextContext& ed);

}  // namespace scrivon
