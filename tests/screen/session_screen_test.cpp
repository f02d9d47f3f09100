// Message line, keys and text display as the running program shows them.
#include <gtest/gtest.h>

#include <string>

#include "harness/harness.h"
#include "screen/screen_driver.h"
#include "screen/video_record.h"
#include "screen_fixture.h"

namespace scrivon::testing {
namespace {

// the attribute byte of an index on the colour display the harness starts in
uint8_t Colour(uint8_t index) { return kVideoRecords[2].attributes[index]; }

TEST(ScreenSession, AKeyThatClearsAMessageStillActs) {
  Session s;
  s.WriteFile("t.txt", "one\n");
  s.Start({"t.txt"});
  ASSERT_EQ(s.RowTrimmed(25), "Complete file has been read into buffer.") << s.Screen();
  s.Keys("<F1>");
  EXPECT_EQ(s.Cells(25, 1, 8), "11 KEYS ") << s.Screen();
}

TEST(ScreenSession, KeysStepsThroughTheFourSetsOnTheLabelLine) {
  Session s;
  s.WriteFile("t.txt", "one\n");
  s.Start({"t.txt"});
  const char* const sets[] = {"11 KEYS 2      3 END  4 QUIT", "21 KEYS 2      3      4     ",
                              "31 KEYS 2PRINTS3SPACE 4EJECT", "01 KEYS 2 SWAP 3 LINE 4 VIEW"};
  for (const char* expected : sets) {
    s.Keys("<F1>");
    EXPECT_EQ(s.Cells(25, 1, 28), expected) << s.Screen();
  }
}

TEST(ScreenSession, RedirectedEscapePairIsF1AndEndOfFileHandsOverToTheKeyboard) {
  Session s;
  s.WriteFile("t.txt", "one\n");
  s.StandardInput(
      "\x1bY\x1a"
      "ignored");
  s.Start({"t.txt", "/R"});
  EXPECT_EQ(s.Cells(25, 1, 8), "11 KEYS ") << s.Screen();
  EXPECT_EQ(s.editor().ui.RedirectedKeys, 0);
  s.Keys("<F1>");
  EXPECT_EQ(s.Cells(25, 1, 8), "21 KEYS ") << s.Screen();
}

TEST(ScreenSession, ARefusedKeySoundsAndChangesNothing) {
  Session s;
  s.WriteFile("t.txt", "one\ntwo\n");
  s.Start({"t.txt"});
  s.Keys("<Down>");
  s.Tones();
  const std::string before = s.Screen();
  s.Keys("<F8>");  // an empty slot of set 0
  EXPECT_EQ(s.Tones(), (std::vector<ToneRecord>{kShortLow}));
  EXPECT_EQ(s.Screen(), before);
}

TEST(ScreenSession, TagsShowInTheirAttributeAndVanishInView) {
  Session s;
  s.WriteFile("t.txt", "one\n\x18tag\x19 two\n");
  s.Start({"t.txt"});
  EXPECT_EQ(s.Cells(3, 9, 17), "\x18tag\x19 two");
  for (int c = 9; c <= 13; ++c) EXPECT_EQ(s.Attr(3, c), Colour(attr::kTag)) << c;
  EXPECT_EQ(s.Attr(3, 14), Colour(attr::kNormal));

  s.Keys("<Down><Down><F4>");
  EXPECT_EQ(s.Cells(3, 9, 17), " two     ") << s.Screen();
  EXPECT_EQ(s.Attr(3, 10), Colour(attr::kNormal));
}

TEST(ScreenSession, TypingCasesKeepOrRestoreTheLine) {
  struct Case {
    const char* name;
    std::string line;
    const char* keys;   // typed on the line, which is then left with <Down>
    const char* shown;  // screen columns 9 to 20 of its row afterwards
    bool line_full;
  };
  const Case cases[] = {
      {"insert into a 253-column line", std::string(253, 'a'), "<Ins>X", "aaaaaaaaaaaa", true},
      {"delete, then escape", "abcdef", "<Del><Del><Ins><Esc><Esc><Ins>", "abcdef      ", false},
      {"end, then one escape", "abcdef", "<Right><Right><End><Ins><Esc><Ins>", "abf         ",
       false},
      {"end, then four escapes", "abcdef", "<Right><Right><End><Ins><Esc><Esc><Esc><Esc><Ins>",
       "abcdef      ", false},
      {"end alone", "abcdef", "<Right><Right><End>", "ab          ", false},
      {"overtype on a tab goes in before it", "ab\tcd", "<Right><Right>X", "abX     cd  ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.WriteFile("t.txt", "one\n" + c.line + "\nlast\n");
    s.Start({"t.txt"});
    s.Keys(std::string("<Down><Down>") + c.keys);
    EXPECT_EQ(s.Row(25).find("Line is FULL.") != std::string::npos, c.line_full) << s.Screen();
    s.Keys("<Down>");
    EXPECT_EQ(s.Cells(3, 9, 20), c.shown) << s.Screen();
    EXPECT_EQ(s.Cells(4, 9, 12), "last");
  }
}

// SCRIVON_DISPLAY chooses the display kind of a run without a terminal as
// of one with it: the text, the bars and the ERROR label in that kind's
// attributes
TEST(ScreenSession, DisplaySettingChoosesTheKindAndItsAttributes) {
  struct Case {
    const char* setting;
    DisplayKind kind;
    uint8_t text, bar, error;
  };
  const Case cases[] = {
      {nullptr, DisplayKind::Colour80, 0x17, 0x4F, 0x4F},
      {"color", DisplayKind::Colour80, 0x17, 0x4F, 0x4F},
      {"mono", DisplayKind::Monochrome, 0x07, 0x78, 0x78},
      {"bw", DisplayKind::BlackAndWhite80, 0x07, 0x78, 0x78},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "unset");
    Session s;
    if (c.setting) s.SetEnv("SCRIVON_DISPLAY", c.setting);
    s.WriteFile("t.txt", "one\n");
    s.Start({"t.txt"});
    EXPECT_EQ(s.editor().screen.CurrentDisplay, c.kind);
    EXPECT_EQ(s.Cells(2, 9, 11), "one");
    EXPECT_EQ(s.Attr(2, 9), c.text) << s.Screen();
    EXPECT_EQ(s.Attr(1, 40), c.bar);
    // FILES without a pattern: an error message
    s.Keys("<Down><F1><F8>");
    EXPECT_EQ(s.Cells(25, 1, 6), "ERROR:") << s.Screen();
    EXPECT_EQ(s.Attr(25, 1), c.error);
    EXPECT_EQ(s.Attr(25, 8), c.text);
  }
}

// dual: SCREEN (key set 1, F5) goes to the monochrome display and back, the
// text drawn again in each display's attributes
TEST(ScreenSession, DualDisplayOffersScreenAndSwitches) {
  Session s;
  s.SetEnv("SCRIVON_DISPLAY", "dual");
  s.WriteFile("t.txt", "one\ntwo\n");
  s.Start({"t.txt"});
  ASSERT_EQ(s.editor().screen.CurrentDisplay, DisplayKind::Colour80);
  s.Keys("<Down><F1>");
  EXPECT_EQ(s.Cells(25, 30, 36), "5SCREEN") << s.Screen();
  s.Keys("<F5>");
  EXPECT_EQ(s.editor().screen.CurrentDisplay, DisplayKind::Monochrome);
  EXPECT_EQ(s.Cells(3, 9, 11), "two") << s.Screen();
  EXPECT_EQ(s.Attr(3, 9), 0x07);
  EXPECT_EQ(s.Attr(1, 40), 0x78);
  EXPECT_EQ(s.Cells(25, 1, 8), "01 KEYS ");
  s.Keys("<F1><F5>");
  EXPECT_EQ(s.editor().screen.CurrentDisplay, DisplayKind::Colour80);
  EXPECT_EQ(s.Attr(3, 9), 0x17) << s.Screen();
  EXPECT_EQ(s.Attr(1, 40), 0x4F);
}

// a toggle shows in the keyboard-state field (row 25, columns 77 to 80) as
// soon as it changes, while the keyboard waits and over a message; a cursor
// key scrolls only once the field shows Scroll Lock
TEST(ScreenSession, TogglesShowAtOnceWhileTheKeyboardWaits) {
  Session s;
  std::string text;
  for (int i = 1; i <= 40; ++i) text += "line " + std::to_string(i) + "\n";
  s.WriteFile("t.txt", text);
  s.Start({"t.txt"});
  const std::string message = "Complete file has been read into buffer.";
  ASSERT_EQ(s.RowTrimmed(25), message) << s.Screen();
  EXPECT_EQ(s.Cells(25, 77, 80), "    ");
  s.Keys("<F12>");
  EXPECT_EQ(s.Cells(25, 1, 40), message) << "no key was read: the message stays";
  EXPECT_EQ(s.Cells(25, 77, 80), "  S ") << s.Screen();
  EXPECT_EQ(s.Attr(25, 79), Colour(attr::kBright));
  // Down scrolls by the scroll increment (12 rows); the cursor stays on row 1
  s.Keys("<Down>");
  EXPECT_EQ(s.Cells(1, 9, 16), "line 12 ") << s.Screen();
  EXPECT_EQ(s.editor().text.CursorRow, 1);
  s.Keys("<F12>");
  EXPECT_EQ(s.Cells(25, 77, 80), "    ") << s.Screen();
  s.Keys("<Down>");
  EXPECT_EQ(s.editor().text.CursorRow, 2) << "Scroll Lock off: Down moves";
  EXPECT_EQ(s.Cells(1, 9, 16), "line 12 ");
  // a toggle typed after a key counts from the next key on
  s.Keys("<Down><F12>");
  EXPECT_EQ(s.editor().text.CursorRow, 3) << s.Screen();
  EXPECT_EQ(s.Cells(25, 77, 80), "  S ");
  s.Keys("<Ins>");
  EXPECT_EQ(s.Cells(25, 77, 80), "  SI");
}

}  // namespace
}  // namespace scrivon::testing
