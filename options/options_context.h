// What the options layer works on: the commands layer's context and the
// option screens' records.
#pragma once

#include "commands/commands_context.h"
#include "options/option_screen_state.h"

namespace scrivon {

struct OptionsContext : CommandsContext {
  using CommandsContext::CommandsContext;

  OptionScreensState options;
};

}  // namespace scrivon
