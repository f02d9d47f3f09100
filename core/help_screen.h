// HELP: full-screen pages on the keys of the current key set and the other
// sets, the commands, the line commands, saving and leaving.
#pragma once

namespace scrivon {

struct Editor;

inline constexpr int kHelpPages = 4;

// HELP (and ?): the first page, PgDn and PgUp to page, any other key back
// to the command line with the screen as it was
void HelpCommand(Editor& ed);

}  // namespace scrivon
