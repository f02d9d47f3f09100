// A file of any bytes under SCRIVON_CHARSET=utf8, read segment by segment
// and written out again: the survey says UTF-8 exactly when the file is
// valid UTF-8 (up to its first 0x1A) whose reading comes back; then what is
// written is the file up to that 0x1A without its NUL bytes and CRs, byte
// for byte, but for the line ends of lines split for their length.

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
#include "text/text_buffer.h"

namespace {

using namespace scrivon;

// the length of the valid sequence at s[i], 0 when none begins there, and
// its code point
size_t Decode(const std::string& s, size_t i, char32_t& c) {
  const auto b = static_cast<uint8_t>(s[i]);
  const size_t length = b >= 0xC2 && b <= 0xDF   ? 2
                        : b >= 0xE0 && b <= 0xEF ? 3
                        : b >= 0xF0 && b <= 0xF4 ? 4
                                                 : 0;
  if (length == 0 || i + length > s.size()) return 0;
  c = b & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto n = static_cast<uint8_t>(s[i + k]);
    if ((n & 0xC0) != 0x80) return 0;
    c = c << 6 | (n & 0x3F);
  }
  const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

// the file without NUL and CR up to its first 0x1A when it reads as UTF-8
std::optional<std::string> AsUtf8(const std::string& file) {
  const std::string upto = file.substr(0, file.find('\x1a'));
  std::string text;
  std::string kept;
  for (size_t i = 0; i < upto.size();) {
    const auto b = static_cast<uint8_t>(upto[i]);
    if (b < 0x80) {
      if (b != 0 && b != '\r') {
        text += upto[i];
        kept += upto[i];
      }
      ++i;
      continue;
    }
    char32_t c = 0;
    const size_t length = Decode(upto, i, c);
    if (length == 0) return std::nullopt;
    const std::optional<uint8_t> high = Cp437HighByte(c);
    text += high ? std::string(1, static_cast<char>(*high)) : upto.substr(i, length);
    kept += upto.substr(i, length);
    i += length;
  }
  std::string written(text.size() * kMostFileBytesPerTextByte, '\0');
  written.resize(WriteFileText(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                               reinterpret_cast<uint8_t*>(written.data())));
  if (written != kept) return std::nullopt;
  return kept;
}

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
  ed.state.DosVersion = 0x0B02;
  SetUpTextBuffer(ed, 8192, 4);
  ChooseLineEnds(ed, "lf");
  ChooseCharsets(ed, "utf8");
  FileSlot& in = ed.state.files.Input();
  env.dos.ParseFileName("IN.TXT", in.fcb);
  in.flags = FileSlot::Assigned;
  FileSlot& out = ed.state.files.Output();
  env.dos.ParseFileName("OUT.TXT", out.fcb);
  out.flags = FileSlot::Assigned;
  if (!OpenSlot(ed, SlotId::Input) || !CreateSlot(ed, SlotId::Output)) __builtin_trap();
  CloseSlot(ed, SlotId::Output);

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

  const std::optional<std::string> expected = AsUtf8(file);
  const bool utf8 = ed.state.text.buffer.charset == Charset::Utf8;
  if (utf8 != expected.has_value()) __builtin_trap();
  if (!utf8) return 0;
  // lines longer than 254 cells are split; but for those line ends the
  // file comes back byte for byte
  std::string whole = *expected;
  if (!whole.empty() && whole.back() != '\n') whole += '\n';
  const std::string written = ReadBack(fuzz::Scratch().Path("out.txt"));
  const auto without_line_ends = [](const std::string& s) {
    std::string out;
    for (const char c : s) {
      if (c != '\n') out += c;
    }
    return out;
  };
  if (without_line_ends(written) != without_line_ends(whole)) __builtin_trap();
  if (!ed.state.text.buffer.TextModified && written != whole) __builtin_trap();
  return 0;
}
