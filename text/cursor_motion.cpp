/*
 * Moves the cursor through the rows and the window through the text. A vertical move first commits
 * the changed rows, because the rows that leave are released and the new place is worked out from
 * positions in the text. It then finds the line to start from, turns the row slots, fills the
 * emptied ones and redraws what changed. The cursor row is shifted by the same amount, so the
 * cursor stays on its line while that line is shown. RowUp, RowDown and the edge functions scroll
 * when auto scroll is on, and ShowTop and ShowBottom take over where a scroll meets an end of the
 * text.
 */
#include "text/cursor_motion.h"

#include <algorithm>

#include "screen/keyboard.h"
#include "screen/message_texts.h"
#include "screen/messages.h"
#include "screen/screen_driver.h"
#include "screen/tones.h"
#include "text/command_line.h"
#include "text/record_pool.h"
#include "text/text_buffer.h"
#include "text/text_context.h"
#include "text/text_display.h"
#include "text/window.h"

namespace scrivon {
namespace {

constexpr uint8_t kLeftTriangle = 0x11;
constexpr uint8_t kRightTriangle = 0x10;
// the last visible column is at most 254: 262 - W + W - 8
constexpr int kScrollLimitBase = 262;

enum class RowKind : uint8_t { Empty, StartBar, EndBar, Scale, Line };

RowKind KindOf(TextContext& ed, ScreenRow row) {
  const LineRecord* line = RowAt(ed, row).line;
  if (line == nullptr) return RowKind::Empty;
  if (line->Is(RecordKind::StartBar)) return RowKind::StartBar;
  if (line->Is(RecordKind::EndBar)) return RowKind::EndBar;
  // The bars were sorted out above, so a static record that gets here is the ruler.
  if (line->IsStatic()) return RowKind::Scale;
  return RowKind::Line;
}

bool AutoScroll(const TextContext& ed) { return ed.profile.EditOption(edit_option::kAutoScroll); }
bool AutoIndent(const TextContext& ed) { return ed.profile.EditOption(edit_option::kAutoIndent); }
bool CommandLineActive(const TextContext& ed) { return ed.session.edit_mode == EditMode::Command; }
int HzScrollInc(const TextContext& ed) { return ed.profile.HzScrollInc(); }
TextPos TextEnd(const TextContext& ed) { return ed.text.buffer.text_end; }

ScreenRow NextRowDown(const TextContext& ed, ScreenRow row) {
  return row < TextRows(ed) ? row + 1 : ScreenRow{1};
}

bool IsLineStart(const TextContext& ed, TextPos p) {
  // The test for the start comes first because there is no byte before it. The second row of a
  // wide line gives false: the byte before it belongs to the same line.
  return p == kTextStart || ed.text.buffer.At(p - 1) == kLineFeed;
}

// whether VIEW mode shows the line at line start q (it passes over lines of
// only blanks, tabs and tags)
bool ShownInView(TextContext& ed, TextPos q) {
  // LoadLine moves on past lines that are not shown, so a record with another position means that
  // q itself is hidden. The record is a probe and goes straight back to the pool. If the pool is
  // empty the line counts as shown.
  const LoadResult loaded = LoadLine(ed, q);
  if (loaded.status == LoadStatus::EndReached) return false;
  if (loaded.status == LoadStatus::PoolEmpty) return true;
  const bool shown = loaded.record->text_position == q;
  FreeRecord(ed.text, loaded.record);
  return shown;
}

// n lines back from p; in VIEW mode only the lines it shows are counted
LineSkip GoBackLines(TextContext& ed, TextPos p, int n) {
  if (ed.session.ViewDisplay == 0) return SkipLinesBack(ed.text.buffer, p, n);
  LineSkip at{p, false};
  // Steps back one line at a time, and hidden lines do not advance the count. The start of the
  // text ends the loop early and is reported through `limit_reached`.
  for (int counted = 0; counted < n;) {
    at = SkipLinesBack(ed.text.buffer, at.position, 1);
    if (at.limit_reached) return at;
    if (ShownInView(ed, at.position)) ++counted;
  }
  return at;
}

// 1 + the blanks, tabs and tab fill that begin the record
LineColumn IndentColumn(const LineRecord* line) {
  if (!IsTextLine(line)) return LineColumn{1};
  LineColumn c{1};
  // A tab is one kTab followed by kTabFill up to its stop, so all three bytes are passed over: a
  // tab that fills columns 1 to 8 gives 9.
  while (c <= line->capacity) {
    const uint8_t b = line->At(c);
    if (b != kBlank && b != kTab && b != kTabFill) break;
    ++c;
  }
  return c;
}

// the row whose record is the marked place
bool RowHoldsMark(TextContext& ed, ScreenRow row, const PositionMark& mark) {
  const LineRecord* line = RowAt(ed, row).line;
  switch (KindOf(ed, row)) {
    case RowKind::Line: return line->text_position == mark.position;
    case RowKind::StartBar: return mark.position == kTextStart;
    case RowKind::EndBar: return mark.position == TextEnd(ed);
    default: return false;
  }
}

// the marked row when it shows the marked line; otherwise the row that
// does (a window filled from the start gains the START bar above the line)
ScreenRow MarkRow(TextContext& ed, const PositionMark& mark) {
  if (RowHoldsMark(ed, mark.row, mark)) return mark.row;
  for (ScreenRow r{1}; r <= TextRows(ed); ++r) {
    // The start bar and the first line both stand for position 0. The search wants the line, so it
    // passes over the bar; a mark set on the bar itself was already found by its row.
    if (KindOf(ed, r) != RowKind::StartBar && RowHoldsMark(ed, r, mark)) return r;
  }
  return mark.row;
}

// the ruler with the Left Bound and Right Bound triangles
void BuildScaleLine(TextContext& ed) {
  LineRecord& scale = ed.text.ScaleLine;
  std::fill(scale.data.begin(), scale.data.end(), uint8_t{0});
  std::copy(kColumnRuler.begin(), kColumnRuler.end(), scale.data.begin());
  scale.data[kLineColumns] = kLineFeed;
  const int left = ed.profile.LeftBound();
  const int right = ed.profile.RightBound();
  // The triangles go over the finished ruler. A bound outside columns 1 to 254 gets none, and if
  // both bounds are equal the right one shows.
  if (left >= 1 && left <= kLineColumns) scale.At(LineColumn{left}) = kLeftTriangle;
  if (right >= 1 && right <= kLineColumns) scale.At(LineColumn{right}) = kRightTriangle;
}

}  // namespace

int VtScrollRows(const TextContext& ed) {
  // 12 and 24 stand for half a window and a whole one, whatever its height: with 40 text rows they
  // give 20 and 40. Other values are plain row counts.
  const int stored = ed.profile.VtScrollInc();
  if (stored == 12) return TextRows(ed) / 2;
  if (stored == 24) return TextRows(ed);
  return stored;
}

int MaxScrollOffset(const TextContext& ed) { return kScrollLimitBase - ed.screen.ScreenWidth; }

void NextLine(TextContext& ed) {
  TextState& t = ed.text;
  if (ed.session.edit_mode == EditMode::Text && t.ScrollOffset > 0 && AutoScroll(ed)) {
    // Scrolls by the whole offset, so the cursor starts the next line in column 1. Where this does
    // not apply, it starts in the first visible column.
    ScrollLeft(ed, t.ScrollOffset);
  }
  t.CursorColumn = LineColumn{t.ScrollOffset + 1};
  InsertOff(ed);
  RowDown(ed);
  // Has to follow RowDown, because the indent is taken from the line the cursor has arrived on.
  if (AutoIndent(ed)) t.CursorColumn = IndentColumn(RowAt(ed, t.CursorRow).line);
}

void RowUp(TextContext& ed) {
  TextState& t = ed.text;
  bool wrapped = false;
  if (t.CursorRow > 1) {
    --t.CursorRow;
  } else {
    // ScrollBack moves the cursor down with its line, so one step up then reaches the line above
    // it: with 12 rows scrolled, row 1 becomes 13 and then 12. If the cursor is still in row 1, it
    // goes to the last row and from there up past empty rows.
    if (AutoScroll(ed)) ScrollBack(ed, VtScrollRows(ed));
    if (t.CursorRow > 1) {
      --t.CursorRow;
    } else {
      t.CursorRow = ScreenRow{TextRows(ed)};
      wrapped = true;
    }
  }
  if (!wrapped) return;
  while (t.CursorRow > 1 && KindOf(ed, t.CursorRow) == RowKind::Empty) --t.CursorRow;
}

void RowDown(TextContext& ed) {
  TextState& t = ed.text;
  if (t.CursorRow < TextRows(ed)) {
    ++t.CursorRow;
  } else {
    // ScrollForward moves the cursor up with its line, and the step after it reaches the next one:
    // with 12 rows scrolled, row 24 becomes 12 and then 13. If nothing scrolled, the same step
    // wraps from the last row to row 1.
    if (AutoScroll(ed)) ScrollForward(ed, VtScrollRows(ed));
    t.CursorRow = NextRowDown(ed, t.CursorRow);
  }
  // an empty row passes the cursor on downward; row 1 always holds a record
  // while there is text
  for (int i = 0; i < TextRows(ed) && KindOf(ed, t.CursorRow) == RowKind::Empty; ++i) {
    t.CursorRow = NextRowDown(ed, t.CursorRow);
  }
}

void LeftEdge(TextContext& ed) {
  if (AutoScroll(ed) && ed.text.ScrollOffset > 0) {
    ScrollLeft(ed, HzScrollInc(ed));
  } else {
    ed.session.edit_mode = EditMode::Line;
  }
}

void RightEdge(TextContext& ed) {
  if (AutoScroll(ed)) {
    // At the scroll limit this just sounds the tone; the cursor does not go on to the next line as
    // it does without auto scroll.
    ScrollRight(ed, HzScrollInc(ed));
  } else {
    NextLine(ed);
  }
}

void ScrollLeft(TextContext& ed, int n) {
  TextState& t = ed.text;
  if (n <= 0 || t.ScrollOffset == 0) {
    ShortLowTone(ed);
    return;
  }
  // An n larger than the offset stops at 0. The cursor column is left to the caller, here and in
  // ScrollRight.
  t.ScrollOffset = std::max(t.ScrollOffset - n, 0);
  SetVisibleColumnsField(ed);
  DrawRows(ed, ScreenRow{1}, TextRows(ed));
}

void ScrollRight(TextContext& ed, int n) {
  TextState& t = ed.text;
  const int limit = MaxScrollOffset(ed);
  if (n <= 0 || t.ScrollOffset >= limit) {
    ShortLowTone(ed);
    return;
  }
  t.ScrollOffset = std::min(t.ScrollOffset + n, limit);
  SetVisibleColumnsField(ed);
  DrawRows(ed, ScreenRow{1}, TextRows(ed));
}

void ScrollForward(TextContext& ed, int n) {
  TextState& t = ed.text;
  if (n <= 0) {
    ShortLowTone(ed);
    return;
  }
  if (!CommitOrRefuse(ed)) return;
  // the last line shown: the bars and the ruler are passed over upwards
  bool found = false;
  TextPos p = kTextStart;
  for (ScreenRow r{TextRows(ed)}; r >= 1 && !found; --r) {
    switch (KindOf(ed, r)) {
      // An empty last row means that there is no more text to bring in, so the window stays as it
      // is.
      case RowKind::Empty: return;
      case RowKind::EndBar:
        ShortLowTone(ed);
        t.CursorRow = ScreenRow{TextRows(ed)};
        return;
      case RowKind::StartBar:
      case RowKind::Scale: break;
      case RowKind::Line: {
        const LineRecord& line = *RowAt(ed, r).line;
        // The first byte after the last row shown. Behind the first row of a wide line this is the
        // start of its second row, so no part of the line is lost.
        p = static_cast<TextPos>(line.text_position + line.stored_length);
        found = true;
        break;
      }
    }
  }
  if (!found) return;

  if (n > TextRows(ed)) {
    ReleaseRows(ed, ScreenRow{1}, TextRows(ed));
    // p is already one window further on, so just the rest is skipped. With 24 rows and n = 30,
    // six more lines are passed over.
    const LineSkip skip = SkipLinesForward(ed.text.buffer, p, n - TextRows(ed));
    if (skip.limit_reached) {
      ShowBottom(ed);
      return;
    }
    FillRows(ed, ScreenRow{1}, TextRows(ed), skip.position);
    DrawRows(ed, ScreenRow{1}, TextRows(ed));
  } else if (n == TextRows(ed)) {
    RebuildRows(ed, ScreenRow{1}, p);
  } else {
    const std::span<Row> rows = ShownRows(ed);
    // The rows that scroll out are released before the turn, which brings their slots to the
    // bottom for the fill. In the other order their records would be mixed with those still in
    // use.
    ReleaseRows(ed, ScreenRow{1}, n);
    std::rotate(rows.begin(), rows.begin() + n, rows.end());
    // the command line on the last text row must not move up into the text
    if (CommandLineActive(ed)) {
      SetCursor(ed, TextRows(ed), 1);
      ClearRow(ed);
    }
    ScrollRowsUp(ed, n);
    FillRows(ed, ScreenRow{TextRows(ed) + 1 - n}, n, p);
    // Draws one row more than was filled. With 24 rows and n = 12, rows 13 to 24 are new and row
    // 12 is the former last row, which the command line may have covered on the screen.
    DrawRows(ed, ScreenRow{TextRows(ed) - n}, n + 1);
    RestoreRow25(ed);
  }
  t.CursorRow = std::max(t.CursorRow - n, ScreenRow{1});
}

void ScrollBack(TextContext& ed, int n) {
  TextState& t = ed.text;
  if (n <= 0) {
    ShortLowTone(ed);
    return;
  }
  if (!CommitOrRefuse(ed)) return;
  // the first line shown
  bool found = false;
  TextPos p = kTextStart;
  for (ScreenRow r{1}; r <= TextRows(ed) && !found; ++r) {
    switch (KindOf(ed, r)) {
      case RowKind::Empty: return;
      case RowKind::StartBar:
        ShortLowTone(ed);
        t.CursorRow = ScreenRow{1};
        return;
      case RowKind::EndBar:
        // The end bar is the first thing shown, so there is no line to count back from. ShowBottom
        // leaves the cursor in the last row, hence the new value after it.
        ShowBottom(ed);
        t.CursorRow = ScreenRow{1};
        return;
      case RowKind::Scale: break;
      case RowKind::Line:
        p = RowAt(ed, r).line->text_position;
        found = true;
        break;
    }
  }
  if (!found) return;

  const LineSkip back = GoBackLines(ed, p, n);
  // Fewer than n lines lie above, so the window goes to the top, start bar included.
  if (back.limit_reached) {
    ShowTop(ed);
    return;
  }
  if (n >= TextRows(ed)) {
    RebuildRows(ed, ScreenRow{1}, back.position);
  } else {
    const std::span<Row> rows = ShownRows(ed);
    // The last n rows leave, and the turn brings their slots to the top. With 24 rows and n = 10,
    // the former row 1 ends up in row 11 and rows 1 to 10 take the lines above it.
    ReleaseRows(ed, ScreenRow{TextRows(ed) + 1 - n}, n);
    std::rotate(rows.begin(), rows.begin() + (TextRows(ed) - n), rows.end());
    ScrollRowsDown(ed, n);
    FillRows(ed, ScreenRow{1}, n, back.position);
    // n lines fill n rows unless one of them is wider than a row, or the
    // first line shown was the rest of such a line: then the rows would not
    // hold consecutive lines, and only a fill of the whole window keeps them
    bool consecutive = IsLineStart(ed, p);
    for (ScreenRow r{1}; r <= n && consecutive; ++r) {
      const LineRecord* line = RowAt(ed, r).line;
      consecutive = IsTextLine(line) && !IsCutRecord(*line);
    }
    if (!consecutive) {
      RebuildRows(ed, ScreenRow{1}, back.position);
    } else {
      DrawRows(ed, ScreenRow{1}, n);
      // the last text row moved down with the others over the command line
      if (CommandLineActive(ed)) DrawRows(ed, ScreenRow{TextRows(ed)}, 1);
    }
    RestoreRow25(ed);
  }
  // Follows the line the cursor was on; if that line has left at the bottom, the cursor goes to
  // row 1.
  t.CursorRow = t.CursorRow + n > TextRows(ed) ? ScreenRow{1} : t.CursorRow + n;
}

void ShowTop(TextContext& ed) {
  TextState& t = ed.text;
  if (KindOf(ed, ScreenRow{1}) == RowKind::StartBar) {
    ShortLowTone(ed);
  } else {
    if (!CommitOrRefuse(ed)) return;
    RebuildRows(ed, ScreenRow{1}, kTextStart);
  }
  t.CursorRow = ScreenRow{1};
}

void ShowBottom(TextContext& ed) {
  TextState& t = ed.text;
  if (KindOf(ed, ScreenRow{TextRows(ed)}) == RowKind::EndBar) {
    ShortLowTone(ed);
    t.CursorRow = ScreenRow{TextRows(ed)};
    return;
  }
  if (!CommitOrRefuse(ed)) return;
  ReleaseRows(ed, ScreenRow{1}, TextRows(ed));
  // One line fewer than there are rows, which leaves the last row to the end bar: 23 lines and the
  // bar in 24 rows.
  const LineSkip back = SkipLinesBack(ed.text.buffer, TextEnd(ed), TextRows(ed) - 1);
  if (back.limit_reached) {
    ShowTop(ed);
    return;
  }
  FillRows(ed, ScreenRow{1}, TextRows(ed), back.position);
  DrawRows(ed, ScreenRow{1}, TextRows(ed));
  t.CursorRow = ScreenRow{TextRows(ed)};
}

bool SetMark(TextContext& ed) {
  TextState& t = ed.text;
  // rows that did not fit keep their changes, and every position stays
  // right, so the mark can be taken either way
  CommitWindow(ed);
  TextPos position = kTextStart;
  switch (KindOf(ed, t.CursorRow)) {
    case RowKind::Line: position = RowAt(ed, t.CursorRow).line->text_position; break;
    case RowKind::StartBar: position = kTextStart; break;
    case RowKind::EndBar: position = TextEnd(ed); break;
    case RowKind::Empty:
    // The bar rows have a position in the text, but an empty row and the ruler do not. The earlier
    // mark stays as it was.
    case RowKind::Scale: ShortLowTone(ed); return false;
  }
  t.position_mark = PositionMark{position, t.CursorRow};
  return true;
}

void GoToMark(TextContext& ed) {
  TextState& t = ed.text;
  if (!CommitOrRefuse(ed)) return;
  // Copied after the commit, which may move the mark, and before SetMark, which replaces it with
  // the place being left. A second call therefore goes back there.
  const PositionMark old = t.position_mark;
  // Row 0 means that no mark is set. A position past the end of the text can no longer be shown.
  if (old.row == 0 || old.position > TextEnd(ed)) {
    ShortLowTone(ed);
    return;
  }
  if (!SetMark(ed)) return;
  // Goes back by the rows above the mark, so that its line returns to the same row: 4 lines for a
  // mark in row 5. MarkRow looks for the line if it has ended up elsewhere.
  const LineSkip back = SkipLinesBack(ed.text.buffer, old.position, old.row.value() - 1);
  RebuildRows(ed, ScreenRow{1}, back.position);
  t.CursorRow = MarkRow(ed, old);
}

void ShowScale(TextContext& ed) {
  TextState& t = ed.text;
  const ScreenRow row = t.CursorRow;
  const RowKind kind = KindOf(ed, row);
  if (row == 1 && (kind == RowKind::Empty || kind == RowKind::StartBar)) {
    ErrorMessage(ed, kNotAllowedMessage);
    return;
  }
  if (!CommitOrRefuse(ed)) return;
  // Row T leaves the window to make room. It is released here because its slot is taken over by
  // the ruler below.
  ReleaseRows(ed, ScreenRow{TextRows(ed)}, 1);
  const std::span<Row> rows = ShownRows(ed);
  // rows row .. T-1 move down one; the released last row T comes up to row
  if (row < TextRows(ed)) std::rotate(rows.begin() + (row.value() - 1), rows.end() - 1, rows.end());
  BuildScaleLine(ed);
  RowAt(ed, row) = Row{&t.ScaleLine, MakePrefixRecord(ed, t.ScaleLine)};

  if (row == TextRows(ed)) {
    DrawRows(ed, ScreenRow{TextRows(ed)}, 1);
  } else {
    if (row == 1) {
      ScrollRowsDown(ed, 1);
    } else {
      SetCursor(ed, row.value(), 1);
      OpenRowBelow(ed);
    }
    // Draws the ruler and the line it has pushed down.
    DrawRows(ed, row, 2);
    DrawRows(ed, ScreenRow{TextRows(ed)}, 1);
  }
  RestoreRow25(ed);
  // The line under the cursor moved down one row, and the cursor goes with it. In the last row
  // that line was released, so the cursor stays on the ruler.
  if (row < TextRows(ed)) t.CursorRow = row + 1;
  HighlightCurrentRow(ed);
}

void KeyBackToText(TextContext& ed) { ed.session.edit_mode = EditMode::Text; }
void KeyScrollLeft(TextContext& ed) { ScrollLeft(ed, HzScrollInc(ed)); }
void KeyScrollRight(TextContext& ed) { ScrollRight(ed, HzScrollInc(ed)); }
void KeyScrollUp(TextContext& ed) { ScrollBack(ed, VtScrollRows(ed)); }
void KeyScrollDown(TextContext& ed) { ScrollForward(ed, VtScrollRows(ed)); }
// The result is not needed here: SetMark has already sounded the tone if the row could not be
// marked.
void KeySetMark(TextContext& ed) { SetMark(ed); }

}  // namespace scrivon
