// Line commands typed in the prefix area.
#pragma once

namespace scrivon {

struct Editor;
struct LineRecord;

// cancels every pending line command (END and QUIT, the CANCEL key)
void CancelAllLineCommands(Editor& ed);
// cancels the pending line command typed beside line, if any (DELETE)
void CancelLineCommandOn(Editor& ed, const LineRecord& line);

}  // namespace scrivon
