// What the screen subsystem keeps for the run: the display in use, the
// driver's cursor and shape, and (added by their owners) the message line,
// the command line and the key sets.
#pragma once

#include <cstdint>

#include "screen/video_record.h"

namespace scrivon {

struct ScreenContext;
struct LineRecord;

// rows 1 to 24 show text; row 25 is the message and key-label line
inline constexpr int kTextRows = 24;

// bits of ScreenState::BottomLineFlags
namespace bottom_line {
inline constexpr uint8_t kMessageShowing = 0x80;
inline constexpr uint8_t kStateLettersOff = 0x40;
}  // namespace bottom_line

enum class CursorShape : uint8_t { Overtype, Insert };

// draws a line record on a screen row (1-based), as the text area does
using DrawRecordRowFn = void (*)(ScreenContext& ed, const LineRecord& record, int row);

struct ScreenState {
  DisplayKind CurrentDisplay = DisplayKind::None;
  // the kind found at set-up, put back at exit
  DisplayKind StartupDisplay = DisplayKind::None;
  // the other adapter answers
  bool SecondDisplay = false;
  // the record of CurrentDisplay; nullptr while no display is set up
  const VideoRecord* video = nullptr;

  // the driver cursor, 0-based; the column may stand one beyond the last
  // after a cell was put in column 80
  uint8_t cursor_row = 0;
  uint8_t cursor_column = 0;
  uint8_t saved_row = 0;
  uint8_t saved_column = 0;
  CursorShape shape = CursorShape::Overtype;
  // columns per row of the display in use
  int ScreenWidth = 80;

  // installed by the text display; screen lists skip line-record items while
  // it is null
  DrawRecordRowFn draw_record_row = nullptr;

  // message line, command line and key sets follow here

  // bottom_line bits
  uint8_t BottomLineFlags = 0;
};

}  // namespace scrivon
