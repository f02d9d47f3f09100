// The size of the screen in use and where the editor's rows stand on it: the
// text rows, the command line over the last of them, and the message and
// key-label line below. Set at start and again on every resize.
#pragma once

#include "platform/console.h"

namespace scrivon {

// the most text rows any screen has
inline constexpr int kMaxTextRows = kMaxScreenRows - 1;

struct ScreenGeometry {
  int rows = kScreenRows;
  int columns = kScreenColumns;  // at most kMaxScreenColumns

  int TextRows() const { return rows - 1; }
  int CommandRow() const { return rows - 1; }
  int MessageRow() const { return rows; }
  // a row of a panel over the bottom of the text area, `row` on the 25-row
  // screen: the same distance from the last text row on this one
  int PanelRow(int row) const { return row + rows - kScreenRows; }
};

}  // namespace scrivon
