/*
 * Drives EditField with scripted keys on a real window and console, then checks the record it
 * leaves, the key that ended editing, the returned cursor column and the screen. EditTest loads a
 * text, fills and draws the rows and queues the keys; two tables of cases run through it, one for
 * edits that end normally and one for edits that may be refused because the line is full. Further
 * tests cover phrases, plain fields, attributes, and the discarding of changes before and after a
 * commit. Key queue, tones and insert mode outlive a single EditField call, so the order of calls
 * within a test matters.
 */
#include "text/edit_field.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/pc_keys.h"
#include "screen/screen_driver.h"
#include "tests/text/text_fixture.h"
#include "text/text_display.h"

namespace scrivon::testing {
namespace {

constexpr std::string_view kLineFull = "Line is FULL. Insert character(s) NOT accepted.";
const ToneRecord kShortLow{2048, 1};

// an editor with the colour display and the text drawn: row 1 holds the
// START bar, the first line is on row 2
class EditTest : public TextTest {
 protected:
  EditTest() {
    QueryDisplay(ed());
    // a read on an empty queue throws rather than waits
    console_.EndOfKeys();
  }

  // Loads the text and draws it with scroll_offset columns hidden on the left. The 80 screen
  // columns hold 8 of prefix and 72 of text, so offset 0 shows line columns 1 to 72, and offset
  // 182 shows 183 to 254. The offset has to be set before DrawRows, or the screen would show other
  // columns than the editor works on.
  void Show(std::string_view content, int scroll_offset = 0) {
    SetText(content);
    ResetWindow(ed());
    ASSERT_TRUE(FillRows(ed(), ScreenRow{1}, 24, kTextStart));
    text().ScrollOffset = scroll_offset;
    DrawRows(ed(), ScreenRow{1}, 24);
  }

  // types the script into `record` from `column`; the queue ends after it,
  // so a script that does not end editing fails instead of waiting
  EditResult EditRecord(LineRecord& record, int row, int column, std::string_view script,
                        bool start_empty = false) {
    // A bad script is reported with EXPECT because ASSERT returns without a value, which does not
    // compile in a function that returns an EditResult.
    const auto keys = ParseKeyScript(script);
    EXPECT_TRUE(keys.has_value()) << script;
    if (keys) console_.PushKeys(*keys);
    return EditField(ed(), record, row, LineColumn{column}, start_empty);
  }
  EditResult Edit(int column, std::string_view script) {
    return EditRecord(*Line(2), 2, column, script);
  }

  // Fills macro slot 0, the one <A-a> plays. The record is a flag byte, the phrase's length in
  // byte 1, zero in byte 2, and the characters from byte 3. The length is cast to one byte, so a
  // phrase must stay below 256 characters.
  void DefineMacroA(std::string_view phrase) {
    Profile& p = ed().profile;
    uint8_t* m = p.Macro(0);
    m[0] = data_macro::kDefined | data_macro::kPhrase;
    m[1] = static_cast<uint8_t>(phrase.size());
    m[2] = 0;
    std::copy(phrase.begin(), phrase.end(), m + 3);
    p.SetWord(profile_offset::kMacroCount, 1);
  }

  std::string Row25() const {
    std::string out;
    for (int c = 0; c < 80; ++c) out.push_back(static_cast<char>(console_.At(24, c).character));
    return out;
  }
  // Takes the tones sounded so far and looks for the short low one among them. Tests that care
  // about one edit call TakeTones just before it, so that an earlier tone cannot answer for it.
  bool Toned() {
    const auto tones = console_.TakeTones();
    return std::find(tones.begin(), tones.end(), kShortLow) != tones.end();
  }
  // Rows and columns count from 1 and both ends are included, while console_.At counts from 0.
  // Without scrolling, line column 1 is screen column 9, so ScreenCells(2, 9, 14) reads line
  // columns 1 to 6 of the first line.
  std::string ScreenCells(int row, int from, int to) const {
    std::string out;
    for (int c = from; c <= to; ++c) {
      out.push_back(static_cast<char>(console_.At(row - 1, c - 1).character));
    }
    return out;
  }
};

// Neighbouring characters differ, so a shift by one column shows up in the comparison, which a run
// of a single letter would hide.
std::string Pattern(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + i % 26));
  return s;
}

// a case's name as a test name: letters and digits, the rest as "_"
std::string TestName(const char* text) {
  // Parameterised test names must be unique within their suite, so two cases may not differ in
  // punctuation or blanks alone.
  std::string name;
  for (const char* p = text; *p; ++p) {
    // isalnum is undefined for a negative char other than EOF, hence the cast.
    name.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
  }
  return name;
}

struct Case {
  const char* name;
  std::string line;
  int scroll_offset;
  // The column asked for on entry, counted from 1 in the line, not on the screen. It may lie
  // outside the view or on tab fill; EditField then picks a nearby column.
  int column;
  const char* keys;
  std::string expect;  // the record's characters afterwards (tab fill dropped)
  KeyCode ending;
  int end_column;
  // The typed character that found no room in the field, handed back to the caller; 0 if there was
  // none.
  uint8_t overflow = 0;
  // optional: this line column holds this byte afterwards
  int probe_column = 0;
  uint8_t probe = 0;
};

// Tab stops are 8 columns apart: a tab typed in column 3 fills columns 3 to 8, and the cursor and
// the next character land in 9. Escape in insert mode brings back the last deleted character first
// and leaves the cursor in place: after b, c and d are deleted at column 2, d returns, then c
// before it, then b. An entry on fill goes back to its tab unless that is left of the view: with
// offset 10 and the tab in column 9, entry at 11 moves on to 17.
const Case kCases[] = {
    {"insert X at 5", "abcdefg", 0, 5, "<Ins>X<Up>", "abcdXefg", KeyCode::KeyUp, 6},
    {"overtype X at 5", "abcdefg", 0, 5, "X<Up>", "abcdXfg", KeyCode::KeyUp, 6},
    {"overtype on a tab goes in before it, text after the tab stays", "ab\tcd", 0, 3, "X<Up>",
     "abX\tcd", KeyCode::KeyUp, 4, 0, 9, 'c'},
    {"insert a tab in column 3", "abcdef", 0, 3, "<Ins><Tab><Up>", "ab\tcdef", KeyCode::KeyUp, 9, 0,
     9, 'c'},
    {"overtype a tab", "abcdef", 0, 3, "<Tab><Up>", "ab\tdef", KeyCode::KeyUp, 9, 0, 9, 'd'},
    {"three deletes, three escapes", "abcdef", 0, 2, "<Del><Del><Del><Ins><Esc><Esc><Esc><Up>",
     "abcdef", KeyCode::KeyUp, 2},
    {"end, then four escapes", "abcdef", 0, 3, "<End><Ins><Esc><Esc><Esc><Esc><Up>", "abcdef",
     KeyCode::KeyUp, 3, 0, 3, 'c'},
    {"end erases to the end", "abcdef", 0, 3, "<End><Up>", "ab", KeyCode::KeyUp, 3},
    {"delete takes a tab with its fill", "a\tb", 0, 2, "<Del><Up>", "ab", KeyCode::KeyUp, 2, 0, 2,
     'b'},
    {"delete in the last column", Pattern(254), 182, 254, "<Del><Up>", Pattern(253), KeyCode::KeyUp,
     254},
    {"backspace", "abc", 0, 3, "<BS><Up>", "ac", KeyCode::KeyUp, 2},
    {"backspace over tab fill removes the tab", "a\tb", 0, 9, "<BS><Up>", "ab", KeyCode::KeyUp, 2},
    {"backspace at column 1 stays", "abc", 0, 1, "<BS><Up>", "abc", KeyCode::KeyUp, 1},
    {"backspace at the scrolled left edge stays", Pattern(40), 10, 11, "<BS><Up>", Pattern(40),
     KeyCode::KeyUp, 11},
    {"escape in overtype is a character", "abc", 0, 1, "<Esc><Up>",
     "\x1b"
     "bc",
     KeyCode::KeyUp, 2},
    {"escape with nothing deleted", "abc", 0, 1, "<Ins><Esc><Up>", "abc", KeyCode::KeyUp, 1},
    {"enter goes to the left edge", "abc", 0, 3, "<Enter>", "abc", KeyCode::KeyEnter, 1},
    {"enter when scrolled", Pattern(40), 10, 15, "<Enter>", Pattern(40), KeyCode::KeyEnter, 11},
    {"overtype in column 254 overflows", std::string(253, 'a'), 182, 254, "Z",
     std::string(253, 'a'), KeyCode::KeyEnter, 183, 'Z', 254, kLineFeed},
    {"insert in column 252 still fits", "abc", 182, 252, "<Ins>Z<Up>",
     "abc" + std::string(248, ' ') + "Z", KeyCode::KeyUp, 253},
    {"typing onto the right edge ends with KeyRight", "abc", 0, 71, "x",
     "abc" + std::string(67, ' ') + "x", KeyCode::KeyRight, 72},
    {"inserting onto the right edge ends with KeyRight", "abc", 0, 71, "<Ins>x",
     "abc" + std::string(67, ' ') + "x", KeyCode::KeyRight, 72},
    {"up keeps the entry column over tab fill", "\tX", 0, 5, "<Up>", "\tX", KeyCode::KeyUp, 5},
    {"down after moving gives the cursor column", "\tX", 0, 5, "<Right><Down>", "\tX",
     KeyCode::KeyDown, 9},
    {"left passes over tab fill", "\tX", 0, 9, "<Left><Up>", "\tX", KeyCode::KeyUp, 1},
    {"ctrl-right to the next word", "abc  def", 0, 2, "<C-Right><Up>", "abc  def", KeyCode::KeyUp,
     6},
    {"ctrl-right past the last word", "abc  def", 0, 2, "<C-Right><C-Right><Up>", "abc  def",
     KeyCode::KeyUp, 9},
    {"ctrl-left to the word's start", "abc  def", 0, 8, "<C-Left><Up>", "abc  def", KeyCode::KeyUp,
     6},
    {"ctrl-left to the previous word", "abc  def", 0, 6, "<C-Left><Up>", "abc  def", KeyCode::KeyUp,
     1},
    {"ctrl-right in a word that runs to the field's end", Pattern(254), 182, 250, "<C-Right><Up>",
     Pattern(254), KeyCode::KeyUp, 250},
    {"ctrl-right to a word past the right edge", "abc" + std::string(76, ' ') + "xyz", 0, 2,
     "<C-Right>", "abc" + std::string(76, ' ') + "xyz", KeyCode::KeyRight, 80},
    {"ctrl-left to a word start left of the view", Pattern(30), 10, 15, "<C-Left>", Pattern(30),
     KeyCode::KeyLeft, 1},
    {"delete past the line's end changes nothing", "abc", 0, 10, "<Del><Up>", "abc", KeyCode::KeyUp,
     10},
    {"ctrl-left with no word to the left", "   abc", 0, 3, "<C-Left><Up>", "   abc", KeyCode::KeyUp,
     3},
    {"left at column 1 ends editing", "abc", 0, 1, "<Left>", "abc", KeyCode::KeyLeft, 1},
    {"left at the scrolled edge ends editing", Pattern(100), 10, 11, "<Left>", Pattern(100),
     KeyCode::KeyLeft, 10},
    {"right at the right edge ends editing", Pattern(100), 0, 72, "<Right>", Pattern(100),
     KeyCode::KeyRight, 73},
    {"home", Pattern(100), 0, 30, "<Home><Up>", Pattern(100), KeyCode::KeyUp, 1},
    {"home at the left edge ends editing", Pattern(100), 0, 1, "<Home>", Pattern(100),
     KeyCode::KeyLeft, 1},
    {"ctrl-home to the right edge", Pattern(100), 0, 5, "<C-Home><Up>", Pattern(100),
     KeyCode::KeyUp, 72},
    {"ctrl-home at the right edge ends editing", Pattern(100), 0, 5, "<C-Home><C-Home>",
     Pattern(100), KeyCode::KeyRight, 72},
    {"ctrl-home onto tab fill goes back to the tab", std::string(64, 'x') + "\tY", 0, 5,
     "<C-Home><Up>", std::string(64, 'x') + "\tY", KeyCode::KeyUp, 65},
    {"entry on fill at the left edge moves right", std::string(8, 'x') + "\tY", 10, 11, "X<Up>",
     std::string(8, 'x') + "\tX", KeyCode::KeyUp, 18},
    {"entry on fill inside the view goes back to the tab", "\tY", 0, 4, "X<Up>", "X\tY",
     KeyCode::KeyUp, 2, 0, 9, 'Y'},
    {"entry column is clamped into the view", Pattern(100), 0, 90, "Z",
     Pattern(71) + "Z" + Pattern(100).substr(72), KeyCode::KeyRight, 73},
    {"scroll keys end editing", "abc", 0, 2, "<PgDn>", "abc", KeyCode::KeyScrollDown, 2},
};

class TypingTest : public EditTest, public ::testing::WithParamInterface<Case> {};

TEST_P(TypingTest, Edits) {
  const Case& c = GetParam();
  Show(c.line + "\nnext\n", c.scroll_offset);
  const EditResult r = Edit(c.column, c.keys);
  LineRecord& line = *Line(2);
  EXPECT_EQ(Chars(line), c.expect);
  EXPECT_EQ(r.ending.character, 0);
  EXPECT_EQ(static_cast<int>(r.ending.code), static_cast<int>(c.ending));
  EXPECT_EQ(r.column, c.end_column);
  EXPECT_EQ(r.overflow, c.overflow);
  // Chars drops the tab fill, so only a probe of the record itself shows that the text after a tab
  // was laid out in the right column.
  if (c.probe_column) {
    EXPECT_EQ(line.At(LineColumn{c.probe_column}), c.probe);
  }
  // what is left is normalised; the next row is untouched
  if (line.Has(RecordFlag::Modified)) {
    // The length counts the line feed but not the tab fill: "ab\tcdef" has 7 characters and gives
    // 8, although its text reaches column 12.
    EXPECT_EQ(line.length, c.expect.size() + 1);
  }
  EXPECT_EQ(Chars(*Line(3)), "next");
  EXPECT_FALSE(line.Has(RecordFlag::Relayout));
}

INSTANTIATE_TEST_SUITE_P(EditField, TypingTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return TestName(info.param.name); });

TEST_F(EditTest, RefusalsSoundTheTone) {
  struct ToneCase {
    const char* line;
    int column;
    const char* keys;
  };
  const ToneCase cases[] = {
      {"abc", 1, "<BS><Up>"},
      {"abc", 1, "<Ins><Esc><Up>"},
      {"   abc", 3, "<C-Left><Up>"},
  };
  // Each of these keys has nothing to act on, so it must sound the tone, leave the record unmarked
  // and let editing go on to <Up>.
  for (const ToneCase& c : cases) {
    Show(std::string(c.line) + "\n");
    console_.TakeTones();
    const auto keys = ParseKeyScript(c.keys);
    ASSERT_TRUE(keys);
    console_.PushKeys(*keys);
    EditField(ed(), *Line(2), 2, LineColumn{c.column}, false);
    EXPECT_TRUE(Toned()) << c.keys;
    EXPECT_FALSE(Line(2)->Has(RecordFlag::Modified)) << c.keys;
  }
}

TEST_F(EditTest, ShortFieldOverflowsPastItsLastColumn) {
  // an INPUT line cut to a Right Margin of 20: its capacity is 21
  Show("\n");
  LineRecord& line = *Line(2);
  // The last column of the capacity takes no typed character: a to t fill columns 1 to 20, and u,
  // typed in column 21, ends editing and comes back in overflow. The script therefore needs no
  // ending key.
  line.capacity = 21;
  const EditResult r = Edit(1, "abcdefghijklmnopqrstu");
  EXPECT_EQ(static_cast<int>(r.ending.code), static_cast<int>(KeyCode::KeyEnter));
  EXPECT_EQ(r.overflow, 'u');
  EXPECT_EQ(r.column, 1);
  EXPECT_EQ(Chars(line), "abcdefghijklmnopqrst");
}

TEST_F(EditTest, OverflowSoundsTheTone) {
  Show(std::string(253, 'a') + "\n", 182);
  console_.TakeTones();
  Edit(254, "Z");
  EXPECT_TRUE(Toned());
  // The line counts as modified even though its 253 characters are unchanged and the Z was only
  // handed back.
  EXPECT_TRUE(Line(2)->Has(RecordFlag::Modified));
}

struct FullCase {
  const char* name;
  std::string line;
  int scroll_offset;
  int column;
  const char* keys;
  // Whether the line-full message must appear; if so, expect equals the original line.
  bool refused;
  std::string expect;
};

// Text may reach column 253 at most. A tab typed over b adds 7 columns: 250 characters would reach
// 257 and are refused, 245 reach 252 and are taken. An insert may not itself land in column 253:
// the ten-character phrase covers 240 to 249 in one case, but 244 to 253 in the other.
const FullCase kFullCases[] = {
    {"insert into a 253-column line", std::string(253, 'a'), 0, 10, "<Ins>X", true,
     std::string(253, 'a')},
    {"insert in the last column but one", "abc", 182, 253, "<Ins>X", true, "abc"},
    {"overtype on a full line is taken", std::string(253, 'a'), 0, 10, "X", false,
     std::string(9, 'a') + "X" + std::string(243, 'a')},
    {"overtype on a tab pushes like an insert", "\t" + std::string(245, 'a'), 0, 1, "X", true,
     "\t" + std::string(245, 'a')},
    {"a tab whose fill would push text off", "b" + std::string(249, 'a'), 0, 1, "<Tab>", true,
     "b" + std::string(249, 'a')},
    {"a tab whose fill pushes only blanks", "b" + std::string(244, 'a'), 0, 1, "<Tab>", false,
     "\t" + std::string(244, 'a')},
    {"a tab inserted before a tab on a full line", "\t" + std::string(245, 'a'), 0, 1, "<Ins><Tab>",
     true, "\t" + std::string(245, 'a')},
    {"phrase at column 240 has room", "", 182, 240, "<A-a>", false,
     std::string(239, ' ') + "0123456789"},
    {"phrase at column 244 has none", "", 182, 244, "<A-a>", true, ""},
};

class LineFullTest : public EditTest, public ::testing::WithParamInterface<FullCase> {};

TEST_P(LineFullTest, RefusesWhatWouldNotFit) {
  const FullCase& c = GetParam();
  DefineMacroA("0123456789");
  Show(c.line + "\n", c.scroll_offset);
  // the message shows until the next key is read: look before that
  EXPECT_THROW(Edit(c.column, c.keys), KeysRanOut);
  EXPECT_EQ(Row25().find(kLineFull) != std::string::npos, c.refused) << Row25();
  // The first edit was cut off by the exception, with no ending key. This one types nothing and
  // leaves the field properly, so the record is compared after a finished edit.
  Edit(c.column, "<Up>");
  EXPECT_EQ(Chars(*Line(2)), c.expect);
}

INSTANTIATE_TEST_SUITE_P(EditField, LineFullTest, ::testing::ValuesIn(kFullCases),
                         [](const auto& info) { return TestName(info.param.name); });

TEST_F(EditTest, PhraseWithATabIsLaidOutWhereItLands) {
  DefineMacroA("ab\tcd");
  Show("xyz\n");
  // A phrase is inserted even in overtype mode, so xyz moves right instead of being replaced. The
  // tab lands in column 3 and fills to 8, c and d take 9 and 10, and the cursor stops at 11, on
  // the x.
  const EditResult r = Edit(1, "<A-a><Up>");
  EXPECT_EQ(Chars(*Line(2)), "ab\tcdxyz");
  EXPECT_EQ(Line(2)->At(LineColumn{9}), 'c');
  EXPECT_EQ(r.column, 11);
  EXPECT_EQ(ScreenCells(2, 9, 24), "ab      cdxyz   ");
}

TEST_F(EditTest, PhraseReachingTheRightEdgeActsAsCtrlHome) {
  DefineMacroA("0123456789");
  // Two empty lines, one for each half of the test. The phrase has ten characters: from column 65
  // the cursor would come to 75, past the edge at 72; from 62 it comes to exactly 72.
  Show("\n\n");
  // ends beyond the edge: the cursor goes back to the edge
  EditResult r = Edit(65, "<A-a><Up>");
  EXPECT_EQ(static_cast<int>(r.ending.code), static_cast<int>(KeyCode::KeyUp));
  EXPECT_EQ(r.column, 72);
  // ends on the edge: editing ends with KeyRight
  console_.PushKeys(*ParseKeyScript("<A-a>"));
  r = EditField(ed(), *Line(3), 3, LineColumn{62}, false);
  EXPECT_EQ(static_cast<int>(r.ending.code), static_cast<int>(KeyCode::KeyRight));
  EXPECT_EQ(r.column, 72);
  EXPECT_EQ(Chars(*Line(3)), std::string(61, ' ') + "0123456789");
}

TEST_F(EditTest, PhraseRefusedInAPlainFieldWithoutMacros) {
  DefineMacroA("0123456789");
  Show("abc\n");
  LineRecord& prefix = *RowAt(ed(), ScreenRow{2}).prefix;
  console_.TakeTones();
  // The refused phrase does not end editing; the <Up> behind it does, and the prefix keeps its
  // dots and bar.
  const EditResult r = EditRecord(prefix, 2, 1, "<A-a><Up>");
  EXPECT_TRUE(Toned());
  EXPECT_EQ(static_cast<int>(r.ending.code), static_cast<int>(KeyCode::KeyUp));
  EXPECT_EQ(std::string(prefix.data.begin(), prefix.data.begin() + 8), ".......\xBA");
}

TEST_F(EditTest, CommandFieldTakesTabsAndPhrasesAsPlainCharacters) {
  DefineMacroA("x\ty");
  Show("abc\n");
  LineRecord& field = text().command_field;
  // With start_empty the entry column 5 is ignored: the field is cleared and typing begins in
  // column 1. Each tab takes a single cell here, with no fill.
  const EditResult r = EditRecord(field, 24, 5, "ab<Tab><A-a><Enter>", true);
  EXPECT_EQ(static_cast<int>(r.ending.code), static_cast<int>(KeyCode::KeyEnter));
  EXPECT_EQ(r.column, 1);
  EXPECT_EQ(Chars(field), "ab\tx\ty");
  EXPECT_TRUE(field.Has(RecordFlag::Modified));
  EXPECT_TRUE(field.Has(RecordFlag::NewLine));
  // Six characters and the end mark.
  EXPECT_EQ(field.length, 7);
  EXPECT_EQ(ScreenCells(24, 10, 15), "ab\tx\ty");
}

TEST_F(EditTest, UpperCaseFieldRaisesLetters) {
  Show("abc\n");
  LineRecord field;
  // A field built by hand, tied to no row of the window, shows that the kind bits alone decide how
  // typed characters are treated.
  field.kind = Bits(RecordKind::Fixed) | Bits(RecordKind::Plain) | Bits(RecordKind::UpperCase);
  field.capacity = 8;
  field.screen_column = 30;
  field.attribute = 1;
  EditRecord(field, 10, 1, "ab1c<Enter>", true);
  EXPECT_EQ(Chars(field), "AB1C");
}

TEST_F(EditTest, CtrlEndMarksTheLineAndDiscardRestoresIt) {
  Show("hello\nworld\n");
  // DiscardLineChanges is given no row; it works on the line under the cursor row.
  text().CursorRow = ScreenRow{2};
  // One script feeds three EditField calls, each reading up to its own ending key: XY<C-End>, then
  // Q<Up>, then Z<C-End>.
  console_.PushKeys(*ParseKeyScript("XY<C-End>Q<Up>Z<C-End>"));
  EditResult r = EditField(ed(), *Line(2), 2, LineColumn{1}, false);
  EXPECT_EQ(static_cast<int>(r.ending.code), static_cast<int>(KeyCode::KeyCtrlEnd));
  EXPECT_TRUE(Line(2)->Has(RecordFlag::Erased));
  EXPECT_TRUE(Line(2)->Has(RecordFlag::Modified));
  DiscardLineChanges(ed());
  EXPECT_EQ(Chars(*Line(2)), "hello");
  EXPECT_EQ(Line(2)->flags, 0);
  EXPECT_EQ(ScreenCells(2, 9, 14), "hello ");

  // once committed, the change is the stored form
  EditField(ed(), *Line(2), 2, LineColumn{1}, false);
  ASSERT_TRUE(CommitWindow(ed()));
  // Z replaces the Q in the record only. Discarding goes back to what CommitWindow stored, so the
  // line reads Qello and not the hello it was loaded with.
  EditField(ed(), *Line(2), 2, LineColumn{1}, false);
  DiscardLineChanges(ed());
  EXPECT_EQ(Chars(*Line(2)), "Qello");
  EXPECT_EQ(Text(), "Qello\nworld\n");
}

TEST_F(EditTest, DiscardKeepsANewLineThatIsNotStoredYet) {
  Show("hello\n");
  text().CursorRow = ScreenRow{2};
  LineRecord& line = *Line(2);
  // Flag and zero stored length together make the line look as if the buffer had no copy of it.
  // With nothing to restore from, the discard only takes back the Erased flag and keeps the typed
  // text.
  line.Set(RecordFlag::NewLine);
  line.stored_length = 0;
  Edit(1, "Z<C-End>");
  DiscardLineChanges(ed());
  EXPECT_FALSE(line.Has(RecordFlag::Erased));
  EXPECT_EQ(Chars(line), "Zello");
  EXPECT_EQ(line.length, 6);
}

TEST_F(EditTest, DiscardDoesNothingOnABar) {
  Show("hello\n");
  text().CursorRow = ScreenRow{1};
  DiscardLineChanges(ed());
  // Comparing addresses shows that row 1 still refers to the bar's own record, not to a copy or a
  // line read in its place.
  EXPECT_EQ(Line(1), &text().StartOfTextBar);
}

TEST_F(EditTest, LeftAtColumnOneEndsButBackspaceDoesNot) {
  Show("abc\n");
  EditResult r = Edit(1, "<BS><Left>");
  EXPECT_EQ(static_cast<int>(r.ending.code), static_cast<int>(KeyCode::KeyLeft));
  EXPECT_EQ(r.column, 1);
}

TEST_F(EditTest, TypedCellsKeepTheirTagAndMarginAttributes) {
  ed().profile.SetByte(profile_offset::kRightMargin, 12);
  Show(
      "ab\x18t\x19"
      "cd\n");
  // Insert mode stays on after this call. The <Ins> in the next script therefore turns it off, and
  // both Q and M overtype.
  Edit(1, "<Ins>XY<Up>");
  EXPECT_EQ(ScreenCells(2, 9, 17),
            "XYab\x18t\x19"
            "cd");
  EXPECT_EQ(console_.At(1, 12).attribute, AttributeByte(ed(), 2));
  // overtyping inside the tag, and in the margin column past the line's end
  Edit(6, "<Ins>Q<Up>");
  Edit(12, "M<Up>");
  EXPECT_EQ(ScreenCells(2, 9, 20),
            "XYab\x18Q\x19"
            "cd  M");
  // Console cells count from 0 and the text starts at cell 8, so cell 13 is line column 6, the Q
  // inside the tag. Cell 19 is column 12, the right margin, and cell 18 the plain blank before it.
  EXPECT_EQ(console_.At(1, 13).attribute, AttributeByte(ed(), 2));
  EXPECT_EQ(console_.At(1, 19).attribute, AttributeByte(ed(), 4));
  EXPECT_EQ(console_.At(1, 18).attribute, AttributeByte(ed(), 0));
}

TEST(DeletedChars, KeepsTheNewest254) {
  EditFieldState store;
  // The values run from 1 to 200 and are never 0, because PopDeleted returns 0 for an empty store.
  for (int i = 0; i < 300; ++i) store.PushDeleted(static_cast<uint8_t>(i % 200 + 1));
  EXPECT_EQ(store.deleted_count, kDeletedCharsSize);
  EXPECT_EQ(store.PopDeleted(), 299 % 200 + 1);
  // Of 300 pushes the newest 254 stay, so the oldest one left is number 46, with the value 47. It
  // sits at index 0, and popping the newest does not move it.
  EXPECT_EQ(store.DeletedChars[0], 46 % 200 + 1);
  store.ClearDeletedChars();
  EXPECT_EQ(store.PopDeleted(), 0);
}

}  // namespace
}  // namespace scrivon::testing
