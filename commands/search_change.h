// Search and change commands: SD/SU/SF/SL and CD/CU/CF/CL with their
// remembered arguments, count and column boundaries, the function keys that
// repeat them, and when those keys are enabled.
#pragma once

namespace scrivon {

struct CharTable;
struct CommandsContext;

// command handlers (SD, SU, SF, SL and CD, CU, CF, CL with their long names)
void SearchDownCommand(CommandsContext& ed);
void SearchUpCommand(CommandsContext& ed);
void SearchFirstCommand(CommandsContext& ed);
void SearchLastCommand(CommandsContext& ed);
void ChangeDownCommand(CommandsContext& ed);
void ChangeUpCommand(CommandsContext& ed);
void ChangeFirstCommand(CommandsContext& ed);
void ChangeLastCommand(CommandsContext& ed);

// function-key functions "SRCH D" .. "CHNG L": the same with a count of 1;
// result 0
int SearchDownKey(CommandsContext& ed);
int SearchUpKey(CommandsContext& ed);
int SearchFirstKey(CommandsContext& ed);
int SearchLastKey(CommandsContext& ed);
int ChangeDownKey(CommandsContext& ed);
int ChangeUpKey(CommandsContext& ed);
int ChangeFirstKey(CommandsContext& ed);
int ChangeLastKey(CommandsContext& ed);

// the change keys (10, 27 to 30) enabled when a search and a change argument
// are defined, the buffer is not below its minimum, the file is not read-only
// and the mode is not Input; disabled otherwise
void UpdateChangeKeys(CommandsContext& ed);
// the change keys follow BelowMinimum: set again when the text changed since
// they were set (the screen asks before it reads a key or draws the labels)
void RefreshChangeKeys(CommandsContext& ed);
// the search keys (9, 23 to 26) when a search argument is defined, then the
// change keys as UpdateChangeKeys decides: at the start of an edit session
// and when INPUT mode ends
void EnableDefinedSearchKeys(CommandsContext& ed);
// both groups off: when INPUT mode starts
void DisableSearchAndChangeKeys(CommandsContext& ed);
// a search or change argument that holds bytes of `table` is forgotten (the
// next text has a table of its own); a change argument goes with its search
void DropArgumentsHolding(CommandsContext& ed, const CharTable& table);

}  // namespace scrivon
