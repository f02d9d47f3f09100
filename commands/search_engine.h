// The search and the change in the text buffer: the next occurrences of
// the search argument inside the column boundaries, in either direction,
// counted or replaced by the change argument, with their result messages.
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

}  // namespace scrivon
