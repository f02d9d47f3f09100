// What the text subsystem keeps for the run: the text buffer, the record
// pools, the static records, the row table and the window.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "screen/screen_state.h"
#include "text/line_ends.h"
#include "text/line_record.h"
#include "text/tab_fill.h"
#include "text/text_buffer.h"

namespace scrivon {

// a record for every text row of the largest screen, and six more for the
// lines a change holds while it works
inline constexpr int kPoolRecords = kMaxTextRows + 6;
inline constexpr uint16_t kNoRecord = 0xFFFF;

// records of one capacity, handed out last-in-first-out
struct RecordPool {
  std::array<LineRecord, kPoolRecords> records{};
  std::array<bool, kPoolRecords> in_use{};
  uint16_t free_head = kNoRecord;
  uint8_t capacity = 0;
};

// one text-area row: its line record and its prefix record, or none
struct Row {
  LineRecord* line = nullptr;
  LineRecord* prefix = nullptr;
};

// set by KeyMark; row 0 means no mark
struct PositionMark {
  TextPos position{0};
  ScreenRow row{0};
};

struct TextState {
  // empty buffer of full size, all records free, static records in place
  TextState();
  // rows and pools point into this object
  TextState(const TextState&) = delete;
  TextState& operator=(const TextState&) = delete;

  TextBuffer buffer;
  RecordPool line_pool;
  RecordPool prefix_pool;

  LineRecord StartOfTextBar;
  LineRecord EndOfTextBar;
  LineRecord ScaleLine;
  // the dummy field the text handler edits on a row holding a static record
  LineRecord bar_field;
  // the command line's field
  LineRecord command_field;

  // text rows 1 to TextRows are RowTable[0] onwards
  std::array<Row, kMaxTextRows> RowTable{};
  ScreenRow CursorRow{1};
  LineColumn CursorColumn{1};
  int ScrollOffset = 0;  // line columns scrolled off to the left

  PositionMark position_mark;

  // the end of the input's first line, set when it is read (LF for a new
  // file): the end a new line takes when the text gives it none nearer
  LineEnd first_line_end = LineEnd::Lf;
  // the output's last line was written without its end, a continued piece,
  // and the text's first line goes on with it. Whatever breaks that (a line
  // put above the first line, the first lines deleted through the file
  // line's last piece) clears it and leaves in `output_line_end` the end the
  // output line gets before anything more is written.
  bool continues_output = false;
  LineEnd output_line_end = LineEnd::Lf;
};

}  // namespace scrivon
