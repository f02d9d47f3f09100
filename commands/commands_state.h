#pragma once

#include "commands/param_list.h"

namespace scrivon {

// the words of the command being run, and what the commands keep between
// runs
struct CommandsState {
  ParamList words;
};

}  // namespace scrivon
