// The commands of the command line, in the order their abbreviations are
// tried.
#pragma once

#include <span>
#include <type_traits>

#include "commands/command_parse.h"

namespace scrivon {

struct Editor;

using CommandFn = void (*)(Editor& ed);
using CommandRow = VerbRow<CommandFn>;

inline constexpr uint8_t kCommandClass = 1;

// a layer's command as a table row's handler: it takes the editor as its
// layer's context
template <auto Command>
void AsCommand(Editor& ed) {
  Command(ed);
}

std::span<const CommandRow> CommandTable();

// splits the command line text, finds the verb and runs its handler;
// "Command is NOT recognized." for an unknown verb
void RunCommandLine(Editor& ed, uint8_t* text, uint16_t length);

}  // namespace scrivon
