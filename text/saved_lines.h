// The lines DELETE took out of the text, kept for UNDELE, and what INPUT
// mode carries from one new line to the next.
#pragma once

#include <array>
#include <cstdint>

#include "text/line_record.h"

namespace scrivon {

inline constexpr int kSavedLineCount = 5;

// the deleted lines' own records, newest at the highest index
struct SavedLines {
  std::array<LineRecord*, kSavedLineCount> records{};
  uint8_t count = 0;

  bool Empty() const { return count == 0; }
  // the records belong to the pools, which are rebuilt with the window
  void Clear() {
    records = {};
    count = 0;
  }
  // returns the oldest record when it had to make room (the caller frees it)
  LineRecord* Push(LineRecord* record) {
    LineRecord* dropped = nullptr;
    if (count == kSavedLineCount) {
      dropped = records[0];
      for (int i = 1; i < kSavedLineCount; ++i) records[i - 1] = records[i];
      --count;
    }
    records[count++] = record;
    return dropped;
  }
  LineRecord* Newest() const { return count == 0 ? nullptr : records[count - 1]; }
  LineRecord* Pop() {
    if (count == 0) return nullptr;
    LineRecord* record = records[--count];
    records[count] = nullptr;
    return record;
  }
};

// one INPUT period: the row being typed, the carry for the next new line,
// and the range of lines typed (which re-formatting takes up)
struct InputLines {
  // the word moved by word wrapping and the overflow character
  std::array<uint8_t, kLineColumns> carry{};
  uint8_t carry_length = 0;
  // the row of the new line; 0 while none is open
  ScreenRow row{0};
  bool any_line = false;
  TextPos first_line{0};
  TextPos latest_line{0};
  // Ctrl-Z ended the period: UNDO runs once it is over
  bool undo_asked = false;
  // the line before overflowed at its last column: once the next line is
  // typed, the line before is continued into it, and the next line takes
  // the end the line before had
  bool continue_above = false;
  LineEnd carry_end = LineEnd::Lf;

  void Begin() {
    undo_asked = false;
    continue_above = false;
    carry_length = 0;
    row = ScreenRow{0};
    any_line = false;
    first_line = latest_line = TextPos{0};
  }
};

}  // namespace scrivon
