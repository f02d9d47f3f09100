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
class ProgramHooks {
 public:
  // the editor is made, the session not yet begun
  virtual void OnStart(Editor& ed) = 0;

 protected:
  ProgramHooks() = default;
  ProgramHooks(const ProgramHooks&) = default;
  ProgramHooks& operator=(const ProgramHooks&) = default;
  ~ProgramHooks() = default;
};

// runs the editor for one process against the given console; returns the
// exit status
int RunProgram(const ProcessContext& process, Console& console, ProgramHooks* hooks = nullptr);

// the host program: --help and --version, the choice of back end, RunProgram
int Main(int argc, char** argv);

}  // namespace scrivon
