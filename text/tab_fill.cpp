#include "text/tab_fill.h"

namespace scrivon {

void DeriveTabFill(std::span<const uint8_t> stop_map, TabFill& table) {
  auto is_stop = [&](LineColumn column) {
    if (column < 2 || column > LineColumn{static_cast<int>(stop_map.size())}) return false;
    const uint8_t b = stop_map[column.value() - 1];
    return b != kBlank && b != 0;
  };
  // walk from the end so each column knows the next stop to its right; the
  // end of the line counts as a stop just past column 254
  LineColumn next_stop{kLineColumns + 1};
  for (LineColumn column{kLineColumns}; column >= 1; --column) {
    table[column.value() - 1] = static_cast<uint8_t>(next_stop - column - 1);
    if (is_stop(column)) next_stop = column;
  }
}

bool IsTabStop(const TabFill& table, LineColumn column) {
  return column >= 2 && column <= kLineColumns && table[column.value() - 2] == 0;
}

}  // namespace scrivon
