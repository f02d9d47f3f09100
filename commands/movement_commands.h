// The movement commands of the command line: TOP, BOTTOM, UP, DOWN, LEFT,
// RIGHT and COLUMN. UP, DOWN, LEFT and RIGHT take an optional count (the
// scroll increment of the options when none is given).
#pragma once

namespace scrivon {

struct CommandsContext;

void TopCommand(CommandsContext& ed);
void BottomCommand(CommandsContext& ed);
void UpCommand(CommandsContext& ed);
void DownCommand(CommandsContext& ed);
void LeftCommand(CommandsContext& ed);
void RightCommand(CommandsContext& ed);
void ColumnCommand(CommandsContext& ed);

}  // namespace scrivon
