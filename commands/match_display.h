// The display of a match: the window brought round it, the cursor on it,
// scrolled into view, and its text in the highlight attribute; after a
// change, the window rebuilt round the last replacement where it was shown.
#pragma once

#include <array>
#include <optional>

#include "screen/screen_state.h"
#include "text/line_record.h"

namespace scrivon {

struct CommandsContext;

// the text positions the rows showed before the change, moved along with
// every replacement, so that the last change can be shown where it was
struct WindowTrack {
  std::array<int, kMaxTextRows> start{};  // -1: no text line in the row
  int rows = 0;                           // the text rows of the screen
  int end = -1;                           // after the last text line shown
  bool start_bar_on_top = false;

  explicit WindowTrack(CommandsContext& ed);

  void Shift(TextPos q, int delta);

  // the row (1 to last) that showed q; 0 if none did
  ScreenRow RowOf(TextPos q, ScreenRow last) const;

  // where the window began: text start under the START bar, else its first
  // text line
  std::optional<TextPos> Top() const;
};

// the match at q brought into the window (refilled with 12 lines above it
// when no row shows it), the cursor on it and the search argument's length
// highlighted
void ShowMatch(CommandsContext& ed, TextPos q);

// the window rebuilt round the last replacement: on the row that showed its
// line when it was shown, else with 12 lines above it
void ShowLastChange(CommandsContext& ed, const WindowTrack& track, TextPos q);

}  // namespace scrivon
