#include "text/line_operations.h"

#include <algorithm>
#include <array>

#include "screen/function_keys.h"
#include "screen/keyboard.h"
#include "screen/message_texts.h"
#include "screen/messages.h"
#include "screen/program_calls.h"
#include "screen/screen_driver.h"
#include "screen/tones.h"
#include "text/line_ends.h"
#include "text/record_pool.h"
#include "text/text_buffer.h"
#include "text/text_context.h"
#include "text/text_display.h"
#include "text/window.h"

namespace scrivon {
namespace {

constexpr Template kNothingSaved = "There are NO saved lines to recover.\n";
constexpr Template kCannotSplit = "Line cannot be SPLIT at this point.\n";

bool GoesOn(const LineRecord* line) { return IsTextLine(line) && ContinuesOnNextRow(*line); }

bool IsScaleRow(TextContext& ed, ScreenRow r) {
  return r >= 1 && r <= TextRows(ed) && RowAt(ed, r).line == &ed.text.ScaleLine;
}

// the rows that show the line on `row`; the column ruler may stand between
// two of them
LineRows RowsOfLine(TextContext& ed, ScreenRow row) {
  LineRows rows{row, row};
  for (;;) {
    ScreenRow above = rows.first - 1;
    if (IsScaleRow(ed, above)) --above;
    if (above < 1 || !GoesOn(RowAt(ed, above).line)) break;
    rows.first = above;
  }
  while (GoesOn(RowAt(ed, rows.last).line)) {
    ScreenRow below = rows.last + 1;
    if (IsScaleRow(ed, below)) ++below;
    if (below > TextRows(ed) || !IsTextLine(RowAt(ed, below).line)) break;
    rows.last = below;
  }
  return rows;
}

// the empty rows at the bottom after the rows moved up: the lines after the
// last text line shown, or nothing when the END bar is in the window
void RefillBottomRows(TextContext& ed) {
  ScreenRow empty{TextRows(ed)};
  while (empty > 1 && RowAt(ed, empty - 1).line == nullptr) --empty;
  for (ScreenRow r = empty - 1; r >= 1; --r) {
    const LineRecord* line = RowAt(ed, r).line;
    if (line == nullptr || line->Is(RecordKind::StartBar)) continue;
    if (line->Is(RecordKind::EndBar)) return;
    if (!IsTextLine(line)) continue;
    FillRows(ed, empty, TextRows(ed) - empty.value() + 1, PositionAfter(*line));
    return;
  }
}

// the records of the deleted rows row .. row + count - 1 onto the saved
// lines. The rows of one wide line go as one record of its characters (tabs
// without their fill: UNDELE lays it out again) when they fit one; else
// each row is saved by itself and comes back as a line of its own.
void SaveDeletedRows(TextContext& ed, ScreenRow row, int count) {
  SavedLines& saved = ed.saved_lines;
  auto push = [&](LineRecord* record) {
    if (LineRecord* dropped = saved.Push(record)) FreeRecord(ed.text, dropped);
  };
  uint8_t chars[kLineColumns];
  int n = 0;
  bool fits = true;
  int parts = 0;
  for (int i = 0; i < count && fits; ++i) {
    if (!IsTextLine(RowAt(ed, row + i).line)) continue;
    ++parts;
    const LineRecord& part = *RowAt(ed, row + i).line;
    const int end = i + 1 < count ? kLineColumns : part.FieldBytes();
    for (int c = 0; c < end; ++c) {
      const uint8_t b = part.data[c];
      if (b == kLineFeed) break;
      if (b == kTabFill) continue;
      if (n == kLineColumns) {
        fits = false;
        break;
      }
      chars[n++] = b == 0 ? kBlank : b;
    }
  }
  if (parts == 1 || !fits) {
    for (int i = 0; i < count; ++i) {
      if (IsTextLine(RowAt(ed, row + i).line)) push(RowAt(ed, row + i).line);
    }
    return;
  }
  LineRecord* whole = RowAt(ed, row).line;
  whole->data.fill(0);
  std::copy_n(chars, n, whole->data.begin());
  whole->data[n] = kLineFeed;
  whole->length = static_cast<uint8_t>(n + 1);
  for (int i = 1; i < count; ++i) FreeRecord(ed.text, RowAt(ed, row + i).line);
  push(whole);
}

}  // namespace

TextPos PositionAfter(const LineRecord& line) {
  return static_cast<TextPos>(line.text_position + line.stored_length);
}

LineRows ShowWholeLine(TextContext& ed, ScreenRow row) {
  const LineRecord* line = RowAt(ed, row).line;
  LineRows rows = RowsOfLine(ed, row);
  if (!IsTextLine(line)) return rows;
  const TextPos top = RowAt(ed, rows.first).line->text_position;
  const TextPos start = LineStartOf(ed.text.buffer, top);
  if (start == top && !GoesOn(RowAt(ed, rows.last).line)) return rows;
  if (start == top && rows.last == TextRows(ed)) {
    const std::span<Row> table = ShownRows(ed);
    while (rows.first > 1 && GoesOn(RowAt(ed, ScreenRow{TextRows(ed)}).line)) {
      ReleaseRows(ed, ScreenRow{1}, 1);
      std::rotate(table.begin(), table.begin() + 1, table.end());
      FillRows(ed, ScreenRow{TextRows(ed)}, 1,
               PositionAfter(*RowAt(ed, ScreenRow{TextRows(ed) - 1}).line));
      --rows.first;
    }
    if (!GoesOn(RowAt(ed, ScreenRow{TextRows(ed)}).line)) {
      DrawRows(ed, ScreenRow{1}, TextRows(ed));
      return RowsOfLine(ed, rows.first);
    }
  }
  RebuildRows(ed, ScreenRow{1}, start);
  return RowsOfLine(ed, ScreenRow{start == kTextStart ? 2 : 1});
}

namespace {

enum class LineErased : uint8_t { Erased, ShortOfSpace, Refused };

// the rows of a text line erased and the erasure stored in the text; the
// rows of one line are stored all or none: when the commit stops above
// them, they are as they were and the refusal has been told
LineErased EraseLineRows(TextContext& ed, ScreenRow row, int count, const LineRecord& line) {
  uint8_t flags[kMaxTextRows] = {};
  uint8_t lengths[kMaxTextRows] = {};
  for (int i = 0; i < count; ++i) {
    if (!IsTextLine(RowAt(ed, row + i).line)) continue;
    LineRecord& part = *RowAt(ed, row + i).line;
    flags[i] = part.flags;
    lengths[i] = part.length;
    part.Set(RecordFlag::Modified);
    part.Set(RecordFlag::Erased);
    part.length = 0;
    if (ed.program != nullptr) ed.program->LineGoing(part);
  }
  if (CommitWindow(ed)) return LineErased::Erased;
  // each row only shrinks: when this one was stored, so were the others
  if (!line.Has(RecordFlag::Erased)) return LineErased::ShortOfSpace;
  // the commit stopped above this row: the line is still in the text
  for (int i = 0; i < count; ++i) {
    if (!IsTextLine(RowAt(ed, row + i).line)) continue;
    LineRecord& part = *RowAt(ed, row + i).line;
    part.flags = flags[i];
    part.length = lengths[i];
  }
  ErrorMessage(ed, kBelowMinimumMessage);
  return LineErased::Refused;
}

// a line of the text whose line above is continued into it: the line above
// takes its end when it goes
bool JoinsLineAbove(TextContext& ed, const LineRecord& line) {
  if (ed.session.line_marks == LineMarks::Plain || line.Has(RecordFlag::NewLine)) return false;
  const TextPos start = LineStartOf(ed.text.buffer, line.text_position);
  return start > kTextStart &&
         EndOfLine(ed, LineStartOf(ed.text.buffer, static_cast<TextPos>(start - 1))) ==
             LineEnd::Continued;
}

// the committed rows of a line whose line above is continued into it taken
// out of the text, and the line above given the line's end, as one change:
// pieces around a deleted piece join, and the piece above the deleted last
// piece takes the line's real end
void EraseJoiningAbove(TextContext& ed, ScreenRow row, int count) {
  TextBuffer& buf = ed.text.buffer;
  const TextPos start = RowAt(ed, row).line->text_position;
  TextPos after = start;
  for (int i = 0; i < count; ++i) {
    LineRecord* part = RowAt(ed, row + i).line;
    if (!IsTextLine(part)) continue;
    after = PositionAfter(*part);
    if (ed.program != nullptr) ed.program->LineGoing(*part);
  }
  const LineEnd end = EndOfLine(ed, start);
  const auto size = static_cast<uint16_t>(after - start);
  CloseGap(buf, after, size, ChangeKind::Edit);
  TakeTextChange(ed, {start, size, 0});
  for (int r = row.value() + count; r <= TextRows(ed); ++r) {
    LineRecord* below = RowAt(ed, ScreenRow{r}).line;
    if (IsTextLine(below) && below->text_position >= after) {
      below->text_position = static_cast<TextPos>(below->text_position - size);
    }
  }
  // the end never takes more than the line just freed
  SetLineEnd(ed, LineStartOf(buf, static_cast<TextPos>(start - 1)), end);
}

// the end a deleted line takes back with it: its own, or the whole line's
// real end for a piece of a long line
LineEnd EndToSave(TextContext& ed, const LineRecord& line) {
  const TextPos start = line.text_position;
  const LineEnd end = EndOfLine(ed, start);
  return end == LineEnd::Continued ? RealLineEnd(ed, start) : end;
}

}  // namespace

void DeleteLine(TextContext& ed) {
  TextState& t = ed.text;
  LineRecord* line = RowAt(ed, t.CursorRow).line;
  if (line == nullptr || line->Is(RecordKind::Protected)) {
    ShortLowTone(ed);
    return;
  }
  // a line shown on several rows goes as a whole, all of it in the window
  LineRows rows = RowsOfLine(ed, t.CursorRow);
  if (IsTextLine(line) && !line->Has(RecordFlag::NewLine) &&
      (rows.first != rows.last || GoesOn(RowAt(ed, rows.last).line) ||
       LineStartOf(ed.text.buffer, RowAt(ed, rows.first).line->text_position) !=
           RowAt(ed, rows.first).line->text_position)) {
    if (!CommitOrRefuse(ed)) return;
    rows = ShowWholeLine(ed, t.CursorRow);
  } else {
    rows = {t.CursorRow, t.CursorRow};
  }
  const ScreenRow row = rows.first;
  const int count = rows.last - rows.first + 1;
  line = RowAt(ed, row).line;

  bool keep = false;
  bool short_of_space = false;
  LineEnd saved_end = LineEnd::Lf;
  if (IsTextLine(line)) {
    keep = !line->Has(RecordFlag::NewLine);
    if (JoinsLineAbove(ed, *line)) {
      if (!CommitOrRefuse(ed)) return;
      saved_end = EndToSave(ed, *line);
      EraseJoiningAbove(ed, row, count);
    } else {
      if (keep) {
        const LineRecord& last = *RowAt(ed, rows.last).line;
        saved_end = EndToSave(ed, last);
        // the output's open line loses its last piece
        const LineEnd end = EndOfLine(ed, last.text_position);
        if (line->text_position == kTextStart && end != LineEnd::Continued) {
          EndOutputLine(ed, end);
        }
      }
      const LineErased erased = EraseLineRows(ed, row, count, *line);
      if (erased == LineErased::Refused) return;
      short_of_space = erased == LineErased::ShortOfSpace;
    }
  }

  for (int i = 0; i < count; ++i) FreeRecord(ed.text, RowAt(ed, row + i).prefix);
  if (keep) {
    const bool first = ed.saved_lines.Empty();
    SaveDeletedRows(ed, row, count);
    ed.saved_lines.Newest()->end = saved_end;
    if (first) {
      if (FunctionAssigned(ed, FunctionId::Undele)) EnableFunction(ed, FunctionId::Undele);
      RestoreRow25(ed);
    }
  } else {
    // a line that never reached the text; the scale line is left alone
    FreeRecord(ed.text, line);
  }
  for (ScreenRow r = row; r <= TextRows(ed); ++r) {
    RowAt(ed, r) = r + count <= TextRows(ed) ? RowAt(ed, r + count) : Row{};
  }
  RefillBottomRows(ed);

  t.CursorRow = row;
  SetCursor(ed, row.value(), 1);
  if (count == 1) {
    CloseRow(ed);
    DrawRows(ed, row, 1);
    DrawRows(ed, ScreenRow{TextRows(ed) - 1}, 2);
  } else {
    DrawRows(ed, row, TextRows(ed) - row.value() + 1);
  }
  DiscardTypeAhead(ed);
  if (short_of_space) ErrorMessage(ed, kBelowMinimumMessage);
}

void RecoverLine(TextContext& ed) {
  TextState& t = ed.text;
  SavedLines& saved = ed.saved_lines;
  if (saved.Empty()) {
    ErrorMessage(ed, kNothingSaved);
    return;
  }
  if (!IsTextLine(RowAt(ed, t.CursorRow).line)) {
    ErrorMessage(ed, kNotAllowedMessage);
    return;
  }
  if (t.buffer.BelowMinimum || !CommitWindow(ed)) {
    ErrorMessage(ed, kBelowMinimumMessage);
    return;
  }
  // the saved line goes in above the whole cursor line
  LineRows rows = RowsOfLine(ed, t.CursorRow);
  const TextPos top = RowAt(ed, rows.first).line->text_position;
  if (LineStartOf(ed.text.buffer, top) != top) rows = ShowWholeLine(ed, t.CursorRow);
  const ScreenRow row = rows.first;
  t.CursorRow = row;
  // a continued line above ends where the saved line goes in
  if (const TextPos at = RowAt(ed, row).line->text_position; at > kTextStart) {
    EndLineBeforeNew(ed, LineStartOf(ed.text.buffer, static_cast<TextPos>(at - 1)));
  }
  const TextPos p = RowAt(ed, row).line->text_position;
  if (p == kTextStart) EndOutputLine(ed, RealLineEnd(ed, kTextStart));
  ReleaseRows(ed, ScreenRow{TextRows(ed)}, 1);
  for (ScreenRow r{TextRows(ed)}; r > row; --r) RowAt(ed, r) = RowAt(ed, r - 1);
  RowAt(ed, row) = Row{};

  LineRecord* line = saved.Pop();
  line->capacity = kLineColumns;
  line->kind = 0;
  line->text_position = p;
  line->stored_length = 0;
  line->flags = Bits(RecordFlag::NewLine);
  line->screen_column = kLineScreenColumn;
  line->attribute = attr::kNormal;
  // a piece comes back with its line's real end, wherever it goes
  if (line->end == LineEnd::Continued || line->end == LineEnd::None) {
    line->end = FallbackLineEnd(ed, p);
  }
  FinishRecord(*line);
  RowAt(ed, row) = Row{line, MakePrefixRecord(ed, *line)};
  // one line into the free space the check above left: this commit stores it
  CommitWindow(ed);
  // laid out again from the text; a line wider than a row goes on below
  if (ReloadRecord(ed, *line) && ContinuesOnNextRow(*line) && row < TextRows(ed)) {
    ReleaseRows(ed, row + 1, TextRows(ed) - row.value());
    FillRows(ed, row + 1, TextRows(ed) - row.value(), PositionAfter(*line));
  }

  DrawRows(ed, row, TextRows(ed) - row.value() + 1);
  HighlightCurrentRow(ed);
  if (saved.Empty()) {
    DisableFunction(ed, FunctionId::Undele);
    RestoreRow25(ed);
  }
}

void SplitLine(TextContext& ed) {
  TextState& t = ed.text;
  TextBuffer& buf = t.buffer;
  if (ReadOnlyRefused(ed)) return;
  if (!CommitOrRefuse(ed)) return;
  const ScreenRow row = t.CursorRow;
  const LineRecord* line = RowAt(ed, row).line;
  if (!IsTextLine(line)) {
    ErrorMessage(ed, kNotAllowedMessage);
    return;
  }
  // the data bytes before the cursor column, tab fill not counted
  int before = 0;
  for (LineColumn c{1}; c < t.CursorColumn && c <= kLineColumns; ++c) {
    const uint8_t b = line->At(c);
    if (b == kLineFeed) break;
    if (b != kTabFill) ++before;
  }
  const TextPos start = line->text_position;
  const int q = start + before;
  const int end = start + line->stored_length;
  if (q >= end || q >= buf.text_end || buf.At(q) == kLineFeed || IsLineEndMark(buf.At(q))) {
    ErrorMessage(ed, kCannotSplit);
    return;
  }
  // the right part keeps the line's end, the left part takes one too
  uint8_t left_end[kMostLineEndBytes];
  const auto n = static_cast<uint16_t>(
      LineEndBytes(EndForLeftPart(ed, start), ed.session.line_marks, left_end));
  // without the room nothing is changed
  if (!OpenGap(buf, static_cast<TextPos>(q), n, ChangeKind::Edit)) {
    ErrorMessage(ed, kBelowMinimumMessage);
    return;
  }
  buf.Write(static_cast<TextPos>(q), std::span(left_end, n), ChangeKind::Edit);
  TakeTextChange(ed, {static_cast<TextPos>(q), 0, n});

  // the line refills from its first row (a line wider than a row may start
  // on the row above); the first line of the text from row 1, under the
  // START bar
  const ScreenRow line_row = RowsOfLine(ed, row).first;
  const TextPos from = RowAt(ed, line_row).line->text_position;
  RebuildRows(ed, from == kTextStart ? ScreenRow{1} : line_row, from);
}

void PushIntoPieces(TextContext& ed, TextPos p, std::span<const uint8_t> chars) {
  TextBuffer& buf = ed.text.buffer;
  const LineMarks marks = ed.session.line_marks;
  std::array<uint8_t, kLineColumns + kMostLineEndBytes> carry{};
  size_t n = std::min<size_t>(chars.size(), kLineColumns);
  std::copy_n(chars.begin(), n, carry.begin());
  uint8_t continued[kMostLineEndBytes];
  const auto continued_size =
      static_cast<uint16_t>(LineEndBytes(LineEnd::Continued, marks, continued));
  // inserts bytes at `at` in the text
  auto put = [&](TextPos at, const uint8_t* bytes, size_t size, bool lines_before) {
    const auto count = static_cast<uint16_t>(size);
    if (!OpenGap(buf, at, count, ChangeKind::Edit)) return false;
    buf.Write(at, {bytes, size}, ChangeKind::Edit);
    TakeTextChange(ed, {at, 0, count, lines_before});
    return true;
  };
  while (n > 0) {
    if (p >= buf.text_end) {
      // the rest of the line is still in the input: a piece of its own,
      // continued into it
      std::copy_n(continued, continued_size, carry.begin() + n);
      put(p, carry.data(), n + continued_size, true);
      return;
    }
    if (!put(p, carry.data(), n, false)) return;
    const LineEndPlace place = PlaceOfLineEnd(buf, p);
    const size_t held = place.at - p;
    if (held <= static_cast<size_t>(kLineColumns)) return;
    const auto cut = static_cast<TextPos>(p + kLineColumns);
    n = held - kLineColumns;
    if (place.end != LineEnd::Continued) {
      // the line's last piece grows a new one, which keeps the line's end
      put(cut, continued, continued_size, false);
      return;
    }
    std::copy_n(buf.Data() + cut, n, carry.begin());
    CloseGap(buf, static_cast<TextPos>(cut + n), static_cast<uint16_t>(n), ChangeKind::Edit);
    TakeTextChange(ed, {cut, static_cast<uint16_t>(n), 0});
    p = static_cast<TextPos>(cut + place.size);
  }
}

}  // namespace scrivon
