// The line decoder alone over any bytes, fed whole and fed in pieces of
// changing sizes (a character cut by a piece's end going again at the front
// of the next, as the reader's blocks keep it): both give the same text and
// counts; no line holds more than 254 characters, and only its end holds
// a CR or a 0x1A, as the line ends the mode allows; the counts agree with
// the text; a code page 437 reading is the file as the editor promises to
// take it (split for good with plain line ends; with pieces, the lines
// written back are the file), and a UTF-8 reading keeps every ASCII byte in
// order (but the bytes a table may give).
//
// The first byte chooses the charset, the line ends and whether a table of
// a few characters is used, the next two the piece sizes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/line_decoder.h"
#include "platform/char_table.h"
#include "text/line_ends.h"

namespace {

using namespace scrivon;

struct Decoded {
  std::string text;
  LineDecoder::Counts counts;
  size_t end_mark_at = 0;  // 0: none
};

Decoded Decode(const uint8_t* data, size_t size, bool utf8, LineMarks marks,
               const CharTable* table, unsigned seed) {
  LineDecoder decoder(utf8, false, marks);
  decoder.UseTable(table);
  Decoded d;
  std::vector<uint8_t> out(static_cast<size_t>(MostLineBytes(marks)));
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
std::string KeptAscii(const std::string& bytes, bool file, bool table) {
  std::string out;
  for (const char ch : bytes) {
    const auto b = static_cast<uint8_t>(ch);
    if (file && b == 0x1A) break;
    if (b >= 0x80 || b == '\n' || b == ' ' || b == 0x00 || b == 0x0D) continue;
    if (table && TableSlot(b)) continue;
    out += ch;
  }
  return out;
}

// the file as a reading with pieces gives it back: up to its first 0x1A,
// without NUL bytes and CRs that end no line, 0xFF as a blank, and with its
// own ends (CR LF kept, no end added to a last line without one) or, with
// `lf`, each line ended LF
std::string WrittenBack(const uint8_t* data, size_t size, bool lf) {
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t byte = data[i];
    if (byte == 0x1A) break;
    const bool crlf = byte == 0x0D && i + 1 < size && data[i + 1] == '\n';
    if (byte == 0x00 || (byte == 0x0D && !crlf) || (crlf && lf)) continue;
    out += static_cast<char>(byte == 0xFF ? ' ' : byte);
  }
  if (lf && !out.empty() && out.back() != '\n') out += '\n';
  return out;
}

bool Same(const LineDecoder::Counts& a, const LineDecoder::Counts& b) {
  return a.lines == b.lines && a.splits == b.splits && a.pieces == b.pieces &&
         a.dropped == b.dropped && a.cr == b.cr;
}

// the text's lines checked for length and for their ends; returns the text
// as it is written back (each end in its file form) and counts its lines
// and continued pieces
std::string CheckLines(const std::string& text, LineMarks marks, bool utf8, uint32_t& lines,
                       uint32_t& pieces) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  std::string written;
  size_t start = 0;
  bool continued = false;
  for (size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', start)) {
    const FoundLineEnd end = LineEndAt({bytes, text.size()}, start, lf);
    const size_t length = lf + 1 - end.size - start;
    if (length > static_cast<size_t>(kMostLineBytes - 1)) __builtin_trap();
    for (size_t i = start; i < start + length; ++i) {
      if (IsLineEndMark(bytes[i])) __builtin_trap();
    }
    // the rest of a continued line is never empty
    if (continued && length == 0) __builtin_trap();
    const bool last = lf + 1 == text.size();
    switch (end.end) {
      case LineEnd::Lf: break;
      case LineEnd::CrLf:
        if (marks != LineMarks::Own) __builtin_trap();
        break;
      case LineEnd::Continued:
        if (marks == LineMarks::Plain || last) __builtin_trap();
        // a piece is full, but for a UTF-8 character that did not fit
        if (length < (utf8 ? 251u : 254u)) __builtin_trap();
        ++pieces;
        break;
      case LineEnd::None:
        if (marks != LineMarks::Own || !last) __builtin_trap();
        break;
    }
    continued = end.end == LineEnd::Continued;
    written.append(text, start, length);
    if (end.end == LineEnd::CrLf) written += '\r';
    if (end.end == LineEnd::Lf || end.end == LineEnd::CrLf) written += '\n';
    ++lines;
    start = lf + 1;
  }
  if (start != text.size()) __builtin_trap();
  return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const bool utf8 = (data[0] & 1) != 0;
  const LineMarks marks = (data[0] & 6) == 2   ? LineMarks::Pieces
                          : (data[0] & 6) == 4 ? LineMarks::Own
                                               : LineMarks::Plain;
  CharTable table;
  // ’ “ ” — € ☺ and a character of four bytes
  const char32_t chars[] = {0x2019, 0x201C, 0x201D, 0x2014, 0x20AC, 0x263A, 0x1F600};
  for (const char32_t c : chars) table.Add(c);
  const CharTable* used = (data[0] & 8) != 0 ? &table : nullptr;
  const unsigned seed = data[1] | unsigned{data[2]} << 8;
  data += 3;
  size -= 3;
  const Decoded whole = Decode(data, size, utf8, marks, used, 0);
  const Decoded pieces = Decode(data, size, utf8, marks, used, seed | 1);
  if (pieces.text != whole.text || !Same(pieces.counts, whole.counts) ||
      pieces.end_mark_at != whole.end_mark_at)
    __builtin_trap();

  uint32_t lines = 0;
  uint32_t continued = 0;
  const std::string written = CheckLines(whole.text, marks, utf8, lines, continued);
  if (lines != whole.counts.lines || whole.counts.splits > lines ||
      continued != whole.counts.pieces)
    __builtin_trap();
  if (marks != LineMarks::Plain && whole.counts.splits != 0) __builtin_trap();

  if (!utf8 && marks == LineMarks::Plain) {
    const Decoded model = Cp437(data, size);
    if (whole.text != model.text ||
        !Same(whole.counts,
              {lines, model.counts.splits, 0, model.counts.dropped, model.counts.cr}) ||
        whole.end_mark_at != model.end_mark_at)
      __builtin_trap();
    return 0;
  }
  if (!utf8) {
    if (written != WrittenBack(data, size, marks == LineMarks::Pieces)) __builtin_trap();
    return 0;
  }
  const std::string file(reinterpret_cast<const char*>(data), size);
  if (KeptAscii(written, false, used != nullptr) != KeptAscii(file, true, used != nullptr))
    __builtin_trap();
  return 0;
}
