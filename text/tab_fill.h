// The tab fill table: for a tab typed in a column, how many fill positions
// follow it so that the next character lands on the next tab stop.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "text/line_record.h"

namespace scrivon {

// entry c belongs to line column c + 1
using TabFill = std::array<uint8_t, kLineColumns>;

// stops every 8 columns (9, 17, 25, ...): 7, 6, 5, 4, 3, 2, 1, 0 repeating
constexpr TabFill DefaultTabFill() {
  TabFill table{};
  for (int c = 0; c < kLineColumns; ++c) table[c] = static_cast<uint8_t>(7 - c % 8);
  return table;
}

// builds the table from a map of the stops row: map[j - 1] is column j, any
// byte other than a blank or NUL is a stop, column 1 is never one, and
// positions beyond the map are blank. After the last stop the entries count
// down to the end of the line.
void DeriveTabFill(std::span<const uint8_t> stop_map, TabFill& table);

// column (2 to 254) is a tab stop: the entry before it is 0
bool IsTabStop(const TabFill& table, LineColumn column);

}  // namespace scrivon
