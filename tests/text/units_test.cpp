#include "text/units.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace scrivon::testing {
namespace {

// the units must not turn into one another, nor be made from a plain number,
// without saying so; these fail to build when a conversion creeps in
static_assert(!std::is_convertible_v<ScreenRow, LineColumn>);
static_assert(!std::is_convertible_v<LineColumn, ScreenRow>);
static_assert(!std::is_constructible_v<LineColumn, ScreenRow>);
static_assert(!std::is_constructible_v<ScreenRow, LineColumn>);
static_assert(!std::is_convertible_v<int, ScreenRow>);
static_assert(!std::is_convertible_v<int, LineColumn>);
static_assert(!std::is_convertible_v<ScreenRow, int>);
static_assert(!std::is_convertible_v<LineColumn, int>);
// a text position reads as its offset, but is made from nothing else
static_assert(!std::is_convertible_v<uint16_t, TextPos>);
static_assert(!std::is_constructible_v<TextPos, ScreenRow>);
static_assert(!std::is_constructible_v<TextPos, LineColumn>);
static_assert(!std::is_convertible_v<TextPos, ScreenRow>);
static_assert(!std::is_convertible_v<TextPos, LineColumn>);
static_assert(std::is_convertible_v<TextPos, uint16_t>);
// and none of them costs more than its number
static_assert(sizeof(ScreenRow) == sizeof(int) && std::is_trivially_copyable_v<ScreenRow>);
static_assert(sizeof(LineColumn) == sizeof(int) && std::is_trivially_copyable_v<LineColumn>);
static_assert(sizeof(TextPos) == sizeof(uint16_t) && std::is_trivially_copyable_v<TextPos>);

TEST(Units, ARowMovesByCountsAndTwoRowsGiveACount) {
  constexpr ScreenRow row{5};
  static_assert(std::is_same_v<decltype(row + 1), ScreenRow>);
  static_assert(std::is_same_v<decltype(row - row), int>);
  EXPECT_EQ(row + 1, ScreenRow{6});
  EXPECT_EQ(row - ScreenRow{2}, 3);
  EXPECT_LT(row, 24);
  ScreenRow r = row;
  EXPECT_EQ(r++, 5);
  EXPECT_EQ(--r, 5);
  // a text position wraps at 16 bits as the offset it stands for
  TextPos p{65535};
  ++p;
  EXPECT_EQ(p, 0);
  p -= 1;
  EXPECT_EQ(p, 65535);
}

}  // namespace
}  // namespace scrivon::testing
