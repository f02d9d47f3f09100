#pragma once

#include "commands/line_command_state.h"
#include "commands/param_list.h"
#include "commands/search_state.h"

namespace scrivon {

// the words of the command being run, and what the commands keep between
// runs
struct CommandsState {
  ParamList words;
  LineCommandState line_commands;
  SearchState search;
  // justified lines take their blanks from the right side first (alternates)
  bool justify_from_right = false;
  // a margin changed on the option screens, or a change replaced text: the
  // editor offers to re-format
  bool ReformatWanted = false;
};

}  // namespace scrivon
