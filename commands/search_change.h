// Search and change: the SD/SU/SF/SL and CD/CU/CF/CL commands with their
// remembered arguments, count and column boundaries, the search and the
// replacement in the text buffer, the display of the match, and the
// function keys that repeat them.
#pragma once

#include <cstdint>

#include "commands/search_state.h"

namespace scrivon {

struct Editor;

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
SearchOutcome SearchText(Editor& ed, SearchDirection direction, StartMode start, uint16_t count);
// replaces count occurrences (all with kCountAll) by the change argument and
// shows the last replacement. A replacement that no longer fits the buffer
// is not made: the change stops there and says how many were made.
void ChangeText(Editor& ed, SearchDirection direction, StartMode start, uint16_t count);

// command handlers (SD, SU, SF, SL and CD, CU, CF, CL with their long names)
void SearchDownCommand(Editor& ed);
void SearchUpCommand(Editor& ed);
void SearchFirstCommand(Editor& ed);
void SearchLastCommand(Editor& ed);
void ChangeDownCommand(Editor& ed);
void ChangeUpCommand(Editor& ed);
void ChangeFirstCommand(Editor& ed);
void ChangeLastCommand(Editor& ed);

// function-key functions "SRCH D" .. "CHNG L": the same with a count of 1;
// result 0
int SearchDownKey(Editor& ed);
int SearchUpKey(Editor& ed);
int SearchFirstKey(Editor& ed);
int SearchLastKey(Editor& ed);
int ChangeDownKey(Editor& ed);
int ChangeUpKey(Editor& ed);
int ChangeFirstKey(Editor& ed);
int ChangeLastKey(Editor& ed);

// the change keys (10, 27 to 30) enabled when a search and a change argument
// are defined, the buffer is not below its minimum, the file is not read-only
// and the mode is not Input; disabled otherwise
void UpdateChangeKeys(Editor& ed);
// the search keys (9, 23 to 26) when a search argument is defined, then the
// change keys as UpdateChangeKeys decides: at the start of an edit session
// and when INPUT mode ends
void EnableDefinedSearchKeys(Editor& ed);
// both groups off: when INPUT mode starts
void DisableSearchAndChangeKeys(Editor& ed);

}  // namespace scrivon
