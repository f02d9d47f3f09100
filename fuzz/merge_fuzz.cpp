// MERGE of a file of any bytes into an edit session whose text has mixed
// line ends, long lines read as pieces and a last line without an end: the
// merge goes in at a row chosen by the first byte, under each line-end
// setting and charset, then is undone, redone and saved, all through the
// real program on the virtual console. Whatever the file holds, the program
// must stay standing.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/program.h"
#include "fuzz/fuzz_support.h"
#include "platform/pc_keys.h"

using namespace scrivon;

namespace {

// the run in UTF-8 or in code page 437
struct CharsetChoice final : ProgramHooks {
  bool utf8 = false;
  void OnStart(Editor& ed) override {
    if (utf8) ed.session.charset = Charset::Utf8;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const fuzz::ScratchDirectory& dir = fuzz::Scratch();
  static const std::string text = [] {
    std::string t;
    for (int i = 1; i <= 12; ++i) {
      t += "line " + std::to_string(i);
      if (i % 4 == 2) t += std::string(300 + i * 20, 'w');
      t += i % 2 == 0 ? "\n" : "\r\n";
    }
    return t + "last";
  }();
  dir.Write("a.txt", text);
  dir.Write("b.txt", data + 1, size - 1);
  ProcessContext process = fuzz::FuzzProcess();
  process.arguments = {"a.txt"};
  constexpr const char* kEol[] = {"auto", "lf", "crlf", "auto"};
  process.environment["SCRIVON_EOL"] = kEol[data[0] & 3];
  CharsetChoice choice;
  choice.utf8 = (data[0] & 4) != 0;
  std::string script;
  for (int i = 0; i < (data[0] >> 3); ++i) script += "<Down>";
  // the dialogs a merge may open take the next keys
  script += "<F2>merge b.txt<Enter>n undo<Enter>redo<Enter>end<Enter>";
  VirtualConsole console;
  const auto keys = ParseKeyScript(script);
  if (!keys) __builtin_trap();
  console.PushKeys(*keys);
  console.EndOfKeys();
  RunProgram(process, console, &choice);
  return 0;
}
