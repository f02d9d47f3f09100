// Program entry and exit, the session loop and the mode loop.
#pragma once

#include "platform/process_context.h"

namespace scrivon {

class Console;

// exit statuses the host sees
inline constexpr int kExitOk = 0;
inline constexpr int kExitFatal = 1;
inline constexpr int kExitWrongArgument = 2;
inline constexpr int kExitKeysRanOut = 3;
// plus the signal number, when a signal (or the terminal going away) ended
// the run
inline constexpr int kExitSignalled = 128;

struct Editor;

// lets a test see the editor a run works with
struct ProgramHooks {
  void (*on_start)(Editor& ed, void* context) = nullptr;
  void* context = nullptr;
};

// runs the editor for one process against the given console; returns the
// exit status
int RunProgram(const ProcessContext& process, Console& console,
               const ProgramHooks* hooks = nullptr);

// the host program: --help and --version, the choice of back end, RunProgram
int Main(int argc, char** argv);

}  // namespace scrivon
