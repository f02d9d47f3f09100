// MERGE copies a text file into the text after the cursor line (also the
// data macros of the file-name kind, in the text); MLOAD replaces the data
// macros by those of a profile file. Both read through the AUXILIARY slot.
#pragma once

#include <string_view>

namespace scrivon {

struct CommandsContext;

// MERGE name
void MergeCommand(CommandsContext& ed);
// MLOAD name (the extension is always PRF)
void MacroLoadCommand(CommandsContext& ed);

// the file that `name` gives merged after the cursor line, as MERGE does
// after its own checks
void MergeFile(CommandsContext& ed, std::string_view name);
// the Text mode's KeyFileMacro: the file named by the data macro of the key
// just pressed
void KeyMergeFileMacro(CommandsContext& ed);

}  // namespace scrivon
