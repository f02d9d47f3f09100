// The handlers of the editing function keys that switch modes and work on
// whole lines: SWAP, LINE, VIEW, INSERT, DELETE, SPLIT, UNDELE, SCREEN,
// MENUS and FILES. Each runs after the line editor has left the cursor
// where the key was pressed; the result is 0.
#pragma once

namespace scrivon {

struct Editor;

// between the command line and the text (INPUT mode for an empty text)
int SwapKey(Editor& ed);
// between the prefix area and the text
int LineKey(Editor& ed);
// VIEW mode on and off
int ViewKey(Editor& ed);
// INPUT mode, returning to the mode it was pressed in
int InsertKey(Editor& ed);
int DeleteKey(Editor& ed);
int SplitKey(Editor& ed);
int UndeleKey(Editor& ed);
// to the other display adapter, then the screen again with key set 0
int ScreenKey(Editor& ed);
// the option screens from Profile Options, or from the Directory List
int MenusKey(Editor& ed);
int FilesKey(Editor& ed);

// the switch itself, with the note left on the display being left; the
// option screens' SCREEN key redraws its own screen afterwards. False when
// the console could not switch.
bool SwitchDisplay(Editor& ed);
// after REFORM, CANCEL and SCREEN: key set 0 shown and row 25 restored
void ResetKeySet(Editor& ed);

}  // namespace scrivon
