// The PRINT command's parameters.
#pragma once

namespace scrivon {

struct CommandsContext;

// PRINT [copies [start page [end page]]]: the text from the start of the
// buffer to the end of the file, page by page
void PrintCommand(CommandsContext& ed);

}  // namespace scrivon
