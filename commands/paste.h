// Pasted text in the text area: inserted at the cursor as lines, by the
// operations MERGE and SPLIT use (the cursor line split at the cursor, the
// paste's lines between its two parts). A paste never runs a command, never
// ends INPUT mode, never word-wraps and never overtypes; one that does not
// fit changes nothing.
#pragma once

namespace scrivon {

struct CommandsContext;

// the Text mode's KeyPaste; result 0
int KeyPasteText(CommandsContext& ed);
// INPUT mode's KeyPaste: INPUT goes on with the last pasted line as its
// line; result 1 (the line is edited again)
int KeyPasteInput(CommandsContext& ed);

}  // namespace scrivon
