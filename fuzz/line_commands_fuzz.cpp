// The line-command collector: an edit session (its text with mixed line ends
// and long lines in pieces) whose prefix fields get any
// sequence of entries (letters, counts, quotes, Enter, the cursor keys
// between rows), run through the real program on the virtual console until
// its keys run out. Whatever is collected, run or refused must leave the
// program standing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/program.h"
#include "fuzz/fuzz_support.h"
#include "platform/pc_keys.h"

using namespace scrivon;

namespace {

// what a person types into prefix fields
constexpr std::string_view kTyped = "CDMAIRBPOFXLGEcdmairbpofxge0123456789\"*/.+- ";
constexpr std::string_view kMoves[] = {"<Enter>", "<Up>",   "<Down>", "<Left>", "<Right>",
                                       "<Home>",  "<End>",  "<Del>",  "<BS>",   "<C-End>",
                                       "<PgDn>",  "<PgUp>", "<Tab>"};

std::string Script(const uint8_t* data, size_t size) {
  std::string script = "<Left>";  // into the prefix area of row 1
  for (size_t i = 0; i < size && i < 400; ++i) {
    const uint8_t b = data[i];
    if (b < 0xC0) {
      script += kTyped[b % kTyped.size()];
    } else {
      script += kMoves[b % std::size(kMoves)];
    }
  }
  return script;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::ScratchDirectory& dir = fuzz::Scratch();
  static const std::string text = [] {
    std::string t;
    // mixed line ends, and long lines that are read as pieces
    for (int i = 1; i <= 60; ++i) {
      t += "line " + std::to_string(i);
      if (i % 9 == 4) t += std::string(260 + i * 5, 'p');
      t += i % 2 == 0 ? "\n" : "\r\n";
    }
    return t;
  }();
  dir.Write("a.txt", text);
  ProcessContext process = fuzz::FuzzProcess();
  process.arguments = {"a.txt"};
  VirtualConsole console;
  const auto keys = ParseKeyScript(Script(data, size));
  if (!keys) __builtin_trap();
  console.PushKeys(*keys);
  console.EndOfKeys();
  RunProgram(process, console);
  return 0;
}
