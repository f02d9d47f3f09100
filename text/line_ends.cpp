/*
 * Finds how a line ends in the buffer, works out the end a new, split or followed line should
 * take, and rewrites ends in place. Reading goes through PlaceOfLineEnd. Continued and None cannot
 * be handed to a new line, so they are resolved to a real end by looking forward through the
 * pieces, then back up the text, then at `first_line_end`, with LF as the last resort. SetLineEnd
 * makes the buffer change and then corrects the window's records.
 */
#include "text/line_ends.h"

#include <cstring>

#include "text/text_buffer.h"
#include "text/text_context.h"
#include "text/text_display.h"
#include "text/window.h"

namespace scrivon {
namespace {

// the ends the line marks in use can hold: the line feed alone under plain
// ends, no CR under pieces
LineEnd EndUnder(LineMarks marks, LineEnd end) {
  if (marks == LineMarks::Plain) return LineEnd::Lf;
  if (marks == LineMarks::Pieces && end != LineEnd::Continued) return LineEnd::Lf;
  return end;
}

}  // namespace

LineEndPlace PlaceOfLineEnd(const TextBuffer& buf, TextPos line_start) {
  const size_t from = std::min<size_t>(line_start, buf.text_end);
  const void* lf = std::memchr(buf.Data() + from, kLineFeed, buf.text_end - from);
  // Size 0 tells callers that no line feed follows, so there is no end to read or replace; the LF
  // given with it is only a placeholder.
  if (lf == nullptr) return {LineEnd::Lf, buf.text_end, 0};
  const auto at = static_cast<size_t>(static_cast<const uint8_t*>(lf) - buf.Data());
  const FoundLineEnd found = LineEndAt(buf.View(), from, at);
  // With "ab" CR LF starting at 10, the line feed is at 13 and the size is 2, so the end begins at
  // 13 + 1 - 2 = 12.
  return {found.end, static_cast<TextPos>(at + 1 - found.size), static_cast<uint8_t>(found.size)};
}

LineEnd EndOfLine(const TextContext& ed, TextPos line_start) {
  if (ed.session.line_marks == LineMarks::Plain) return LineEnd::Lf;
  return PlaceOfLineEnd(ed.text.buffer, line_start).end;
}

LineEnd FallbackLineEnd(const TextContext& ed, TextPos line_start) {
  const LineMarks marks = ed.session.line_marks;
  if (marks == LineMarks::Plain) return LineEnd::Lf;
  const TextBuffer& buf = ed.text.buffer;
  // every line feed above is the end of a line; the marks stand just
  // before it
  for (size_t q = std::min<size_t>(line_start, buf.text_end); q > 0; --q) {
    if (buf.At(q - 1) != kLineFeed) continue;
    // A look-back limit of 0 is enough: before an empty line's line feed stands the previous
    // line's line feed, which is no mark.
    const LineEnd end = LineEndAt(buf.View(), 0, q - 1).end;
    if (IsRealLineEnd(end)) return EndUnder(marks, end);
  }
  return EndForLineAtTop(ed);
}

// Steps from piece to piece while the end is Continued; each step moves past at least one byte, so
// the loop ends.
LineEnd RealLineEnd(const TextContext& ed, TextPos line_start) {
  if (ed.session.line_marks == LineMarks::Plain) return LineEnd::Lf;
  const TextBuffer& buf = ed.text.buffer;
  TextPos p = line_start;
  for (;;) {
    const LineEndPlace place = PlaceOfLineEnd(buf, p);
    if (place.size == 0) return FallbackLineEnd(ed, line_start);
    if (place.end != LineEnd::Continued) {
      return IsRealLineEnd(place.end) ? EndUnder(ed.session.line_marks, place.end)
                                      : FallbackLineEnd(ed, line_start);
    }
    p = static_cast<TextPos>(place.at + place.size);
    // the rest of the line is still in the input
    if (p >= buf.text_end) return FallbackLineEnd(ed, line_start);
  }
}

LineEnd EndForLineAfter(const TextContext& ed, TextPos line_start) {
  const LineEnd end = EndOfLine(ed, line_start);
  if (end == LineEnd::Continued) return RealLineEnd(ed, line_start);
  if (end == LineEnd::None) return FallbackLineEnd(ed, line_start);
  return EndUnder(ed.session.line_marks, end);
}

LineEnd EndForLeftPart(const TextContext& ed, TextPos line_start) {
  return EndForLineAfter(ed, line_start);
}

LineEnd EndForLineAtTop(const TextContext& ed) {
  const LineEnd end = ed.text.first_line_end;
  return IsRealLineEnd(end) ? EndUnder(ed.session.line_marks, end) : LineEnd::Lf;
}

LineEnd EndForLineAt(const TextContext& ed, TextPos at) {
  if (at == kTextStart) return EndForLineAtTop(ed);
  // `at` - 1 is the last byte of the line above, which is why the text's start has to be handled
  // first.
  return EndForLineAfter(ed, LineStartOf(ed.text.buffer, static_cast<TextPos>(at - 1)));
}

std::optional<LineEnd> EndDueBeforeNew(const TextContext& ed, TextPos line_start) {
  const LineEnd end = EndOfLine(ed, line_start);
  if (end == LineEnd::Continued) return RealLineEnd(ed, line_start);
  if (end == LineEnd::None) return FallbackLineEnd(ed, line_start);
  return std::nullopt;
}

void EndLineBeforeNew(TextContext& ed, TextPos line_start) {
  // Continued takes 2 bytes and None 3, while the replacement is LF (1) or CR LF (2), so no gap
  // has to be opened.
  if (const std::optional<LineEnd> end = EndDueBeforeNew(ed, line_start)) {
    SetLineEnd(ed, line_start, *end);
  }
}

void EndOutputLine(TextContext& ed, LineEnd end) {
  // Clearing the flag makes this work once: a later call cannot replace the end already chosen.
  if (!ed.text.continues_output) return;
  ed.text.continues_output = false;
  ed.text.output_line_end = end;
}

bool SetLineEnd(TextContext& ed, TextPos line_start, LineEnd end) {
  const LineMarks marks = ed.session.line_marks;
  if (marks == LineMarks::Plain) return true;
  TextBuffer& buf = ed.text.buffer;
  const LineEndPlace place = PlaceOfLineEnd(buf, line_start);
  if (place.size == 0) return false;
  uint8_t bytes[kMostLineEndBytes];
  const size_t size = LineEndBytes(EndUnder(marks, end), marks, bytes);
  if (size == place.size && EndUnder(marks, end) == place.end) return true;
  if (size > place.size) {
    if (!OpenGap(buf, place.at, static_cast<uint16_t>(size - place.size), ChangeKind::Edit)) {
      return false;
    }
  } else if (size < place.size) {
    // Going from 3 bytes to 1 passes `place.at` + 2 and a count of 2; the write below then sets
    // the byte that remains.
    CloseGap(buf, static_cast<TextPos>(place.at + place.size - size),
             static_cast<uint16_t>(place.size - size), ChangeKind::Edit);
  }
  buf.Write(place.at, {bytes, size}, ChangeKind::Edit);
  const int delta = static_cast<int>(size) - place.size;
  TakeTextChange(ed, {place.at, place.size, static_cast<uint16_t>(size)});
  // the window's records where the bytes now are (a new line's position is
  // where it goes in); the line's own record takes its new end and, with no
  // line command pending or being typed on it, the prefix that shows it
  for (ScreenRow r{1}; r <= TextRows(ed); ++r) {
    Row& row = RowAt(ed, r);
    LineRecord* record = row.line;
    if (!IsTextLine(record)) continue;
    if (record->text_position > place.at) {
      // `stored_length` counts the end bytes too. For a line at 10 with 4 stored bytes and its end
      // at 12, 14 > 12 picks this record; turning CR LF into LF makes its length 3 and moves the
      // next line from 14 to 13.
      record->text_position = static_cast<TextPos>(record->text_position + delta);
    } else if (!record->Has(RecordFlag::NewLine) &&
               record->text_position + record->stored_length > place.at) {
      record->stored_length = static_cast<uint16_t>(record->stored_length + delta);
      record->end = EndUnder(marks, end);
      if (row.prefix != nullptr && !row.prefix->IsChanged() &&
          PendingCommandText(ed, *record).empty()) {
        SetOrdinaryPrefix(*row.prefix, record);
        // the last row holds the command line while commands are read
        if (r < TextRows(ed) || ed.session.edit_mode != EditMode::Command) DrawRows(ed, r, 1);
      }
    }
  }
  return true;
}

}  // namespace scrivon
