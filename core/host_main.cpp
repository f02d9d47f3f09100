/*
 * Turns the host's command line into one run of the editor and its exit status. ReadHostOptions
 * splits the arguments into an action and the list meant for the editor; Main answers help,
 * version and unknown options itself and returns before any signal handling or console is set up.
 * For an edit it builds the process context, installs the stop and crash handlers, then picks a
 * terminal or headless console and hands both to RunProgram, whose status becomes the result.
 */
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/program.h"
#include "core/startup.h"
#include "platform/crash_signals.h"
#include "platform/headless_console.h"
#include "platform/process_context.h"
#include "platform/stop_signals.h"
#include "platform/terminal_console.h"

namespace scrivon {
namespace {

constexpr const char* kUsageLine = "usage: scrivon [INPUT [OUTPUT]] [/R]\n";

constexpr const char* kUsage =
    "usage: scrivon [INPUT [OUTPUT]] [/R]\n"
    "\n"
    "  INPUT    the file to edit (created at END when it does not exist)\n"
    "  OUTPUT   where the edited text goes (default: INPUT, keeping INPUT.BAK\n"
    "           when Backup File is on)\n"
    "  /R       read keys from standard input (for scripts)\n"
    "  -h, --help  this text;  --version  the sign-on\n"
    "  --       ends the options: a file named -x is \"scrivon -- -x\"\n"
    "\n"
    "Without names, the Primary Options screen asks for them.\n"
    "\n"
    "UNDO [n|*] and REDO [n|*] on the command line (Ctrl-Z: UNDO) take back or\n"
    "redo the last changes; PUT, GET, NEXT, END and QUIT start the history afresh.\n"
    "\n"
    "settings (environment):\n"
    "  EDIT=TX            drive X holds the printer, graphic and profile tables\n"
    "  SCRIVON_DRIVES     drive letters to directories: \"A=/path;B=/other\"\n"
    "  SCRIVON_LPT1..3    printer sink: a file path, or \"|command\" (\"|lp -o raw\")\n"
    "  SCRIVON_DISPLAY    mono, bw, color or dual\n"
    "  SCRIVON_BELL       off to silence the bell\n"
    "  SCRIVON_SCREEN_DUMP  file that receives the last screen at exit\n"
    "  SCRIVON_EOL        line ends: auto (each line as the file has it, long lines\n"
    "                     in pieces, the default), lf (LF, long lines in pieces)\n"
    "                     or crlf (the DOS format: CR LF and 0x1A, long lines split)\n"
    "  SCRIVON_CHARSET    how file bytes meet the code page 437 text: auto (UTF-8\n"
    "                     files as UTF-8 in a UTF-8 locale, the default), utf8 or\n"
    "                     cp437 (bytes as they are)\n"
    "  SCRIVON_DOS, SCRIVON_MEMORY_KB  emulate DOS 1.x or less memory (tests)\n";

// what the host's own options ask for: the first option before "--" wins;
// the arguments left are the editor's (names and DOS switches)
struct HostOptions {
  enum class Action : uint8_t { Edit, Help, Version, Unknown } action = Action::Edit;
  // Set only together with Unknown: the option as typed, for the error message.
  std::string unknown;
  std::vector<std::string> arguments;
};

// Sorts argv from index 1 in one pass. With "a.txt -- -x" the result is Edit with the arguments
// "a.txt" and "-x"; the "--" itself is dropped, but a second "--" after it is kept as a name.
HostOptions ReadHostOptions(int argc, char** argv) {
  HostOptions options;
  bool names_only = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // DOS switches such as /R pass here since they have no leading dash; an empty argument is
    // passed on too, so those after it keep their places. A lone "-" is not a name and ends up as
    // Unknown.
    if (names_only || argument.empty() || argument[0] != '-') {
      options.arguments.push_back(argument);
      continue;
    }
    if (argument == "--") {
      names_only = true;
      continue;
    }
    if (argument == "-h" || argument == "--help") {
      options.action = HostOptions::Action::Help;
    } else if (argument == "--version") {
      options.action = HostOptions::Action::Version;
    } else {
      options.action = HostOptions::Action::Unknown;
      options.unknown = argument;
    }
    // Later arguments are not looked at, so "-x --help" reports -x. The list may be incomplete
    // here, which does no harm because Main uses it only for Edit.
    return options;
  }
  return options;
}

}  // namespace

int Main(int argc, char** argv) {
  const HostOptions options = ReadHostOptions(argc, argv);
  switch (options.action) {
    case HostOptions::Action::Help: std::fputs(kUsage, stdout); return kExitOk;
    case HostOptions::Action::Version: std::fputs(SignOnText(), stdout); return kExitOk;
    case HostOptions::Action::Unknown:
      std::fprintf(stderr, "scrivon: unknown option '%s' (a file of that name: scrivon -- %s)\n",
                   options.unknown.c_str(), options.unknown.c_str());
      std::fputs(kUsageLine, stderr);
      return kExitWrongArgument;
    case HostOptions::Action::Edit: break;
  }
  ProcessContext process = ProcessContext::FromHost(argc, argv);
  // Replaces the context's list with the filtered one, so that the "--" marker does not reach the
  // editor as a file name.
  process.arguments = options.arguments;
  // with or without a terminal, a stop signal saves the edit on the way out,
  // and a crash leaves no empty file behind
  CatchStopSignals();
  CatchCrashSignals();
  // a terminal when there is one that can show the screen; otherwise the
  // run is headless and takes its keys from standard input
  const std::string term = process.Env("TERM");
  if (process.has_terminal && !term.empty() && term != "dumb") {
    TerminalConsole terminal(process);
    // When Open fails, control leaves this block and the terminal object is destroyed before the
    // headless console is made.
    if (terminal.Open()) return RunProgram(process, terminal);
  }
  HeadlessConsole console(process.Env("SCRIVON_SCREEN_DUMP"), process.Env("SCRIVON_DISPLAY"));
  const int status = RunProgram(process, console);
  // Written after RunProgram has shut the console down; the status is returned unchanged, so a
  // script can also tell this end by its number, 3.
  if (status == kExitKeysRanOut) std::fputs("keys ran out\n", stderr);
  return status;
}

}  // namespace scrivon
