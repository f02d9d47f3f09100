// A file of any bytes under SCRIVON_CHARSET=utf8, read segment by segment
// and written out again: the survey says UTF-8 exactly when the file is
// valid UTF-8 (up to its first 0x1A) whose reading, with the table its
// characters make, comes back; then the text's table is that table, and
// what is written is the file up to that 0x1A without its NUL bytes and
// CRs, byte for byte, its long lines read as pieces and written back whole.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "files/file_charset.h"
#include "files/file_slot.h"
#include "files/text_encoding.h"
#include "fuzz/fuzz_support.h"
#include "platform/console.h"
#include "platform/virtual_console.h"
#include "tests/files/utf8_reading_model.h"
#include "text/text_buffer.h"

namespace {

using namespace scrivon;

std::string ReadBack(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  fuzz::Scratch().Write("in.txt", data, size);
  fuzz::FuzzEditor env;
  Editor& ed = env.ed();
  ed.files.DosVersion = 0x0B02;
  SetUpTextBuffer(ed.text.buffer, 8192, 4);
  ChooseLineEnds(ed, "lf");
  ChooseCharsets(ed, "utf8");
  fuzz::OpenInputAndOutput(env);
  FileSlot& in = ed.files.Input();

  for (int segment = 0; segment < 1000 && !in.Has(FileSlot::AtEnd); ++segment) {
    try {
      ReadInputLines(ed, kAllLines);
    } catch (const KeysRanOut&) {
      // a warning (split lines, bytes dropped) waits for a key
    }
    if (!WriteOutputLines(ed, std::nullopt)) __builtin_trap();
  }
  if (!EnsureOpen(ed, SlotId::Output) || !CloseWithEndMark(ed, SlotId::Output)) __builtin_trap();
  CloseSlot(ed, SlotId::Input);

  const std::optional<model::TableReading> expected = model::Utf8ReadingWithTable(file);
  const bool utf8 = ed.session.charset == Charset::Utf8;
  if (utf8 != expected.has_value()) __builtin_trap();
  if (!utf8) return 0;
  if (ed.session.table.chars != expected->table.chars ||
      ed.session.table.blocked != expected->table.blocked ||
      ed.session.keeps_sequences != expected->keeps_sequences) {
    __builtin_trap();
  }
  // lines longer than 254 cells are read as pieces and written back whole:
  // the file comes back byte for byte, a last line given its line end
  std::string whole = expected->kept;
  if (!whole.empty() && whole.back() != '\n') whole += '\n';
  const std::string written = ReadBack(fuzz::Scratch().Path("out.txt"));
  if (written != whole) __builtin_trap();
  return 0;
}
