// Line commands typed in the prefix area: collecting and checking the
// entries, the pending entries shown beside their lines, and the execution
// that turns them into a range of text for the command's handler.
#pragma once

#include <span>
#include <string_view>

#include "commands/line_command_state.h"
#include "text/line_record.h"
#include "text/text_buffer.h"

namespace scrivon {

struct CommandsContext;

// the line commands in the order their abbreviations are tried
std::span<const LineCommandRow> LineCommandTable();

// takes what was typed into the cursor row's prefix field (an entry already
// pending on that line is cancelled first), checks it, keeps it pending and
// runs the command once it is complete. False when it was rejected (after
// its message) or the field was empty or erased; the caller then puts the
// dots back. After true the prefix record may have been released.
bool CollectLineCommand(CommandsContext& ed, LineRecord& prefix);

// every pending entry cancelled (END and QUIT, the CANCEL key, after a
// command ran)
void CancelAllPending(CommandsContext& ed);
// the entries typed beside line, if any (the line is being deleted, or its
// prefix retyped)
void CancelPendingOnLine(CommandsContext& ed, const LineRecord& line);
// only the destination entry (CR and CCR keep their source)
void CancelPendingDestination(CommandsContext& ed);
// whether an entry is pending on the line of the row
bool PendingOnRow(CommandsContext& ed, ScreenRow row);
// the text of the entry pending on line as it was typed; empty when none
std::string_view PendingEntryText(CommandsContext& ed, const LineRecord& line);
// the text changed: the entries on the lines it moved move along
void ShiftPending(CommandsContext& ed, const TextChange& change);

// the CANCEL key function: every entry cancelled, key set 0; result 0
int CancelLinesKey(CommandsContext& ed);

// the names the session and line operations call
inline void CancelAllLineCommands(CommandsContext& ed) { CancelAllPending(ed); }
inline void CancelLineCommandOn(CommandsContext& ed, const LineRecord& line) {
  CancelPendingOnLine(ed, line);
}

}  // namespace scrivon
