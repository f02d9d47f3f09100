// Line commands typed in the prefix area.
#pragma once

namespace scrivon {

struct Editor;

// cancels every pending line command (END and QUIT, the CANCEL key)
void CancelAllLineCommands(Editor& ed);

}  // namespace scrivon
