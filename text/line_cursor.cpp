/*
 * Works out where a cursor key leads within one line record, changing neither the record nor the
 * scroll offset. Columns count from 1 in the record, and the visible range follows from
 * ScrollOffset unless the record is Fixed. The moves pair a column with an outcome, and with
 * EndLeft or EndRight that column may lie outside the view, so scrolling is left to the caller.
 */
#include "text/line_cursor.h"

#include <algorithm>

#include "text/text_context.h"

namespace scrivon {
namespace {

bool Scrolls(const LineRecord& record) { return !record.Is(RecordKind::Fixed); }

int Capacity(const LineRecord& record) { return record.capacity; }

// False outside 1 to the capacity, which keeps At in range and ends the loops that skip fill.
bool IsFill(const LineRecord& record, LineColumn c) {
  return c >= 1 && c <= Capacity(record) && record.At(c) == kTabFill;
}

bool WordAt(const LineRecord& record, LineColumn c) {
  return c >= 1 && c <= Capacity(record) && IsWordByte(record.At(c));
}

// the last column the cursor may reach by moving right within the view
LineColumn RightLimit(const TextContext& ed, const LineRecord& record) {
  return std::min(LastVisibleColumn(ed, record), LineColumn{Capacity(record)});
}

}  // namespace

LineColumn FirstVisibleColumn(const TextContext& ed, const LineRecord& record) {
  return LineColumn{Scrolls(record) ? ed.text.ScrollOffset + 1 : 1};
}

LineColumn LastVisibleColumn(const TextContext& ed, const LineRecord& record) {
  const int cells = ed.screen.ScreenWidth - record.screen_column + 1;
  // Not limited by the capacity: with width 80, screen column 9 and offset 20, 72 cells show
  // columns 21 to 92.
  if (Scrolls(record)) return LineColumn{ed.text.ScrollOffset + cells};
  return LineColumn{std::min(cells, Capacity(record))};
}

int FieldScreenColumn(const TextContext& ed, const LineRecord& record, LineColumn column) {
  const int offset = Scrolls(record) ? ed.text.ScrollOffset : 0;
  return record.screen_column + column.value() - 1 - offset;
}

bool IsWordByte(uint8_t b) {
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

bool IsBlankLike(uint8_t b) {
  return b == kBlank || b == 0 || b == kTab || b == kTabFill || b == kLineFeed;
}

// The offset counts bytes without tab fill: with a tab in column 1 and fill in 2 to 8, offset 1
// gives column 9. An offset past the end stops at the line feed.
LineColumn ColumnInRecord(const LineRecord& record, int offset) {
  int seen = 0;
  for (LineColumn c{1}; c <= kLineColumns; ++c) {
    const uint8_t b = record.At(c);
    if (b == kTabFill) continue;
    if (seen == offset || b == kLineFeed) return c;
    ++seen;
  }
  return LineColumn{kLineColumns};
}

CursorMove MoveLeft(const TextContext& ed, const LineRecord& record, LineColumn column) {
  if (column <= 1) return {MoveOutcome::EndLeft, column};
  LineColumn c = column - 1;
  while (c > 1 && IsFill(record, c)) --c;
  if (c < FirstVisibleColumn(ed, record)) return {MoveOutcome::EndLeft, c};
  return {MoveOutcome::Moved, c};
}

CursorMove MoveRight(const TextContext& ed, const LineRecord& record, LineColumn column) {
  LineColumn c = column + 1;
  while (IsFill(record, c)) ++c;
  // past the field's last column the cursor stays where it is
  if (c > Capacity(record)) return {MoveOutcome::EndRight, column};
  if (c > LastVisibleColumn(ed, record)) return {MoveOutcome::EndRight, c};
  return {MoveOutcome::Moved, c};
}

CursorMove MoveHome(const TextContext& ed, const LineRecord& record, LineColumn column) {
  const LineColumn left = FirstVisibleColumn(ed, record);
  if (column <= left) return {MoveOutcome::EndLeft, column};
  // The view can begin inside a tab's fill, so go on to the next real character, but not beyond
  // the starting column.
  LineColumn c = left;
  while (IsFill(record, c) && c < column) ++c;
  return {MoveOutcome::Moved, c};
}

CursorMove MoveCtrlHome(const TextContext& ed, const LineRecord& record, LineColumn column) {
  const LineColumn right = RightLimit(ed, record);
  if (!ExpandsTabs(record) || column == right) return {MoveOutcome::EndRight, column};
  LineColumn c = right;
  while (c > 1 && IsFill(record, c)) --c;
  return {MoveOutcome::Moved, c};
}

// Skips back to the end of a word, then to its start: in "ab cd", column 4 leads to 1.
CursorMove MoveWordLeft(const TextContext& ed, const LineRecord& record, LineColumn column) {
  LineColumn c = column - 1;
  while (c >= 1 && !WordAt(record, c)) --c;
  if (c < 1) return {MoveOutcome::Refused, column};
  while (c > 1 && WordAt(record, c - 1)) --c;
  if (c < FirstVisibleColumn(ed, record)) return {MoveOutcome::EndLeft, c};
  return {MoveOutcome::Moved, c};
}

CursorMove MoveWordRight(const TextContext& ed, const LineRecord& record, LineColumn column) {
  const int last = Capacity(record);
  const bool in_word = WordAt(record, column);
  LineColumn c = column;
  while (c <= last && WordAt(record, c)) ++c;
  // Kept for the last word: with nothing after it, the cursor goes just behind it.
  const LineColumn after_word = c;
  while (c <= last && !WordAt(record, c)) ++c;
  LineColumn target = c;
  if (c > last) {
    // no next word: just past this one, or stay
    if (!in_word) return {MoveOutcome::Moved, column};
    if (after_word > last) return {MoveOutcome::Refused, column};
    target = after_word;
  }
  // Unlike in MoveRight, reaching the last visible column already counts as EndRight.
  if (target >= LastVisibleColumn(ed, record)) return {MoveOutcome::EndRight, target};
  return {MoveOutcome::Moved, target};
}

LineColumn EntryColumn(const TextContext& ed, const LineRecord& record, LineColumn column) {
  const LineColumn left = FirstVisibleColumn(ed, record);
  // Keeps the bounds in order for std::clamp when the record ends left of the view.
  const LineColumn right = std::max(left, RightLimit(ed, record));
  LineColumn c = std::clamp(column, left, right);
  if (!IsFill(record, c)) return c;
  // At the left edge the fill's tab is out of view, so search right; elsewhere step back to the
  // tab.
  if (c == left) {
    while (IsFill(record, c)) ++c;
    return std::min(c, LineColumn{std::max(1, Capacity(record))});
  }
  while (c > 1 && IsFill(record, c)) --c;
  return c;
}

}  // namespace scrivon
