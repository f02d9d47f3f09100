/*
 * Loads small texts into the rows of the edit window, changes line records by hand and checks what
 * a commit does to the text, to the records and to the positions of the lines below. The usual
 * path is Fill, then Type or a direct change of flags and length, then CommitWindow. A window
 * filled from the start of the text has the start bar in row 1, so the first line of the text is
 * in row 2. Further tests take records straight from the pools or call LoadLine, and
 * FullBufferTest follows the same path with 100 bytes left in the buffer.
 */
#include <string>

#include "tests/text/text_fixture.h"

namespace scrivon::testing {
namespace {

class WindowTest : public TextTest {
 protected:
  // Sets the text and builds all 24 rows anew, so a test with several cases can call it once per
  // case and begin each one with unchanged records.
  void Fill(std::string_view content) {
    SetText(content);
    ResetWindow(ed());
    ASSERT_TRUE(FillRows(ed(), ScreenRow{1}, 24, kTextStart));
  }
};

TEST_F(WindowTest, EmptyBufferShowsStartBarThenEndBar) {
  Fill("");
  EXPECT_EQ(Line(1), &text().StartOfTextBar);
  EXPECT_EQ(Line(2), &text().EndOfTextBar);
  for (ScreenRow r{3}; r <= 24; ++r) {
    EXPECT_EQ(Line(r), nullptr) << r;
    EXPECT_EQ(RowAt(ed(), r).prefix, nullptr) << r;
  }
  // Both bars get a prefix record with the same text, while the rows below the end bar have none.
  for (int r : {1, 2}) {
    const LineRecord* prefix = RowAt(ed(), ScreenRow{r}).prefix;
    ASSERT_NE(prefix, nullptr);
    EXPECT_EQ(std::string(prefix->data.begin(), prefix->data.begin() + 8), ".......\xBA");
    EXPECT_EQ(prefix->kind, 0x09);
    EXPECT_EQ(prefix->screen_column, 1);
  }
}

TEST_F(WindowTest, RowsHoldConsecutiveLinesAndReleaseGivesRecordsBack) {
  Fill("one\n\nthree\n");
  EXPECT_EQ(Line(1), &text().StartOfTextBar);
  EXPECT_EQ(Chars(*Line(2)), "one");
  EXPECT_EQ(Chars(*Line(3)), "");
  EXPECT_EQ(Line(3)->text_position, 4);
  EXPECT_EQ(Chars(*Line(4)), "three");
  EXPECT_EQ(Line(5), &text().EndOfTextBar);
  EXPECT_EQ(Line(6), nullptr);
  // The bars are records of the text state itself, so just the three lines draw on the line pool.
  // All five rows in use have a prefix, which takes five records from the other pool.
  EXPECT_EQ(FreeRecordCount(ed().text, RecordPoolKind::Line), kPoolRecords - 3);
  EXPECT_EQ(FreeRecordCount(ed().text, RecordPoolKind::Prefix), kPoolRecords - 5);
  ReleaseRows(ed(), ScreenRow{1}, 24);
  EXPECT_EQ(FreeRecordCount(ed().text, RecordPoolKind::Line), kPoolRecords);
  EXPECT_EQ(FreeRecordCount(ed().text, RecordPoolKind::Prefix), kPoolRecords);
}

TEST_F(WindowTest, FillFromTheMiddleHasNoStartBarAndStopsAtTheRowCount) {
  std::string content;
  for (int i = 0; i < 40; ++i) content += "line " + std::to_string(i) + "\n";
  SetText(content);
  const LineSkip at = SkipLinesForward(ed().text.buffer, kTextStart, 10);
  ASSERT_TRUE(FillRows(ed(), ScreenRow{1}, 24, at.position));
  EXPECT_EQ(Chars(*Line(1)), "line 10");
  EXPECT_EQ(Chars(*Line(24)), "line 33");
  ExpectWindowMatchesText();
}

TEST_F(WindowTest, LineOf254ColumnsTakesOneRecordWithItsLineFeed) {
  const std::string full(254, 'q');
  Fill(full + "\nnext\n");
  const LineRecord& rec = *Line(2);
  // Both lengths count the line feed: 254 characters and 1. The line feed sits in column 255, past
  // the last text column, so a line of exactly 254 columns is not cut, and the next line starts at
  // byte 255.
  EXPECT_EQ(rec.stored_length, 255);
  EXPECT_EQ(rec.length, 255);
  EXPECT_EQ(rec.data[253], 'q');
  EXPECT_EQ(rec.data[254], kLineFeed);
  EXPECT_FALSE(IsCutRecord(rec));
  EXPECT_EQ(Chars(*Line(3)), "next");
  EXPECT_EQ(Line(3)->text_position, 255);
}

TEST_F(WindowTest, TabsExpandFromTheTable) {
  // stops at 5 and 11: a tab in column 1 fills columns 2 to 4
  std::string stops(254, ' ');
  // Index 4 is column 5 and index 10 is column 11, since the table counts from 0 and columns from
  // 1.
  stops[4] = stops[10] = 'x';
  TabFill table;
  DeriveTabFill(std::span(reinterpret_cast<const uint8_t*>(stops.data()), stops.size()), table);
  std::copy(table.begin(), table.end(), ed().profile.TabFillTable().begin());
  Fill("\tA\tB\n");
  const LineRecord& rec = *Line(2);
  EXPECT_EQ(rec.At(LineColumn{1}), kTab);
  for (LineColumn c{2}; c <= 4; ++c) EXPECT_EQ(rec.At(c), kTabFill) << c;
  EXPECT_EQ(rec.At(LineColumn{5}), 'A');
  EXPECT_EQ(rec.At(LineColumn{6}), kTab);
  EXPECT_EQ(rec.At(LineColumn{11}), 'B');
  // The length counts stored bytes, not columns: tab, A, tab, B and the line feed make 5, though B
  // stands in column 11.
  EXPECT_EQ(rec.length, 5);
}

// "A", then a 250-character line whose first tab widens it to 257 columns,
// then "Z": rows 2 to 5 are A, the cut first part, the rest, Z
class LongTabLineTest : public WindowTest {
 protected:
  static std::string LongLine(char in_first, char in_second) {
    std::string line = "\t" + std::string(249, 'x');
    line[20] = in_first;    // column 28 of the first row
    line[248] = in_second;  // second row, column 2
    return line;
  }
};

TEST_F(LongTabLineTest, WiderThan254ColumnsTakesTwoRows) {
  Fill("A\n" + LongLine('x', 'x') + "\nZ\n");
  const LineRecord& cut = *Line(3);
  EXPECT_TRUE(IsCutRecord(cut));
  EXPECT_EQ(cut.stored_length, 247);  // the tab and 246 characters
  EXPECT_EQ(Chars(*Line(4)), "xxx");
  // The long line starts at byte 2, after "A" and its line feed. Its second row starts 247 bytes
  // further on, with no line feed between the two rows.
  EXPECT_EQ(Line(4)->text_position, 2 + 247);
  EXPECT_EQ(Chars(*Line(5)), "Z");
  ExpectWindowMatchesText();
}

// Rows that are not changed must keep the long line in one piece, even when the lines on both
// sides of it change size. A change in the second row keeps it whole too. A change in the first
// row stores that row with a line feed of its own, so the text then has a line of 247 characters
// and a line "xxx".
TEST_F(LongTabLineTest, ChangingEachRowStoresTheLineAsExpected) {
  struct Case {
    const char* name;
    int row;
    int column;
    const char* typed;
    bool also_change_z;  // row 5, so that the two rows between are rewritten
    std::string expected;
  };
  const Case cases[] = {
      {"line above", 2, 2, "B", false, "AB\n" + LongLine('x', 'x') + "\nZ\n"},
      {"lines around it", 2, 2, "B", true, "AB\n" + LongLine('x', 'x') + "\nZ!\n"},
      {"first row", 3, 28, "y", false, "A\n" + LongLine('y', 'x').substr(0, 247) + "\nxxx\nZ\n"},
      {"second row", 4, 2, "y", false, "A\n" + LongLine('x', 'y') + "\nZ\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fill("A\n" + LongLine('x', 'x') + "\nZ\n");
    Type(*Line(c.row), c.column, c.typed);
    if (c.also_change_z) Type(*Line(5), 2, "!");
    EXPECT_TRUE(CommitWindow(ed()));
    EXPECT_EQ(Text(), c.expected);
    EXPECT_TRUE(buffer().TextModified());
    ExpectWindowMatchesText();
  }
}

TEST_F(WindowTest, ChangedLineLosesTrailingBlanksAndTabs) {
  Fill("abc  \t \nnext\n");
  Type(*Line(2), 1, "A");
  // Three characters and the line feed: the blanks and the tab behind "Abc" are gone from the
  // record before the commit.
  EXPECT_EQ(Line(2)->length, 4);
  EXPECT_TRUE(CommitWindow(ed()));
  EXPECT_EQ(Text(), "Abc\nnext\n");
  EXPECT_EQ(Line(2)->stored_length, 4);
  EXPECT_EQ(Line(3)->text_position, 4);
  EXPECT_EQ(Line(2)->flags, 0);
  // "Abc" and "next" with their line feeds take 4 + 5 = 9 bytes, so the blanks cut off are free
  // space again.
  EXPECT_EQ(buffer().free_space, buffer().size - 9);
  ExpectWindowMatchesText();
}

TEST_F(WindowTest, FinishRecordTurnsStrayNulsIntoBlanks) {
  Fill("ab\n");
  LineRecord& rec = *Line(2);
  rec.At(LineColumn{5}) = 'c';  // columns 3 and 4 hold NUL and the old line feed
  rec.Set(RecordFlag::Modified);
  FinishRecord(rec);
  EXPECT_EQ(Chars(rec), "ab  c");
  // Five characters and the new line feed behind "c"; the old line feed in column 3 has become a
  // blank.
  EXPECT_EQ(rec.length, 6);
}

TEST_F(WindowTest, DeletionAndChangeBelowInOneCommit) {
  Fill("one\ntwo\nthree\nfour\n");
  LineRecord& gone = *Line(2);
  gone.Set(RecordFlag::Modified);
  gone.Set(RecordFlag::Erased);
  gone.length = 0;
  Type(*Line(4), 6, "!!");
  EXPECT_TRUE(CommitWindow(ed()));
  EXPECT_EQ(Text(), "two\nthree!!\nfour\n");
  EXPECT_EQ(gone.flags, 0);
  EXPECT_EQ(Line(3)->text_position, 0);
  EXPECT_EQ(Line(4)->text_position, 4);
  // "four" was at byte 14. The removal of "one" takes 4 bytes away above it and "!!" adds 2, which
  // gives 12.
  EXPECT_EQ(Line(5)->text_position, 12);
}

TEST_F(WindowTest, ErasedLineIsRemovedWhateverItsLength) {
  Fill("one\ntwo\n");
  LineRecord& gone = *Line(2);
  gone.Set(RecordFlag::Modified);
  gone.Set(RecordFlag::Erased);
  // A length of 1 is what a line with nothing but its line feed has. The Erased flag has to
  // decide, or an empty line would stay in the text.
  FinishRecord(gone);  // leaves length 1
  EXPECT_TRUE(CommitWindow(ed()));
  EXPECT_EQ(Text(), "two\n");
}

TEST_F(WindowTest, NewLineIsInsertedAtItsPosition) {
  Fill("one\ntwo\n");
  // a row opened below "one", as INPUT mode does
  ReleaseRows(ed(), ScreenRow{24}, 1);
  Row& row3 = RowAt(ed(), ScreenRow{3});
  // Goes from the bottom up so that each row is copied before it is overwritten. Row 24 was
  // released first because its slot is the first to be overwritten.
  for (ScreenRow r{23}; r >= 3; --r) RowAt(ed(), r + 1) = RowAt(ed(), r);
  // After the move, rows 3 and 4 name the same records. Row 3 is emptied so that they belong to
  // row 4 alone.
  row3 = Row{};
  LineRecord* fresh = AllocRecord(ed().text, RecordPoolKind::Line);
  ASSERT_NE(fresh, nullptr);
  fresh->flags = Bits(RecordFlag::NewLine);
  // The new line goes in at byte 4, right behind "one" and its line feed. "new" with its own line
  // feed takes 4 bytes, which moves "two" from 4 to 8.
  fresh->text_position = TextPos{4};
  row3.line = fresh;
  row3.prefix = MakePrefixRecord(ed(), *fresh);
  Type(*fresh, 1, "new");
  EXPECT_TRUE(CommitWindow(ed()));
  EXPECT_EQ(Text(), "one\nnew\ntwo\n");
  EXPECT_EQ(Line(4)->text_position, 8);
  ExpectWindowMatchesText();
}

TEST_F(WindowTest, CommitMovesThePositionMarkByTheChangesAboveIt) {
  // "aaaa" grows by 10 and "bbbbbbbbbb" shrinks by 5 in one commit
  struct Case {
    int marked_row;
    uint16_t expected;
  };
  // The lines start at bytes 0, 5, 16 and 21. A mark on "bbbbbbbbbb" moves by the 10 bytes added
  // above it, from 5 to 15. Marks further down also move back by the 5 removed: 16 + 10 - 5 = 21
  // and 21 + 10 - 5 = 26.
  const Case cases[] = {{2, 0}, {3, 15}, {4, 21}, {5, 26}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marked_row);
    Fill("aaaa\nbbbbbbbbbb\ncccc\nmarked\n");
    text().position_mark = {Line(c.marked_row)->text_position, ScreenRow{c.marked_row}};
    Type(*Line(2), 5, "AAAAAAAAAA");
    // The new text is shorter than the old, so the record is cleared first; otherwise the last
    // five of the old characters would stay behind it.
    Line(3)->data.fill(0);
    Type(*Line(3), 1, "bbbbb");
    EXPECT_TRUE(CommitWindow(ed()));
    EXPECT_EQ(text().position_mark.position, c.expected);
    EXPECT_EQ(Line(c.marked_row)->text_position, c.expected);
  }
}

TEST_F(WindowTest, NothingChangedCommitsNothing) {
  Fill("one\n");
  EXPECT_TRUE(CommitWindow(ed()));
  EXPECT_FALSE(buffer().TextModified());
}

// free space too small for the growth of the window
class FullBufferTest : public WindowTest {
 protected:
  void SetUp() override {
    SetUpTextBuffer(ed().text.buffer, 8192, 4);
    std::string content;
    for (int i = 0; i < 10; ++i) content += "line" + std::to_string(i) + "\n";
    // The ten short lines take 60 bytes and this one 8031 characters and a line feed, 8092 in all,
    // which leaves 100 of the 8192 free.
    content += std::string(8192 - 100 - content.size() - 1, 'f') + "\n";
    Fill(content);
    ASSERT_EQ(buffer().free_space, 100);
    before_ = Text();
  }
  std::string before_;
};

TEST_F(FullBufferTest, GrowthThatDoesNotFitIsKeptInItsRecords) {
  Type(*Line(3), 6, std::string(60, 'a'));  // line1, fits
  Type(*Line(5), 6, std::string(60, 'b'));  // line3, does not fit any more
  EXPECT_FALSE(CommitWindow(ed()));
  EXPECT_EQ(Text().substr(0, 72), "line0\nline1" + std::string(60, 'a') + "\n");
  EXPECT_EQ(Text().substr(72, 12), "line2\nline3\n");
  // The first growth of 60 left 40 of the 100 bytes, too few for the second 60.
  EXPECT_EQ(buffer().free_space, 40);
  EXPECT_EQ(Line(3)->flags, 0);
  // The refused record keeps its flag and its characters, so a later commit can try it again and
  // nothing typed is lost.
  EXPECT_TRUE(Line(5)->Has(RecordFlag::Modified));
  EXPECT_EQ(Chars(*Line(5)), "line3" + std::string(60, 'b'));
  ExpectWindowMatchesText();

  // once the line is shorter it goes in
  Line(5)->data.fill(0);
  Type(*Line(5), 1, "line3b");
  EXPECT_TRUE(CommitWindow(ed()));
  EXPECT_EQ(Text().substr(72, 13), "line2\nline3b\n");
  ExpectWindowMatchesText();
}

TEST_F(FullBufferTest, FirstChangeTooLargeLeavesEverythingAsItWas) {
  Type(*Line(2), 6, std::string(120, 'a'));
  // "L" in place of "l" needs no more room, yet this row waits as well: it lies below the change
  // that did not fit.
  Type(*Line(3), 1, "L");
  EXPECT_FALSE(CommitWindow(ed()));
  EXPECT_EQ(Text(), before_);
  EXPECT_FALSE(buffer().TextModified());
  EXPECT_TRUE(Line(2)->Has(RecordFlag::Modified));
  EXPECT_TRUE(Line(3)->Has(RecordFlag::Modified));
  ExpectWindowMatchesText();
}

// 120 more bytes do not fit into the 100 free, but the removed row gives back 254. The commit has
// to take the removal into account before it refuses the growth above it.
TEST_F(FullBufferTest, ShrinkBelowMakesRoomForGrowthAbove) {
  Type(*Line(2), 6, std::string(120, 'a'));  // +120
  LineRecord& gone = *Line(12);              // the long line, removed
  gone.Set(RecordFlag::Modified);
  gone.Set(RecordFlag::Erased);
  gone.length = 0;
  EXPECT_TRUE(CommitWindow(ed()));
  // the first 254 bytes of the long line are gone
  EXPECT_EQ(Text().substr(0, 132), "line0" + std::string(120, 'a') + "\nline1\n");
  EXPECT_EQ(Text().size(), before_.size() + 120 - 254);
  // The rest of the long line now begins at 60 + 120 = 180; before, the same bytes began at 60 +
  // 254.
  EXPECT_EQ(Text().substr(180), before_.substr(60 + 254));
}

TEST_F(WindowTest, EmptyPoolIsReportedNotFatal) {
  std::string content;
  for (int i = 0; i < 40; ++i) content += "x\n";
  SetText(content);
  LineRecord* held[kPoolRecords];
  for (auto& r : held) r = AllocRecord(ed().text, RecordPoolKind::Line);
  // Ten free records fill rows 2 to 11. The start bar in row 1 needs none from the pool, and from
  // row 12 on the rows stay empty.
  for (int i = 0; i < 10; ++i) FreeRecord(ed().text, held[i]);
  EXPECT_FALSE(FillRows(ed(), ScreenRow{1}, 24, kTextStart));
  EXPECT_EQ(Line(1), &text().StartOfTextBar);
  EXPECT_NE(Line(11), nullptr);
  EXPECT_EQ(Line(12), nullptr);
  EXPECT_EQ(Line(24), nullptr);
}

TEST_F(WindowTest, PoolsHandOutTheLastFreedRecordFirst) {
  LineRecord* a = AllocRecord(ed().text, RecordPoolKind::Line);
  LineRecord* b = AllocRecord(ed().text, RecordPoolKind::Line);
  ASSERT_NE(a, b);
  b->At(LineColumn{1}) = 'z';
  b->flags = 0xFF;
  FreeRecord(ed().text, b);
  // The bar is freed after b, so if it went into the pool it would be the next record handed out,
  // in place of b.
  FreeRecord(ed().text, &text().EndOfTextBar);  // static: ignored
  LineRecord* again = AllocRecord(ed().text, RecordPoolKind::Line);
  EXPECT_EQ(again, b);
  EXPECT_EQ(again->capacity, 254);
  EXPECT_EQ(again->flags, 0);
  EXPECT_EQ(again->At(LineColumn{1}), 0);
  LineRecord* small = AllocRecord(ed().text, RecordPoolKind::Prefix);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->capacity, 8);
  // Counts from 1 because `small` already holds one of the prefix records; the request after the
  // loop finds the pool empty.
  for (int i = 1; i < kPoolRecords; ++i)
    ASSERT_NE(AllocRecord(ed().text, RecordPoolKind::Prefix), nullptr);
  EXPECT_EQ(AllocRecord(ed().text, RecordPoolKind::Prefix), nullptr);
}

TEST_F(WindowTest, ViewModePassesOverLinesOfOnlyTags) {
  struct Case {
    const char* name;
    std::string content;
    const char* first_shown;  // nullptr: the end of the text
  };
  // The literals of the two tag lines are split because a or b right after \x18 would be read as a
  // further digit of the escape.
  const Case cases[] = {
      {"tag with blanks and tab", " \x18tag\x19\t \nshown\n", "shown"},
      {"unclosed tag", "\x18open tag\nshown\n", "shown"},
      {"two tag lines",
       "\x18"
       "a\x19\n\x18"
       "b\x19\nshown\n",
       "shown"},
      {"blank line stays", "   \nshown\n", "   "},
      {"empty line stays", "\nshown\n", ""},
      {"text beside a tag", "a\x18x\x19\nshown\n", "a\x18x\x19"},
      {"close byte alone is text", "\x19\nshown\n", "\x19"},
      {"text ends while skipping", "\x18x\x19\n", nullptr},
  };
  ed().session.ViewDisplay = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetText(c.content);
    const int free_before = FreeRecordCount(ed().text, RecordPoolKind::Line);
    const LoadResult r = LoadLine(ed(), kTextStart);
    if (c.first_shown == nullptr) {
      EXPECT_EQ(r.status, LoadStatus::EndReached);
      // LoadLine met lines it did not return; the count shows that it kept no record for them.
      EXPECT_EQ(FreeRecordCount(ed().text, RecordPoolKind::Line), free_before);
      continue;
    }
    ASSERT_EQ(r.status, LoadStatus::Loaded);
    EXPECT_EQ(Chars(*r.record), c.first_shown);
    FreeRecord(ed().text, r.record);
  }
  // a line's own end is no character of it: a tag line ending CR LF goes too
  ed().session.line_marks = LineMarks::Own;
  SetText("\x18x\x19\r\nshown\r\n");
  const LoadResult r = LoadLine(ed(), kTextStart);
  ASSERT_EQ(r.status, LoadStatus::Loaded);
  EXPECT_EQ(Chars(*r.record), "shown");
  EXPECT_EQ(r.record->end, LineEnd::CrLf);
  // "shown" and both bytes of its CR LF: the stored length includes the whole line end, though
  // Chars leaves it out.
  EXPECT_EQ(r.record->stored_length, 7);
  FreeRecord(ed().text, r.record);
}

TEST_F(WindowTest, ReloadDropsUncommittedChanges) {
  Fill("hello\n");
  LineRecord& rec = *Line(2);
  Type(rec, 1, "J");
  ASSERT_TRUE(ReloadRecord(ed(), rec));
  EXPECT_EQ(Chars(rec), "hello");
  EXPECT_EQ(rec.flags, 0);
  // The reload cleared the flags too, so this commit has nothing to write and the text stays
  // "hello".
  EXPECT_TRUE(CommitWindow(ed()));
  EXPECT_EQ(Text(), "hello\n");
}

}  // namespace
}  // namespace scrivon::testing
