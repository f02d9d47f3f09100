// The command line (over the last text row in COMMAND mode) with its status fields and the
// command history.
#pragma once

#include <array>
#include <cstdint>

#include "screen/attributes.h"
#include "text/key_result.h"

namespace scrivon {

struct CharTable;
struct TextContext;
class TextBuffer;

// the SP status field of the command line: five digits and their attribute
// (bright, or blinking while below the minimum)
struct FreeSpaceField {
  std::array<uint8_t, 5> digits{' ', ' ', ' ', ' ', '0'};
  uint8_t attribute = attr::kBright;
};

// the last text row: the prompt ("COMMAND", or "COMM(n)" while entry n is recalled),
// the empty field and the status fields
void DrawCommandLine(TextContext& ed);
// at the start of an edit session: mode letters, VS, HS, BN and WI
void SetSessionStatusFields(TextContext& ed);
// WI: from ScrollOffset and ScreenWidth; also keeps the visible column range
void SetVisibleColumnsField(TextContext& ed);
// SP: the buffer's free space, blinking while below the minimum; drawn with
// the command line
FreeSpaceField FreeSpaceFieldOf(const TextBuffer& buf);
// command history
// resets the command field; draws the command line, and the recalled entry
// into the field when one is being recalled
void PrepareCommandField(TextContext& ed);
// on Enter, after the field was finished
void RecordCommand(TextContext& ed);
// not recalling any more: the Command handler's start and its step after
// RecordCommand
void ResetHistoryPosition(TextContext& ed);
// KeyUp and KeyDown on the command line; the result for the dispatch
KeyResult OlderCommand(TextContext& ed);
KeyResult NewerCommand(TextContext& ed);
// the entries that hold bytes of `table` go (the next text has a table of
// its own); the others keep their order
void DropCommandsHolding(TextContext& ed, const CharTable& table);

}  // namespace scrivon
