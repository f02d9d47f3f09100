// How a line of the text ends in the buffer. A line is its characters, then
// its end, which always closes with the line feed. Under SCRIVON_EOL=crlf
// the end is the line feed alone, as it always was (every line is written
// CR LF and a long line is split for good). Under auto and lf the end also
// says how the line ends in its file, with bytes that never occur in the
// text (a CR is a line end when read and 0x1A ends the text, and neither can
// be typed or pasted), just before the line feed:
//
//   LF            the line ends LF in its file (and every line under lf)
//   CR LF         the line ends CR LF (auto)
//   0x1A LF       the line is continued: the next line of the text is the
//                 rest of the same file line, and nothing is written between
//   CR 0x1A LF    the file's last line, which had no line end (auto)
//
// These end bytes are never characters: no column, length, search, count,
// undo step or format run sees them. A line of 254 characters with its end
// takes up to 257 bytes (kMostLineEndBytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "screen/text_bytes.h"
#include "state/session_state.h"

namespace scrivon {

enum class LineEnd : uint8_t {
  Lf,         // a line feed
  CrLf,       // a carriage return and a line feed
  Continued,  // none: the next line of the text goes on with it
  None        // none: the file's last line, which had none
};

// the bytes an end takes in the buffer, its line feed included
inline constexpr size_t kMostLineEndBytes = 3;

// the buffer bytes of `end`, the line feed last; returns how many (1 to 3).
// Under plain line ends (crlf) every end is the line feed alone.
inline size_t LineEndBytes(LineEnd end, LineMarks marks, uint8_t* out) {
  if (marks == LineMarks::Plain) end = LineEnd::Lf;
  size_t n = 0;
  if (end == LineEnd::CrLf || end == LineEnd::None) out[n++] = kCarriageReturn;
  if (end == LineEnd::Continued || end == LineEnd::None) out[n++] = kEndMark;
  out[n++] = kLineFeed;
  return n;
}

// the end of the line whose line feed is bytes[lf] (lf >= 0), and how many
// bytes the end takes (`size`, the line feed included); `line_start` keeps
// the look back inside the line
struct FoundLineEnd {
  LineEnd end = LineEnd::Lf;
  size_t size = 1;
};
inline FoundLineEnd LineEndAt(std::span<const uint8_t> bytes, size_t line_start, size_t lf) {
  if (lf > line_start && bytes[lf - 1] == kCarriageReturn) return {LineEnd::CrLf, 2};
  if (lf > line_start && bytes[lf - 1] == kEndMark) {
    if (lf - 1 > line_start && bytes[lf - 2] == kCarriageReturn) return {LineEnd::None, 3};
    return {LineEnd::Continued, 2};
  }
  return {LineEnd::Lf, 1};
}

// true for a byte that may only stand in a line's end, never in its text
inline bool IsLineEndMark(uint8_t b) { return b == kCarriageReturn || b == kEndMark; }

}  // namespace scrivon
