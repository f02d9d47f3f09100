// What the commands that move, join and make lines do with the line ends
// around them (the ends and the rules that choose them: text/line_ends.h).
#pragma once

#include <optional>

#include "text/line_ends.h"
#include "text/text_buffer.h"

namespace scrivon {

struct CommandsContext;

// the line feed that ends the line starting at `line_start`
inline TextPos LineFeedOf(const TextBuffer& buf, TextPos line_start) {
  const LineEndPlace place = PlaceOfLineEnd(buf, line_start);
  return static_cast<TextPos>(place.at + place.size - 1);
}
// whether the line starting at `line_start` goes on in the next line
bool IsContinued(const TextBuffer& buf, TextPos line_start);

// lines are about to go in at line start `at`: the end the line above must
// take first when it is continued or the text's last line without an end
// (EndLineBeforeNew's); nothing when it keeps its own. Asked before the
// lines go in, while the line's pieces still follow it.
std::optional<LineEnd> EndDueAbove(const CommandsContext& ed, TextPos at);
// the line above `at` takes `end` (from EndDueAbove); returns the change in
// bytes, everything from `at` on moved by it
int EndLineAbove(CommandsContext& ed, TextPos at, std::optional<LineEnd> end);
inline int EndLineAbove(CommandsContext& ed, TextPos at) {
  return EndLineAbove(ed, at, EndDueAbove(ed, at));
}

}  // namespace scrivon
