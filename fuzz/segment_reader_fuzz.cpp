// The INPUT file reader over any bytes, walked through segment by segment
// under each form of line ends: what it puts into the buffer, segment after
// segment, must be the file as the editor promises to take it (up to the
// first 0x1A, NUL dropped, 0xFF as a blank). With plain line ends every CR
// is dropped, lines longer than 254 characters are split and a last line
// without its line feed is given one; with pieces no line holds more than
// 254 characters, and its lines written back (each end in its file form)
// are the file without the CRs that end no line, CR LF kept where lines
// keep their own ends and LF after every line otherwise.

#include <cstddef>
#include <cstdint>
#include <string>

#include "files/file_slot.h"
#include "fuzz/fuzz_support.h"
#include "platform/console.h"
#include "text/line_ends.h"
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

// the file as a reading with pieces gives it back
std::string WrittenBack(const uint8_t* data, size_t size, bool own) {
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t byte = data[i];
    if (byte == 0x1A) break;
    const bool crlf = byte == 0x0D && i + 1 < size && data[i + 1] == '\n';
    if (byte == 0x00 || (byte == 0x0D && (!crlf || !own))) continue;
    out += static_cast<char>(byte == 0xFF ? ' ' : byte);
  }
  if (!own && !out.empty() && out.back() != '\n') out += '\n';
  return out;
}

// the buffer's lines, each at most 254 characters, with their ends in the
// file form
std::string FileForm(const std::string& text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  std::string out;
  size_t start = 0;
  for (size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', start)) {
    const FoundLineEnd end = LineEndAt({bytes, text.size()}, start, lf);
    const size_t length = lf + 1 - end.size - start;
    if (length > 254) __builtin_trap();
    out.append(text, start, length);
    if (end.end == LineEnd::CrLf) out += '\r';
    if (end.end == LineEnd::Lf || end.end == LineEnd::CrLf) out += '\n';
    start = lf + 1;
  }
  if (start != text.size()) __builtin_trap();
  return out;
}

// the buffer's text, segment after segment, as the reader gives it from
// in.txt
std::string ReadSegments(LineMarks marks) {
  fuzz::FuzzEditor env;
  Editor& ed = env.ed();
  ed.session.line_marks = marks;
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
  return got;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Scratch().Write("in.txt", data, size);
  if (ReadSegments(LineMarks::Plain) != Expected(data, size)) __builtin_trap();
  for (const LineMarks marks : {LineMarks::Pieces, LineMarks::Own}) {
    const bool own = marks == LineMarks::Own;
    if (FileForm(ReadSegments(marks)) != WrittenBack(data, size, own)) __builtin_trap();
  }
  return 0;
}
