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
#include <optional>
#include <span>

#include "screen/text_bytes.h"
#include "state/session_state.h"
#include "text/units.h"

namespace scrivon {

struct TextContext;
class TextBuffer;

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

// true for the ends that are a line's real end in its file
inline bool IsRealLineEnd(LineEnd end) { return end == LineEnd::Lf || end == LineEnd::CrLf; }

// where the end of the line starting at line_start lies in the buffer: its
// kind, its first byte and its size (the line feed included)
struct LineEndPlace {
  LineEnd end = LineEnd::Lf;
  TextPos at{0};
  uint8_t size = 1;
};
LineEndPlace PlaceOfLineEnd(const TextBuffer& buf, TextPos line_start);
// the end of the line starting at line_start (LF under plain line ends)
LineEnd EndOfLine(const TextContext& ed, TextPos line_start);

// the end a line takes where it would have none or one not yet read: the
// nearest real end above the line at line_start, else the end of the
// text's first line, else LF
LineEnd FallbackLineEnd(const TextContext& ed, TextPos line_start);
// the real end of the whole line whose piece starts at line_start: the end
// of its last piece, by the fallback when that is none or not yet read (the
// last piece still in the input)
LineEnd RealLineEnd(const TextContext& ed, TextPos line_start);

// the end a line put right after the line starting at line_start takes:
// that line's end, its real end when it is continued, the fallback when it
// has none (the text's last line without an end: EndLineBeforeNew gives
// that line the same end)
LineEnd EndForLineAfter(const TextContext& ed, TextPos line_start);
// the end the left part of the line at line_start takes when the line is
// split: the line's end, the whole line's real end when it is continued,
// the fallback when it has none (the right part keeps the line's end)
LineEnd EndForLeftPart(const TextContext& ed, TextPos line_start);
// the end a line put above the text's first line takes
LineEnd EndForLineAtTop(const TextContext& ed);
// the end a line put in at line start `at` takes: EndForLineAfter of the
// line above it, EndForLineAtTop at the text's start
LineEnd EndForLineAt(const TextContext& ed, TextPos at);
// before a line is put right below the line at line_start: a continued line
// gets the line's real end, a last line without an end the fallback; none
// when the line keeps its own end
std::optional<LineEnd> EndDueBeforeNew(const TextContext& ed, TextPos line_start);
// the line at line_start takes the end EndDueBeforeNew gives it. The end
// never grows, so this always succeeds.
void EndLineBeforeNew(TextContext& ed, TextPos line_start);

// a line goes in above the text's first line, or the text's first line
// goes and with it the last piece of the output's open line: when the
// text's first line goes on with the output's last line, the output line
// takes `end` before anything more is written
void EndOutputLine(TextContext& ed, LineEnd end);

// the line at line_start gets `end` (nothing under plain line ends, where
// every end is the line feed); false, with nothing changed, when the bytes
// it adds do not fit the free space. What names a line by its position
// follows, and so do the window's records (the line's own record keeps its
// uncommitted changes and takes the new end).
bool SetLineEnd(TextContext& ed, TextPos line_start, LineEnd end);

}  // namespace scrivon
