/*
 * Checks the table that gives, for entry c (column c + 1), how many columns lie between that
 * column and the next tab stop, so 0 means the very next column is a stop. One table is built in,
 * the others are derived from a map with one character per column, where any non-blank marks a
 * stop.
 */
#include "text/tab_fill.h"

#include <gtest/gtest.h>

#include <string>

namespace scrivon {
namespace {

TabFill FromStops(const std::string& map) {
  TabFill table{};
  DeriveTabFill(std::span(reinterpret_cast<const uint8_t*>(map.data()), map.size()), table);
  return table;
}

TEST(TabFillTest, DefaultStopsEveryEightColumns) {
  const TabFill table = DefaultTabFill();
  EXPECT_EQ(table[0], 7);
  EXPECT_EQ(table[7], 0);
  EXPECT_EQ(table[8], 7);
  // The built-in pattern runs on past the last column: from 254 the next stop would be 257,
  // leaving 2 columns between.
  EXPECT_EQ(table[253], 2);
  for (LineColumn c{2}; c <= 254; ++c) EXPECT_EQ(IsTabStop(table, c), c.value() % 8 == 1) << c;
}

TEST(TabFillTest, DerivedFromAMapOfStops) {
  // stops at 5 and 11; position 1 is never a stop; a short map is padded
  const TabFill table = FromStops("X   +     *");
  // From column 5 the next stop is 11, so entry 4 is 11 - 5 - 1 = 5. Column 11 has no stop after
  // it, so entry 10 counts to column 254 instead: 254 - 11 = 243.
  const uint8_t expected_start[] = {3, 2, 1, 0, 5, 4, 3, 2, 1, 0, 243};
  for (int c = 0; c < 11; ++c) EXPECT_EQ(table[c], expected_start[c]) << c;
  EXPECT_EQ(table[253], 0);
  EXPECT_EQ(table[252], 1);
  EXPECT_TRUE(IsTabStop(table, LineColumn{5}));
  EXPECT_TRUE(IsTabStop(table, LineColumn{11}));
  EXPECT_FALSE(IsTabStop(table, LineColumn{6}));
}

TEST(TabFillTest, DerivedFromTheDefaultStopsMatchesUpToTheLastStop) {
  std::string map(254, ' ');
  for (int column = 9; column <= 254; column += 8) map[column - 1] = '!';
  const TabFill table = FromStops(map);
  const TabFill builtin = DefaultTabFill();
  for (int c = 0; c < 248; ++c) EXPECT_EQ(table[c], builtin[c]) << c;
  // past the last stop (249) the entries count down to the end of the line
  EXPECT_EQ(table[248], 5);
  EXPECT_EQ(table[253], 0);
}

TEST(TabFillTest, NoStopsFillToTheEndOfTheLine) {
  const TabFill table = FromStops("");
  EXPECT_EQ(table[0], 253);
  EXPECT_EQ(table[253], 0);
}

}  // namespace
}  // namespace scrivon
