#include "text/screen_resize.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "platform/console.h"
#include "screen/message_texts.h"
#include "screen/messages.h"
#include "screen/screen_driver.h"
#include "text/command_line.h"
#include "text/cursor_motion.h"
#include "text/line_operations.h"
#include "text/text_context.h"
#include "text/text_display.h"
#include "text/window.h"

namespace scrivon {
namespace {

bool WindowFilled(const TextState& t) { return t.RowTable[0].line != nullptr; }

// the rows (from 0) of the first and the last line still changed, or none
std::optional<std::pair<int, int>> ChangedRows(const TextState& t, int rows) {
  std::optional<std::pair<int, int>> span;
  for (int r = 0; r < rows; ++r) {
    const LineRecord* line = t.RowTable[r].line;
    if (!IsTextLine(line) || !line->IsChanged()) continue;
    if (!span) span = std::make_pair(r, r);
    span->second = r;
  }
  return span;
}

// the rows to let go at the top when the window shrinks: as few as keep the
// cursor line in view (line editing holds its record), and never a changed
// line that the commit before could not store (the text was full); none
// when the new rows cannot hold both
std::optional<int> RowsLetGoAtTop(const TextState& t, int old_rows, int new_rows) {
  const int cursor = t.CursorRow.value() - 1;
  int least = std::max(cursor - new_rows + 1, 0);
  int most = cursor;
  if (const std::optional<std::pair<int, int>> changed = ChangedRows(t, old_rows)) {
    least = std::max(least, changed->second - new_rows + 1);
    most = std::min(most, changed->first);
  }
  if (least > most) return std::nullopt;
  return least;
}

// the row table goes from `before` text rows to the screen's: rows that no
// longer show are let go (from the top while the cursor line would go with
// them), rows that come into view are loaded with the lines that follow.
// False when the rows cannot shrink without losing a change that the full
// text could not take.
bool FitRows(TextContext& ed, const ScreenGeometry& before) {
  TextState& t = ed.text;
  const ScreenGeometry now = ed.screen.geometry;
  const int old_rows = before.TextRows();
  const int new_rows = now.TextRows();
  if (new_rows < old_rows) {
    const std::optional<int> let_go = RowsLetGoAtTop(t, old_rows, new_rows);
    if (!let_go) return false;
    // released while the table still has its old rows
    ed.screen.geometry = before;
    if (*let_go > 0) {
      const int k = *let_go;
      ReleaseRows(ed, ScreenRow{1}, k);
      std::rotate(t.RowTable.begin(), t.RowTable.begin() + k, t.RowTable.begin() + old_rows);
      t.CursorRow = t.CursorRow - k;
    }
    ReleaseRows(ed, ScreenRow{new_rows + 1}, old_rows - new_rows);
    ed.screen.geometry = now;
    return true;
  }
  if (new_rows == old_rows) return true;
  // what follows the last line shown, unless the END bar is in view
  for (int r = old_rows; r >= 1; --r) {
    const LineRecord* line = t.RowTable[r - 1].line;
    if (line == nullptr) continue;
    // the bars are static records too: looked at before the scale line is
    // passed over
    if (line->Is(RecordKind::EndBar)) return true;
    if (line->IsStatic()) continue;
    FillRows(ed, ScreenRow{old_rows + 1}, new_rows - old_rows, PositionAfter(*line));
    return true;
  }
  return true;
}

// the cursor's column stays in view; the scroll stays within the line
int FitScrollOffset(TextContext& ed) {
  TextState& t = ed.text;
  const int before = t.ScrollOffset;
  const int visible = ed.screen.ScreenWidth - kPrefixColumns;
  if (t.CursorColumn.value() > t.ScrollOffset + visible)
    t.ScrollOffset = t.CursorColumn.value() - visible;
  t.ScrollOffset = std::clamp(t.ScrollOffset, 0, std::max(MaxScrollOffset(ed), 0));
  SetVisibleColumnsField(ed);
  return before - t.ScrollOffset;
}

}  // namespace

void LayOutAfterResize(TextContext& ed, const ScreenGeometry& before) {
  ScreenState& s = ed.screen;
  if (!WindowFilled(ed.text)) return;
  // the message row as it stood: a message, a question, or the key labels
  std::array<Cell, kMaxScreenColumns> message{};
  std::copy_n(&ed.console.At(before.MessageRow() - 1, 0), kMaxScreenColumns, message.begin());
  std::array<Cell, kMaxScreenColumns> command_line{};
  std::copy_n(&ed.console.At(before.CommandRow() - 1, 0), kMaxScreenColumns, command_line.begin());
  const int old_cursor_row = ed.text.CursorRow.value();
  // a panel over the bottom of the text area, kept as it stood
  const int panel_rows = s.panel_top == 0 ? 0 : kScreenRows - s.panel_top;
  std::array<std::array<Cell, kMaxScreenColumns>, kScreenRows> panel{};
  for (int i = 0; i < panel_rows; ++i) {
    std::copy_n(&ed.console.At(before.TextRows() - panel_rows + i, 0), kMaxScreenColumns,
                panel[i].begin());
  }

  // the window is committed as it stood, as a scroll commits it
  const ScreenGeometry now = s.geometry;
  s.geometry = before;
  CommitWindow(ed);
  s.geometry = now;
  if (!FitRows(ed, before)) {
    // the changed lines the full text could not take stay on the rows they
    // had: the window keeps its size (the terminal shows its top) and the
    // resize is tried again at the next key
    s.geometry = before;
    s.ScreenWidth = s.full_screen ? kScreenColumns : before.columns;
    s.size_changes = ed.console.SizeChanges() - 1;
    ErrorMessage(ed, kBelowMinimumMessage);
    return;
  }
  const int shifted = old_cursor_row - ed.text.CursorRow.value();
  if (s.full_screen) {
    // the text's columns as they will be when the full screen goes
    s.ScreenWidth = s.geometry.columns;
    FitScrollOffset(ed);
    s.ScreenWidth = kScreenColumns;
    return;
  }
  const int column_shift = FitScrollOffset(ed);

  // where the driver's cursor and its saved place stand now
  const bool command = ed.session.edit_mode == EditMode::Command;
  const auto moved_row = [&](int row0) {
    const int row = row0 + 1;
    if (row == before.MessageRow()) return MessageRow(ed) - 1;
    if (command && row == before.CommandRow()) return CommandLineRow(ed) - 1;
    return std::clamp(row - shifted, 1, TextRows(ed)) - 1;
  };
  const auto moved_column = [&](int row0, int column0) {
    const bool text_row = row0 + 1 <= TextRows(ed) && !(command && row0 + 1 == CommandLineRow(ed));
    if (text_row && column0 >= kPrefixColumns) column0 += column_shift;
    return std::clamp(column0, 0, s.geometry.columns);
  };
  const int cursor_row = moved_row(s.cursor_row);
  const int cursor_column = moved_column(cursor_row, s.cursor_column);
  const int saved_row = moved_row(s.saved_row);
  const int saved_column = moved_column(saved_row, s.saved_column);

  DrawRows(ed, ScreenRow{1}, TextRows(ed));
  if (command) {
    // the command typed so far, as it stood over the line's fields
    const LineRecord& field = ed.text.command_field;
    int typed = field.capacity;
    while (typed > 0 && field.data[typed - 1] == 0) --typed;
    const int first = field.screen_column - 1;
    std::copy_n(command_line.begin() + first, typed, &ed.console.At(CommandLineRow(ed) - 1, first));
  }
  for (int i = 0; i < panel_rows; ++i) {
    std::copy(panel[i].begin(), panel[i].end(), &ed.console.At(TextRows(ed) - panel_rows + i, 0));
  }
  std::copy(message.begin(), message.end(), &ed.console.At(MessageRow(ed) - 1, 0));
  s.saved_row = saved_row;
  s.saved_column = saved_column;
  SetCursor(ed, cursor_row + 1, cursor_column + 1);
}

}  // namespace scrivon
