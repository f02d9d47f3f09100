// Search and change: the SD/SU/SF/SL and CD/CU/CF/CL commands with their
// remembered arguments, count and column boundaries, the search and the
// replacement in the text buffer, the display of the match, and the
// function keys that repeat them.
#pragma once

#include <cstdint>

#include "commands/search_state.h"

namespace scrivon {

struct CommandsContext;

enum class SearchOutcome : uint8_t {
  Found,
  NotFound,
  // the run did not start (empty text, at the end or start, no room to
  // commit); the user has been told
  Refused,
};

// finds the count-th occurrence of the search argument and shows it, or with
// a count of kCountAll reports how many there are; Continue is for
// ChangeText only
SearchOutcome SearchText(CommandsContext& ed, SearchDirection direction, StartMode start,
                         uint16_t count);
// replaces count occurrences (all with kCountAll) by the change argument and
// shows the last replacement. A replacement that no longer fits the buffer
// is not made: the change stops there and says how many were made.
void ChangeText(CommandsContext& ed, SearchDirection direction, StartMode start, uint16_t count);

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
// has the screen set the change keys again, before it reads a key or draws
// the labels, whenever the text changed since they were set
void InstallChangeKeyRefresh(CommandsContext& ed);
// the search keys (9, 23 to 26) when a search argument is defined, then the
// change keys as UpdateChangeKeys decides: at the start of an edit session
// and when INPUT mode ends
void EnableDefinedSearchKeys(CommandsContext& ed);
// both groups off: when INPUT mode starts
void DisableSearchAndChangeKeys(CommandsContext& ed);

}  // namespace scrivon
