/*
 * Checks what the text display paints, cell by cell, on a virtual console. Text goes into the
 * buffer, the window's rows are filled with records from it, and drawing turns those records into
 * characters and attributes. Scroll offset, VIEW mode, edit mode and right margin are read while
 * drawing, so a test that changes one must draw again before it looks at the screen. Prefixes take
 * screen columns 1 to 8 and text begins at column 9, so line column n stands at screen column n +
 * 8 less the scroll offset.
 */
#include "text/text_display.h"

#include <string>

#include "screen/screen_driver.h"
#include "screen/screen_items.h"
#include "tests/text/text_fixture.h"

namespace scrivon::testing {
namespace {

// an editor with the colour display set up and the text area drawn from
// the buffer: row 1 holds the START bar, the first line is on row 2
class DisplayTest : public TextTest {
 protected:
  DisplayTest() { QueryDisplay(ed()); }

  // The order matters: the rows are filled from the buffer, and drawing shows what the rows hold.
  // Changing the text later needs this whole path again.
  void Show(std::string_view content) {
    SetText(content);
    ResetWindow(ed());
    ASSERT_TRUE(FillRows(ed(), ScreenRow{1}, 24, kTextStart));
    DrawRows(ed(), ScreenRow{1}, 24);
  }

  // Redraws without refilling the rows, because scrolling sideways only picks other columns of the
  // same records.
  void Scroll(int offset) {
    text().ScrollOffset = offset;
    DrawRows(ed(), ScreenRow{1}, 24);
  }

  // Rows and columns count from 1 in these tests, but from 0 on the console.
  uint8_t Char(int row, int column) const { return console_.At(row - 1, column - 1).character; }
  uint8_t Attr(int row, int column) const { return console_.At(row - 1, column - 1).attribute; }
  // Turns an attribute index into the byte the display uses for it, so the tests do not depend on
  // particular colours.
  uint8_t Index(uint8_t attr_index) const { return AttributeByte(ed_, attr_index); }
  std::string Cells(int row, int from, int to) const {
    std::string out;
    for (int c = from; c <= to; ++c) out.push_back(static_cast<char>(Char(row, c)));
    return out;
  }
  std::string RowCells(int row) const { return Cells(row, 1, 80); }
};

// Repeats A to Z, so a view shifted by a few columns shows other letters and fails the comparison.
std::string Pattern(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('A' + i % 26));
  return s;
}

TEST_F(DisplayTest, ScrollOffsetChoosesTheVisibleColumns) {
  const std::string long_line = Pattern(254);
  Show(long_line + "\n" + Pattern(100) + "\n");
  EXPECT_EQ(Cells(3, 9, 80), Pattern(72));
  // 182 + 72 is 254, so the long line's last character meets the right edge. The line below ends
  // at column 100, left of the view, and its row is blank.
  Scroll(182);
  EXPECT_EQ(Cells(2, 9, 80), long_line.substr(182, 72));
  // a 100-column line ends inside the view
  EXPECT_EQ(Cells(3, 9, 80), std::string(72, ' '));
}

TEST_F(DisplayTest, FortyColumnScreenShowsThirtyTwoColumns) {
  const std::string long_line = Pattern(254);
  Show(long_line + "\n");
  // 40 columns less the 8 of the prefix leave 32, and 222 + 32 again ends at 254. The right half
  // was painted at full width by Show and has to come out blank.
  ed().screen.ScreenWidth = 40;
  Scroll(222);
  EXPECT_EQ(Cells(2, 9, 40), long_line.substr(222, 32));
  EXPECT_EQ(Cells(2, 41, 80), std::string(40, ' '));
}

TEST_F(DisplayTest, CommandLineTakesRowTwentyFour) {
  std::string content;
  for (int i = 0; i < 30; ++i) content += "line " + std::to_string(i) + "\n";
  Show(content);
  ed().session.edit_mode = EditMode::Command;
  text().CursorRow = ScreenRow{24};
  DrawRows(ed(), ScreenRow{1}, 24);
  EXPECT_EQ(Cells(24, 1, 7), "COMMAND");
  EXPECT_EQ(Cells(23, 9, 15), "line 21");
  // the highlight leaves row 24 to the command line
  HighlightCurrentRow(ed());
  EXPECT_EQ(Line(24)->attribute, 0);
  EXPECT_EQ(Cells(24, 1, 7), "COMMAND");
}

TEST_F(DisplayTest, TabInColumnOneShowsEightBlanks) {
  Show("\tX\n");
  EXPECT_EQ(Cells(2, 9, 17), "        X");
}

TEST_F(DisplayTest, TagsInAttributeTwoAndHiddenInView) {
  // The literal is split because a hex escape takes in every hex digit after it, and C and D would
  // become part of \x19.
  const std::string line =
      "AB\x18x\x19"
      "CD";
  Show(line + "\n");
  EXPECT_EQ(Cells(2, 9, 15), line);
  // The opening and closing bytes carry the tag's attribute as well as what they enclose.
  const uint8_t expected[] = {0, 0, 2, 2, 2, 0, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Attr(2, 9 + i), Index(expected[i])) << "column " << 9 + i;

  ed().session.ViewDisplay = 1;
  DrawRows(ed(), ScreenRow{1}, 24);
  // The three tag bytes take up no columns, so CD moves left and the cells it leaves are blanked.
  EXPECT_EQ(Cells(2, 9, 16), "ABCD    ");
  for (int c = 9; c <= 12; ++c) EXPECT_EQ(Attr(2, c), Index(0)) << c;
}

TEST_F(DisplayTest, ViewModeShowsByteTwoAsABlank) {
  Show(
      "a\x02"
      "b\n");
  EXPECT_EQ(Cells(2, 9, 11),
            "a\x02"
            "b");
  ed().session.ViewDisplay = 1;
  DrawRows(ed(), ScreenRow{1}, 24);
  // The byte keeps its column, unlike a tag, which closes up.
  EXPECT_EQ(Cells(2, 9, 11), "a b");
}

TEST_F(DisplayTest, UnclosedTagRunsToTheLineEnd) {
  Show("ab\x18tag\n");
  for (int c = 11; c <= 14; ++c) EXPECT_EQ(Attr(2, c), Index(2)) << c;
  // the line feed is drawn as a blank in the tag's attribute, and ends it
  EXPECT_EQ(Attr(2, 15), Index(2));
  EXPECT_EQ(Attr(2, 16), Index(0));
}

TEST_F(DisplayTest, ViewModeScrollingDoesNotCountTagBytes) {
  // 60 visible characters before the tag, 20 after it
  const std::string line = Pattern(60) + "\x18hidden\x19" + std::string(20, 'z');
  Show(line + "\n");
  ed().session.ViewDisplay = 1;
  // Offset 60 skips the visible characters only, so the first z lands in column 9. Without VIEW
  // mode the same offset begins at the tag's opening byte.
  Scroll(60);
  EXPECT_EQ(Cells(2, 9, 28), std::string(20, 'z'));
  // outside VIEW mode the tag's bytes are columns like any other
  ed().session.ViewDisplay = 0;
  DrawRows(ed(), ScreenRow{1}, 24);
  EXPECT_EQ(Cells(2, 9, 16), "\x18hidden\x19");
  EXPECT_EQ(Attr(2, 9), Index(2));
}

TEST_F(DisplayTest, ScrolledOffTagOpenerSetsTheLeftEdgeAttribute) {
  Show("abcd\x18tagtext\x19rest\n");
  // The opener at offset 4 lies left of the view, which begins at offset 6, so its effect must be
  // carried in from the skipped bytes. The r at offset 13 comes out at column 9 + 7 = 16.
  Scroll(6);
  // column 7 is inside the tag
  EXPECT_EQ(Cells(2, 9, 11), "agt");
  EXPECT_EQ(Attr(2, 9), Index(2));
  EXPECT_EQ(Attr(2, 16), Index(0));  // "r" after the closer
}

TEST_F(DisplayTest, RightMarginStripeOnEveryTextRow) {
  // Margin 60 falls on screen column 68. The stripe changes the attribute only, so the character
  // there stays, and it also runs through short and empty lines.
  ed().profile.SetByte(profile_offset::kRightMargin, 60);
  Show(Pattern(100) + "\nshort\n\n");
  for (int row : {2, 3, 4}) {
    EXPECT_EQ(Attr(row, 68), Index(4)) << "row " << row;
    EXPECT_EQ(Attr(row, 67), Index(0)) << "row " << row;
  }
  EXPECT_EQ(Char(2, 68), Pattern(100)[59]);
  // bars and empty rows carry no stripe
  EXPECT_NE(Attr(1, 68), Index(4));
  EXPECT_NE(Attr(5, 68), Index(4));
  EXPECT_NE(Attr(6, 68), Index(4));

  // Column 60 is now left of the view, so the stripe must be gone from the whole screen.
  Scroll(70);
  for (int row = 1; row <= 24; ++row) {
    for (int c = 1; c <= 80; ++c) ASSERT_NE(Attr(row, c), Index(4)) << row << "," << c;
  }
}

TEST_F(DisplayTest, BarsAndPrefixesStayWhileTextAndScaleLineScroll) {
  Show("first line of text\n");
  RowAt(ed(), ScreenRow{3}).line = &text().ScaleLine;  // over the END bar
  DrawRows(ed(), ScreenRow{1}, 24);
  const std::string bar = RowCells(1);
  const std::string prefix = Cells(2, 1, 8);
  EXPECT_EQ(prefix, ".......\xBA");
  // The label 010 is centred on column 10. After scrolling by 10 the view begins with that label's
  // last 0, at column 11.
  EXPECT_EQ(Cells(3, 9, 20), "----+---010-");
  Scroll(10);
  EXPECT_EQ(RowCells(1), bar);
  EXPECT_EQ(Cells(2, 1, 8), prefix);
  EXPECT_EQ(Cells(2, 9, 16), " of text");
  EXPECT_EQ(Cells(3, 9, 20), "0---+---020-");
  RowAt(ed(), ScreenRow{3}).line = &text().EndOfTextBar;
}

// Both labels are centred on column 45: 15 characters from 38 and 13 from 39.
TEST_F(DisplayTest, BarTemplateColours) {
  Show("x\n");
  EXPECT_EQ(Char(1, 9), 0xC6);
  EXPECT_EQ(Attr(1, 9), Index(1));
  EXPECT_EQ(Cells(1, 38, 52), " START OF TEXT ");
  EXPECT_EQ(Attr(1, 40), Index(5));
  EXPECT_EQ(Char(1, 80), 0xB5);
  EXPECT_EQ(Cells(3, 39, 51), " END OF TEXT ");
}

TEST_F(DisplayTest, HighlightChangesExactlyTwoRows) {
  std::string content;
  for (int i = 0; i < 30; ++i) content += "line " + std::to_string(i) + "\n";
  Show(content);
  text().CursorRow = ScreenRow{3};
  HighlightCurrentRow(ed());
  EXPECT_EQ(Attr(3, 9), Index(1));
  EXPECT_EQ(Attr(3, 1), Index(1));
  // Taken with row 3 already highlighted, so the next call must both restore that row and mark row
  // 7.
  const ScreenMemory before = console_.Cells();

  text().CursorRow = ScreenRow{7};
  HighlightCurrentRow(ed());
  int changed_rows = 0;
  for (int r = 1; r <= 25; ++r) {
    bool changed = false;
    for (int c = 0; c < 80; ++c)
      changed |= before[(r - 1) * kMaxScreenColumns + c] != console_.At(r - 1, c);
    if (changed) {
      ++changed_rows;
      EXPECT_TRUE(r == 3 || r == 7) << "row " << r;
    }
  }
  EXPECT_EQ(changed_rows, 2);
  EXPECT_EQ(Attr(3, 9), Index(0));
  EXPECT_EQ(Attr(7, 9), Index(1));
}

TEST_F(DisplayTest, HighlightKeepsAPendingCommandPrefix) {
  Show("one\ntwo\n");
  // Any attribute other than the highlight's own would be lost if the highlight painted the prefix
  // too. Both marking the row and leaving it may touch only the line's attribute.
  RowAt(ed(), ScreenRow{2}).prefix->attribute = 5;
  text().CursorRow = ScreenRow{2};
  HighlightCurrentRow(ed());
  EXPECT_EQ(Line(2)->attribute, 1);
  EXPECT_EQ(RowAt(ed(), ScreenRow{2}).prefix->attribute, 5);
  EXPECT_EQ(Attr(2, 1), Index(5));
  text().CursorRow = ScreenRow{3};
  HighlightCurrentRow(ed());
  EXPECT_EQ(RowAt(ed(), ScreenRow{2}).prefix->attribute, 5);
  EXPECT_EQ(Line(2)->attribute, 0);
}

TEST_F(DisplayTest, RowsWithoutRecordsStayBlank) {
  Show("x\n");
  for (int r = 4; r <= 24; ++r) EXPECT_EQ(RowCells(r), std::string(80, ' ')) << r;
}

TEST_F(DisplayTest, PlaceCursorFollowsTheScroll) {
  Show("x\n");
  text().ScrollOffset = 20;
  PlaceCursor(ed(), 5, LineColumn{30});
  // The console counts cells from 0 over rows of 80. Line column 30 shows at screen column 18,
  // which gives 4 * 80 + 17 = 337.
  EXPECT_EQ(console_.CursorPosition(), 4 * 80 + (30 + 8 - 20 - 1));
}

TEST_F(DisplayTest, FixedFieldShowsFromItsFirstByte) {
  Show("x\n");
  LineRecord& field = text().command_field;
  const std::string command = "top\tnow";
  std::copy(command.begin(), command.end(), field.data.begin());
  field.data[command.size()] = kLineFeed;
  // Has no effect on the field: its first byte still shows, at column 10.
  text().ScrollOffset = 30;
  SetCursor(ed(), 24, 1);
  ClearRow(ed());
  DrawRecord(ed(), field, 24);
  // a plain field shows the tab as its glyph
  EXPECT_EQ(Cells(24, 10, 16), command);
  EXPECT_EQ(Attr(24, 10), Index(1));
}

TEST_F(DisplayTest, ScreenListsDrawLineRecords) {
  Show("x\n");
  LineRecord& field = text().bar_field;
  field.data[0] = 'O';
  field.data[1] = 'K';
  const ScreenItem item = RecordItem(12, field);
  // The list has no count; the null pointer ends it.
  const ScreenItem* list[] = {&item, nullptr};
  DrawScreen(ed(), list);
  EXPECT_EQ(Cells(12, 9, 10), "OK");
}

}  // namespace
}  // namespace scrivon::testing
