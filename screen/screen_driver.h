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

// the driver cursor (row and column from 1); the column is one beyond the
// last after a cell was put in the last column
int DriverCursorRow(const ScreenContext& ed);
int DriverCursorColumn(const ScreenContext& ed);

// driver and hardware cursor to row, column (from 1)
void SetCursor(ScreenContext& ed, int row, int column);
// one column left (not left of column 1) or right (not right of the last
// column)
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

// every row blank in attribute index 0; cursor to row 1, column 1
void ClearScreen(ScreenContext& ed);
// the cursor's row blank in attribute index 0; cursor to its column 1
void ClearRow(ScreenContext& ed);
// the attribute byte of an index in the current display's table
uint8_t AttributeByte(const ScreenContext& ed, uint8_t attr_index);

// the cell at the cursor gets the character and attribute, and the driver
// cursor moves one column right; nothing beyond the last column. The hardware
// cursor stays where it was: callers put it with SetCursor.
void PutCell(ScreenContext& ed, uint8_t character, uint8_t attr_index);
// draws an AttrEscape template from the cursor along its row, up to the line
// feed (or the end of the view) or the last column, whichever comes first;
// nothing when the cursor is in the last column. The driver cursor ends
// after the last cell written, or on the last column when the row was
// filled.
void PutTemplate(ScreenContext& ed, std::string_view tmpl);

// text rows only (1 to T, the last text row); the message row never moves
// rows n+1..T to 1..T-n; the rows uncovered at the bottom become blank
void ScrollRowsUp(ScreenContext& ed, int n);
// rows 1..T-n to n+1..T; the rows uncovered at the top become blank
void ScrollRowsDown(ScreenContext& ed, int n);
// a blank row below the cursor's row r: r up to T-1 pushes rows r+1..T-1
// down (row T is lost); r = T scrolls rows 2..T up. Cursor to column 1 of
// the blank row.
void OpenRowBelow(ScreenContext& ed);
// rows below the cursor's row r move up one, up to row T-1 (row T-1 keeps
// its cells); row T becomes blank; the cursor stays. The caller redraws rows
// T-1 and T.
void CloseRow(ScreenContext& ed);

// switches the adapter to the kind's mode and sets it up with QueryDisplay;
// false for a value that is no kind, or a mode the console cannot switch to
bool SetDisplay(ScreenContext& ed, DisplayKind kind);
// takes up the console's current mode: false when it is not 7, 2 or 3;
// otherwise sets the display, the screen's size and the text window's
// ScreenWidth, clears the screen, cursor to row 1 column 1, overtype shape
// current and hidden
bool QueryDisplay(ScreenContext& ed);
// the screen's size and ScreenWidth from the console's
void TakeConsoleSize(ScreenContext& ed);
// after the console's size changed: takes it up and lets the layers above
// lay their screen out again (through the program above)
void FollowConsoleSize(ScreenContext& ed);
// a full screen comes up (or goes): it keeps the 80 x 25 layout at the top
// left (ScreenWidth 80), and the message line is its row 25
void EnterFullScreen(ScreenContext& ed, bool full);
// start-up: the current mode or else kind 2, StartupDisplay, and the test
// for a second adapter; false (CurrentDisplay stays 0) when no display works
bool SetUpDisplay(ScreenContext& ed);

}  // namespace scrivon
