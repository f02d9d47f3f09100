#include "commands/match_display.h"

#include <algorithm>
#include <optional>

#include "commands/commands_context.h"
#include "screen/screen_driver.h"
#include "text/cursor_motion.h"
#include "text/line_cursor.h"
#include "text/text_buffer.h"
#include "text/text_display.h"
#include "text/window.h"

namespace scrivon {
namespace {

// a match not shown is brought to the middle of the text area
int LinesAboveMatch(const CommandsContext& ed) { return TextRows(ed) / 2; }
// the last row a match is shown on: the command line covers the one below
ScreenRow LastMatchRow(const CommandsContext& ed) { return ScreenRow{TextRows(ed) - 1}; }

SearchState& Search(CommandsContext& ed) { return ed.commands.search; }

// the row among 1..last whose line record holds position q; 0 if none
ScreenRow RowShowing(CommandsContext& ed, TextPos q, ScreenRow last) {
  for (ScreenRow r{1}; r <= last; ++r) {
    const LineRecord* line = RowAt(ed, r).line;
    if (IsTextLine(line) && line->text_position <= q &&
        q < line->text_position + line->stored_length) {
      return r;
    }
  }
  return ScreenRow{0};
}

// the window from 12 lines above q's line, or from the start when fewer
// precede it
void RefillAround(CommandsContext& ed, TextPos q) {
  const LineSkip back =
      SkipLinesBack(ed.text.buffer, LineStartOf(ed.text.buffer, q), LinesAboveMatch(ed));
  RefillRows(ed, ScreenRow{1}, back.limit_reached ? kTextStart : back.position);
}

// the cursor column brought into the window, a scroll step at a time
void ScrollToColumn(CommandsContext& ed, LineColumn column) {
  TextState& t = ed.text;
  const int step = std::max<int>(ed.profile.HzScrollInc(), 1);
  while (column < t.ScrollOffset + 1) {
    const int before = t.ScrollOffset;
    ScrollLeft(ed, step);
    if (t.ScrollOffset == before) break;
  }
  while (column > t.ScrollOffset + ed.screen.ScreenWidth - kPrefixColumns) {
    const int before = t.ScrollOffset;
    ScrollRight(ed, step);
    if (t.ScrollOffset == before) break;
  }
}

// `length` text bytes from `column` of the row's record in the highlight
// attribute (a tab with its fill)
void DrawHighlight(CommandsContext& ed, const LineRecord& record, ScreenRow row, LineColumn column,
                   int length) {
  if (ed.session.ViewDisplay != 0) return;
  if (row == TextRows(ed) && ed.session.edit_mode == EditMode::Command) return;
  int taken = 0;
  for (LineColumn c = column; c <= kLineColumns; ++c) {
    const uint8_t b = record.At(c);
    if (b == kLineFeed) break;
    if (b != kTabFill) {
      if (taken == length) break;
      ++taken;
    }
    const int screen_column = FieldScreenColumn(ed, record, c);
    if (screen_column < record.screen_column || screen_column > ed.screen.ScreenWidth) continue;
    SetCursor(ed, row.value(), screen_column);
    PutCell(ed, (b == kTab || b == kTabFill) ? kBlank : b, attr::kUnused);
  }
}

// the cursor on q in `row`, scrolled into view, the current-row highlight
// moved there and `length` bytes shown in attribute 6
void PutCursorOnMatch(CommandsContext& ed, ScreenRow row, TextPos q, int length) {
  TextState& t = ed.text;
  const LineRecord& record = *RowAt(ed, row).line;
  const LineColumn column = ColumnInRecord(record, q - record.text_position);
  t.CursorRow = row;
  t.CursorColumn = column;
  ScrollToColumn(ed, column);
  HighlightCurrentRow(ed);
  if (length > 0) DrawHighlight(ed, record, row, column, length);
}

}  // namespace

WindowTrack::WindowTrack(CommandsContext& ed) : rows(TextRows(ed)) {
  start.fill(-1);
  for (ScreenRow r{1}; r <= TextRows(ed); ++r) {
    const LineRecord* line = RowAt(ed, r).line;
    if (!IsTextLine(line)) continue;
    start[r.value() - 1] = line->text_position;
    end = line->text_position + line->stored_length;
  }
  const LineRecord* top = RowAt(ed, ScreenRow{1}).line;
  start_bar_on_top = top != nullptr && top->Is(RecordKind::StartBar);
}

void WindowTrack::Shift(TextPos q, int delta) {
  if (delta == 0) return;
  for (int& p : start) {
    if (p > q) p += delta;
  }
  if (end > q) end += delta;
}

ScreenRow WindowTrack::RowOf(TextPos q, ScreenRow last) const {
  for (ScreenRow r{1}; r <= last; ++r) {
    if (start[r.value() - 1] < 0 || start[r.value() - 1] > q) continue;
    int next = end;
    for (ScreenRow n = r + 1; n <= rows; ++n) {
      if (start[n.value() - 1] >= 0) {
        next = start[n.value() - 1];
        break;
      }
    }
    if (q < next) return r;
  }
  return ScreenRow{0};
}

std::optional<TextPos> WindowTrack::Top() const {
  if (start_bar_on_top) return kTextStart;
  for (int p : start) {
    if (p >= 0) return static_cast<TextPos>(p);
  }
  return std::nullopt;
}

void ShowMatch(CommandsContext& ed, TextPos q) {
  ScreenRow row = RowShowing(ed, q, LastMatchRow(ed));
  if (row == 0) {
    RefillAround(ed, q);
    DrawRows(ed, ScreenRow{1}, TextRows(ed));
    row = RowShowing(ed, q, LastMatchRow(ed));
    // VIEW mode does not show every line
    if (row == 0) return;
  }
  PutCursorOnMatch(ed, row, q, Search(ed).search_length);
}

void ShowLastChange(CommandsContext& ed, const WindowTrack& track, TextPos q) {
  const ScreenRow was = track.RowOf(q, LastMatchRow(ed));
  ScreenRow row{0};
  if (was != 0) {
    if (const std::optional<TextPos> top = track.Top()) {
      RefillRows(ed, ScreenRow{1}, *top);
      row = RowShowing(ed, q, LastMatchRow(ed));
    }
    if (row != was) {
      // the window's top no longer gives the same rows (a line grew past
      // one row, or a static line is gone): count back from the line
      const LineSkip back =
          SkipLinesBack(ed.text.buffer, LineStartOf(ed.text.buffer, q), was.value() - 1);
      RefillRows(ed, ScreenRow{1}, back.limit_reached ? kTextStart : back.position);
      row = RowShowing(ed, q, LastMatchRow(ed));
    }
  }
  if (row == 0) {
    RefillAround(ed, q);
    row = RowShowing(ed, q, LastMatchRow(ed));
  }
  DrawRows(ed, ScreenRow{1}, TextRows(ed));
  if (row != 0) PutCursorOnMatch(ed, row, q, Search(ed).change_length);
}

}  // namespace scrivon
