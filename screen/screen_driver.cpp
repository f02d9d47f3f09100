#include "screen/screen_driver.h"

#include <algorithm>

#include "platform/console.h"
#include "screen/program_calls.h"
#include "screen/screen_context.h"

namespace scrivon {
namespace {

ScreenState& Screen(ScreenContext& ed) { return ed.screen; }

bool Ready(const ScreenContext& ed) { return ed.screen.video != nullptr; }

// the columns of a row, and the rows the cursor reaches: a full screen has
// its row 25 whatever the screen's size
int Columns(const ScreenContext& ed) { return ed.screen.geometry.columns; }
int Rows(const ScreenContext& ed) { return std::max(ed.screen.geometry.rows, kScreenRows); }

// the hardware cursor follows the driver cursor; a column beyond the last
// shows on the last
void PlaceHardwareCursor(ScreenContext& ed) {
  const auto& s = Screen(ed);
  ed.console.SetCursorAt(s.cursor_row, std::min(s.cursor_column, Columns(ed) - 1));
}

void ShowShape(ScreenContext& ed, ScanLines lines) {
  ed.console.SetCursorShape(lines.start, lines.end);
}

Cell Blank(const ScreenContext& ed) { return Cell{' ', AttributeByte(ed, attr::kNormal)}; }

// row0 from 0; the whole row of screen memory, so that no cell of a wider
// screen stays behind
void BlankRow(ScreenContext& ed, int row0) {
  const Cell blank = Blank(ed);
  std::fill_n(&ed.console.At(row0, 0), kMaxScreenColumns, blank);
}

// copies row `from0` onto row `to0`
void CopyRow(ScreenContext& ed, int from0, int to0) {
  std::copy_n(&ed.console.At(from0, 0), kMaxScreenColumns, &ed.console.At(to0, 0));
}

int ClampRows(const ScreenContext& ed, int n) { return std::clamp(n, 1, TextRows(ed)); }

}  // namespace

int DriverCursorRow(const ScreenContext& ed) { return ed.screen.cursor_row + 1; }
int DriverCursorColumn(const ScreenContext& ed) { return ed.screen.cursor_column + 1; }

uint8_t AttributeByte(const ScreenContext& ed, uint8_t attr_index) {
  const VideoRecord* video = ed.screen.video;
  if (!video) return 0x07;
  // The index may come straight from a template byte, so the modulo keeps it inside the table.
  return video->attributes[attr_index % kAttributeCount];
}

void SetCursor(ScreenContext& ed, int row, int column) {
  if (!Ready(ed)) return;
  auto& s = Screen(ed);
  s.cursor_row = std::clamp(row, 1, Rows(ed)) - 1;
  s.cursor_column = std::clamp(column, 1, Columns(ed)) - 1;
  PlaceHardwareCursor(ed);
}

void CursorLeft(ScreenContext& ed) {
  if (!Ready(ed)) return;
  auto& s = Screen(ed);
  if (s.cursor_column > 0) --s.cursor_column;
  PlaceHardwareCursor(ed);
}

void CursorRight(ScreenContext& ed) {
  if (!Ready(ed)) return;
  auto& s = Screen(ed);
  if (s.cursor_column < Columns(ed) - 1) ++s.cursor_column;
  PlaceHardwareCursor(ed);
}

// There is one saved position: a second save replaces it, and restoring does not use it up. A
// saved column one beyond the last comes back as such.
void SaveCursor(ScreenContext& ed) {
  auto& s = Screen(ed);
  s.saved_row = s.cursor_row;
  s.saved_column = s.cursor_column;
}

void RestoreCursor(ScreenContext& ed) {
  if (!Ready(ed)) return;
  auto& s = Screen(ed);
  s.cursor_row = s.saved_row;
  s.cursor_column = s.saved_column;
  PlaceHardwareCursor(ed);
}

void ShowCursor(ScreenContext& ed) {
  if (!Ready(ed)) return;
  const auto& s = Screen(ed);
  ShowShape(ed, s.shape == CursorShape::Insert ? s.video->insert_shape : s.video->overtype_shape);
}

void HideCursor(ScreenContext& ed) {
  if (!Ready(ed)) return;
  ShowShape(ed, Screen(ed).video->hidden_shape);
}

void InsertShape(ScreenContext& ed) {
  Screen(ed).shape = CursorShape::Insert;
  ShowCursor(ed);
}

void OvertypeShape(ScreenContext& ed) {
  Screen(ed).shape = CursorShape::Overtype;
  ShowCursor(ed);
}

void ClearScreen(ScreenContext& ed) {
  if (!Ready(ed)) return;
  ed.console.Cells().fill(Blank(ed));
  auto& s = Screen(ed);
  s.cursor_row = 0;
  s.cursor_column = 0;
  PlaceHardwareCursor(ed);
}

void ClearRow(ScreenContext& ed) {
  if (!Ready(ed)) return;
  auto& s = Screen(ed);
  BlankRow(ed, s.cursor_row);
  s.cursor_column = 0;
  PlaceHardwareCursor(ed);
}

void PutCell(ScreenContext& ed, uint8_t character, uint8_t attr_index) {
  if (!Ready(ed)) return;
  auto& s = Screen(ed);
  if (s.cursor_column >= Columns(ed)) return;
  ed.console.At(s.cursor_row, s.cursor_column) = Cell{character, AttributeByte(ed, attr_index)};
  ++s.cursor_column;
}

void PutTemplate(ScreenContext& ed, std::string_view tmpl) {
  if (!Ready(ed)) return;
  auto& s = Screen(ed);
  if (s.cursor_column >= Columns(ed) - 1) return;
  uint8_t attribute = AttributeByte(ed, attr::kNormal);
  for (size_t i = 0; i < tmpl.size(); ++i) {
    const auto byte = static_cast<uint8_t>(tmpl[i]);
    if (byte == static_cast<uint8_t>(kTemplateEnd)) break;
    if (byte == static_cast<uint8_t>(kAttrEscape)) {
      // an escape without its index (at the end, or before the line feed)
      // ends the template rather than run into whatever follows it
      if (i + 1 >= tmpl.size() || tmpl[i + 1] == kTemplateEnd) break;
      attribute = AttributeByte(ed, static_cast<uint8_t>(tmpl[++i]));
      continue;
    }
    ed.console.At(s.cursor_row, s.cursor_column) = Cell{byte, attribute};
    if (s.cursor_column == Columns(ed) - 1) break;  // the row is full
    ++s.cursor_column;
  }
}

void ScrollRowsUp(ScreenContext& ed, int n) {
  if (!Ready(ed)) return;
  n = ClampRows(ed, n);
  for (int r = 0; r + n < TextRows(ed); ++r) CopyRow(ed, r + n, r);
  for (int r = TextRows(ed) - n; r < TextRows(ed); ++r) BlankRow(ed, r);
}

void ScrollRowsDown(ScreenContext& ed, int n) {
  if (!Ready(ed)) return;
  n = ClampRows(ed, n);
  for (int r = TextRows(ed) - 1; r - n >= 0; --r) CopyRow(ed, r - n, r);
  for (int r = 0; r < n; ++r) BlankRow(ed, r);
}

void OpenRowBelow(ScreenContext& ed) {
  if (!Ready(ed)) return;
  auto& s = Screen(ed);
  const int r = s.cursor_row;     // 0-based
  if (r >= TextRows(ed)) return;  // the message row is not a text row
  if (r == TextRows(ed) - 1) {
    ScrollRowsUp(ed, 1);
  } else {
    for (int to = TextRows(ed) - 1; to > r + 1; --to) CopyRow(ed, to - 1, to);
    BlankRow(ed, r + 1);
    s.cursor_row = r + 1;
  }
  s.cursor_column = 0;
  PlaceHardwareCursor(ed);
}

void CloseRow(ScreenContext& ed) {
  if (!Ready(ed)) return;
  const int r = Screen(ed).cursor_row;  // 0-based
  if (r >= TextRows(ed)) return;
  // the rows below r up to the last but one (from 1) move up; the last
  // text row's cells are not moved, so the row above it keeps what it had
  for (int to = r; to + 1 < TextRows(ed) - 1; ++to) CopyRow(ed, to + 1, to);
  BlankRow(ed, TextRows(ed) - 1);
}

bool SetDisplay(ScreenContext& ed, DisplayKind kind) {
  const VideoRecord* record = FindVideoRecord(kind);
  if (!record) return false;
  const uint16_t old_word = ed.console.EquipmentWord();
  // Only the video bits change, and they go in before the mode switch, since a PC BIOS picks the
  // adapter by them. A refused mode puts the old word back.
  ed.console.SetEquipmentWord(
      static_cast<uint16_t>((old_word & ~kEquipmentVideoBits) | record->equipment_bits));
  if (!ed.console.SetVideoMode(record->bios_mode)) {
    ed.console.SetEquipmentWord(old_word);
    return false;
  }
  // The display record is taken from the mode the console now reports, not from the kind asked
  // for.
  return QueryDisplay(ed);
}

bool QueryDisplay(ScreenContext& ed) {
  const VideoRecord* record = VideoRecordForMode(ed.console.VideoMode());
  if (!record) return false;
  auto& s = Screen(ed);
  s.CurrentDisplay = record->kind;
  s.video = record;
  TakeConsoleSize(ed);
  SetCursor(ed, 1, 1);
  ClearScreen(ed);
  s.shape = CursorShape::Overtype;
  HideCursor(ed);
  return true;
}

void TakeConsoleSize(ScreenContext& ed) {
  auto& s = Screen(ed);
  s.geometry.rows = ed.console.Rows();
  s.geometry.columns = ed.console.ColumnsPerRow();
  s.ScreenWidth = s.full_screen ? kScreenColumns : s.geometry.columns;
  s.size_changes = ed.console.SizeChanges();
}

void FollowConsoleSize(ScreenContext& ed) {
  if (!Ready(ed) || ed.screen.size_changes == ed.console.SizeChanges()) return;
  const ScreenGeometry before = ed.screen.geometry;
  TakeConsoleSize(ed);
  // the program above finds the cursors' places on the new screen from the
  // old
  if (ed.program != nullptr) ed.program->LayOutAfterResize(before);
  auto& s = Screen(ed);
  s.cursor_column = std::min(s.cursor_column, Columns(ed));
  s.cursor_row = std::min(s.cursor_row, Rows(ed) - 1);
  s.saved_column = std::min(s.saved_column, Columns(ed));
  s.saved_row = std::min(s.saved_row, Rows(ed) - 1);
  PlaceHardwareCursor(ed);
}

void EnterFullScreen(ScreenContext& ed, bool full) {
  ed.screen.full_screen = full;
  // the records of a full screen end at its 80th column
  ed.screen.ScreenWidth = full ? kScreenColumns : ed.screen.geometry.columns;
  ed.console.SetFullScreen(full);
}

bool SetUpDisplay(ScreenContext& ed) {
  // A usable current mode is kept; SetDisplay is tried only when QueryDisplay does not know the
  // mode.
  if (!QueryDisplay(ed) && !SetDisplay(ed, DisplayKind::BlackAndWhite80)) return false;
  auto& s = Screen(ed);
  s.StartupDisplay = s.CurrentDisplay;
  s.SecondDisplay = false;
  // The test asks for the opposite type: with a colour display in use it looks for a monochrome
  // adapter, and the other way round.
  const bool other_is_monochrome = s.CurrentDisplay != DisplayKind::Monochrome;
  if (ed.console.AdapterPresent(other_is_monochrome)) s.SecondDisplay = true;
  return true;
}

}  // namespace scrivon
