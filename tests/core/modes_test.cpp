/*
 * Runs whole editing sessions through the harness and checks which edit mode the editor ends in,
 * together with the screen cells, the cursor and the text buffer. Files, environment, adapters and
 * redirected input are prepared before Start; key scripts then drive the session, and each check
 * reads the state those keys left. Screen rows and columns count from 1. Row 1 holds the start bar
 * and columns 1 to 8 the prefix area, so the first line of a file appears at row 2, column 9.
 */
#include <gtest/gtest.h>

#include <string>

#include "harness/harness.h"
#include "platform/console.h"
#include "screen/screen_driver.h"
#include "screen/tones.h"
#include "text/text_state.h"

namespace scrivon::testing {
namespace {

// Exactly eight cells, six letters and two 0x10 bytes, so it can be compared with columns 1 to 8
// in one piece.
constexpr const char* kInsertPrefix = "INSERT\x10\x10";
// Also eight cells: with three letters of text appended it covers columns 1 to 11.
constexpr const char* kDots = ".......\xBA";
constexpr const char* kReadOnly = "ERROR: Input file is READ ONLY, cannot modify.";

EditMode Mode(Session& s) { return s.editor().session.edit_mode; }

// Lines end in a bare \n here, even when the file was written with \r\n. The result is a copy, so
// later keys do not change it.
std::string Text(Session& s) {
  const TextBuffer& buf = s.editor().text.buffer;
  return std::string(buf.View().begin(), buf.View().end());
}

bool ShowsEndBar(Session& s, int row) {
  return s.Row(row).find("END OF TEXT") != std::string::npos;
}

// the attribute byte index 5 has on the colour display the harness starts in
uint8_t Emphasis() { return kVideoRecords[2].attributes[attr::kEmphasis]; }

// The new line occupies row 2 and pushes the end bar to row 3. Enter on it while untouched takes
// it away again, so the bar moves up to row 2 and the buffer stays empty.
TEST(InputMode, ANewFileOpensBelowTheStartBarAndAnUntouchedEnterLeavesIt) {
  Session s;
  s.Start({"new.txt"});
  ASSERT_EQ(Mode(s), EditMode::Input) << s.Screen();
  EXPECT_NE(s.Row(1).find("START OF TEXT"), std::string::npos) << s.Screen();
  EXPECT_EQ(s.Cells(2, 1, 8), kInsertPrefix);
  EXPECT_EQ(s.Attr(2, 1), Emphasis());
  EXPECT_TRUE(ShowsEndBar(s, 3)) << s.Screen();
  EXPECT_EQ(s.Cursor(), std::make_pair(2, 9));

  s.Keys("<Enter>");
  // the first session's ReturnMode
  EXPECT_EQ(Mode(s), EditMode::Command);
  EXPECT_TRUE(ShowsEndBar(s, 2)) << s.Screen();
  EXPECT_EQ(Text(s), "");
  EXPECT_EQ(s.editor().text.CursorRow, 1);
}

// Down moves from the start bar to "one", so INSERT opens the line below it. The first Enter
// stores "new" and opens another line; the second, on that untouched line, leaves INPUT mode
// without adding a blank line to the text.
TEST(InputMode, EndsInTheModeInsertWasPressedIn) {
  struct Case {
    const char* to_mode;  // keys that reach the mode INSERT is pressed in
    EditMode expected;
  };
  const Case cases[] = {
      {"", EditMode::Text},
      {"<F2>", EditMode::Command},
      {"<F3>", EditMode::Line},
  };
  for (const Case& c : cases) {
    Session s;
    s.WriteFile("a.txt", "one\r\ntwo\r\n");
    s.Start({"a.txt"});
    s.Keys("<Down>");
    if (*c.to_mode != 0) s.Keys(c.to_mode);
    s.Keys("<F5>");
    ASSERT_EQ(Mode(s), EditMode::Input) << c.to_mode << "\n" << s.Screen();
    s.Keys("new<Enter>");
    s.Keys("<Enter>");
    EXPECT_EQ(Mode(s), c.expected) << c.to_mode;
    EXPECT_EQ(Text(s), "one\nnew\ntwo\n") << c.to_mode;
  }
}

TEST(InputMode, KeysThatLeaveTheLine) {
  Session s;
  s.WriteFile("a.txt", "one\r\ntwo\r\n");
  s.Start({"a.txt"});
  s.Keys("<Down><F5>");
  ASSERT_EQ(s.Cells(3, 1, 8), kInsertPrefix);

  // Ctrl-End goes back to column 1 of the same line
  s.Keys("abc<C-End>");
  EXPECT_EQ(Mode(s), EditMode::Input);
  EXPECT_EQ(s.Cursor(), std::make_pair(3, 9));
  // function keys that keep INPUT mode (KEYS, round the four sets) go on
  // with the line too
  s.Keys("X<F1><F1><F1><F1>Y");
  EXPECT_EQ(Mode(s), EditMode::Input);
  // Typing replaces what is there: X went over a, and Y over b after four KEYS presses, so the
  // cursor kept its column. Z below then replaces c.
  EXPECT_EQ(s.Cells(3, 9, 11), "XYc");
  // a refused key changes nothing else
  s.Keys("<PgUp>Z");
  EXPECT_EQ(Mode(s), EditMode::Input);
  EXPECT_EQ(s.Cells(3, 9, 11), "XYZ");

  // Up: back to the text one row up; the typed line stays
  s.Keys("<Up>");
  EXPECT_EQ(Mode(s), EditMode::Text);
  EXPECT_EQ(s.editor().text.CursorRow, 2);
  EXPECT_EQ(s.Cells(3, 1, 11), std::string(kDots) + "XYZ");
  EXPECT_EQ(s.Cells(4, 9, 11), "two");

  // Down on an untouched new line: back to the text, the line removed
  s.Keys("<F5>");
  ASSERT_EQ(s.Cells(3, 1, 8), kInsertPrefix) << s.Screen();
  s.Keys("<Down>");
  EXPECT_EQ(Mode(s), EditMode::Text);
  EXPECT_EQ(s.Cells(3, 9, 11), "XYZ") << s.Screen();
  EXPECT_EQ(s.Cells(4, 9, 11), "two");
}

TEST(Modes, ReadOnlySendsTextLineAndInputToTheCommandLine) {
  struct Case {
    const char* key;
    EditMode tried;
  };
  // from Text: INSERT tries Input; then from Command: LINE and SWAP
  const Case cases[] = {
      {"<F5>", EditMode::Input},
      {"<F3>", EditMode::Line},
      {"<F2>", EditMode::Text},
  };
  // One session serves all cases, and their order matters: the first key is pressed in Text mode,
  // the others in the Command mode the case before left.
  Session s;
  s.WriteFile("a.txt", "one\r\n");
  s.Start({"a.txt"});
  ASSERT_EQ(Mode(s), EditMode::Text);
  // Set only after Start, so that the session first opens in Text mode and INSERT has a mode to be
  // sent away from.
  s.editor().profile.SetFileOption(file_option::kReadOnly, true);
  for (const Case& c : cases) {
    s.Keys(c.key);
    EXPECT_EQ(Mode(s), EditMode::Command) << c.key;
    EXPECT_EQ(s.RowTrimmed(25), kReadOnly) << c.key << "\n" << s.Screen();
    s.Keys("<Left>");  // drops the message
  }
  EXPECT_EQ(Text(s), "one\n");
}

TEST(KeyFunctions, SwapWithAnEmptyTextEntersInputMode) {
  Session s;
  s.Start({"new.txt"});
  // Leaves the INPUT mode a new file opens in, with the buffer still empty for SWAP to find.
  s.Keys("<Enter>");
  ASSERT_EQ(Mode(s), EditMode::Command);
  s.Keys("<F2>");
  EXPECT_EQ(Mode(s), EditMode::Input);
  EXPECT_EQ(s.RowTrimmed(25), " Text buffer empty. Editor has entered INPUT mode.");
  EXPECT_EQ(s.Cells(2, 1, 8), kInsertPrefix);
  // SWAP from INPUT mode goes to the command line, dropping the empty line
  s.Keys("<F2>");
  EXPECT_EQ(Mode(s), EditMode::Command);
  EXPECT_TRUE(ShowsEndBar(s, 2)) << s.Screen();
}

TEST(KeyFunctions, SwapBetweenTextAndCommandLine) {
  Session s;
  s.WriteFile("a.txt", "one\r\n");
  s.Start({"a.txt"});
  s.Keys("<F2>");
  EXPECT_EQ(Mode(s), EditMode::Command);
  EXPECT_EQ(s.Cells(24, 1, 7), "COMMAND");
  s.Keys("<F2>");
  EXPECT_EQ(Mode(s), EditMode::Text);
  EXPECT_EQ(s.Cells(24, 1, 7), "       ");
}

TEST(KeyFunctions, LineTwiceReturnsToTheTextFieldOfTheSameRow) {
  Session s;
  s.WriteFile("a.txt", "one\r\ntwo\r\n");
  s.Start({"a.txt"});
  // From row 1, column 9, these keys reach row 3, column 10. LINE goes to column 1 of that row,
  // and the second LINE must restore column 10, not just the start of the field.
  s.Keys("<Down><Down><Right>");
  ASSERT_EQ(s.Cursor(), std::make_pair(3, 10));
  s.Keys("<F3>");
  EXPECT_EQ(Mode(s), EditMode::Line);
  EXPECT_EQ(s.Cursor(), std::make_pair(3, 1));
  s.Keys("<F3>");
  EXPECT_EQ(Mode(s), EditMode::Text);
  EXPECT_EQ(s.Cursor(), std::make_pair(3, 10));
}

TEST(KeyFunctions, ViewHidesTagsAndTagOnlyLines) {
  Session s;
  // The literal is split because a hex escape takes in every hex digit that follows: \x19CD would
  // be read as one character.
  s.WriteFile("a.txt",
              "AB\x18x\x19"
              "CD\r\n \x18tag\x19\r\nlast\r\n");
  s.Start({"a.txt"});
  EXPECT_EQ(s.Cells(2, 9, 15),
            "AB\x18x\x19"
            "CD");
  s.Keys("<F4>");
  ASSERT_EQ(Mode(s), EditMode::View);
  // The three tag cells close up and blanks fill the end. The second line, a blank and a tag,
  // disappears, so "last" rises from row 4 to row 3.
  EXPECT_EQ(s.Cells(2, 9, 15), "ABCD   ");
  EXPECT_EQ(s.Cells(3, 9, 12), "last");
  // a letter only sounds the refusal tone
  s.Tones();
  s.Keys("q");
  EXPECT_EQ(s.Tones(), (std::vector<ToneRecord>{{kLowToneDivisor, kShortToneUnits}}));
  EXPECT_EQ(Mode(s), EditMode::View);
  s.Keys("<F4>");
  EXPECT_EQ(Mode(s), EditMode::Text);
  EXPECT_EQ(s.Cells(2, 9, 15),
            "AB\x18x\x19"
            "CD");
  EXPECT_EQ(s.Cells(3, 10, 14), "\x18tag\x19");
}

TEST(KeyFunctions, ScreenSwitchesToTheOtherDisplayAndBack) {
  struct Case {
    bool disable_color;
    uint8_t back_mode;
  };
  for (const Case& c :
       {Case{false, video_mode::kColour80}, Case{true, video_mode::kBlackAndWhite80}}) {
    Session s;
    s.console().SetSecondAdapter(true);
    s.WriteFile("a.txt", "one\r\n");
    s.Start({"a.txt"});
    // Both cases switch to the monochrome display first; this option shows only in the mode chosen
    // on the way back.
    s.editor().profile.SetEditOption(edit_option::kDisableColor, c.disable_color);
    s.Keys("<F1>");
    ASSERT_EQ(s.Cells(25, 30, 36), "5SCREEN") << s.Screen();
    s.Keys("<F5>");
    EXPECT_EQ(s.console().VideoMode(), video_mode::kMonochrome);
    // the text area is drawn again and key set 0 is back
    EXPECT_EQ(s.Cells(2, 9, 11), "one") << s.Screen();
    EXPECT_EQ(s.Cells(25, 1, 7), "01 KEYS") << s.Screen();
    // F1 is needed again because the switch put key set 0 back, where F5 is INSERT.
    s.Keys("<F1><F5>");
    EXPECT_EQ(s.console().VideoMode(), c.back_mode);
    EXPECT_EQ(s.Cells(2, 9, 11), "one");
  }
}

TEST(KeyFunctions, ScreenIsNotOfferedWithOneDisplay) {
  Session s;
  s.WriteFile("a.txt", "one\r\n");
  s.Start({"a.txt"});
  s.Keys("<F1>");
  EXPECT_EQ(s.Cells(25, 30, 36), "5      ") << s.Screen();
  s.Keys("<F5>");
  EXPECT_EQ(s.console().VideoMode(), video_mode::kColour80);
}

TEST(Modes, BelowTheMinimumTextAndInputSendTheUserToTheCommandLine) {
  constexpr const char* kBelowMinimum =
      "ERROR: Text buffer free space BELOW MINIMUM. NO MORE changes.";
  Session s;
  s.SetEnv("SCRIVON_MEMORY_KB", "8");  // an 8 KB buffer
  s.WriteFile("a.txt", "one\r\n");
  s.Start({"a.txt"});
  const TextBuffer& buf = s.editor().text.buffer;
  ASSERT_EQ(buf.size, 8192) << s.Screen();
  s.Keys("<Down><F5>");
  const std::string line(200, 'x');
  int stored = 0;
  // The limit of 40 ends the loop if INPUT mode is never left. Forty lines of 201 bytes make 8040,
  // still under 8192, so the minimum has to stop the typing before the text alone could fill the
  // buffer.
  while (Mode(s) == EditMode::Input && stored < 40) {
    s.Keys(line + "<Enter>");
    ++stored;
  }
  EXPECT_EQ(Mode(s), EditMode::Command) << s.Screen();
  EXPECT_EQ(s.RowTrimmed(25), kBelowMinimum) << s.Screen();
  EXPECT_TRUE(buf.BelowMinimum);
  // every line typed is in the text
  std::string expected = "one\n";
  // The count includes the line whose Enter ended INPUT mode, so this also proves that line was
  // kept.
  for (int i = 0; i < stored; ++i) expected += line + "\n";
  EXPECT_EQ(Text(s), expected);

  // SWAP back to the text: refused the same way
  s.Keys("<F2>");
  EXPECT_EQ(Mode(s), EditMode::Command);
  EXPECT_EQ(s.RowTrimmed(25), kBelowMinimum) << s.Screen();
  EXPECT_EQ(Text(s), expected);
}

// An empty text reached by deleting ends on the command line, whereas SWAP into an empty text
// opens INPUT mode.
TEST(Modes, DeletingTheLastLineLeavesForTheCommandLine) {
  Session s;
  s.WriteFile("a.txt", "only\r\n");
  s.Start({"a.txt"});
  s.Keys("<Down>");
  ASSERT_EQ(Mode(s), EditMode::Text);
  s.Keys("<F6>");
  EXPECT_EQ(Text(s), "");
  EXPECT_EQ(Mode(s), EditMode::Command) << s.Screen();
}

TEST(Modes, RedirectedKeysStartOnTheCommandLine) {
  Session s;
  s.WriteFile("a.txt", "one\r\n");
  // Must come before Start: no keys are sent afterwards, so the mode checked is the one the start
  // itself chose.
  s.StandardInput("");
  s.Start({"a.txt", "/R"});
  EXPECT_EQ(Mode(s), EditMode::Command) << s.Screen();
}

}  // namespace
}  // namespace scrivon::testing
