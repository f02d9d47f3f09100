// Pastes of any bytes in an edit session: between moves through the text,
// INPUT mode, the prefix area and the command line, in a code page 437 or a
// UTF-8 text whose lines keep their own ends, are read as pieces or are
// plain, run through the real program on the virtual console until its keys
// run out. Whatever a paste holds, the program must stay standing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/program.h"
#include "fuzz/fuzz_support.h"
#include "platform/pc_keys.h"

using namespace scrivon;

namespace {

constexpr std::string_view kKeys[] = {
    "<Enter>", "<Up>",  "<Down>", "<Left>",  "<Right>", "<Home>", "<End>",    "<Del>",
    "<BS>",    "<Ins>", "<F5>",   "<F2>",    "<F3>",    "<PgDn>", "<C-PgDn>", "<C-PgUp>",
    "<Tab>",   "<Esc>", "<F7>",   "<C-End>", "x",       " ",      "<F1>",     "<F4>",
    // control bytes that are or may become table bytes, characters that
    // take a table byte, and one that never does
    "<C-a>",   "<C-c>", "\u2019", "\u201c", "\u0436", "\U0001F600",
};

// the run in UTF-8 or in code page 437; a UTF-8 text's table holds ’, and
// may be full, with glyphs that spell characters
struct CharsetChoice final : ProgramHooks {
  bool utf8 = false;
  bool full = false;
  void OnStart(Editor& ed) override {
    if (!utf8) return;
    ed.session.charset = Charset::Utf8;
    ed.session.table.Add(U'\u2019');
    if (!full) return;
    for (char32_t c = U'\u0410'; ed.session.table.Add(c); ++c) {
    }
    ed.session.glyph_runs_spell = true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const fuzz::ScratchDirectory& dir = fuzz::Scratch();
  // mixed line ends, long lines that are read as pieces, no final end
  static const std::string text = [] {
    std::string t;
    for (int i = 1; i <= 40; ++i) {
      t += "line " + std::to_string(i) + "\tend";
      if (i % 7 == 3) t += std::string(250 + i * 9, static_cast<char>('a' + i % 26));
      t += i % 3 == 0 ? "\n" : "\r\n";
    }
    // a long line of words
    for (int i = 0; i < 60; ++i) t += "long line ";
    return t + "\nlast";
  }();
  dir.Write("a.txt", text);
  ProcessContext process = fuzz::FuzzProcess();
  process.arguments = {"a.txt"};
  constexpr const char* kEol[] = {"auto", "lf", "crlf", "auto"};
  process.environment["SCRIVON_EOL"] = kEol[(data[0] >> 1) & 3];
  VirtualConsole console;
  CharsetChoice choice;
  choice.utf8 = (data[0] & 1) != 0;
  choice.full = (data[0] & 8) != 0;
  // a byte below 0xE0 is a key; from 0xE0 on, a paste of the next n bytes
  for (size_t i = 1; i < size;) {
    const uint8_t b = data[i++];
    if (b < 0xE0) {
      const auto keys = ParseKeyScript(kKeys[b % std::size(kKeys)]);
      if (!keys) __builtin_trap();
      console.PushKeys(*keys);
      continue;
    }
    // short pastes mostly, now and then a long one
    size_t n = (b & 0x0F) * 3u;
    if ((b & 0x10) != 0) n *= 40;
    n = std::min(n, size - i);
    std::string pasted(reinterpret_cast<const char*>(data + i), n);
    if ((b & 0x10) != 0 && n > 0) pasted = std::string(pasted.size() * 20, pasted[0]) + pasted;
    console.PushPaste(pasted);
    i += n;
  }
  console.EndOfKeys();
  RunProgram(process, console, &choice);
  return 0;
}
