// The command line (row 24 in COMMAND mode) with its status fields and the
// command history, and the key-label line (row 25).
#pragma once

#include <cstdint>

namespace scrivon {

struct Editor;

void DrawCommandLine(Editor& ed);
void DrawKeyLabelLine(Editor& ed);
// the keyboard-state letters alone at row 25, column 77
void DrawKeyboardState(Editor& ed);
void SetKeyboardStateLetters(Editor& ed, uint8_t shift_state);
// at the start of an edit session: mode letters, VS, HS, BN and WI
void SetSessionStatusFields(Editor& ed);
// WI: from ScrollOffset and ScreenWidth; also keeps the visible column range
void SetVisibleColumnsField(Editor& ed);
// SP: the free space, blinking while below the minimum
void SetFreeSpaceField(Editor& ed, uint16_t free_bytes, bool below_minimum);
// command history
void PrepareCommandField(Editor& ed);
void RecordCommand(Editor& ed);
// KeyUp and KeyDown on the command line; the result for the dispatch
int OlderCommand(Editor& ed);
int NewerCommand(Editor& ed);

}  // namespace scrivon
