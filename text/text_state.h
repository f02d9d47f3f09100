// What the text subsystem keeps for the run: the text buffer, the record
// pools, the static records, the row table and the window.
#pragma once

#include <array>
#include <cstdint>

#include "text/line_record.h"
#include "text/tab_fill.h"

namespace scrivon {

inline constexpr uint16_t kMaxBufferSize = 65535;
inline constexpr TextPos kTextStart = 0;
// at or below this many free bytes no more changes are taken
inline constexpr uint16_t MinimumFree = 2048;
inline constexpr uint8_t kDefaultReserveKb = 4;
inline constexpr int kTextRows = 24;
inline constexpr int kPoolRecords = 30;
inline constexpr uint16_t kNoRecord = 0xFFFF;

// how the bytes of a file meet the code page 437 bytes of the text
enum class Charset : uint8_t {
  Cp437,  // file bytes are text bytes
  Utf8    // characters with a code page 437 form are that byte; others keep
          // their UTF-8 bytes
};

// the current segment as lines ended by line feeds, back to back from 0
struct TextBuffer {
  std::array<uint8_t, kMaxBufferSize> bytes{};
  uint16_t size = kMaxBufferSize;  // fixed after set-up
  uint16_t text_end = 0;           // just past the last line feed
  uint16_t free_space = kMaxBufferSize;
  // reading stops appending lines once text end lies beyond it
  uint16_t ReadLimit = kMaxBufferSize - kDefaultReserveKb * 1024;
  bool BelowMinimum = false;
  bool TextModified = false;
  // moves on with every change to the bytes of the text, so that a reader
  // (the undo history) can tell whether anything changed since it looked
  uint32_t changes = 0;
  // decided when the input is opened; typed characters and every file
  // written from this text follow it
  Charset charset = Charset::Cp437;
};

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
  TextPos position = 0;
  ScreenRow row = 0;
};

// the SP status field of the command line: five characters and the
// attribute index (1, or 7 while below the minimum)
struct FreeSpaceField {
  std::array<uint8_t, 5> digits{' ', ' ', ' ', ' ', '0'};
  uint8_t attribute = 1;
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

  // rows 1 to 24 are RowTable[0] to RowTable[23]
  std::array<Row, kTextRows> RowTable{};
  ScreenRow CursorRow = 1;
  LineColumn CursorColumn = 1;
  int ScrollOffset = 0;  // line columns scrolled off to the left
  int ScreenWidth = 80;

  PositionMark position_mark;
  FreeSpaceField free_space_field;
};

}  // namespace scrivon
