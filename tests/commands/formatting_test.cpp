/*
 * Checks text formatting at two levels, from single range runs up to keys typed into a whole
 * editor session. The first fixture loads text straight into the editor's buffer, sets the margins
 * in the profile, runs a format over a range of lines and compares the buffer text and the bottom
 * screen row with what is expected. The later tests write a DOS file, start a session and send
 * keys, so line commands, function keys and the reformat questions reach the formatter by way of
 * the editor. Editor state such as the justify side, the message row and the reformat flag
 * outlives one run, so tests that loop over cases reset what matters to them or start a new
 * session.
 */
#include "commands/formatting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commands/line_command_state.h"
#include "core/editor.h"
#include "harness/harness.h"
#include "platform/dos.h"
#include "platform/pc_keys.h"
#include "platform/printer_port.h"
#include "platform/process_context.h"
#include "platform/virtual_console.h"
#include "screen/function_keys.h"
#include "screen/screen_driver.h"
#include "text/text_buffer.h"
#include "text/window.h"

namespace scrivon::testing {
namespace {

using namespace std::literals;

// A tag runs from 0x18 to 0x19. A 0x14 right after the opening byte makes it a paragraph-mode tag,
// and the letter names the mode for the text that follows.
constexpr std::string_view kJTag = "\x18\x14J\x19";
constexpr std::string_view kNoMargin = "Right margin is not defined.";
// The count is right-aligned in five columns, so a one-digit count has four blanks before it.
constexpr std::string_view kUnformattedOne =
    "    1 lines left unformatted due to excess word length.";
constexpr std::string_view kShortage = "Formatting terminated by buffer space shortage.";

// Columns count from 1 and both margins are inclusive: left 1 and right 12 leave room for 12
// characters, left 11 and right 20 for 10. A right margin of 0 means that none is defined, and
// formatting is then refused.
struct Margins {
  int left = 1;
  int right = 20;
  int indent = 0;
  // Consulted for FormatKind::FormatMode and for a paragraph-mode tag without a letter. Fill,
  // Justify and Centre otherwise follow their own kind.
  uint8_t mode = format_mode::kFill;
};

// an editor over the virtual console whose buffer holds the text to format
class Formatter : public ::testing::Test {
 protected:
  Formatter() : ed_(console_, dos_, printers_, process_) {
    console_.EndOfKeys();
    SetUpDisplay(ed_);
  }

  // Each value is stored as one profile byte, so it must lie in 0 to 255.
  void Use(const Margins& m) {
    Profile& p = ed_.profile;
    p.SetByte(profile_offset::kLeftMargin, static_cast<uint8_t>(m.left));
    p.SetByte(profile_offset::kRightMargin, static_cast<uint8_t>(m.right));
    p.SetByte(profile_offset::kParaIndent, static_cast<uint8_t>(m.indent));
    p.SetByte(profile_offset::kFormatMode, m.mode);
  }

  // Starts from a fresh buffer so that the size, free space and modified flag of an earlier case
  // do not carry over. Loading leaves the text unmodified, which the tests of TextModified rely
  // on.
  void SetText(std::string_view content) {
    TextBuffer& buf = ed_.text.buffer;
    buf = TextBuffer{};
    LoadText(buf, content);
  }

  std::string Text() const {
    const TextBuffer& buf = ed_.text.buffer;
    return std::string(buf.View().begin(), buf.View().end());
  }

  // the start of line n (from 0)
  TextPos LineAt(int n) { return SkipLinesForward(ed_.text.buffer, kTextStart, n).position; }

  // formats `count` lines from line `first` (0: to the end of the text)
  uint8_t Format(FormatKind kind, int first = 0, int count = 0) {
    // Both ends are worked out before the run, because formatting moves the line starts.
    const TextPos from = LineAt(first);
    // The end position is inclusive. In "aa\nbb\n" with first 0 and count 1, the second line
    // starts 3 characters in, so the range ends at offset 2, on the line feed of the first line.
    const TextPos to = count == 0 ? static_cast<TextPos>(ed_.text.buffer.text_end - 1)
                                  : static_cast<TextPos>(LineAt(first + count) - 1);
    return FormatRange(ed_, from, to, kind);
  }

  std::string Message() const {
    std::string row;
    for (int c = 0; c < 80; ++c) row.push_back(static_cast<char>(console_.At(24, c).character));
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
    // empty string.
    return row.substr(0, row.find_last_not_of(' ') + 1);
  }
  // Clears both the flags and the cells, so that a message found afterwards was written by the
  // current case and not left by the one before.
  void ClearMessage() {
    ed_.screen.BottomLineFlags = 0;
    for (int c = 0; c < 80; ++c) console_.At(24, c).character = ' ';
  }

  VirtualConsole console_;
  // Must be declared before the DOS and printer members, which are built from it. The editor comes
  // last because it is constructed with all four; members are built in declaration order and
  // destroyed in reverse.
  ProcessContext process_;
  Dos dos_{process_};
  PrinterPorts printers_{process_};
  Editor ed_;
};

struct Case {
  const char* what;
  Margins margins;
  FormatKind kind;
  std::string text;
  std::string expected;
  int first = 0;  // the range: lines first .. first + count - 1
  int count = 0;  // 0: to the end of the text
  // Given without the "ERROR: " prefix, which the check adds. Empty means that the bottom row must
  // stay blank.
  std::string_view message = {};
};

TEST_F(Formatter, PlacesWordsBetweenTheMargins) {
  const Margins plain{1, 20, 0, format_mode::kFill};
  // Some literals are split after \x18 because a hex escape takes in all hex digits that follow:
  // "\x18B" would be read as one escape. Widths can be checked by hand. "a b c d" has 7 columns,
  // so justifying to 12 adds 5 blanks: one to each of the three gaps, then one more to the first
  // two, giving gaps of 3, 3 and 2. Centring "abc" in 20 columns puts (20 - 3) / 2 = 8 blanks
  // before it. The last line of a justified paragraph keeps single blanks.
  const Case cases[] = {
      {"words flow into lines of at most the right margin", plain, FormatKind::Fill,
       "The quick brown\nfox jumps over\nthe lazy dog.\n",
       "The quick brown fox\njumps over the lazy\ndog.\n"},
      {"two blanks follow a sentence end, also across lines", plain, FormatKind::Fill,
       "End. Next\nWhy? Ok; so: yes!\nno\n", "End.  Next Why?  Ok;\nso:  yes!  no\n"},
      {"a colon inside a word does not end it", plain, FormatKind::Fill, "a:b\nc\n", "a:b c\n"},
      {"tabs and runs of blanks are not kept", plain, FormatKind::Fill, "  a\t\tb    c  \n",
       "a b c\n"},
      {"no blank goes between a word and a tag that follows it", plain, FormatKind::Fill,
       "bold\x18"
       "B\x19 word\n",
       "bold\x18"
       "B\x19 word\n"},
      {"tags take no width",
       {1, 10, 0, format_mode::kFill},
       FormatKind::Fill,
       "aaaa\x18xyz\x19 bbbbb\n",
       "aaaa\x18xyz\x19 bbbbb\n"},
      {"justify: the one extra blank goes to the first gap",
       {1, 12, 0, format_mode::kFill},
       FormatKind::Justify,
       "aa bb cc dd ee\n",
       "aa  bb cc dd\nee\n"},
      {"justify at 10",
       {1, 10, 0, format_mode::kFill},
       FormatKind::Justify,
       "aa bb cc dd\n",
       "aa  bb  cc\ndd\n"},
      {"justify repeats the pass over the gaps",
       {1, 12, 0, format_mode::kFill},
       FormatKind::Justify,
       "a b c d eeeeee\n",
       "a   b   c  d\neeeeee\n"},
      {"justified lines alternate the side they start from",
       {1, 12, 0, format_mode::kFill},
       FormatKind::Justify,
       "aa bb cc dd aa bb cc dd ee\n",
       "aa  bb cc dd\naa bb cc  dd\nee\n"},
      {"justify passes over a gap before a tag",
       {1, 10, 0, format_mode::kFill},
       FormatKind::Justify,
       "aa \x18x\x19 bb cc dd\n",
       "aa \x18x\x19  bb cc\ndd\n"},
      {"centre between the margins (Z in Format Mode C)",
       {1, 20, 0, format_mode::kCentre},
       FormatKind::FormatMode,
       "abc\n",
       "        abc\n"},
      {"K centres each line on its own", plain, FormatKind::Centre, "abc\nabcdef\n",
       "        abc\n       abcdef\n"},
      {"K splits a line too long for the margins into centred lines",
       {1, 10, 0},
       FormatKind::Centre,
       "aaaa bbbb cccc\n",
       "aaaa bbbb\n   cccc\n"},
      {"K keeps a line of tags at the left margin",
       {3, 20, 0},
       FormatKind::Centre,
       "  \x18x\x19\n",
       "  \x18x\x19\n"},
      {"K ignores paragraph-mode tags", plain, FormatKind::Centre, "\x18\x14N\x19 ab\n",
       "        \x18\x14N\x19 ab\n"},
      {"the left margin indents every line",
       {5, 20, 0},
       FormatKind::Fill,
       "aaaa bbbb cccc dddd\n",
       "    aaaa bbbb cccc\n    dddd\n"},
      {"a blank line stays empty and the next paragraph is indented",
       {1, 20, 3},
       FormatKind::Fill,
       "aaa bbb\n   \t\nccc ddd\neee\n",
       "   aaa bbb\n\n   ccc ddd eee\n"},
      {"a range starting inside a paragraph takes no paragraph indent",
       {1, 20, 3},
       FormatKind::Fill,
       "   aaa\nbbb\nccc\n",
       "   aaa\nbbb ccc\n",
       1},
      {"a blank line that ends the range becomes empty", plain, FormatKind::Fill, "a\n   \n",
       "a\n\n"},
      {"a line with a J tag switches the next paragraph and stays",
       {1, 12, 0, format_mode::kFill},
       FormatKind::FormatMode,
       "one\ntwo\n" + std::string(kJTag) + "\naa bb cc dd ee\n",
       "one two\n" + std::string(kJTag) + "\naa  bb cc dd\nee\n"},
      {"a J tag at the start of a line formats that line in justify mode",
       {1, 12, 0, format_mode::kFill},
       FormatKind::FormatMode,
       "one\n" + std::string(kJTag) + "aa bb cc dd ee\n",
       "one\n" + std::string(kJTag) + "aa  bb cc dd\nee\n"},
      {"an N tag leaves the lines after it as they are", plain, FormatKind::FormatMode,
       "a\nb\n\x18\x14N\x19\nc  \nd\n", "a b\n\x18\x14N\x19\nc  \nd\n"},
      {"a tag without a letter selects the Format Mode option",
       {1, 20, 0, format_mode::kNone},
       FormatKind::Fill,
       "a\nb\n\x18\x14\x19\nc\nd\n",
       "a b\n\x18\x14\x19\nc\nd\n"},
      {"an indent tag indents the lines after it", plain, FormatKind::Fill, "\x18I4\x19\naa bb\n",
       "\x18I4\x19\n    aa bb\n"},
      {"an indent tag with a letter in its argument is ignored", plain, FormatKind::Fill,
       "\x18I4x\x19\naa bb\n", "\x18I4x\x19\naa bb\n"},
      {"Z with Format Mode N leaves all lines unchanged",
       {1, 20, 0, format_mode::kNone},
       FormatKind::FormatMode,
       "aa\nbb   cc\n",
       "aa\nbb   cc\n"},
      {"F on the same lines fills them",
       {1, 20, 0, format_mode::kNone},
       FormatKind::Fill,
       "aa\nbb   cc\n",
       "aa bb cc\n"},
      {"a word longer than the line stands alone at column 1",
       {3, 10, 0},
       FormatKind::Fill,
       "ab abcdefghijklmno cd\n",
       "  ab\nabcdefghijklmno\n  cd\n",
       0,
       0,
       kUnformattedOne},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Justified lines alternate the side that gets the extra blanks, and the editor remembers the
    // side between runs. Without the reset a case could start from the right and give "aa bb cc
    // dd" where "aa  bb cc dd" is expected.
    ed_.commands.justify_from_right = false;
    ClearMessage();
    Use(c.margins);
    SetText(c.text);
    // A run that gets past the margin check asks for a rebuild and marks the text modified, even
    // where the result equals the input, as with Format Mode N.
    EXPECT_EQ(Format(c.kind, c.first, c.count), line_answer::kCancelAll | line_answer::kRebuild);
    EXPECT_EQ(Text(), c.expected);
    EXPECT_EQ(Message(), c.message.empty() ? "" : "ERROR: "s + std::string(c.message));
    EXPECT_TRUE(ed_.text.buffer.TextModified());
  }
}

// the look-back finds the nearest paragraph-mode and indent tags anywhere
// above the range; F and J keep their own mode
TEST_F(Formatter, LooksBackForTheTagsInForce) {
  std::string above = std::string(kJTag) + "\n";
  for (int i = 0; i < 40; ++i) above += "filler line " + std::to_string(i) + "\n";
  above += "\x18I4\x19\n\n";
  const std::string paragraph = "aa bb cc dd ee\n";
  struct LookCase {
    const char* what;
    FormatKind kind;
    std::string expected;
  };
  const LookCase cases[] = {
      {"Z justifies after a J tag far above", FormatKind::FormatMode, "    aa  bb cc dd\n    ee\n"},
      {"F fills there", FormatKind::Fill, "    aa bb cc dd\n    ee\n"},
  };
  // The indent of 4 leaves 12 of the 16 columns. "aa bb cc dd" takes 11, so justifying has exactly
  // one blank to add, and that blank tells the two modes apart. The profile says fill, so
  // justifying can only come from the tag.
  Use({1, 16, 0, format_mode::kFill});
  for (const LookCase& c : cases) {
    SCOPED_TRACE(c.what);
    ed_.commands.justify_from_right = false;
    SetText(above + paragraph);
    Format(c.kind, 43, 1);
    EXPECT_EQ(Text(), above + c.expected);
  }
}

TEST_F(Formatter, RightMarginZeroChangesNothing) {
  Use({1, 0, 0, format_mode::kFill});
  for (FormatKind kind :
       {FormatKind::Fill, FormatKind::Justify, FormatKind::Centre, FormatKind::FormatMode}) {
    ClearMessage();
    SetText("aa\nbb\n");
    // No rebuild is asked for, unlike after a run that formats, because the text has not been
    // touched.
    EXPECT_EQ(Format(kind), line_answer::kCancelAll);
    EXPECT_EQ(Text(), "aa\nbb\n");
    EXPECT_EQ(Message(), "ERROR: "s + std::string(kNoMargin));
    EXPECT_FALSE(ed_.text.buffer.TextModified());
  }
}

TEST_F(Formatter, UnformattedCountIsShownAsAnError) {
  Use({1, 10, 0});
  // The 15-character word cannot fit in 10 columns. It already stands alone on its line, so the
  // text stays the same and only the message tells of it.
  SetText("abcdefghijklmno\n");
  Format(FormatKind::Fill);
  EXPECT_EQ(Text(), "abcdefghijklmno\n");
  EXPECT_EQ(Message(), "ERROR: "s + std::string(kUnformattedOne));
}

// a write-back that would not fit is not made: the run stops there, the
// text keeps every word and the shortage is told
TEST_F(Formatter, StopsBeforeAWriteBackThatDoesNotFit) {
  // The text area is 10 columns wide, so two three-letter words fit on a line (7 columns) and a
  // third does not (11).
  Use({11, 20, 0});
  const std::string text = "aaa bbb ccc ddd eee fff\nggg\n";
  SetText(text);
  TextBuffer& buf = ed_.text.buffer;
  // room for the first longer line only (each gains ten blanks, less one)
  buf.size = static_cast<uint16_t>(text.size() + 12);
  buf.free_space = 12;
  Format(FormatKind::Fill);
  EXPECT_EQ(Text(), "          aaa bbb\nccc ddd eee fff\nggg\n");
  // The first line gains ten leading blanks, while its line feed takes the place of the blank
  // after "bbb", so 12 - 10 = 2 bytes remain. The next line would need ten more, so its words stay
  // as they were.
  EXPECT_EQ(buf.free_space, 2);
  EXPECT_EQ(Message(), "ERROR: "s + std::string(kShortage));
}

// below the minimum the run stops after the input line it is on; the lines
// formatted so far stay formatted
TEST_F(Formatter, StopsBelowTheMinimumAfterALine) {
  Use({1, 20, 0});
  SetText("aa  bb\ncc  dd\n\nee  ff\n");
  TextBuffer& buf = ed_.text.buffer;
  buf.size = static_cast<uint16_t>(buf.text_end + 100);
  buf.free_space = 100;
  // The size and free space were set directly. Passing the same value through SetFreeSpace brings
  // BelowMinimum into step with it.
  SetFreeSpace(ed_.text.buffer, ed_.text.buffer.free_space);
  // An assertion, because without the flag the run would not stop early and the checks below would
  // test something else.
  ASSERT_TRUE(buf.BelowMinimum);
  Format(FormatKind::Fill);
  // "cc  dd" belongs to the same paragraph and would fit on the first line, but the run ends after
  // the first input line, so it is neither joined nor stripped of its double blank.
  EXPECT_EQ(Text(), "aa bb\ncc  dd\n\nee  ff\n");
  EXPECT_EQ(Message(), "ERROR: "s + std::string(kShortage));
}

TEST_F(Formatter, FindsParagraphBounds) {
  SetText("one\ntwo\n\nthree\nfour\n\x18x\x19\nfive\n" + std::string(kJTag) + "six\nseven\n");
  struct Bound {
    int line;
    int start_line;
    int end_line;  // the line whose line feed ends the paragraph
  };
  const Bound bounds[] = {
      {0, 0, 1}, {1, 0, 1}, {2, 2, 4}, {3, 2, 4}, {4, 2, 4}, {6, 5, 6}, {7, 7, 8}, {8, 7, 8},
  };
  for (const Bound& b : bounds) {
    SCOPED_TRACE(b.line);
    EXPECT_EQ(ParagraphStart(ed_, LineAt(b.line)), LineAt(b.start_line));
    // The end is the position of the line feed itself, one before the start of the following line.
    EXPECT_EQ(ParagraphEnd(ed_, LineAt(b.line)), LineAt(b.end_line + 1) - 1);
  }
}

TEST_F(Formatter, MarginQuestionOnlyWhenWantedWithAutoFormat) {
  Use({1, 20, 0});
  ResetWindow(ed_);
  struct PromptCase {
    const char* what;
    bool auto_format;
    bool wanted;
    const char* keys;
    std::string expected;
  };
  // In "xy" the x is no valid answer and is passed over, and the y then answers. The cases without
  // a question queue no key at all.
  const PromptCase cases[] = {
      {"Y re-formats all text", true, true, "xy", "aa bb\n"},
      {"N leaves it", true, true, "n", "aa\nbb\n"},
      {"no margin changed: no question", true, false, "", "aa\nbb\n"},
      {"Auto Format off: no question", false, true, "", "aa\nbb\n"},
  };
  for (const PromptCase& c : cases) {
    SCOPED_TRACE(c.what);
    ClearMessage();
    SetText("aa\nbb\n");
    // The rows hold positions in the text, so after the text is replaced they are released and
    // filled again from its start.
    ReleaseRows(ed_, ScreenRow{1}, (kScreenRows - 1));
    FillRows(ed_, ScreenRow{1}, (kScreenRows - 1), kTextStart);
    ed_.profile.SetEditOption(edit_option::kAutoFormat, c.auto_format);
    ed_.commands.ReformatWanted = c.wanted;
    console_.PushKeys(*ParseKeyScript(c.keys));
    ReformatAfterMargins(ed_);
    EXPECT_EQ(Text(), c.expected);
    // The request is used up in all four cases, also when Auto Format is off, so it cannot raise a
    // question later.
    EXPECT_FALSE(ed_.commands.ReformatWanted);
    // Filled from the start of the text, row 1 holds the bar above it, so the first text line is
    // on row 2.
    EXPECT_EQ(RowAt(ed_, ScreenRow{2}).line->text_position, kTextStart);
  }
}

// the line before the range is above the window: the window keeps the line
// that now holds what its top line held
TEST_F(Formatter, AutoFormatRangeKeepsTheWindowWhenTheStartIsAbove) {
  Use({1, 20, 0});
  ResetWindow(ed_);
  std::string text;
  for (int i = 1; i <= 40; ++i) text += "w" + std::to_string(i) + "\n";
  SetText(text);
  FillRows(ed_, ScreenRow{1}, (kScreenRows - 1), LineAt(19));  // "w20" on row 1
  // Formatting starts one line before the range, so that words can move up into that line: "w19"
  // takes in the words up to "w23". That makes 19 columns, and "w24" would need 23. The words also
  // come from beyond the range, as the paragraph goes on.
  AutoFormatRange(ed_, LineAt(19), LineAt(21));
  const LineRecord* top = RowAt(ed_, ScreenRow{1}).line;
  ASSERT_TRUE(IsTextLine(top));
  const std::string first(ed_.text.buffer.Data() + top->text_position,
                          ed_.text.buffer.Data() + top->text_position + top->length);
  // The old top line "w20" has become part of the line starting with "w19", so the check looks for
  // the word within the top line and not at its start.
  EXPECT_NE(first.find("w20"), std::string::npos) << first;
  EXPECT_EQ(Text().substr(0, LineAt(18)), text.substr(0, LineAt(18)));
  EXPECT_EQ(Text().substr(LineAt(18), 20), "w19 w20 w21 w22 w23\n");
  // shown on row 5: the rows from there are filled again
  ReleaseRows(ed_, ScreenRow{1}, (kScreenRows - 1));
  SetText(text);
  FillRows(ed_, ScreenRow{1}, (kScreenRows - 1), LineAt(19));
  // With "w20" on row 1, this line, "w25", is on row 6 and the line before it on row 5. Rows 1 to
  // 4 therefore keep their lines, and the new text shows from row 5.
  AutoFormatRange(ed_, LineAt(24), LineAt(24));
  EXPECT_EQ(RowAt(ed_, ScreenRow{4}).line->text_position, LineAt(22));
  EXPECT_EQ(RowAt(ed_, ScreenRow{5}).line->text_position, LineAt(23));
  EXPECT_EQ(Text().substr(0, LineAt(23)), text.substr(0, LineAt(23)));
  EXPECT_EQ(Text().substr(LineAt(23), 20), "w24 w25 w26 w27 w28\n");
}

// ---------------------------------------------------------------------------
// the runs started from the editor

std::string DosFile(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& line : lines) s += line + "\r\n";
  return s;
}

// Runs a whole session on a file, so formatting is reached through keys and seen on the screen.
// Screen rows and columns count from 1: the first text line is on row 2 and messages are on row
// 25.
class AutoFormat : public ::testing::Test {
 protected:
  // The profile is changed after the session has started, since the editor must exist first. The
  // margins therefore apply from the first key on.
  void Start(const std::vector<std::string>& lines, const Margins& m, bool auto_format) {
    s_.WriteFile("a.txt", DosFile(lines));
    s_.Start({"a.txt"});
    Profile& p = s_.editor().profile;
    p.SetByte(profile_offset::kLeftMargin, static_cast<uint8_t>(m.left));
    p.SetByte(profile_offset::kRightMargin, static_cast<uint8_t>(m.right));
    p.SetByte(profile_offset::kParaIndent, static_cast<uint8_t>(m.indent));
    p.SetByte(profile_offset::kFormatMode, m.mode);
    p.SetEditOption(edit_option::kAutoFormat, auto_format);
    p.SetEditOption(edit_option::kAutoScroll, false);
  }
  std::string Text() { return s_.Text(); }
  std::string Message() { return s_.RowTrimmed(25); }
  // a Y/N question on row 25: its text up to the glyph 0x10, then a blank
  // and the cursor in the reply cell, all in the message attribute
  void ExpectQuestion(const std::string& question) {
    const std::string shown = question + " \x10";
    EXPECT_EQ(Message(), shown) << s_.Screen();
    // The size of the shown text is also the column of the glyph, as columns count from 1. The
    // reply cell is two further on: a 45-character question puts the glyph in column 47 and the
    // cursor in column 49.
    EXPECT_EQ(s_.Cursor(), std::make_pair(25, static_cast<int>(shown.size()) + 2));
    const int glyph = static_cast<int>(shown.size());
    // Two columns before the glyph is the last character of the question, so this compares the
    // glyph's attribute with that of the text.
    EXPECT_EQ(s_.Attr(25, glyph), s_.Attr(25, glyph - 2));
    EXPECT_EQ(s_.Attr(25, glyph), 0x17);
  }
  // the text columns of a row
  std::string Shown(int row) { return s_.Shown(row); }

  Session s_;
};

TEST(LineCommandFormats, EachFormatsItsRange) {
  struct LineCase {
    const char* what;
    std::string keys;  // from the START bar in the text
    std::string expected;
  };
  // With a right margin of 9, "aa bb cc" takes 8 columns and "dd" no longer fits. Justifying
  // therefore adds one blank, in the first gap. Centring "ff" gives (9 - 2) / 2 = 3 blanks.
  const LineCase cases[] = {
      {"F3 fills three lines", "<Down><Left>f3<Enter>", "aa bb cc\ndd ee\n\nff\ngg\n"},
      {"JJ justifies a block", "<Down><Left>jj<Enter><Down>jj<Enter>",
       "aa  bb cc\ndd ee\n\nff\ngg\n"},
      {"K centres a line", "<Down><Down><Down><Down><Down><Left>k<Enter>",
       "aa bb\ncc dd\nee\n\n   ff\ngg\n"},
      {"Z in Format Mode N leaves the lines", "<Down><Left>z *<Enter>",
       "aa bb\ncc dd\nee\n\nff\ngg\n"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new session for each case, so that neither the edited text nor the justify side carries
    // over.
    Session s;
    s.WriteFile("a.txt", DosFile({"aa bb", "cc dd", "ee", "", "ff", "gg"}));
    s.Start({"a.txt"});
    Profile& p = s.editor().profile;
    p.SetByte(profile_offset::kRightMargin, 9);
    // With mode N in the profile, a change made by F, JJ or K shows that these commands use their
    // own mode, while Z follows the profile and leaves the lines.
    p.SetByte(profile_offset::kFormatMode, format_mode::kNone);
    s.Keys(c.keys);
    const TextBuffer& buf = s.editor().text.buffer;
    EXPECT_EQ(std::string(buf.View().begin(), buf.View().end()), c.expected) << s.Screen();
  }
}

TEST_F(AutoFormat, ReformKeyFormatsTheParagraphAtTheCursor) {
  // Auto Format is off, so the result comes from the key alone.
  Start({"first para", "", "aa bb cc", "dd ee", "ff", "", "last para"}, {1, 10, 0}, false);
  // the cursor on "dd ee" (row 5); REFORM is key 19 (F9 in key set 1)
  s_.Keys("<Down><Down><Down><Down><F1><F9>");
  // "dd" would bring the first line to 11 columns, over the limit of 10, so that line stays as it
  // is; "ff" fits after "dd ee". The paragraphs on either side of the blank lines are not touched.
  EXPECT_EQ(Text(), "first para\n\naa bb cc\ndd ee ff\n\nlast para\n") << s_.Screen();
  EXPECT_EQ(Shown(4), "aa bb cc");
  EXPECT_EQ(Shown(5), "dd ee ff");
  EXPECT_EQ(Shown(6), "");
  // The switch to key set 1 holds for one key: after REFORM the first set is current again.
  EXPECT_EQ(s_.editor().ui.CurrentKeySet, 0);
}

TEST_F(AutoFormat, AnEditedLineIsFormattedWithItsParagraph) {
  Start({"aa bb cc", "dd", "ee ff gg hh", "", "xx"}, {1, 11, 0}, true);
  // after "dd": " zz", Enter
  s_.Keys("<Down><Down><Right><Right> zz<Enter>");
  // The line above the edited one takes part: "dd" moves up and fills it to exactly 11 columns.
  // The words after it shift through the rest of the paragraph and stop at the blank line.
  EXPECT_EQ(Text(), "aa bb cc dd\nzz ee ff gg\nhh\n\nxx\n") << s_.Screen();
  EXPECT_EQ(Shown(2), "aa bb cc dd");
  EXPECT_EQ(Shown(3), "zz ee ff gg");
  EXPECT_EQ(Shown(4), "hh");
  // without a change, Enter only moves on
  const std::string before = Text();
  s_.Keys("<Up><Enter>");
  EXPECT_EQ(Text(), before);
}

TEST_F(AutoFormat, InputModeLinesAreFormattedWhenItEnds) {
  Start({"aa bb", "", "zz"}, {1, 14, 0}, true);
  // INSERT (key 5) below "aa bb": two lines, then Enter on the empty third
  s_.Keys("<Down><F5>cc dd<Enter>ee ff gg<Enter><Enter>");
  // The inserted lines are joined with "aa bb" above them, which fills the first line to exactly
  // 14 columns. The empty third input line is not kept; the one blank line left is from the file.
  EXPECT_EQ(Text(), "aa bb cc dd ee\nff gg\n\nzz\n") << s_.Screen();
  EXPECT_EQ(Shown(2), "aa bb cc dd ee");
  EXPECT_EQ(Shown(3), "ff gg");
  EXPECT_EQ(Shown(4), "");
}

TEST_F(AutoFormat, ChangeOffersToReformatAllText) {
  Start({"aa x", "bb x"}, {1, 20, 0}, true);
  s_.Keys("<F2>cf /x/yy/ *<Enter>");
  // Checked before the answer is sent, as the question leaves the screen once it is answered. The
  // count takes five columns, right-aligned.
  ExpectQuestion("    2 Changes were made. Re-format all text? {Y or N}");
  s_.Keys("y");
  EXPECT_EQ(Text(), "aa yy bb yy\n") << s_.Screen();
  EXPECT_FALSE(s_.editor().commands.ReformatWanted);
  EXPECT_EQ(Shown(2), "aa yy bb yy") << s_.Screen();
}

TEST_F(AutoFormat, ChangeAnsweredNoLeavesTheText) {
  Start({"aa x", "bb x"}, {1, 20, 0}, true);
  s_.Keys("<F2>cf /x/yy/ *<Enter>n");
  // N declines the formatting and nothing else: both changes stay in the text.
  EXPECT_EQ(Text(), "aa yy\nbb yy\n");
}

// MENUS, a new Right Margin on the Profile Options screen, RETURN
TEST_F(AutoFormat, MenusAsksAfterAMarginChange) {
  Start({"aa", "bb"}, {1, 20, 0}, true);
  s_.Keys("<F1><F7><Down><End>30<Enter><F10>");
  // The question comes on leaving the menus, not when the margin is entered.
  ExpectQuestion("Margins changed. Re-format all text? {Y or N}");
  s_.Keys("y");
  EXPECT_EQ(Text(), "aa bb\n");
  EXPECT_EQ(Shown(2), "aa bb");
  EXPECT_FALSE(s_.editor().commands.ReformatWanted);
}

}  // namespace
}  // namespace scrivon::testing
