// The movement commands of the command line: TOP, BOTTOM, UP, DOWN, LEFT,
// RIGHT and COLUMN. UP, DOWN, LEFT and RIGHT take an optional count (the
// scroll increment of the options when none is given).
#pragma once

namespace scrivon {

struct Editor;

void TopCommand(Editor& ed);
void BottomCommand(Editor& ed);
void UpCommand(Editor& ed);
void DownCommand(Editor& ed);
void LeftCommand(Editor& ed);
void RightCommand(Editor& ed);
void ColumnCommand(Editor& ed);

}  // namespace scrivon
