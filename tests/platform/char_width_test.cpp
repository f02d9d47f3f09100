// Which characters take one terminal cell: a table character must, so that
// a cell's byte is drawn as one character in one cell.

#include "platform/char_width.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace scrivon::testing {
namespace {

TEST(CharWidth, TheRangesAreInOrderAndApart) {
  const auto& ranges = char_width::kNotOneCell;
  for (size_t i = 0; i < ranges.size(); ++i) {
    EXPECT_LE(ranges[i].first, ranges[i].last) << i;
    EXPECT_TRUE(i == 0 || ranges[i - 1].last < ranges[i].first) << i;
  }
}

TEST(CharWidth, OneCellOrNot) {
  struct Case {
    char32_t c;
    bool one_cell;
  };
  const Case cases[] = {
      {U'’', true},           {U'—', true},       {U'€', true},       {U'©', true},
      {U'ą', true},           {U'Ж', true},       {U'☺', true},       {U'\u00a0', true},
      {U'ŀ', true},           {U'\u0085', false}, {U'\u00ad', false}, {U'\u0301', false},
      {U'\u200b', false},     {U'\u200d', false}, {U'\ufeff', false}, {U'日', false},
      {U'한', false},         {U'ｱ', false},      {U'⌚', false},      {U'😀', false},
      {U'\U0001D400', false},
  };
  for (const Case& c : cases) EXPECT_EQ(TakesOneCell(c.c), c.one_cell) << std::hex << static_cast<uint32_t>(c.c);
}

}  // namespace
}  // namespace scrivon::testing
