// What the commands layer works on: the files layer's context and the
// commands' own records (pending line commands, search and change, the
// command line's parameters).
#pragma once

#include "commands/commands_state.h"
#include "files/files_context.h"

namespace scrivon {

struct CommandsContext : FilesContext {
  using FilesContext::FilesContext;

  CommandsState commands;
};

}  // namespace scrivon
