// The screen driver: everything the editor shows goes through it. It keeps
// its own cursor (1-based at this interface), draws cells and AttrEscape
// templates into the console's screen memory through the attribute table of
// the current display, clears and scrolls the text rows, and sets the shape
// of the hardware cursor. Nothing is drawn while no display is set up.
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/attributes.h"
#include "screen/video_record.h"

namespace scrivon {

struct ScreenContext;

// rows 1 to 24 are the text rows (kTextRows); row 25 is the message line
inline constexpr int kMessageRow = 25;

// the driver cursor (row and column from 1); the column is 81 after a cell
// was put in column 80
int DriverCursorRow(const ScreenContext& ed);
int DriverCursorColumn(const ScreenContext& ed);

// driver and hardware cursor to row, column (from 1)
void SetCursor(ScreenContext& ed, int row, int column);
// one column left (not left of column 1) or right (not right of column 80)
void CursorLeft(ScreenContext& ed);
void CursorRight(ScreenContext& ed);
void SaveCursor(ScreenContext& ed);
// back to the saved position, shown there
void RestoreCursor(ScreenContext& ed);
// the hardware cursor takes the current shape, or the hidden one (which
// keeps the current shape for the next ShowCursor)
void ShowCursor(ScreenContext& ed);
void HideCursor(ScreenContext& ed);
// makes that shape current and shows it
void InsertShape(ScreenContext& ed);
void OvertypeShape(ScreenContext& ed);

// all 25 rows blank in attribute index 0; cursor to row 1, column 1
void ClearScreen(ScreenContext& ed);
// the cursor's row blank in attribute index 0; cursor to its column 1
void ClearRow(ScreenContext& ed);
// the attribute byte of an index in the current display's table
uint8_t AttributeByte(const ScreenContext& ed, uint8_t attr_index);

// the cell at the cursor gets the character and attribute, and the driver
// cursor moves one column right; nothing beyond column 80. The hardware
// cursor stays where it was: callers put it with SetCursor.
void PutCell(ScreenContext& ed, uint8_t character, uint8_t attr_index);
// draws an AttrEscape template from the cursor along its row, up to the line
// feed (or the end of the view) or column 80, whichever comes first; nothing
// when the cursor is in column 80. The driver cursor ends after the last
// cell written, or on column 80 when the row was filled.
void PutTemplate(ScreenContext& ed, std::string_view tmpl);

// text rows only (1 to 24); row 25 never moves
// rows n+1..24 to 1..24-n; the rows uncovered at the bottom become blank
void ScrollRowsUp(ScreenContext& ed, int n);
// rows 1..24-n to n+1..24; the rows uncovered at the top become blank
void ScrollRowsDown(ScreenContext& ed, int n);
// a blank row below the cursor's row r: r up to 23 pushes rows r+1..23 down
// (row 24 is lost); r = 24 scrolls rows 2..24 up. Cursor to column 1 of the
// blank row.
void OpenRowBelow(ScreenContext& ed);
// rows below the cursor's row r move up one, up to row 23 (row 23 keeps its
// cells); row 24 becomes blank; the cursor stays. The caller redraws rows 23
// and 24.
void CloseRow(ScreenContext& ed);

// switches the adapter to the kind's mode and sets it up with QueryDisplay;
// false for a value that is no kind, or a mode the console cannot switch to
bool SetDisplay(ScreenContext& ed, DisplayKind kind);
// takes up the console's current mode: false when it is not 7, 2 or 3;
// otherwise sets the display and the text window's ScreenWidth, clears the screen, cursor to
// row 1 column 1, overtype shape current and hidden
bool QueryDisplay(ScreenContext& ed);
// start-up: the current mode or else kind 2, StartupDisplay, and the test
// for a second adapter; false (CurrentDisplay stays 0) when no display works
bool SetUpDisplay(ScreenContext& ed);

}  // namespace scrivon
