#include "text/line_operations.h"

#include <gtest/gtest.h>

#include <string>

#include "harness/harness.h"
#include "screen/function_keys.h"
#include "screen/screen_driver.h"
#include "screen/tones.h"
#include "text/text_display.h"
#include "text_fixture.h"

namespace scrivon::testing {
namespace {

constexpr const char* kInsertPrefix = "INSERT\x10\x10";

std::string Text(Session& s) {
  const TextBuffer& buf = s.editor().text.buffer;
  return std::string(buf.View().begin(), buf.View().end());
}

EditMode Mode(Session& s) { return s.editor().session.edit_mode; }

// "L1\r\n" .. "Ln\r\n"
std::string NumberedLines(int n) {
  std::string out;
  for (int i = 1; i <= n; ++i) out += "L" + std::to_string(i) + "\r\n";
  return out;
}

std::string NumberedText(int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) out += "L" + std::to_string(i) + "\n";
  return out;
}

// the line shown on a row, trailing blanks dropped
std::string Shown(Session& s, int row) {
  std::string line = s.Cells(row, 9, 80);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

bool ShowsEndBar(Session& s, int row) {
  return s.Row(row).find("END OF TEXT") != std::string::npos;
}

std::string Message(Session& s) { return s.RowTrimmed(25); }

TEST(DeleteLine, SixDeletesKeepTheLastFiveForUndele) {
  Session s;
  s.WriteFile("a.txt", NumberedLines(8));
  s.Start({"a.txt"});
  s.Keys("<Down>");
  for (int i = 0; i < 6; ++i) s.Keys("<F6>");
  EXPECT_EQ(Text(s), NumberedText(7, 8));
  EXPECT_EQ(Shown(s, 2), "L7");
  EXPECT_TRUE(ShowsEndBar(s, 4)) << s.Screen();

  s.Keys("<F1>");
  ASSERT_EQ(s.Cells(25, 37, 43), "6UNDELE") << s.Screen();
  for (int i = 0; i < 5; ++i) s.Keys("<F6>");
  // newest first, each above the one before: the run comes back in order,
  // without the oldest
  EXPECT_EQ(Text(s), NumberedText(2, 8));
  EXPECT_EQ(Shown(s, 2), "L2");
  EXPECT_EQ(Shown(s, 8), "L8");

  // the store is empty: the key is taken away and only refuses
  EXPECT_EQ(s.Cells(25, 37, 43), "6      ");
  s.Tones();
  s.Keys("<F6>");
  EXPECT_EQ(s.Tones(), (std::vector<ToneRecord>{{kLowToneDivisor, kShortToneUnits}}));
  EXPECT_EQ(Text(s), NumberedText(2, 8));
}

TEST(DeleteLine, RowsMoveUpAndRowTwentyFourIsRefilled) {
  struct Case {
    int lines;
    const char* to_row;  // keys from row 1
    int row;
    std::string row23;
    std::string row24;  // "END" for the END bar, "" for an empty row
  };
  const Case cases[] = {
      // the last window row: row 24 takes the next line of the text
      {30, "<Up>", 24, "L22", "L24"},
      {30, "<Down><Down><Down><Down>", 5, "L23", "L24"},
      // the next line after row 24 is the last one: the END bar moves in
      {23, "<Up>", 24, "L22", "END"},
      // with the END bar in the window, row 24 stays empty
      {22, "<Down><Down>", 3, "END", ""},
  };
  for (const Case& c : cases) {
    Session s;
    s.WriteFile("a.txt", NumberedLines(c.lines));
    s.Start({"a.txt"});
    s.Keys(c.to_row);
    ASSERT_EQ(s.editor().text.CursorRow, c.row) << c.to_row;
    s.Keys("<F6>");
    const int deleted = c.row - 1;
    EXPECT_EQ(Text(s), NumberedText(1, deleted - 1) + NumberedText(deleted + 1, c.lines));
    EXPECT_EQ(s.editor().text.CursorRow, c.row);
    if (c.row23 == "END") {
      EXPECT_TRUE(ShowsEndBar(s, 23)) << s.Screen();
    } else {
      EXPECT_EQ(Shown(s, 23), c.row23) << s.Screen();
    }
    if (c.row24 == "END") {
      EXPECT_TRUE(ShowsEndBar(s, 24)) << s.Screen();
    } else {
      EXPECT_EQ(Shown(s, 24), c.row24) << s.Screen();
      EXPECT_EQ(s.editor().text.RowTable[23].line == nullptr, c.row24.empty());
    }
  }
}

TEST(DeleteLine, BarsAreNotDeleted) {
  Session s;
  s.WriteFile("a.txt", "one\r\n");
  s.Start({"a.txt"});
  for (const char* to_bar : {"", "<Down><Down>"}) {
    if (*to_bar != 0) s.Keys(to_bar);
    s.Tones();
    s.Keys("<F6>");
    EXPECT_EQ(s.Tones(), (std::vector<ToneRecord>{{kLowToneDivisor, kShortToneUnits}}));
    EXPECT_EQ(Text(s), "one\n");
  }
}

TEST(RecoverLine, IsNotAllowedOnTheEndBar) {
  Session s;
  s.WriteFile("a.txt", "one\r\ntwo\r\n");
  s.Start({"a.txt"});
  s.Keys("<Down>");
  s.Keys("<F6>");
  ASSERT_EQ(Text(s), "two\n");
  s.Keys("<Down><F1><F6>");
  EXPECT_EQ(Message(s), "ERROR: Requested function is NOT ALLOWED on this line.") << s.Screen();
  EXPECT_EQ(Text(s), "two\n");
  // on the line itself it comes back above it
  s.Keys("<Up><F6>");
  EXPECT_EQ(Text(s), "one\ntwo\n");
  EXPECT_EQ(Shown(s, 2), "one");
}

TEST(SplitLine, AtTheCursor) {
  struct Case {
    const char* line;
    int rights;  // Right presses from column 1
    std::string expected;
    const char* message;
  };
  const Case cases[] = {
      {"abcdef", 3, "abc\ndef\nlast\n", ""},
      // the first character: an empty line above
      {"abc", 0, "\nabc\nlast\n", ""},
      // on a tab: before the tab
      {"ab\tcd", 2, "ab\n\tcd\nlast\n", ""},
      // one column past the last character
      {"abc", 3, "abc\nlast\n", "ERROR: Line cannot be SPLIT at this point."},
  };
  for (const Case& c : cases) {
    Session s;
    s.WriteFile("a.txt", std::string(c.line) + "\r\nlast\r\n");
    s.Start({"a.txt"});
    s.Keys("<Down>");
    for (int i = 0; i < c.rights; ++i) s.Keys("<Right>");
    s.Keys("<F7>");
    EXPECT_EQ(Text(s), c.expected) << c.line;
    // the cursor keeps its row and column
    EXPECT_EQ(s.editor().text.CursorRow, 2) << c.line;
    EXPECT_EQ(s.editor().text.CursorColumn, c.rights + 1) << c.line;
    if (*c.message != 0) {
      EXPECT_EQ(Message(s), c.message);
    } else {
      EXPECT_EQ(Message(s).find("ERROR"), std::string::npos) << Message(s);
      EXPECT_NE(s.Row(1).find("START OF TEXT"), std::string::npos) << s.Screen();
      EXPECT_EQ(Shown(s, 4), "last") << s.Screen();
    }
  }
}

// puts the Right Margin, Left Margin and Word Wrapping into the options of a
// session that waits for a key
void SetMargins(Session& s, int left, int right, bool word_wrapping) {
  Profile& p = s.editor().profile;
  p.SetByte(profile_offset::kLeftMargin, static_cast<uint8_t>(left));
  p.SetByte(profile_offset::kRightMargin, static_cast<uint8_t>(right));
  p.SetEditOption(edit_option::kWordWrapping, word_wrapping);
}

TEST(InputLines, RightMarginWithAndWithoutWordWrapping) {
  struct Case {
    int left;
    bool word_wrapping;
    const char* typed;
    std::string expected;
  };
  const Case cases[] = {
      // the last word moves, with the character that did not fit
      {0, true, "The quick brown fox jumps", "The quick brown fox\njumps\n"},
      {5, true, "The quick brown fox jumps", "    The quick brown\n    fox jumps\n"},
      // a word ending at the margin moves once a blank and a character follow
      {0, true, "aaaa bbbbbbbbbbbbbbb cc", "aaaa\nbbbbbbbbbbbbbbb cc\n"},
      // no blank to break at: only the overflow character moves
      {0, true, "abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrstu\nvwxy\n"},
      // without word wrapping the line takes 20 characters
      {0, false, "abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrst\nuvwxy\n"},
      {0, false, "The quick brown fox jumps", "The quick brown fox\njumps\n"},
  };
  for (const Case& c : cases) {
    Session s;
    s.Start({"new.txt"});
    s.Keys("<Enter>");
    ASSERT_EQ(Mode(s), EditMode::Command);
    SetMargins(s, c.left, 20, c.word_wrapping);
    s.Keys("<F5>");
    s.Keys(std::string(c.typed) + "<Enter>");
    EXPECT_EQ(Mode(s), EditMode::Input) << c.typed;
    s.Keys("<Enter>");
    EXPECT_EQ(Mode(s), EditMode::Command) << c.typed;
    EXPECT_EQ(Text(s), c.expected) << c.typed << " left " << c.left;
  }
}

TEST(InputLines, TheNewLineFollowsTheMarginOnScreen) {
  Session s;
  s.Start({"new.txt"});
  s.Keys("<Enter>");
  SetMargins(s, 0, 20, true);
  s.Keys("<F5>");
  s.Keys("The quick brown fox ju");
  EXPECT_EQ(Shown(s, 2), "The quick brown fox") << s.Screen();
  EXPECT_EQ(s.Cells(2, 1, 8), ".......\xBA");
  EXPECT_EQ(s.Cells(3, 1, 8), kInsertPrefix);
  EXPECT_EQ(Shown(s, 3), "ju");
  EXPECT_EQ(s.Cursor(), std::make_pair(3, 11));
}

TEST(InputLines, AMaskOnlyLineIsRemovedByEnter) {
  Session s;
  s.WriteFile("a.txt", "one\r\n");
  s.Start({"a.txt"});
  Profile& p = s.editor().profile;
  p.SetEditOption(edit_option::kMaskInput, true);
  const std::string mask = "Name:  Tel:";
  std::copy(mask.begin(), mask.end(), p.MaskText().begin());
  p.SetWord(profile_offset::kMaskLength, static_cast<uint16_t>(mask.size()));

  s.Keys("<Down><F5>");
  EXPECT_EQ(Shown(s, 3), mask) << s.Screen();
  s.Keys("<Enter>");
  EXPECT_EQ(Mode(s), EditMode::Text);
  EXPECT_EQ(Text(s), "one\n");
  EXPECT_TRUE(ShowsEndBar(s, 3)) << s.Screen();

  // typed over, the mask stays with the line
  s.Keys("<Up><F5>");
  s.Keys("Bob<Enter>");
  s.Keys("<Enter>");
  EXPECT_EQ(Text(s), "one\nBobe:  Tel:\n");
}

TEST(InputLines, AutoIndentStartsAtTheIndentationAbove) {
  Session s;
  s.WriteFile("a.txt", "    indented\r\n");
  s.Start({"a.txt"});
  s.editor().profile.SetEditOption(edit_option::kAutoIndent, true);
  s.Keys("<Down><F5>");
  EXPECT_EQ(s.editor().text.CursorColumn, 5);
  EXPECT_EQ(s.Cursor(), std::make_pair(3, 13));
  s.Keys("x<Enter>");
  EXPECT_EQ(s.editor().text.CursorColumn, 5);
  s.Keys("<Enter>");
  EXPECT_EQ(Text(s), "    indented\n    x\n");
}

TEST(InputLines, TypingInsertDeleteUndeleteSplitAndEnd) {
  Session s;
  s.SetEnv("SCRIVON_EOL", "crlf");
  s.Start({"doc.txt"});
  s.Keys("alpha<Enter>beta<Enter>gamma<Enter>");
  s.Keys("<Enter>");
  ASSERT_EQ(Text(s), "alpha\nbeta\ngamma\n");
  s.Keys("<F2>");  // to the text, cursor on the END bar row
  s.Keys("<Up><F6>");
  EXPECT_EQ(Text(s), "alpha\nbeta\n");
  s.Keys("<Up><F1><F6>");
  EXPECT_EQ(Text(s), "alpha\ngamma\nbeta\n");
  s.Keys("<F1><F1><F1><Right><Right><F7>");
  EXPECT_EQ(Text(s), "alpha\nga\nmma\nbeta\n");
  s.Keys("<F5>");
  ASSERT_EQ(s.Cells(4, 1, 8), kInsertPrefix) << s.Screen();
  s.Keys("new<Enter>");
  s.Keys("<Enter>");
  EXPECT_EQ(Mode(s), EditMode::Text);
  s.Keys("<F1><F3>");  // END
  s.Finish();
  EXPECT_EQ(s.ReadFile("doc.txt"), "alpha\r\nga\r\nnew\r\nmma\r\nbeta\r\n\x1a");
}

// the operations on a window filled from the buffer, without a session
class LineOperationsTest : public TextTest {
 protected:
  void ShowWindow(std::string_view content) {
    SetText(content);
    ResetWindow(ed());
    ASSERT_TRUE(FillRows(ed(), ScreenRow{1}, (kScreenRows - 1), kTextStart));
    ed().session.edit_mode = EditMode::Text;
  }
  std::string MessageRow() {
    std::string row;
    for (int c = 0; c < 80; ++c) row += static_cast<char>(console_.At(24, c).character);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    return row;
  }
};

// SPLIT needs one byte; with none free nothing may be overwritten
TEST_F(LineOperationsTest, SplitWithoutRoomLeavesTheTextAsItWas) {
  const std::string content = "abcdef\nlast\n";
  buffer().size = static_cast<uint16_t>(content.size());
  ShowWindow(content);
  ASSERT_EQ(buffer().free_space, 0);
  text().CursorRow = ScreenRow{2};
  text().CursorColumn = LineColumn{4};
  SplitLine(ed());
  EXPECT_EQ(Text(), content);
  ExpectWindowMatchesText();
  EXPECT_EQ(MessageRow(), "ERROR: Text buffer free space BELOW MINIMUM. NO MORE changes.");
}

TEST_F(LineOperationsTest, RecoverWithNothingSaved) {
  ShowWindow("one\n");
  text().CursorRow = ScreenRow{2};
  RecoverLine(ed());
  EXPECT_EQ(Text(), "one\n");
  EXPECT_EQ(MessageRow(), "ERROR: There are NO saved lines to recover.");
}

// a sixth deleted line pushes the oldest record out, back into its pool
TEST_F(LineOperationsTest, TheOldestSavedRecordGoesBackToItsPool) {
  ShowWindow("1\n2\n3\n4\n5\n6\n7\n");
  text().CursorRow = ScreenRow{2};
  const int free_before = FreeRecordCount(ed().text, RecordPoolKind::Line);
  for (int i = 0; i < 6; ++i) DeleteLine(ed());
  EXPECT_EQ(ed().saved_lines.count, kSavedLineCount);
  // six lines left the window, five are kept; no row was refilled
  EXPECT_EQ(FreeRecordCount(ed().text, RecordPoolKind::Line), free_before + 1);
  EXPECT_EQ(Text(), "7\n");
  ExpectWindowMatchesText();
}

}  // namespace
}  // namespace scrivon::testing
