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
  EXPECT_EQ(s.editor().state.RedirectedKeys, 0);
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

}  // namespace
}  // namespace scrivon::testing
