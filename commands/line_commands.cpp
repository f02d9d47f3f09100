#include "commands/line_commands.h"

namespace scrivon {

// to be filled by the line-command collector: nothing is pending yet
void CancelAllLineCommands(Editor&) {}

// to be filled by the line-command collector: nothing is pending yet
void CancelLineCommandOn(Editor&, const LineRecord&) {}

}  // namespace scrivon
