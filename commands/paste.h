// Pasted text in the text area: inserted at the cursor as lines, by the
// operations MERGE and SPLIT use (the cursor line split at the cursor, the
// paste's lines between its two parts). A paste never runs a command, never
// ends INPUT mode, never word-wraps and never overtypes; one that does not
// fit changes nothing.
#pragma once

#include "text/key_result.h"

namespace scrivon {

struct CommandsContext;

// the Text mode's KeyPaste
void KeyPasteText(CommandsContext& ed);
// INPUT mode's KeyPaste: INPUT goes on with the last pasted line as its
// line, edited again
KeyResult KeyPasteInput(CommandsContext& ed);

}  // namespace scrivon
