/*
 * Checks the text buffer as it sits inside an editor, together with the number field that shows
 * its free space. A test loads text through the fixture, calls a buffer function on the editor's
 * own buffer and then compares the text, the offsets or the free space. Loading and gaps keep one
 * sum: free space is the buffer size less the text length. Set-up empties the buffer, so a test
 * that wants another size must do it before loading its text.
 */
#include <string>

#include "screen/number_field.h"
#include "tests/text/text_fixture.h"
#include "text/command_line.h"

namespace scrivon::testing {
namespace {

using TextBufferTest = TextTest;

TEST_F(TextBufferTest, GapsMoveTheRestOfTheText) {
  SetText("abc\ndef\n");
  ASSERT_TRUE(OpenGap(ed().text.buffer, TextPos{4}, 3, ChangeKind::Edit));
  buffer().Write(TextPos{4}, Bytes("XY\n"), ChangeKind::Edit);
  EXPECT_EQ(Text(), "abc\nXY\ndef\n");
  EXPECT_EQ(buffer().free_space, buffer().size - 11);
  // OpenGap was given the start of the gap at 4, but CloseGap wants its end: 7 with a count of 3
  // removes offsets 4 to 6.
  CloseGap(ed().text.buffer, TextPos{7}, 3, ChangeKind::Edit);
  EXPECT_EQ(Text(), "abc\ndef\n");
  EXPECT_EQ(buffer().free_space, buffer().size - 8);
}

TEST_F(TextBufferTest, OpenGapWithoutRoomChangesNothing) {
  SetUpTextBuffer(ed().text.buffer, 8192, 4);
  // 8190 bytes in a buffer of 8192 leave 2 free, one less than the first gap asks for.
  SetText(std::string(8189, 'a') + "\n");
  ASSERT_EQ(buffer().free_space, 2);
  EXPECT_FALSE(OpenGap(ed().text.buffer, TextPos{0}, 3, ChangeKind::Edit));
  EXPECT_EQ(buffer().text_end, 8190);
  EXPECT_EQ(buffer().At(0), 'a');
  // A gap as large as the free space is still granted, and the end of the text is a valid place
  // for it.
  EXPECT_TRUE(OpenGap(ed().text.buffer, TextPos{8190}, 2, ChangeKind::Edit));
  EXPECT_EQ(buffer().free_space, 0);
}

TEST_F(TextBufferTest, SkipLines) {
  // lines start at 0 ("a"), 2 ("bb"), 5 (""), 6 ("ccc"); text end is 10
  SetText("a\nbb\n\nccc\n");
  struct Case {
    bool forward;
    uint16_t from;
    int count;
    uint16_t expected;
    // Set when the skip lands on either end of the text, even if the full count was done: back
    // from 2 by 1 reaches 0 and reports the limit, while back from 10 by 3 goes over 6 and 5 to 2
    // and does not.
    bool limit;
  };
  const Case cases[] = {
      {true, 0, 1, 2, false},  {true, 2, 2, 6, false},   {true, 0, 3, 6, false},
      {true, 6, 1, 10, true},  {true, 0, 4, 10, true},   {true, 0, 9, 10, true},
      {true, 10, 1, 10, true}, {false, 2, 1, 0, true},   {false, 6, 1, 5, false},
      {false, 6, 2, 2, false}, {false, 10, 1, 6, false}, {false, 10, 3, 2, false},
      {false, 10, 4, 0, true}, {false, 10, 9, 0, true},  {false, 0, 1, 0, true},
      {false, 5, 1, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << (c.forward ? "forward" : "back") << " from " << c.from << " by " << c.count);
    const LineSkip r = c.forward ? SkipLinesForward(ed().text.buffer, TextPos{c.from}, c.count)
                                 : SkipLinesBack(ed().text.buffer, TextPos{c.from}, c.count);
    EXPECT_EQ(r.position, c.expected);
    EXPECT_EQ(r.limit_reached, c.limit);
  }
}

TEST_F(TextBufferTest, Find) {
  // "cat" at 0 and 8; "t\nd" would cross a line end at 2
  SetText("cat\ndog\ncat\n");
  struct Case {
    bool forward;
    uint16_t from;
    const char* s;
    std::optional<uint16_t> expected;
  };
  // Forward, a match may begin at the start position itself; backward it must begin before it, so
  // "cat" at 0 is found from 1 but not from 0. A line feed may stand inside or at the end of the
  // string, but not first. A backward start past the text end, such as 20, is accepted.
  const Case cases[] = {
      {true, 0, "cat", 0},    {true, 1, "cat", 8},
      {true, 9, "cat", {}},   {true, 0, "\ndog", {}},
      {true, 0, "t\nd", 2},   {true, 0, "cat\n!", {}},
      {true, 0, "", {}},      {false, 11, "cat", 8},
      {false, 7, "cat", 0},   {false, 0, "cat", {}},
      {false, 1, "cat", 0},   {false, 11, "\ncat", {}},
      {false, 20, "t\n", 10}, {false, 11, "dog\ncat\n!", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.forward ? "forward" : "back") << " from " << c.from
                                      << " for '" << c.s << "'");
    const auto r = c.forward ? FindForward(ed().text.buffer, TextPos{c.from}, c.s)
                             : FindBackward(ed().text.buffer, TextPos{c.from}, c.s);
    EXPECT_EQ(r, c.expected);
  }
}

TEST_F(TextBufferTest, BelowMinimumFollowsTheFreeSpace) {
  struct Case {
    uint16_t free_space;
    bool below;
    const char* shown;
    uint8_t attribute;
  };
  // The switch lies between 2049 and 2048, and the field's attribute changes from 1 to 7 with the
  // flag. The last row is an 8192-byte text in a 65535-byte buffer.
  const Case cases[] = {
      {2049, false, " 2049", 1},
      {2048, true, " 2048", 7},
      {0, true, "    0", 7},
      {65535 - 8192, false, "57343", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.free_space);
    SetText(std::string(buffer().size - c.free_space, '\n'));
    EXPECT_EQ(buffer().BelowMinimum, c.below);
    const FreeSpaceField field = FreeSpaceFieldOf(buffer());
    EXPECT_EQ(std::string(field.digits.begin(), field.digits.end()), c.shown);
    EXPECT_EQ(field.attribute, c.attribute);
  }
  // closing a gap frees space and clears the flag
  SetText(std::string(buffer().size - 2048, '\n'));
  // One byte less of text lifts the free space from 2048 to 2049, just over the limit.
  CloseGap(ed().text.buffer, TextPos{1}, 1, ChangeKind::Edit);
  EXPECT_FALSE(buffer().BelowMinimum);
}

// The number is right-aligned over leading blanks in exactly five cells, enough for the largest
// 16-bit value. The array holds no terminating zero, so the string is built from its two ends.
TEST_F(TextBufferTest, FormatNumber5) {
  struct Case {
    uint16_t value;
    const char* shown;
  };
  const Case cases[] = {
      {0, "    0"}, {7, "    7"}, {100, "  100"}, {10000, "10000"}, {65535, "65535"}};
  for (const Case& c : cases) {
    std::array<char, 5> field;
    FormatNumber5(c.value, field);
    EXPECT_EQ(std::string(field.begin(), field.end()), c.shown);
  }
}

TEST_F(TextBufferTest, SetUpAppliesTheReserve) {
  struct Case {
    uint16_t size;
    uint8_t reserve;
    uint8_t in_effect;
    uint16_t read_limit;
  };
  // Reserves of 0 and 2 give way to 4 at set-up, while 3 is kept. In the last row 63 KB is more
  // than the whole buffer, and the read limit stops at 0 where a 16-bit subtraction would wrap.
  const Case cases[] = {
      {65535, 0, 4, 65535 - 4096},        {65535, 2, 4, 65535 - 4096}, {65535, 3, 3, 65535 - 3072},
      {65535, 63, 63, 65535 - 63 * 1024}, {8192, 63, 63, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size << " " << int(c.reserve));
    // Text and the modified mark are put in first, so that the checks below show set-up removing
    // both.
    SetText("some\n");
    buffer().SetTextModified(true);
    EXPECT_EQ(SetUpTextBuffer(ed().text.buffer, c.size, c.reserve), c.in_effect);
    EXPECT_EQ(buffer().ReadLimit, c.read_limit);
    EXPECT_EQ(buffer().text_end, 0);
    EXPECT_EQ(buffer().free_space, c.size);
    EXPECT_FALSE(buffer().TextModified());
  }
  SetUpTextBuffer(ed().text.buffer, 65535, 4);
  EXPECT_FALSE(SetReserve(ed().text.buffer, 1));
  // Unlike set-up, SetReserve takes 2 as it is. The accepted range ends at 63, and a refused value
  // leaves the read limit where it was.
  EXPECT_TRUE(SetReserve(ed().text.buffer, 2));
  EXPECT_EQ(buffer().ReadLimit, 65535 - 2048);
  EXPECT_FALSE(SetReserve(ed().text.buffer, 64));
  EXPECT_EQ(buffer().ReadLimit, 65535 - 2048);
  EXPECT_TRUE(SetReserve(ed().text.buffer, 63));
}

}  // namespace
}  // namespace scrivon::testing
