// The line decoder alone over any bytes, fed whole and fed in pieces of
// changing sizes (a character cut by a piece's end going again at the front
// of the next, as the reader's blocks keep it): both give the same text and
// counts; no line holds more than 254 bytes; the counts agree with the
// text; a code page 437 reading is the file as the editor promises to take
// it, and a UTF-8 reading keeps every ASCII byte in order.
//
// The first byte chooses the charset, the next two the piece sizes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/line_decoder.h"

namespace {

using namespace scrivon;

struct Decoded {
  std::string text;
  LineDecoder::Counts counts;
  size_t end_mark_at = 0;  // 0: none
};

Decoded Decode(const uint8_t* data, size_t size, bool utf8, unsigned seed) {
  LineDecoder decoder(utf8);
  Decoded d;
  std::vector<uint8_t> out(kMostLineBytes);
  // seed 0: one piece
  const auto piece = [&seed, size, one = seed == 0] {
    seed = seed * 1103515245u + 12345u;
    return one ? size : 1 + (seed >> 16) % 600;
  };
  size_t at = 0;
  size_t end = 0;
  while (at < size) {
    if (at == end) end = std::min(size, end + piece());
    const LineDecoder::Step step = decoder.Feed(data + at, end - at, end < size, out.data());
    if (step.used > end - at || step.made > out.size()) __builtin_trap();
    if (step.stop == LineDecoder::Stop::LineEnd && (step.made == 0 || out[step.made - 1] != '\n'))
      __builtin_trap();
    d.text.append(reinterpret_cast<const char*>(out.data()), step.made);
    at += step.used;
    if (step.stop == LineDecoder::Stop::EndMark) {
      d.end_mark_at = at;
      break;
    }
    if (step.stop == LineDecoder::Stop::NeedBytes && at != end) {
      if (end == size) __builtin_trap();  // nothing more can come
      end = std::min(size, end + piece());
    }
  }
  const size_t made = decoder.Finish(out.data());
  d.text.append(reinterpret_cast<const char*>(out.data()), made);
  d.counts = decoder.counts();
  if (decoder.cr_pending() || decoder.line_bytes() != 0) __builtin_trap();
  return d;
}

// the file as a code page 437 reading takes it
Decoded Cp437(const uint8_t* data, size_t size) {
  Decoded d;
  size_t line = 0;
  for (size_t i = 0; i < size; ++i) {
    uint8_t byte = data[i];
    if (byte == 0x1A) {
      d.end_mark_at = i + 1;
      break;
    }
    if (byte == 0x0D) d.counts.cr = true;
    if (byte == 0x00 || (byte == 0x0D && (i + 1 == size || data[i + 1] != '\n'))) {
      ++d.counts.dropped;
      continue;
    }
    if (byte == 0x0D) continue;
    if (byte == 0xFF) byte = ' ';
    if (byte != '\n' && line == 254) {
      d.text += '\n';
      ++d.counts.splits;
      line = 0;
    }
    d.text += static_cast<char>(byte);
    line = byte == '\n' ? 0 : line + 1;
  }
  if (line != 0) d.text += '\n';
  return d;
}

// the ASCII bytes a reading keeps, but line feeds and blanks (0xFF reads as
// one)
std::string KeptAscii(const std::string& bytes, bool file) {
  std::string out;
  for (const char ch : bytes) {
    const auto b = static_cast<uint8_t>(ch);
    if (file && b == 0x1A) break;
    if (b >= 0x80 || b == '\n' || b == ' ' || b == 0x00 || b == 0x0D) continue;
    out += ch;
  }
  return out;
}

bool Same(const LineDecoder::Counts& a, const LineDecoder::Counts& b) {
  return a.lines == b.lines && a.splits == b.splits && a.dropped == b.dropped && a.cr == b.cr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const bool utf8 = (data[0] & 1) != 0;
  const unsigned seed = data[1] | unsigned{data[2]} << 8;
  data += 3;
  size -= 3;
  const Decoded whole = Decode(data, size, utf8, 0);
  const Decoded pieces = Decode(data, size, utf8, seed | 1);
  if (pieces.text != whole.text || !Same(pieces.counts, whole.counts) ||
      pieces.end_mark_at != whole.end_mark_at)
    __builtin_trap();

  uint32_t lines = 0;
  size_t line = 0;
  for (const char ch : whole.text) {
    if (ch != '\n') {
      if (++line > kMostLineBytes - 1) __builtin_trap();
      continue;
    }
    ++lines;
    line = 0;
  }
  if (line != 0 || lines != whole.counts.lines || whole.counts.splits > lines) __builtin_trap();

  if (!utf8) {
    const Decoded model = Cp437(data, size);
    if (whole.text != model.text ||
        !Same(whole.counts, {lines, model.counts.splits, model.counts.dropped, model.counts.cr}) ||
        whole.end_mark_at != model.end_mark_at)
      __builtin_trap();
    return 0;
  }
  const std::string file(reinterpret_cast<const char*>(data), size);
  if (KeptAscii(whole.text, false) != KeptAscii(file, true)) __builtin_trap();
  return 0;
}
