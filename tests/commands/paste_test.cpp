#include "commands/paste.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/editor.h"
#include "harness/harness.h"
#include "screen/tones.h"
#include "text/text_buffer.h"

namespace scrivon::testing {
namespace {

using namespace std::literals;

constexpr ToneRecord kShortLow{kLowToneDivisor, kShortToneUnits};
constexpr const char* kNoRoom =
    "ERROR: NOT enough free space for this operation. Request cancelled.";
constexpr const char* kRefused =
    "ERROR: Pasted text holds characters NOT accepted here. Request cancelled.";

std::string LfFile(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& line : lines) s += line + "\n";
  return s;
}

std::string Rights(int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += "<Right>";
  return keys;
}

int Count(const std::vector<ToneRecord>& tones, ToneRecord t) {
  return static_cast<int>(std::count(tones.begin(), tones.end(), t));
}

// a.txt with these lines in an edit session, the cursor on the START bar;
// the text's character set as given
struct Edit {
  Session s;
  explicit Edit(const std::vector<std::string>& lines, Charset charset = Charset::Cp437,
                const char* eol = "lf") {
    s.SetEnv("SCRIVON_EOL", eol);
    s.WriteFile("a.txt", LfFile(lines));
    s.Start({"a.txt"});
    state().session.charset = charset;
    s.Tones();
  }
  Editor& state() { return s.editor(); }
  std::string Text() { return s.Text(); }
  std::string Message() { return s.RowTrimmed(25); }
  // the text columns of a row (the prefix area left out)
  std::string Shown(int row) { return s.Shown(row); }
  bool NoMessage() { return Message().rfind("01 KEYS", 0) == 0; }
  // the bytes of the line on a row, as its record holds them
  std::string Line(int row) {
    const LineRecord* line = state().text.RowTable[row - 1].line;
    std::string bytes;
    for (uint8_t b : line->data) {
      if (b == kLineFeed || b == 0) break;
      bytes += static_cast<char>(b);
    }
    return bytes;
  }
};

struct Case {
  const char* what;
  std::string keys;   // from the START bar, before the paste
  std::string paste;  // the pasted text
  std::string text;   // the text after
  int cursor_row;     // where the cursor is after the paste (screen row, column)
  int cursor_column;
};

TEST(Paste, GoesInAtTheCursorAsLines) {
  // row 1 is the START bar, "Thank you" is row 2
  const std::vector<std::string> lines = {"Thank you", "I am writing"};
  const Case cases[] = {
      {"two lines at the start of a line: the line follows the last", "<Down>", "AAA\nBBB",
       "AAA\nBBBThank you\nI am writing\n", 3, 4 + 8},
      {"CR LF, a blank line, in the middle of a line", "<Down><Right><Right>", "x\r\n\r\ny",
       "Thx\n\nyank you\nI am writing\n", 4, 2 + 8},
      {"ending with a line break: the rest of the line starts the next", "<Down>", "AAA\rBBB\n",
       "AAA\nBBB\nThank you\nI am writing\n", 4, 1 + 8},
      {"at the end of a line", "<Down>" + Rights(9), "!", "Thank you!\nI am writing\n", 2, 11 + 8},
      {"beyond the end of a line: blanks up to the cursor", "<Down><Down>" + Rights(14), "!",
       "Thank you\nI am writing  !\n", 3, 16 + 8},
      {"tabs stay", "<Down>", "a\tb\n", "a\tb\nThank you\nI am writing\n", 3, 1 + 8},
      {"on the START bar: before the first line", "", "x\n\ny", "x\n\ny\nThank you\nI am writing\n",
       4, 2 + 8},
      {"on the START bar a final line break adds no empty line", "", "x\n",
       "x\nThank you\nI am writing\n", 3, 1 + 8},
      {"on the END bar: after the last line", "<Down><Down><Down>", "x\ny",
       "Thank you\nI am writing\nx\ny\n", 5, 2 + 8},
  };
  for (const Case& c : cases) {
    Edit e(lines);
    if (!c.keys.empty()) e.s.Keys(c.keys);
    e.s.Paste(c.paste);
    EXPECT_EQ(e.Text(), c.text) << c.what;
    EXPECT_EQ(e.s.Cursor(), std::make_pair(c.cursor_row, c.cursor_column)) << c.what;
    EXPECT_TRUE(e.NoMessage()) << c.what << ": " << e.Message();
    EXPECT_TRUE(e.state().text.buffer.TextModified()) << c.what;
  }
}

TEST(Paste, IsShownAndEditedOnAtOnce) {
  Edit e({"Thank you", "I am writing"});
  e.s.Keys("<Down>");
  e.s.Paste("AAA\nBBB");
  EXPECT_EQ(e.Shown(2), "AAA");
  EXPECT_EQ(e.Shown(3), "BBBThank you");
  EXPECT_EQ(e.Shown(4), "I am writing");
  // typing goes on after the last pasted character, in overtype as before
  e.s.Keys("C");
  EXPECT_EQ(e.Shown(3), "BBBChank you");
}

TEST(Paste, BelowTheWindowScrollsToItsEnd) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 30; ++i) lines.push_back("line " + std::to_string(i));
  Edit e(lines);
  // the cursor on row 20 (line 19)
  for (int i = 0; i < 19; ++i) e.s.Keys("<Down>");
  std::string paste;
  for (int i = 1; i <= 10; ++i) paste += "p" + std::to_string(i) + "\n";
  e.s.Paste(paste);
  // the line after the paste ("line 19") is on the last row, the cursor on it
  EXPECT_EQ(e.s.Cursor(), std::make_pair(24, 9));
  EXPECT_EQ(e.Shown(24), "line 19");
  EXPECT_EQ(e.Shown(23), "p10");
}

TEST(Paste, IsOneStepToUndo) {
  Edit e({"Thank you", "I am writing"});
  e.s.Keys("<Down><Right>");
  e.s.Paste("AAA\n\nBBB");
  ASSERT_EQ(e.Text(), "TAAA\n\nBBBhank you\nI am writing\n");
  e.s.Keys("<C-z>");
  EXPECT_EQ(e.Text(), "Thank you\nI am writing\n") << e.Message();
}

TEST(Paste, LongLinesAreSplitWithTheWarning) {
  Edit e({"one"}, Charset::Cp437, "crlf");
  e.s.Paste(std::string(300, 'x'));
  EXPECT_EQ(e.Text(), std::string(254, 'x') + "\n" + std::string(46, 'x') + "\none\n");
  EXPECT_EQ(e.Message(),
            "WARNING:     1 lines were SPLIT due to excess length. Press any key to continue.");
  e.s.Keys(" ");
  EXPECT_TRUE(e.NoMessage());
}

// a paste that makes a full line one character too long: the warning
// comes once, the keys that pass over it do nothing else, and the first
// character takes it away and is used up
TEST(Paste, AtTheLineLimitWarnsOnceAndACharacterGoesOn) {
  const std::string full(254, 'a');
  Edit e({full, "next"}, Charset::Cp437, "crlf");
  e.s.Keys("<Down>");
  e.s.Paste("u");
  const std::string split = "u" + full.substr(0, 253) + "\na\nnext\n";
  ASSERT_EQ(e.Text(), split);
  const std::string warning =
      "WARNING:     1 lines were SPLIT due to excess length. Press any key to continue.";
  EXPECT_EQ(e.Message(), warning);
  constexpr ToneRecord kLongHigh{kHighToneDivisor, kLongToneUnits};
  EXPECT_EQ(Count(e.s.Tones(), kLongHigh), 1);
  // SWAP, a cursor key and UNDO are passed over with a tone each
  e.s.Keys("<F2><F2><Up><C-z>");
  EXPECT_EQ(e.Message(), warning);
  EXPECT_EQ(Count(e.s.Tones(), kLongHigh), 4);
  EXPECT_EQ(e.state().session.edit_mode, EditMode::Text);
  EXPECT_EQ(e.Text(), split);
  e.s.Keys("x");
  EXPECT_TRUE(e.NoMessage()) << e.Message();
  EXPECT_EQ(e.Text(), split) << "the answer is not typed";
  e.s.Keys("<F2>");
  EXPECT_EQ(e.state().session.edit_mode, EditMode::Command) << e.s.Screen();
  e.s.Keys("end<Enter>");
  ASSERT_TRUE(e.s.Finished()) << e.s.Screen();
  EXPECT_EQ(e.s.ReadFile("a.txt"), "u" + full.substr(0, 253) + "\r\na\r\nnext\r\n\x1a");
}

TEST(Paste, ThatDoesNotFitChangesNothing) {
  Edit e({"Thank you"});
  e.s.Keys("<Down>");
  const std::string before = e.Text();
  const uint16_t free_space = e.state().text.buffer.free_space;
  // what it adds must be less than the free space: lines of 99 and a line end
  std::string exactly;
  while (exactly.size() + 100 <= free_space) exactly += std::string(99, 'y') + "\n";
  exactly += std::string(free_space - exactly.size(), 'z');
  e.s.Paste(exactly);
  EXPECT_EQ(e.Message(), kNoRoom);
  EXPECT_EQ(e.Text(), before);
  EXPECT_FALSE(e.state().text.buffer.TextModified());
  // far larger than any text
  e.s.Paste(std::string(300000, 'q'));
  EXPECT_EQ(e.Message(), kNoRoom);
  EXPECT_EQ(e.Text(), before);
  // one byte less fits
  exactly.pop_back();
  e.s.Paste(exactly);
  EXPECT_EQ(e.state().text.buffer.free_space, 1) << e.Message();
}

TEST(Paste, CharactersFollowTheTextsCharacterSet) {
  struct CharsetCase {
    const char* what;
    Charset charset;
    bool extend_ascii;
    std::string paste;
    std::string text;  // empty: refused
  };
  const CharsetCase cases[] = {
      {"code page 437 glyphs are their bytes", Charset::Cp437, true, "Caf\xc3\xa9 \xe2\x94\x80",
       "Caf\x82 \xc4\nend\n"},
      {"a UTF-8 text gives the others of one cell a table byte, and keeps the wide ones as their "
       "bytes",
       Charset::Utf8, true, "\xe2\x82\xac \xe6\x97\xa5 \xf0\x9f\x98\x80 \xc3\xa9",
       "\x01 \xe6\x97\xa5 \xf0\x9f\x98\x80 \x82\nend\n"},
      {"a code page 437 text refuses them", Charset::Cp437, true, "price: 5 \xe2\x82\xac", ""},
      {"Extend ASCII off refuses every one", Charset::Utf8, false, "Caf\xc3\xa9", ""},
      {"bytes that are no UTF-8 are refused", Charset::Utf8, true, "a\xff", ""},
      {"a control key in the paste is refused", Charset::Utf8, true, "a\x1b[Ab", ""},
  };
  for (const CharsetCase& c : cases) {
    Edit e({"end"}, c.charset);
    e.state().profile.SetEditOption(edit_option::kExtendAscii, c.extend_ascii);
    e.s.Paste(c.paste);
    if (c.text.empty()) {
      EXPECT_EQ(e.Message(), kRefused) << c.what;
      EXPECT_EQ(e.Text(), "end\n") << c.what;
    } else {
      EXPECT_EQ(e.Text(), c.text) << c.what;
    }
  }
}

TEST(Paste, AutoFormatAsksAsMergeDoes) {
  Edit e({"one"});
  e.state().profile.SetEditOption(edit_option::kAutoFormat, true);
  e.s.Paste("x\ny\n");
  EXPECT_EQ(e.Message(), "Re-format merged text? {Y or N} \x10");
  e.s.Keys("n");
  EXPECT_EQ(e.Text(), "x\ny\none\n");
}

TEST(Paste, InInputModeGoesOnWithTheLastLine) {
  Session s;
  s.SetEnv("SCRIVON_EOL", "lf");
  s.Start({"new.txt"});
  s.Keys("Dear all,<Enter>");
  s.Paste("AAA\n\nBBB");
  // the blank line stays, INPUT goes on with BBB as its line
  EXPECT_EQ(s.RowTrimmed(3).substr(8), "AAA");
  EXPECT_EQ(s.RowTrimmed(4).substr(8), "");
  EXPECT_EQ(s.Cells(5, 1, 6), "INSERT");
  EXPECT_EQ(s.RowTrimmed(5).substr(8), "BBB");
  EXPECT_EQ(s.Cursor(), std::make_pair(5, 12));
  s.Keys("C<Enter>more<Enter><Enter>");
  s.Keys("end<Enter>");
  s.Finish();
  EXPECT_EQ(s.ReadFile("new.txt"), "Dear all,\nAAA\n\nBBBC\nmore\n");
}

TEST(Paste, InInputModeInsideTheLineAndEndingWithABreak) {
  Session s;
  s.SetEnv("SCRIVON_EOL", "lf");
  s.Start({"new.txt"});
  s.Keys("abcdef<Left><Left><Left>");
  s.Paste("X\nY");
  EXPECT_EQ(s.RowTrimmed(3).substr(8), "Ydef");
  EXPECT_EQ(s.Cursor(), std::make_pair(3, 10));
  // typing goes on in overtype, as on any new line
  s.Keys("Z<Enter>");
  s.Paste("1\n2\n");
  // the empty line after the break is the input line: Enter on it ends INPUT
  EXPECT_EQ(s.Cursor(), std::make_pair(6, 9));
  s.Keys("<Enter>");
  EXPECT_NE(s.Cells(6, 1, 6), "INSERT");
  s.Keys("end<Enter>");
  s.Finish();
  EXPECT_EQ(s.ReadFile("new.txt"), "abcX\nYZef\n1\n2\n");
}

TEST(Paste, InInputModeAtTheBottomTheWindowMovesOn) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 30; ++i) lines.push_back("line " + std::to_string(i));
  Edit e(lines);
  // INPUT below line 22 (row 23): the new line is on row 24
  for (int i = 0; i < 22; ++i) e.s.Keys("<Down>");
  e.s.Keys("<F5>");
  ASSERT_EQ(e.s.Cursor(), std::make_pair(24, 9));
  e.s.Paste("p1\np2\np3\nlast");
  EXPECT_EQ(e.s.Cells(24, 1, 6), "INSERT");
  EXPECT_EQ(e.Shown(24), "last");
  EXPECT_EQ(e.Shown(23), "p3");
  EXPECT_EQ(e.Shown(20), "line 22");
  EXPECT_EQ(e.s.Cursor(), std::make_pair(24, 13));
  e.s.Keys("<Enter><Enter>");
  EXPECT_NE(e.Text().find("\nline 22\np1\np2\np3\nlast\nline 23\nline 24\n"), std::string::npos)
      << e.Text();
}

// lines whose tabs take them past a row's 254 columns, each on two rows:
// fewer lines than rows fit above the paste's end
TEST(Paste, BelowAWindowOfWideLinesTheWindowMovesOnAsFarAsItMust) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 30; ++i) lines.push_back(std::string(40, '\t') + "wide" + std::to_string(i));
  for (const bool input : {false, true}) {
    SCOPED_TRACE(input ? "INPUT mode" : "text mode");
    Edit e(lines);
    for (int i = 0; i < 22; ++i) e.s.Keys("<Down>");
    if (input) {
      e.s.Keys("<F5>");
      e.s.Paste("p1\np2\np3\nlast");
      EXPECT_EQ(e.Shown(e.s.Cursor()->first), "last") << e.s.Screen();
      EXPECT_EQ(e.s.Cells(e.s.Cursor()->first, 1, 6), "INSERT");
    } else {
      e.s.Paste("p1\np2\np3\n");
    }
    // the three pasted lines on the rows above the cursor
    const int row = e.s.Cursor()->first;
    ASSERT_GT(row, 3) << e.s.Screen();
    EXPECT_EQ(e.Shown(row - 1), "p3") << e.s.Screen();
    EXPECT_EQ(e.Shown(row - 2), "p2");
    EXPECT_EQ(e.Shown(row - 3), "p1");
  }
}

TEST(Paste, InInputModeNeverWrapsAtTheRightMargin) {
  Session s;
  s.SetEnv("SCRIVON_EOL", "lf");
  s.Start({"new.txt"});
  Profile& p = s.editor().profile;
  p.SetByte(profile_offset::kRightMargin, 10);
  p.SetEditOption(edit_option::kWordWrapping, true);
  s.Keys("<Enter><F5>");
  // a last line past the margin goes into the text whole, and the next
  // input line starts empty
  s.Paste("one two three four\nfive six seven eight");
  EXPECT_EQ(s.Cursor(), std::make_pair(4, 9));
  s.Keys("x<Enter><Enter>end<Enter>");
  s.Finish();
  EXPECT_EQ(s.ReadFile("new.txt"), "one two three four\nfive six seven eight\nx\n");
}

TEST(Paste, InInputModeThatDoesNotFitKeepsTheLine) {
  Session s;
  s.SetEnv("SCRIVON_EOL", "lf");
  s.Start({"new.txt"});
  s.Keys("abc");
  s.Paste(std::string(70000, 'q'));
  EXPECT_EQ(s.RowTrimmed(25), kNoRoom);
  EXPECT_EQ(s.RowTrimmed(2).substr(8), "abc");
  s.Keys("d<Enter><Enter>end<Enter>");
  s.Finish();
  EXPECT_EQ(s.ReadFile("new.txt"), "abcd\n");
}

TEST(Paste, FieldsTakeTheFirstLineAsTypedCharacters) {
  {
    // the command line: typed, never run
    Edit e({"one", "two"});
    e.s.Keys("<F2>");
    e.s.Paste("bottom\ntop\n");
    EXPECT_EQ(e.s.Cells(24, 10, 15), "bottom");
    EXPECT_EQ(e.s.Cursor(), std::make_pair(24, 16));
    e.s.Keys("<Enter>");
    EXPECT_EQ(e.Text(), "one\ntwo\n");
  }
  {
    // more than the command line holds: the rest is refused, nothing runs
    Edit e({"one", "two"});
    e.s.Keys("<F2>");
    e.s.Paste("quit " + std::string(100, 'x'));
    EXPECT_FALSE(e.s.Finished());
    EXPECT_GE(Count(e.s.Tones(), kShortLow), 1);
    EXPECT_EQ(e.s.Cells(24, 10, 14), "quit ");
  }
  {
    // a prefix field
    Edit e({"one", "two"});
    e.s.Keys("<Down><F3>");
    e.Shown(2);
    e.s.Paste("d\nmore");
    EXPECT_EQ(e.s.Cells(2, 1, 1), "d");
    e.s.Keys("<Enter>");
    EXPECT_EQ(e.Text(), "two\n");
  }
}

TEST(Paste, InViewModeIsRefused) {
  Edit e({"one", "two"});
  e.s.Keys("<Down><F4>");
  e.s.Tones();
  e.s.Paste("x\ny\n");
  EXPECT_EQ(Count(e.s.Tones(), kShortLow), 1);
  EXPECT_EQ(e.Text(), "one\ntwo\n");
}

TEST(Paste, AnOptionFieldTakesTheFirstLine) {
  Session s;
  s.Start({});
  ASSERT_EQ(s.Cells(5, 32, 48), " Primary Options ") << s.Screen();
  // the INPUT FILE field: the name is typed, the line break does not enter it
  s.Paste("memo.txt\nmore");
  EXPECT_EQ(s.Cells(7, 27, 38), "memo.txt    ");
  EXPECT_EQ(s.Cursor(), std::make_pair(7, 35));
}

TEST(TypedCharacters, FollowTheTextsCharacterSet) {
  struct TypedCase {
    const char* what;
    Charset charset;
    bool extend_ascii;
    std::string keys;  // UTF-8, as a terminal sends them
    std::string text;
    int refused;  // short low tones
  };
  const TypedCase cases[] = {
      {"code page 437 glyphs are their bytes", Charset::Cp437, true, "\xc3\xa9\xe2\x94\x80",
       "\x82\xc4", 0},
      {"others in a UTF-8 text: a table byte, or the bytes of a wide one", Charset::Utf8, true,
       "\xc3\xa9\xe2\x82\xac\xe6\x97\xa5\xe2\x98\xba", "\x82\x01\xe6\x97\xa5\x03", 0},
      {"others in a code page 437 text: refused", Charset::Cp437, true, "\xc3\xa9\xe2\x82\xac!",
       "\x82!", 1},
      {"Extend ASCII off refuses them all", Charset::Utf8, false, "\xc3\xa9\xe2\x82\xac!", "!", 2},
  };
  for (const TypedCase& c : cases) {
    Edit e({""}, c.charset);
    e.state().profile.SetEditOption(edit_option::kExtendAscii, c.extend_ascii);
    e.s.Keys("<Down>" + c.keys);
    EXPECT_EQ(e.Line(2), c.text) << c.what;
    EXPECT_EQ(Count(e.s.Tones(), kShortLow), c.refused) << c.what;
  }
}

TEST(TypedCharacters, AKeptSequenceGoesInWholeOrNotAtAll) {
  {
    // at the visible edge the whole character goes in before the window
    // scrolls on
    Edit e({"", "next"}, Charset::Utf8);
    e.s.Keys("<Down>" + std::string(70, 'x') + "\xe6\x97\xa5" + "y");
    EXPECT_EQ(e.Line(2), std::string(70, 'x') + "\xe6\x97\xa5y");
    EXPECT_EQ(e.Line(3), "next");
  }
  for (int length : {250, 251}) {
    // an insert needs room for all three bytes
    Edit e({std::string(static_cast<size_t>(length), 'b')}, Charset::Utf8);
    e.s.Keys("<Down><Ins>\xe6\x97\xa5");
    if (length == 250) {
      EXPECT_EQ(e.Line(2), "\xe6\x97\xa5" + std::string(250, 'b'));
    } else {
      EXPECT_EQ(e.Line(2), std::string(251, 'b'));
      EXPECT_EQ(e.Message(), "ERROR: Line is FULL. Insert character(s) NOT accepted.");
    }
  }
}

TEST(TypedCharacters, AKeptSequenceShowsAsItsGlyphs) {
  Edit e({""}, Charset::Utf8);
  e.s.Keys("<Down>\xe6\x97\xa5");
  EXPECT_EQ(e.s.Cells(2, 9, 11), "\xe6\x97\xa5");
  EXPECT_EQ(e.s.Cursor(), std::make_pair(2, 12));
}

}  // namespace
}  // namespace scrivon::testing
