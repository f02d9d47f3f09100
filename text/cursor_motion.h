// Moving the cursor between rows and the window over the text: row up and
// down with wrapping or Auto Scroll, the edges of the visible columns, the
// horizontal and vertical scrolls, top and bottom of the text, the position
// mark and the column ruler. The Key* adapters are the dispatch tables'
// operations.
#pragma once

namespace scrivon {

struct TextContext;

// the largest ScrollOffset at the current ScreenWidth: the last visible
// column is at most 254
int MaxScrollOffset(const TextContext& ed);

// the rows a vertical scroll by VT Scroll Inc moves: its stored 12 and 24
// (chosen for 24 text rows) stand for half the text rows (rounded down)
// and all of them, any other number for that many rows
int VtScrollRows(const TextContext& ed);

// Enter: the next row, the column at the left edge (or, with Auto Indent,
// at the indentation of the line there); every Enter ends insert mode
void NextLine(TextContext& ed);
// one row up or down; at the window's edge a wrap, or with Auto Scroll a
// scroll by VT Scroll Inc; empty rows below the END bar are passed over
void RowUp(TextContext& ed);
void RowDown(TextContext& ed);
// KeyLeft at the left edge in the text: scroll left with Auto Scroll when
// scrolled, otherwise to the prefix field of the row
void LeftEdge(TextContext& ed);
// KeyRight at the right edge in the text: scroll right with Auto Scroll,
// otherwise NextLine
void RightEdge(TextContext& ed);

// horizontal scrolls by n columns; the short low tone at the limit (or for
// n = 0)
void ScrollLeft(TextContext& ed, int n);
void ScrollRight(TextContext& ed, int n);
// the text moves down by n lines (VIEW mode counts only the lines it shows);
// past the start the window shows the top
void ScrollBack(TextContext& ed, int n);
// the text moves up by n lines; past the end the window shows the bottom
void ScrollForward(TextContext& ed, int n);
// the START bar on row 1, cursor on row 1
void ShowTop(TextContext& ed);
// the last lines and the END bar on the last text row, cursor there (a short
// text shows as the top)
void ShowBottom(TextContext& ed);
// remembers the cursor line and row; false (short low tone) on a row that
// holds no line
bool SetMark(TextContext& ed);
// the marked line shown on the row where it was marked, and the mark moved
// to the line the cursor was on
void GoToMark(TextContext& ed);
// the column ruler, with the bound triangles, inserted above the cursor
// line (on row 24 it replaces that row)
void ShowScale(TextContext& ed);

// dispatch-table operations that bind a move to its key (a count, a mode,
// an answer left aside)

// the prefix field's KeyRight: back to the text
void KeyBackToText(TextContext& ed);
// by HZ Scroll Inc
void KeyScrollLeft(TextContext& ed);
void KeyScrollRight(TextContext& ed);
// by VT Scroll Inc
void KeyScrollUp(TextContext& ed);
void KeyScrollDown(TextContext& ed);
// SetMark, its answer left aside
void KeySetMark(TextContext& ed);

}  // namespace scrivon
