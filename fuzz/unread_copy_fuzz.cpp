// END of a file of which one segment has been read, each line keeping its
// own end: a head of short LF lines longer than the buffer, then any bytes.
// Where the rest reads back as it is, it is copied, and the file written
// must be the input byte for byte; any other rest goes through the buffer.
// Either way the reading, the copy and the writing keep within bounds.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "files/file_slot.h"
#include "files/files_state.h"
#include "files/unread_copy.h"
#include "fuzz/fuzz_support.h"
#include "platform/console.h"
#include "text/text_buffer.h"

namespace {

using namespace scrivon;

std::string Head() {
  std::string out;
  for (int i = 0; i < 300; ++i) out += "line " + std::to_string(1000 + i) + " of the head\n";
  return out;
}

std::string ReadBack(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// the rest, short of a final 0x1A, comes back from reading as it is
bool ReadsBack(const std::string& rest) {
  const size_t n = !rest.empty() && rest.back() == '\x1a' ? rest.size() - 1 : rest.size();
  UnchangedBytes bytes;
  bytes.Take(reinterpret_cast<const uint8_t*>(rest.data()), n);
  return bytes.ChangedUntil() == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // the first byte chooses the character set; the others follow the head
  const bool utf8 = (data[0] & 1) != 0;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string file = Head() + rest;
  fuzz::Scratch().Write("in.txt", file);
  fuzz::FuzzEditor env;
  Editor& ed = env.ed();
  ed.files.DosVersion = 0x0B02;
  SetUpTextBuffer(ed.text.buffer, 8192, 4);
  ed.files.charset_setting = utf8 ? CharsetSetting::Utf8 : CharsetSetting::Cp437;
  ChooseLineEnds(ed, "auto");
  fuzz::OpenInputAndOutput(env);
  FileSlot& in = ed.files.Input();
  try {
    ReadInputLines(ed, kAllLines);
    if (in.Has(FileSlot::AtEnd)) __builtin_trap();
    if (!WriteRestOfFile(ed)) __builtin_trap();
  } catch (const KeysRanOut&) {
    // a warning of bytes dropped waits for a key: the rest is not copied
    CloseSlot(ed, SlotId::Input);
    CloseSlot(ed, SlotId::Output);
    return 0;
  }
  if (!EnsureOpen(ed, SlotId::Output) || !CloseWithEndMark(ed, SlotId::Output)) __builtin_trap();
  CloseSlot(ed, SlotId::Input);
  // a rest that is not UTF-8 where UTF-8 may be read goes the buffer's way
  const bool copied = ReadsBack(rest) && (!utf8 || in.charset == Charset::Utf8);
  if (copied && ReadBack(fuzz::Scratch().Path("out.txt")) != file) __builtin_trap();
  return 0;
}
