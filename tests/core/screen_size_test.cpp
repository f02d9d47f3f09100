// The editor's screen at the terminal's size: the text rows, the command
// line over the last of them and the message row below, the line columns a
// row shows, the panels at the bottom, the full screens at the top left, and
// resizes in the middle of typing.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/editor.h"
#include "harness/harness.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/fault_plan.h"

namespace scrivon::testing {
namespace {

using namespace std::literals;

struct Size {
  int rows;
  int columns;
};

std::string Name(const Size& size) {
  return std::to_string(size.columns) + "x" + std::to_string(size.rows);
}

// the columns a text row shows on a screen of that width
int LineColumns(const Size& size) { return std::min(size.columns, kMaxScreenColumns) - 8; }

// a line of 254 columns: a, b, c ... again and again
std::string LongLine() {
  std::string line;
  for (int i = 0; i < 254; ++i) line += static_cast<char>('a' + i % 26);
  return line;
}

std::string LineName(int i) {
  std::string digits = std::to_string(i);
  return "line " + std::string(3 - std::min<size_t>(3, digits.size()), '0') + digits;
}

// "line 001" to "line N", with the long line as line 5
std::string Lines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += (i == 5 ? LongLine() : LineName(i)) + "\r\n";
  return text;
}

void StartAt(Session& s, const Size& size, const std::string& text) {
  s.SetEnv("SCRIVON_EOL", "crlf");
  s.console().SetInitialSize(size.rows, size.columns);
  s.WriteFile("notes.txt", text);
  s.Start({"notes.txt"});
}

// a full screen shows at the top left as on the 25-row screen; on 24 rows
// its row 25 takes the place of its row 24
void ExpectAsOn25Rows(const Session& s, const Session& fixed, const Size& size, int other_row = 0) {
  for (int r = 1; r <= 23; ++r) {
    if (r == other_row) continue;
    EXPECT_EQ(s.Row(r).substr(0, 80), fixed.Row(r)) << r;
  }
  EXPECT_EQ(s.Row(size.rows == 24 ? 24 : 25).substr(0, 80), fixed.Row(25)) << s.Screen();
}

const std::vector<Size> kSizes = {{25, 80}, {24, 80}, {30, 100}, {43, 132}, {60, 300}};

TEST(ScreenSize, TextRowsCommandLineAndLabelRowFollowTheSize) {
  for (const Size& size : kSizes) {
    SCOPED_TRACE(Name(size));
    Session s;
    StartAt(s, size, Lines(100));
    const int text_rows = size.rows - 1;
    const int width = std::min(size.columns, kMaxScreenColumns);
    ASSERT_EQ(static_cast<int>(s.Row(1).size()), width);
    EXPECT_NE(s.Row(1).find("START OF TEXT"), std::string::npos) << s.Screen();
    EXPECT_EQ(s.Shown(2), "line 001");
    // the long line shows as many columns as the row has
    EXPECT_EQ(s.Row(6).substr(8), LongLine().substr(0, LineColumns(size)));
    EXPECT_EQ(s.Shown(text_rows), LineName(text_rows - 1));
    EXPECT_EQ(s.RowTrimmed(size.rows), "Complete file has been read into buffer.");

    // the key labels keep their 80 columns at the left, the rest blank
    s.Keys("<Down>");
    EXPECT_EQ(s.Cells(size.rows, 1, 7), "01 KEYS") << s.Screen();
    EXPECT_EQ(s.Row(size.rows).substr(80), std::string(width - 80, ' '));

    // the command line over the last text row, its visible columns field
    // counting the line columns; the rest of its row blank
    s.Keys("<F2>");
    EXPECT_EQ(s.Cells(text_rows, 1, 8), "COMMAND\x10");
    const std::string columns = std::to_string(LineColumns(size));
    const std::string wi = "WI\x1a  1:" + std::string(3 - columns.size(), ' ') + columns;
    EXPECT_NE(s.Row(text_rows).find(wi), std::string::npos) << s.Row(text_rows);
    EXPECT_EQ(s.Row(text_rows).substr(80), std::string(width - 80, ' '));
    EXPECT_EQ(s.Cursor(), std::make_pair(text_rows, 10));
  }
}

TEST(ScreenSize, PageDownMovesHalfTheTextRowsAndRightScrollsToColumn254) {
  for (const Size& size : kSizes) {
    SCOPED_TRACE(Name(size));
    Session s;
    StartAt(s, size, Lines(200));
    const int half = (size.rows - 1) / 2;
    s.Keys("<Down><PgDn>");
    // the START bar was the line before line 1
    EXPECT_EQ(s.Shown(1), LineName(half)) << s.Screen();
    s.Keys("<PgUp><F2>right 254<Enter>");
    // the last column of the line at the right edge of the row
    const int offset = kMaxScreenColumns - std::min(size.columns, kMaxScreenColumns);
    EXPECT_EQ(s.Row(6).substr(8), LongLine().substr(offset)) << s.Screen();
  }
}

TEST(ScreenSize, InputModeKeepsTypingAtTheLastTextRow) {
  for (const Size& size : {Size{24, 80}, Size{43, 132}}) {
    SCOPED_TRACE(Name(size));
    Session s;
    s.SetEnv("SCRIVON_EOL", "crlf");
    s.console().SetInitialSize(size.rows, size.columns);
    s.Start({"new.txt"});
    std::string typed;
    std::string expected;
    for (int i = 1; i <= size.rows + 10; ++i) {
      typed += LineName(i) + "<Enter>";
      expected += LineName(i) + "\r\n";
    }
    s.Keys(typed);
    // the new line is on the last text row, the last one typed above it
    ASSERT_TRUE(s.Cursor().has_value());
    EXPECT_EQ(s.Cursor()->first, size.rows - 1) << s.Screen();
    EXPECT_EQ(s.Shown(size.rows - 2), LineName(size.rows + 10));
    s.Keys("<Enter>end<Enter>");
    EXPECT_EQ(s.Finish(), 0);
    EXPECT_EQ(s.ReadFile("new.txt"), expected + "\x1a");
  }
}

TEST(ScreenSize, TheIoErrorBoxStandsOverTheLastTextRow) {
  Session s;
  StartAt(s, {43, 132}, "one\r\ntwo\r\n");
  s.Keys("<Down>X<F2>");
  s.editor().dos.SetFaultPlan(FaultPlan().Fail(FaultOp::Write, FaultPlan::kAnyDrive, 1, EROFS));
  s.Keys("end<Enter>");
  EXPECT_EQ(s.Row(42).find("I/O ERROR Writing File:"), 0u) << s.Screen();
  EXPECT_EQ(s.RowTrimmed(43), "Reply: R to Retry, P to Process Error \x10");
  s.Keys("r");
  EXPECT_EQ(s.Finish(), 0);
  EXPECT_EQ(s.ReadFile("notes.txt"), "Xne\r\ntwo\r\n\x1a") << "the retry wrote the block";
}

TEST(ScreenSize, TheDiskFullPanelKeepsItsDistanceFromTheLastTextRow) {
  for (const Size& size : {Size{24, 80}, Size{30, 100}}) {
    SCOPED_TRACE(Name(size));
    Session s;
    StartAt(s, size, Lines(120));
    s.Keys("<F2>end<Enter>");
    ASSERT_NE(s.RowTrimmed(size.rows).find("SAVE anyway?"), std::string::npos) << s.Screen();
    s.editor().dos.SetFaultPlan(FaultPlan().SpaceLeft(3, 500));
    s.Keys("y");
    // rows 19 to 24 of the 25-row screen
    const int shift = size.rows - 25;
    EXPECT_EQ(s.RowTrimmed(20 + shift).find("    Diskette in drive C is FULL!"), 0u) << s.Screen();
    EXPECT_EQ(s.RowTrimmed(24 + shift), "         3 - Terminate session via QUIT");
    EXPECT_EQ(s.RowTrimmed(size.rows), "Reply with desired action");
    // a resize while it asks keeps the panel at the bottom
    s.Resize(size.rows + 6, size.columns);
    EXPECT_EQ(s.RowTrimmed(26 + shift).find("    Diskette in drive C is FULL!"), 0u) << s.Screen();
    EXPECT_EQ(s.RowTrimmed(30 + shift), "         3 - Terminate session via QUIT");
    EXPECT_EQ(s.RowTrimmed(size.rows + 6), "Reply with desired action");
    s.Keys("3");
  }
}

// a full screen keeps its 80 x 25 layout at the top left; on 24 rows its
// row 25 takes the place of its row 24
TEST(ScreenSize, TheDirectoryListShowsAtTheTopLeftAndTheTextComesBack) {
  Session fixed;
  StartAt(fixed, {25, 80}, Lines(60));
  fixed.Keys("<F2>dir *.txt<Enter>");
  for (const Size& size : {Size{24, 80}, Size{43, 132}}) {
    SCOPED_TRACE(Name(size));
    Session s;
    StartAt(s, size, Lines(60));
    s.Keys("<F2>dir *.txt<Enter>");
    ASSERT_NE(s.Row(3).find("Directory List of Files"), std::string::npos) << s.Screen();
    ExpectAsOn25Rows(s, fixed, size);
    if (size.rows > 25) {
      EXPECT_EQ(s.RowTrimmed(26), "");
      EXPECT_EQ(s.RowTrimmed(size.rows), "");
      EXPECT_EQ(s.Row(3).substr(80), std::string(size.columns - 80, ' '));
    }
    s.Keys("<F10>");
    EXPECT_EQ(s.Shown(2), "line 001") << s.Screen();
    EXPECT_EQ(s.Shown(size.rows - 2), LineName(size.rows - 3));
    EXPECT_EQ(s.Cells(size.rows - 1, 1, 8), "COMMAND\x10");
    // the status fields count the text's columns again, not the list's
    const std::string columns = std::to_string(LineColumns(size));
    EXPECT_NE(
        s.Row(size.rows - 1).find("WI\x1a  1:" + std::string(3 - columns.size(), ' ') + columns),
        std::string::npos)
        << s.Row(size.rows - 1);
  }
}

TEST(ScreenSize, HelpShowsAtTheTopLeftAndGivesTheScreenBack) {
  Session fixed;
  StartAt(fixed, {25, 80}, Lines(60));
  fixed.Keys("<F2>help<Enter>");
  for (const Size& size : {Size{24, 80}, Size{43, 132}}) {
    SCOPED_TRACE(Name(size));
    Session s;
    StartAt(s, size, Lines(60));
    s.Keys("<Down><F2>");
    const std::string before = s.Screen();
    s.Keys("help<Enter>");
    if (size.rows == 24) {
      // without the bar row, the title box tells the page and the paging keys
      EXPECT_NE(s.Row(3).find(" - Page 1 of 4, PgDn PgUp "), std::string::npos) << s.Screen();
      ExpectAsOn25Rows(s, fixed, size, 3);
    } else {
      ExpectAsOn25Rows(s, fixed, size);
    }
    s.Keys("x");
    EXPECT_EQ(s.Screen(), before);
  }
}

TEST(ScreenSize, AResizeInTheMiddleOfALineEditKeepsTheLineAndTheCursor) {
  Session s;
  StartAt(s, {24, 80}, Lines(60));
  s.Keys("<Down><Down><Right><Right>AB");
  s.Resize(43, 132);
  EXPECT_EQ(s.Shown(3), "liAB 002") << s.Screen();
  EXPECT_EQ(s.Cursor(), std::make_pair(3, 13));
  EXPECT_EQ(s.Shown(42), LineName(41));
  s.Keys("CD");
  // too small: the key typed waits, unread, until the screen is back
  s.Resize(20, 70);
  s.Keys("<Down>");
  EXPECT_TRUE(s.console().TooSmall());
  EXPECT_EQ(s.Cursor(), std::make_pair(3, 15));
  s.Resize(24, 80);
  EXPECT_FALSE(s.console().TooSmall());
  EXPECT_EQ(s.Shown(3), "liABCD02") << s.Screen();
  EXPECT_EQ(s.Cursor(), std::make_pair(4, 15));
  s.Keys("<F2>end<Enter>");
  EXPECT_EQ(s.Finish(), 0);
  EXPECT_EQ(s.ReadFile("notes.txt").substr(10, 10), "liABCD02\r\n");
}

TEST(ScreenSize, AResizeWhileTheCursorIsLowKeepsItsLineInView) {
  Session s;
  StartAt(s, {43, 132}, Lines(60));
  std::string down = "<Down>";
  for (int i = 0; i < 38; ++i) down += "<Down>";
  s.Keys(down + "XY");
  ASSERT_EQ(s.Shown(40), "XYne 039") << s.Screen();
  s.Resize(24, 80);
  // the cursor's line is now on the last text row, and nothing moved in
  // the text
  EXPECT_EQ(s.Shown(23), "XYne 039") << s.Screen();
  EXPECT_EQ(s.Shown(22), LineName(38));
  EXPECT_EQ(s.Cursor(), std::make_pair(23, 11));
  s.Keys("Z<F2>end<Enter>");
  EXPECT_EQ(s.Finish(), 0);
  std::string expected = Lines(60);
  expected.replace(expected.find("line 039"), 8, "XYZe 039");
  EXPECT_EQ(s.ReadFile("notes.txt"), expected + "\x1a");
}

TEST(ScreenSize, AResizeInInputModeLosesNothingTyped) {
  Session s;
  s.SetEnv("SCRIVON_EOL", "crlf");
  s.console().SetInitialSize(43, 132);
  s.Start({"new.txt"});
  s.Keys("first<Enter>sec");
  s.Resize(24, 80);
  s.Keys("ond<Enter>");
  s.Resize(30, 100);
  s.Keys("third<Enter><Enter>");
  EXPECT_EQ(s.Cells(29, 1, 8), "COMMAND\x10") << s.Screen();
  s.Keys("end<Enter>");
  EXPECT_EQ(s.Finish(), 0);
  EXPECT_EQ(s.ReadFile("new.txt"), "first\r\nsecond\r\nthird\r\n\x1a");
}

TEST(ScreenSize, ACommandBeingTypedAndAQuestionSurviveAResize) {
  Session s;
  StartAt(s, {25, 80}, Lines(30));
  s.Keys("<Down>X<F2>qu");
  s.Resize(43, 132);
  EXPECT_EQ(s.Cells(42, 1, 11), "COMMAND\x10 qu") << s.Screen();
  s.Keys("it<Enter>");
  ASSERT_NE(s.RowTrimmed(43).find("QUIT anyway?"), std::string::npos) << s.Screen();
  s.Resize(24, 80);
  EXPECT_NE(s.RowTrimmed(24).find("QUIT anyway?"), std::string::npos) << s.Screen();
  s.Keys("y");
  EXPECT_EQ(s.Finish(), 0);
  EXPECT_EQ(s.ReadFile("notes.txt"), Lines(30));
}

// lines that grew while the text was full stay through a shrink, whatever
// rows the cursor is on: the rows kept are the ones they are on, and where
// they cannot all fit the window keeps its size until the terminal grows
TEST(ScreenSize, AShrinkKeepsEveryChangeTheFullTextCouldNotTake) {
  // a first segment that fills the text, so that the free space is about
  // the reserve, and rows low on the screen that grow by more than that
  std::string text;
  for (int i = 1; i <= 7000; ++i) text += LineName(i % 1000) + "\r\n";
  const std::string grown(240, 'x');
  // the grown lines in the text and in the rows not yet stored
  const auto kept = [](Session& s) {
    const std::string stored = s.Text();
    int count = stored.starts_with('x') ? 1 : 0;
    for (size_t at = stored.find("\nx"); at != std::string::npos; at = stored.find("\nx", at + 1)) {
      ++count;
    }
    TextState& t = s.editor().text;
    for (int r = 0; r < s.editor().screen.geometry.TextRows(); ++r) {
      const LineRecord* line = t.RowTable[r].line;
      if (IsTextLine(line) && line->IsChanged() && line->data[0] == 'x') ++count;
    }
    return count;
  };
  struct Case {
    int changed;  // rows changed, from text row 31 down
    int rows;     // the terminal's rows after the shrink
    int layout;   // the rows the screen is laid out for then
  };
  // the cursor on the first of them; 28 rows would not fit in 23: the
  // window waits then
  for (const Case c : {Case{23, 24, 24}, Case{23, 30, 30}, Case{28, 24, 60}}) {
    SCOPED_TRACE(std::to_string(c.changed) + " into " + std::to_string(c.rows));
    Session s;
    StartAt(s, {60, 300}, text);
    std::string keys;
    for (int r = 1; r <= 30; ++r) keys += "<Down>";
    for (int r = 1; r <= c.changed; ++r) keys += "<Home>" + grown + "<Down>";
    for (int r = 1; r <= c.changed; ++r) keys += "<Up>";
    s.Keys(keys);
    ASSERT_EQ(kept(s), c.changed) << s.Screen();
    s.Resize(c.rows, 80);
    s.Keys("<Right>");
    EXPECT_EQ(kept(s), c.changed) << s.Screen();
    EXPECT_EQ(s.editor().screen.geometry.rows, c.layout);
    s.Resize(60, 300);
    s.Keys("<Right>");
    EXPECT_EQ(kept(s), c.changed) << s.Screen();
    s.Keys("<F2>quit<Enter>y");
    EXPECT_EQ(s.Finish(), 0);
  }
}

// a terminal that grows below the END bar shows empty rows there: nothing
// is loaded after the end of the text (a terminal often starts small)
TEST(ScreenSize, AGrowthBelowTheEndBarLeavesTheNewRowsEmpty) {
  Session s;
  StartAt(s, {25, 80}, Lines(3));
  s.Resize(40, 100);
  EXPECT_NE(s.Row(5).find("END OF TEXT"), std::string::npos) << s.Screen();
  for (int r = 6; r <= 38; ++r) EXPECT_EQ(s.RowTrimmed(r), "") << r << s.Screen();
}

}  // namespace
}  // namespace scrivon::testing
