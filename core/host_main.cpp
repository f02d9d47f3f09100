#include <cstdio>
#include <memory>
#include <string>

#include "core/program.h"
#include "core/startup.h"
#include "platform/headless_console.h"
#include "platform/process_context.h"
#include "platform/terminal_console.h"

namespace scrivon {
namespace {

constexpr const char* kUsage =
    "usage: scrivon [INPUT [OUTPUT]] [/R]\n"
    "\n"
    "  INPUT    the file to edit (created at END when it does not exist)\n"
    "  OUTPUT   where the edited text goes (default: INPUT, keeping INPUT.BAK\n"
    "           when Backup File is on)\n"
    "  /R       read keys from standard input (for scripts)\n"
    "\n"
    "Without names, the Primary Options screen asks for them.\n"
    "\n"
    "settings (environment):\n"
    "  EDIT=TX            drive X holds the printer, graphic and profile tables\n"
    "  SCRIVON_DRIVES     drive letters to directories: \"A=/path;B=/other\"\n"
    "  SCRIVON_LPT1..3    printer sink: a file path, or \"|command\" (\"|lp -o raw\")\n"
    "  SCRIVON_DISPLAY    mono, bw, color or dual\n"
    "  SCRIVON_BELL       off to silence the bell\n"
    "  SCRIVON_SCREEN_DUMP  file that receives the last screen at exit\n"
    "  SCRIVON_EOL        line ends written: auto (as the input file has them, the\n"
    "                     default), crlf (the DOS format: CR LF and 0x1A) or lf\n"
    "  SCRIVON_DOS, SCRIVON_MEMORY_KB  emulate DOS 1.x or less memory (tests)\n";

}  // namespace

int Main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::fputs(SignOnText(), stdout);
    return kExitOk;
  }
  ProcessContext process = ProcessContext::FromHost(argc, argv);
  // a terminal when there is one that can show the screen; otherwise the
  // run is headless and takes its keys from standard input
  const std::string term = process.Env("TERM");
  if (process.has_terminal && !term.empty() && term != "dumb") {
    TerminalConsole terminal(process);
    if (terminal.Open()) return RunProgram(process, terminal);
  }
  HeadlessConsole console(process.Env("SCRIVON_SCREEN_DUMP"), process.Env("SCRIVON_DISPLAY"));
  const int status = RunProgram(process, console);
  if (status == kExitKeysRanOut) std::fputs("keys ran out\n", stderr);
  return status;
}

}  // namespace scrivon
