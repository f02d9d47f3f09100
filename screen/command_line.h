// The command line (row 24 in COMMAND mode) with its status fields and the
// command history, and the key-label line (row 25).
#pragma once

#include <cstdint>

namespace scrivon {

struct Editor;

// row 24: the prompt ("COMMAND", or "COMM(n)" while entry n is recalled),
// the empty field and the status fields
void DrawCommandLine(Editor& ed);
// the key-label template at row 25, column 1, whatever the row shows; the
// guarded redraw is RestoreRow25
void DrawKeyLabelLine(Editor& ed);
// the keyboard-state letters alone at row 25, column 77
void DrawKeyboardState(Editor& ed);
void SetKeyboardStateLetters(Editor& ed, uint8_t shift_state);
// at the start of an edit session: mode letters, VS, HS, BN and WI
void SetSessionStatusFields(Editor& ed);
// WI: from ScrollOffset and ScreenWidth; also keeps the visible column range
void SetVisibleColumnsField(Editor& ed);
// SP: the free space, blinking while below the minimum (the field itself is
// the text state's free_space_field, which ShowFreeSpace also keeps)
void SetFreeSpaceField(Editor& ed, uint16_t free_bytes, bool below_minimum);
// command history
// resets the command field; draws the command line, and the recalled entry
// into the field when one is being recalled
void PrepareCommandField(Editor& ed);
// on Enter, after the field was finished
void RecordCommand(Editor& ed);
// not recalling any more: the Command handler's start and its step after
// RecordCommand
void ResetHistoryPosition(Editor& ed);
// KeyUp and KeyDown on the command line; the result for the dispatch
int OlderCommand(Editor& ed);
int NewerCommand(Editor& ed);

}  // namespace scrivon
