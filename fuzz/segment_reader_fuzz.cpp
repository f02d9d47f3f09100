// The INPUT file reader over any bytes, walked through segment by segment:
// what it puts into the buffer, segment after segment, must be the file as
// the editor promises to take it (up to the first 0x1A, NUL and CR dropped,
// 0xFF as a blank, lines longer than 254 characters split, a last line
// without its line feed given one).

#include <cstddef>
#include <cstdint>
#include <string>

#include "files/file_slot.h"
#include "fuzz/fuzz_support.h"
#include "platform/console.h"
#include "text/text_buffer.h"

namespace {

using namespace scrivon;

std::string Expected(const uint8_t* data, size_t size) {
  std::string out;
  int line = 0;
  for (size_t i = 0; i < size; ++i) {
    uint8_t byte = data[i];
    if (byte == 0x1A) break;
    if (byte == 0x00 || byte == 0x0D) continue;
    if (byte == 0xFF) byte = ' ';
    if (byte == '\n') {
      out += '\n';
      line = 0;
      continue;
    }
    if (line == 254) {
      out += '\n';
      line = 0;
    }
    out += static_cast<char>(byte);
    ++line;
  }
  if (line != 0) out += '\n';
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Scratch().Write("in.txt", data, size);
  fuzz::FuzzEditor env;
  Editor& ed = env.ed();
  ed.files.DosVersion = 0x0B02;
  SetUpTextBuffer(ed.text.buffer, 8192, 4);
  FileSlot& slot = ed.files.Input();
  env.dos.ParseFileName("IN.TXT", slot.fcb);
  slot.flags = FileSlot::Assigned;
  if (!OpenSlot(ed, SlotId::Input)) __builtin_trap();

  TextBuffer& buf = ed.text.buffer;
  std::string got;
  for (int segment = 0; segment < 1000 && !slot.Has(FileSlot::AtEnd); ++segment) {
    try {
      ReadInputLines(ed, kAllLines);
    } catch (const KeysRanOut&) {
      // the warning about split lines waits for a key; the lines are read
    }
    if (buf.text_end > buf.size) __builtin_trap();
    if (buf.text_end == 0 && !slot.Has(FileSlot::AtEnd)) __builtin_trap();
    got.append(reinterpret_cast<const char*>(buf.Data()), buf.text_end);
    // the segment goes, as PUT would take it
    CloseGap(ed.text.buffer, buf.text_end, buf.text_end, ChangeKind::File);
  }
  CloseSlot(ed, SlotId::Input);
  if (got != Expected(data, size)) __builtin_trap();
  return 0;
}
