#include "text/cursor_motion.h"

#include <array>
#include <string>
#include <vector>

#include "core/command_table.h"
#include "harness/harness.h"
#include "screen/messages.h"
#include "screen/screen_driver.h"
#include "screen/tones.h"
#include "tests/text/text_fixture.h"
#include "text/text_display.h"

namespace scrivon::testing {
namespace {

const ToneRecord kShortLow{kLowToneDivisor, kShortToneUnits};

// "line 1" .. "line n", each ended by a line feed
std::string Numbered(int n, const char* ending = "\n") {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "line " + std::to_string(i) + ending;
  return s;
}

// an editor with the colour display and a window over numbered lines
class MotionTest : public TextTest {
 protected:
  MotionTest() {
    QueryDisplay(ed());
    ed().session.edit_mode = EditMode::Text;
  }

  // the window filled from line `first` (0: from the start, the START bar
  // on row 1)
  void Show(std::string_view content, int first = 0, int cursor = 1) {
    SetText(content);
    ResetWindow(ed());
    ClearMessage(ed());
    const TextPos p = first == 0
                          ? kTextStart
                          : SkipLinesForward(ed().text.buffer, kTextStart, first - 1).position;
    ASSERT_TRUE(FillRows(ed(), ScreenRow{1}, (kScreenRows - 1), p));
    DrawRows(ed(), ScreenRow{1}, (kScreenRows - 1));
    text().CursorRow = ScreenRow{cursor};
    console_.TakeTones();
  }

  Profile& profile() { return ed().profile; }
  void SetAutoScroll(bool on) { profile().SetEditOption(edit_option::kAutoScroll, on); }

  // what row r holds: START, END, SCALE, nothing, or the line's text
  std::string RowText(int r) {
    const LineRecord* line = Line(r);
    if (line == nullptr) return "";
    if (line->Is(RecordKind::StartBar)) return "START";
    if (line->Is(RecordKind::EndBar)) return "END";
    if (line->IsStatic()) return "SCALE";
    return Chars(*line);
  }
  std::string CursorText() { return RowText(text().CursorRow.value()); }

  // runs a command as typed on the command line
  void Command(std::string_view typed) {
    ed().session.edit_mode = EditMode::Command;
    std::fill(command_.begin(), command_.end(), uint8_t{0});
    std::copy(typed.begin(), typed.end(), command_.begin());
    RunCommandLine(ed(), command_.data(), static_cast<uint16_t>(typed.size()));
  }

  bool OneShortLowTone() { return console_.TakeTones() == std::vector<ToneRecord>{kShortLow}; }

  std::string ScreenText(int row) const {
    std::string out;
    for (int c = 0; c < 80; ++c) {
      out.push_back(static_cast<char>(console_.At(row - 1, c).character));
    }
    return out;
  }
  std::string Row25() const {
    std::string out = ScreenText(25);
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
  }

  // the text rows on the screen are what a full redraw of the row table
  // gives: a partial scroll left nothing stale behind
  void ExpectScreenUpToDate() {
    std::vector<Cell> before(console_.Cells().begin(),
                             console_.Cells().begin() + 24 * kMaxScreenColumns);
    DrawRows(ed(), ScreenRow{1}, (kScreenRows - 1));
    for (int i = 0; i < 24 * kMaxScreenColumns; ++i) {
      if (i % kMaxScreenColumns >= 80) continue;
      const Cell now = console_.Cells()[i];
      if (now.character != before[i].character || now.attribute != before[i].attribute) {
        ADD_FAILURE() << "stale cell at row " << i / kMaxScreenColumns + 1 << ", column "
                      << i % kMaxScreenColumns + 1;
        return;
      }
    }
  }

  std::array<uint8_t, 80> command_{};
};

// ---------------------------------------------------------------------------
// vertical scrolling by command

struct ScrollCase {
  const char* command;
  int lines;   // numbered lines in the text
  int first;   // the first line shown (0: the START bar on row 1)
  int cursor;  // cursor row before
  const char* row1;
  const char* row24;
  int cursor_after;
  bool tone;
};

TEST_F(MotionTest, VerticalScrollCommands) {
  const ScrollCase cases[] = {
      // the START bar and lines 1-23 shown; 30 lines on from line 24
      {"down 30", 100, 0, 1, "line 30", "line 53", 1, false},
      {"DOWN 30", 30, 0, 1, "line 30", "", 1, false},
      // six lines or fewer after the window: the bottom
      {"down 30", 29, 0, 1, "line 7", "END", 24, false},
      {"down 24", 100, 0, 5, "line 24", "line 47", 1, false},
      {"down +3", 100, 0, 10, "line 3", "line 26", 7, false},
      {"d 3 more words", 100, 0, 2, "line 3", "line 26", 1, false},
      // the default count is VT Scroll Inc, 12
      {"down", 100, 0, 20, "line 12", "line 35", 8, false},
      // the END bar on row 10: nothing at all; on row 24: the tone
      {"down", 8, 0, 3, "START", "", 3, false},
      {"down", 22, 0, 3, "START", "END", 24, true},
      {"down 0", 100, 0, 3, "START", "line 23", 3, true},
      {"up 5", 100, 5, 3, "START", "line 23", 1, false},
      {"up 3", 100, 5, 3, "line 2", "line 25", 6, false},
      {"up 4", 100, 5, 3, "START", "line 23", 1, false},
      {"up 24", 100, 50, 3, "line 26", "line 49", 1, false},
      {"up 30", 100, 50, 3, "line 20", "line 43", 1, false},
      {"up", 100, 0, 3, "START", "line 23", 1, true},
      {"top", 100, 40, 9, "START", "line 23", 1, false},
      {"t", 100, 0, 9, "START", "line 23", 1, true},
      {"bottom", 100, 0, 4, "line 78", "END", 24, false},
      {"bottom", 100, 78, 4, "line 78", "END", 24, true},
      // a text shorter than the window shows from the top
      {"bottom", 10, 5, 4, "START", "", 1, false},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " over " + std::to_string(c.lines) + " lines from " +
                 std::to_string(c.first));
    Show(Numbered(c.lines), c.first, c.cursor);
    Command(c.command);
    EXPECT_EQ(RowText(1), c.row1);
    EXPECT_EQ(RowText(24), c.row24);
    EXPECT_EQ(text().CursorRow, c.cursor_after);
    EXPECT_EQ(OneShortLowTone(), c.tone);
    ExpectWindowMatchesText();
    ExpectScreenUpToDate();
  }
}

TEST_F(MotionTest, RefusedCountsLeaveTheWindow) {
  struct Case {
    const char* command;
    const char* message;
  };
  const Case cases[] = {
      {"down -3", "Requested scroll is OUT OF RANGE."},
      {"down *", "Requested scroll is OUT OF RANGE."},
      {"up -*", "Requested scroll is OUT OF RANGE."},
      {"left +*", "Requested scroll is OUT OF RANGE."},
      {"right -1", "Requested scroll is OUT OF RANGE."},
      {"down x", "INVALID count value."},
      {"up 123456", "INVALID count value."},
      {"left -", "INVALID count value."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Show(Numbered(100), 40, 5);
    Command(c.command);
    EXPECT_NE(Row25().find(std::string("ERROR:")), std::string::npos) << Row25();
    EXPECT_NE(Row25().find(c.message), std::string::npos) << Row25();
    EXPECT_EQ(RowText(1), "line 40");
    EXPECT_EQ(text().ScrollOffset, 0);
    EXPECT_EQ(text().CursorRow, 5);
  }
}

TEST_F(MotionTest, HorizontalScrollStopsAtTheLastColumns) {
  struct Case {
    int width;
    const char* command;
    int offset_before;
    int offset_after;
    bool tone;
  };
  const Case cases[] = {
      {80, "right 500", 0, 182, false}, {80, "right", 182, 182, true},
      {80, "right", 170, 182, false},   {80, "right", 0, 20, false},
      {80, "left 500", 182, 0, false},  {80, "left", 0, 0, true},
      {80, "left 5", 30, 25, false},    {40, "right 500", 0, 222, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " from " + std::to_string(c.offset_before));
    Show(Numbered(30));
    ed().screen.ScreenWidth = c.width;
    text().ScrollOffset = c.offset_before;
    Command(c.command);
    EXPECT_EQ(text().ScrollOffset, c.offset_after);
    EXPECT_EQ(OneShortLowTone(), c.tone);
    if (!c.tone) {
      // the WI status field follows
      EXPECT_EQ(ed().ui.first_visible_column, c.offset_after + 1);
      EXPECT_EQ(ed().ui.last_visible_column, c.offset_after + c.width - 8);
    }
  }
}

TEST_F(MotionTest, ScrollingBackOverAWideLineKeepsTheRowsConsecutive) {
  // line 3 is 40 tabs wide: two rows
  std::string content = "line 1\nline 2\n" + std::string(40, '\t') + "x\n";
  for (int i = 4; i <= 60; ++i) content += "line " + std::to_string(i) + "\n";
  Show(content, 6, 1);
  Command("up 4");
  EXPECT_EQ(RowText(1), "line 2");
  ExpectWindowMatchesText();
  // a change to the rows around it stores every line where it belongs
  Type(*Line(1), 1, "LINE");
  Type(*Line(5), 1, "LINE");
  ASSERT_TRUE(CommitWindow(ed()));
  EXPECT_EQ(Text().substr(0, 14), "line 1\nLINE 2\n");
  EXPECT_NE(Text().find(std::string(40, '\t') + "x\nline 4\nLINE 5\n"), std::string::npos)
      << Text().substr(0, 80);
}

TEST_F(MotionTest, CommandLineStaysOnRow24WhileTheTextScrolls) {
  Show(Numbered(100), 40, 5);
  Command("up 3");
  const std::string row24 = ScreenText(24);
  EXPECT_EQ(row24.substr(0, 7), "COMMAND") << row24;
  Command("down 5");
  EXPECT_EQ(ScreenText(24).substr(0, 7), "COMMAND");
  ExpectScreenUpToDate();
}

// ---------------------------------------------------------------------------
// rows up and down

TEST_F(MotionTest, RowDownAtTheWindowEdge) {
  Show(Numbered(100), 0, 24);
  SetAutoScroll(false);
  RowDown(ed());
  EXPECT_EQ(text().CursorRow, 1);
  EXPECT_EQ(RowText(1), "START");

  Show(Numbered(100), 0, 24);
  SetAutoScroll(true);
  RowDown(ed());
  // the window moved by VT Scroll Inc; the cursor is on the line below the
  // former bottom line
  EXPECT_EQ(text().CursorRow, 13);
  EXPECT_EQ(CursorText(), "line 24");
  EXPECT_EQ(RowText(1), "line 12");
  ExpectScreenUpToDate();

  // the END bar on row 24: the tone, and the wrap to row 1
  Show(Numbered(22), 0, 24);
  RowDown(ed());
  EXPECT_TRUE(OneShortLowTone());
  EXPECT_EQ(text().CursorRow, 1);
}

TEST_F(MotionTest, RowDownFromTheEndBarWrapsToRow1) {
  Show(Numbered(8), 0, 10);
  ASSERT_EQ(CursorText(), "END");
  RowDown(ed());
  EXPECT_EQ(text().CursorRow, 1);
}

TEST_F(MotionTest, RowUpAtTheWindowEdge) {
  // without Auto Scroll the wrap goes past the empty rows to the END bar
  Show(Numbered(8), 0, 1);
  SetAutoScroll(false);
  RowUp(ed());
  EXPECT_EQ(text().CursorRow, 10);
  EXPECT_EQ(CursorText(), "END");

  SetAutoScroll(true);
  Show(Numbered(100), 30, 1);
  RowUp(ed());
  EXPECT_EQ(text().CursorRow, 12);
  EXPECT_EQ(CursorText(), "line 29");
  EXPECT_EQ(RowText(1), "line 18");
  ExpectScreenUpToDate();

  Show(Numbered(100), 0, 5);
  RowUp(ed());
  EXPECT_EQ(text().CursorRow, 4);
}

TEST_F(MotionTest, NextLineColumnAndIndent) {
  const std::string content = "first\n    four blanks\n\tone tab\n\n";
  struct Case {
    bool indent;
    bool auto_scroll;
    int offset;
    int from;
    int column;
    int offset_after;
  };
  const Case cases[] = {
      {false, true, 0, 2, 1, 0},
      {true, true, 0, 2, 5, 0},
      {true, true, 0, 3, 9, 0},
      // an empty line and the END bar have no indentation
      {true, true, 0, 4, 1, 0},
      {true, true, 0, 5, 1, 0},
      // scrolled: with Auto Scroll back to the left, else the left edge
      {false, true, 40, 2, 1, 0},
      {false, false, 40, 2, 41, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("from row " + std::to_string(c.from));
    Show(content, 0, c.from);
    profile().SetEditOption(edit_option::kAutoIndent, c.indent);
    SetAutoScroll(c.auto_scroll);
    text().ScrollOffset = c.offset;
    text().CursorColumn = LineColumn{30};
    NextLine(ed());
    EXPECT_EQ(text().CursorRow, c.from + 1);
    EXPECT_EQ(text().CursorColumn, c.column);
    EXPECT_EQ(text().ScrollOffset, c.offset_after);
  }
}

TEST_F(MotionTest, EdgesOfTheVisibleColumns) {
  Show(Numbered(30), 0, 3);
  SetAutoScroll(false);
  text().ScrollOffset = 40;
  LeftEdge(ed());
  EXPECT_EQ(ed().session.edit_mode, EditMode::Line);
  EXPECT_EQ(text().ScrollOffset, 40);

  ed().session.edit_mode = EditMode::Text;
  SetAutoScroll(true);
  LeftEdge(ed());
  EXPECT_EQ(ed().session.edit_mode, EditMode::Text);
  EXPECT_EQ(text().ScrollOffset, 20);
  RightEdge(ed());
  EXPECT_EQ(text().ScrollOffset, 40);
  EXPECT_EQ(text().CursorRow, 3);

  SetAutoScroll(false);
  RightEdge(ed());
  EXPECT_EQ(text().CursorRow, 4);
  EXPECT_EQ(text().ScrollOffset, 40);
}

// ---------------------------------------------------------------------------
// the position mark

TEST_F(MotionTest, GoToMarkExchangesThePlaces) {
  Show(Numbered(100), 40, 5);
  ASSERT_EQ(CursorText(), "line 44");
  ASSERT_TRUE(SetMark(ed()));
  Command("down 30");
  text().CursorRow = ScreenRow{10};
  ASSERT_EQ(CursorText(), "line 79");

  GoToMark(ed());
  EXPECT_EQ(text().CursorRow, 5);
  EXPECT_EQ(CursorText(), "line 44");
  EXPECT_EQ(RowText(1), "line 40");
  ExpectScreenUpToDate();

  GoToMark(ed());
  EXPECT_EQ(text().CursorRow, 10);
  EXPECT_EQ(CursorText(), "line 79");
  EXPECT_EQ(RowText(1), "line 70");
  EXPECT_TRUE(console_.TakeTones().empty());
}

TEST_F(MotionTest, MarkFollowsItsLineThroughChangesAbove) {
  Show(Numbered(100), 40, 8);
  ASSERT_TRUE(SetMark(ed()));
  text().CursorRow = ScreenRow{2};
  Type(*Line(2), 1, "a much longer line 41 than it was");
  Command("top");
  GoToMark(ed());
  EXPECT_EQ(CursorText(), "line 47");
  EXPECT_EQ(text().CursorRow, 8);
}

TEST_F(MotionTest, MarkOnTheFirstLineShownWithoutTheStartBar) {
  // line 1 on row 1: the window filled again from the start gains the bar
  Show(Numbered(100), 0, 1);
  Command("down 1");
  ASSERT_EQ(RowText(1), "line 1");
  text().CursorRow = ScreenRow{5};
  ASSERT_TRUE(SetMark(ed()));
  Command("bottom");
  GoToMark(ed());
  EXPECT_EQ(CursorText(), "line 5");
}

TEST_F(MotionTest, MarkRefusals) {
  Show(Numbered(30));
  GoToMark(ed());
  EXPECT_TRUE(OneShortLowTone());
  EXPECT_EQ(text().position_mark.row, 0);

  // the ruler holds no place of the text
  text().CursorRow = ScreenRow{5};
  Command("column");
  text().CursorRow = ScreenRow{5};
  ASSERT_EQ(CursorText(), "SCALE");
  EXPECT_FALSE(SetMark(ed()));
  EXPECT_TRUE(OneShortLowTone());

  // the bars mark the start and the end
  text().CursorRow = ScreenRow{1};
  ASSERT_TRUE(SetMark(ed()));
  EXPECT_EQ(text().position_mark.position, kTextStart);
}

// ---------------------------------------------------------------------------
// the column ruler

TEST_F(MotionTest, ColumnInsertsTheRulerAboveTheCursorLine) {
  Show(Numbered(100), 0, 6);
  Command("co");
  EXPECT_EQ(RowText(6), "SCALE");
  EXPECT_EQ(RowText(7), "line 5");
  EXPECT_EQ(RowText(23), "line 21");
  EXPECT_EQ(text().CursorRow, 7);
  EXPECT_EQ(ScreenText(6).substr(0, 8), ".......\xBA");
  // the default bounds 1 and 254: the triangles at both ends
  const std::string ruler(kColumnRuler);
  EXPECT_EQ(ScreenText(6).substr(8), "\x11" + ruler.substr(1, 71));
  text().ScrollOffset = 182;
  DrawRows(ed(), ScreenRow{6}, 1);
  EXPECT_EQ(ScreenText(6).substr(8), ruler.substr(182, 71) + "\x10");
  text().ScrollOffset = 0;
  DrawRows(ed(), ScreenRow{6}, 1);
  ExpectScreenUpToDate();
  ExpectWindowMatchesText();

  // the ruler stays out of the text: lines below it scroll on as before
  Command("down 3");
  EXPECT_EQ(RowText(3), "SCALE");
  EXPECT_EQ(RowText(4), "line 5");
  EXPECT_EQ(RowText(24), "line 25");
}

TEST_F(MotionTest, ColumnOnTheEdgeRows) {
  Show(Numbered(100), 0, 24);
  profile().SetByte(profile_offset::kLeftBound, 10);
  profile().SetByte(profile_offset::kRightBound, 0);
  Command("column");
  EXPECT_EQ(RowText(24), "SCALE");
  EXPECT_EQ(RowText(23), "line 22");
  EXPECT_EQ(text().CursorRow, 24);
  const LineRecord& scale = text().ScaleLine;
  EXPECT_EQ(scale.At(LineColumn{10}), 0x11);
  EXPECT_EQ(scale.At(LineColumn{1}), '-');
  EXPECT_EQ(scale.At(LineColumn{254}), '-');

  Show(Numbered(100), 5, 1);
  Command("column");
  EXPECT_EQ(RowText(1), "SCALE");
  EXPECT_EQ(RowText(2), "line 5");
  EXPECT_EQ(text().CursorRow, 2);
  ExpectScreenUpToDate();

  Show(Numbered(100), 0, 1);
  Command("column");
  EXPECT_NE(Row25().find("Requested function is NOT ALLOWED on this line."), std::string::npos)
      << Row25();
  EXPECT_EQ(RowText(1), "START");
}

// ---------------------------------------------------------------------------
// VIEW mode counts only the lines it shows

TEST_F(MotionTest, ScrollBackInViewModeCountsShownLines) {
  std::string content;
  for (int i = 1; i <= 40; ++i) {
    content += "line " + std::to_string(i) + "\n";
    if (i % 2 == 0) content += "\x18tag\x19\n";
  }
  SetText(content);
  ed().session.ViewDisplay = 1;
  ResetWindow(ed());
  const TextPos line30 = *FindForward(ed().text.buffer, kTextStart, "line 30\n");
  ASSERT_TRUE(FillRows(ed(), ScreenRow{1}, (kScreenRows - 1), line30));
  ASSERT_EQ(RowText(2), "line 31");
  ScrollBack(ed(), 4);
  EXPECT_EQ(RowText(1), "line 26");
  EXPECT_EQ(RowText(5), "line 30");
}

// ---------------------------------------------------------------------------
// the keys in the running program

class MotionKeys : public ::testing::Test {
 protected:
  void Start(const std::string& content) {
    s_.WriteFile("motion.txt", content);
    s_.Start({"motion.txt"});
    s_.Tones();
  }
  TextState& text() { return s_.editor().text; }
  Session s_;
};

TEST_F(MotionKeys, LeftAtColumn1GoesToThePrefixAndRightComesBack) {
  Start(Numbered(50, "\r\n"));
  s_.editor().profile.SetEditOption(edit_option::kAutoScroll, false);
  s_.Keys("<Down><Down><Left>");
  EXPECT_EQ(s_.editor().session.edit_mode, EditMode::Line);
  ASSERT_TRUE(s_.Cursor().has_value());
  EXPECT_EQ(*s_.Cursor(), std::make_pair(3, 1));
  // Ctrl-Home in the prefix field ends at once with KeyRight
  s_.Keys("<C-Home>");
  EXPECT_EQ(s_.editor().session.edit_mode, EditMode::Text);
  EXPECT_EQ(*s_.Cursor(), std::make_pair(3, 9));
}

TEST_F(MotionKeys, LeftWhenScrolledScrollsWithAutoScroll) {
  Start(Numbered(50, "\r\n"));
  // Scroll Lock turns the arrows into the scroll keys. A toggle goes first
  // in a script: it counts from the key after it.
  s_.Keys("<Down>");
  s_.Keys("<F12><Right><Right>");
  ASSERT_EQ(text().ScrollOffset, 40);
  // the cursor is on the first visible column
  s_.Keys("<F12><Left>");
  EXPECT_EQ(text().ScrollOffset, 20);
  EXPECT_EQ(s_.editor().session.edit_mode, EditMode::Text);
  s_.Keys("<Home><Left>");
  EXPECT_EQ(text().ScrollOffset, 0);
  EXPECT_EQ(s_.editor().session.edit_mode, EditMode::Text);
  s_.Keys("<Home><Left>");
  EXPECT_EQ(s_.editor().session.edit_mode, EditMode::Line);
}

TEST_F(MotionKeys, DownOnRow24ScrollsOrWraps) {
  Start(Numbered(100, "\r\n"));
  std::string downs;
  for (int i = 0; i < 23; ++i) downs += "<Down>";
  s_.Keys(downs);
  ASSERT_EQ(text().CursorRow, 24);
  s_.Keys("<Down>");
  EXPECT_EQ(text().CursorRow, 13);
  EXPECT_EQ(s_.Cells(13, 9, 15), "line 24");
  EXPECT_EQ(s_.Cursor()->first, 13);

  s_.editor().profile.SetEditOption(edit_option::kAutoScroll, false);
  s_.Keys(downs.substr(0, 11 * 6));
  ASSERT_EQ(text().CursorRow, 24);
  s_.Keys("<Down>");
  EXPECT_EQ(text().CursorRow, 1);
  EXPECT_EQ(s_.Cells(1, 9, 15), "line 12");
}

TEST_F(MotionKeys, EnterFollowsTheIndentation) {
  Start("top\r\n    inner\r\nlast\r\n");
  s_.editor().profile.SetEditOption(edit_option::kAutoIndent, true);
  s_.Keys("<Down><Enter>");
  EXPECT_EQ(*s_.Cursor(), std::make_pair(3, 13));
  s_.Keys("<Enter>");
  EXPECT_EQ(*s_.Cursor(), std::make_pair(4, 9));
  // from the END bar on to row 1
  s_.Keys("<Down>");
  EXPECT_EQ(s_.Cursor()->first, 5);
  s_.Keys("<Down>");
  EXPECT_EQ(text().CursorRow, 1);
}

TEST_F(MotionKeys, PageKeysAndTheMark) {
  Start(Numbered(100, "\r\n"));
  s_.Keys("<Down><Down><Down>");
  s_.Keys("<F12><Home>");
  s_.Keys("<F12><PgDn><PgDn>");
  EXPECT_EQ(s_.Cells(1, 9, 15), "line 24");
  s_.Keys("<F12><End>");
  EXPECT_EQ(text().CursorRow, 4);
  EXPECT_EQ(s_.Cells(4, 9, 15), "line 3 ");
  s_.Keys("<F12><C-PgDn>");
  EXPECT_EQ(s_.Cells(23, 9, 17), "line 100 ");
  EXPECT_EQ(text().CursorRow, 24);
  s_.Keys("<C-PgUp>");
  EXPECT_EQ(text().CursorRow, 1);
  EXPECT_TRUE(s_.Tones().empty());
  s_.Keys("<PgUp>");
  EXPECT_EQ(s_.Tones(), std::vector<ToneRecord>{kShortLow});
}

}  // namespace
}  // namespace scrivon::testing
