// What the screen subsystem keeps for the run: the display in use, the
// driver's cursor and shape, and (added by their owners) the message line,
// the command line and the key sets.
#pragma once

#include <cstdint>

#include "screen/screen_geometry.h"
#include "screen/video_record.h"

namespace scrivon {

// bits of ScreenState::BottomLineFlags
namespace bottom_line {
inline constexpr uint8_t kMessageShowing = 0x80;
inline constexpr uint8_t kStateLettersOff = 0x40;
}  // namespace bottom_line

enum class CursorShape : uint8_t { Overtype, Insert };

struct ScreenState {
  DisplayKind CurrentDisplay = DisplayKind::None;
  // the kind found at set-up, put back at exit
  DisplayKind StartupDisplay = DisplayKind::None;
  // the other adapter answers
  bool SecondDisplay = false;
  // the record of CurrentDisplay; nullptr while no display is set up
  const VideoRecord* video = nullptr;

  // the driver cursor, 0-based; the column may stand one beyond the last
  // after a cell was put in the last column
  int cursor_row = 0;
  int cursor_column = 0;
  int saved_row = 0;
  int saved_column = 0;
  CursorShape shape = CursorShape::Overtype;
  // the screen's size, and the console's count of size changes it follows
  ScreenGeometry geometry;
  uint32_t size_changes = 0;
  // columns per row of the display in use
  int ScreenWidth = 80;
  // a full screen (the title, the option screens, the directory list) is
  // up: it keeps the 80 x 25 layout at the top left, its message line
  // included
  bool full_screen = false;
  // the first row (as on the 25-row screen) of a panel shown over the bottom
  // of the text area, which a resize keeps at its distance from the last
  // text row; 0 while none shows
  int panel_top = 0;

  // message line, command line and key sets follow here

  // bottom_line bits
  uint8_t BottomLineFlags = 0;
};

}  // namespace scrivon
