#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/profile_file.h"
#include "harness/harness.h"
#include "screen/tones.h"
#include "state/profile.h"
#include "text/tab_fill.h"
#include "text/window.h"

namespace scrivon::testing {
namespace {

constexpr ToneRecord kRefusal{kLowToneDivisor, kShortToneUnits};
constexpr char kStopMark = '\x17';
// the fields of the Tabs & Mask screen start in screen column 7
constexpr int kFieldColumn = 7;

std::string Repeat(const std::string& keys, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += keys;
  return out;
}

// the option screens reached from a running editor: MENUS (key set 1, F7),
// then TABS (F5) or MACROS (F6); RETURN (F10) goes back to the text
class OptionScreensTest : public ::testing::Test {
 protected:
  void Start() {
    s.WriteFile("a.txt", "one\ntwo\n");
    s.Start({"a.txt"});
  }
  void OpenTabs() {
    s.Keys("<F1><F7><F5>");
    ASSERT_NE(s.Row(5).find(" Tabs & Mask Options "), std::string::npos) << s.Screen();
  }
  void OpenMacros() {
    s.Keys("<F1><F7><F6>");
    ASSERT_NE(s.Row(3).find(" Data Macro Definitions "), std::string::npos) << s.Screen();
  }
  Profile& profile() { return s.editor().profile; }
  TabFill Table() {
    TabFill table{};
    const auto t = profile().TabFillTable();
    std::copy(t.begin(), t.end(), table.begin());
    return table;
  }
  // the stops row position j (from 1) as shown
  char StopCell(int j) const { return s.Cells(10, kFieldColumn + j - 1, kFieldColumn + j - 1)[0]; }
  std::pair<int, int> Cursor() const { return s.Cursor().value_or(std::pair{0, 0}); }

  Session s;
};

TEST_F(OptionScreensTest, TypedStopsReplaceTheTableAndErasingRestoresEveryEighth) {
  Start();
  OpenTabs();
  EXPECT_EQ(StopCell(1), ' ');
  EXPECT_EQ(StopCell(9), kStopMark);
  EXPECT_EQ(StopCell(17), kStopMark);
  EXPECT_EQ(StopCell(8), ' ');

  // the row emptied, then marks at positions 5 and 11
  s.Keys("<End>" + Repeat("<Right>", 4) + "x" + Repeat("<Right>", 5) + "x<Enter>");
  const TabFill typed = Table();
  EXPECT_TRUE(IsTabStop(typed, LineColumn{5}));
  EXPECT_TRUE(IsTabStop(typed, LineColumn{11}));
  EXPECT_FALSE(IsTabStop(typed, LineColumn{9}));
  EXPECT_FALSE(IsTabStop(typed, LineColumn{17}));
  // a tab in column 1 fills columns 2 to 4; after the last stop the fill
  // runs to the end of the line
  EXPECT_EQ(typed[0], 3);
  EXPECT_EQ(typed[3], 0);
  EXPECT_EQ(typed[4], 5);
  EXPECT_EQ(typed[10], 243);
  EXPECT_EQ(typed[253], 0);
  EXPECT_TRUE(profile().OptionsModified);
  // the row is drawn again from the table
  EXPECT_EQ(StopCell(5), kStopMark) << s.Screen();
  EXPECT_EQ(StopCell(11), kStopMark);
  EXPECT_EQ(StopCell(9), ' ');

  s.Keys("<Up><C-End>");
  EXPECT_EQ(Table(), DefaultTabFill());
  EXPECT_EQ(StopCell(9), kStopMark) << s.Screen();
  EXPECT_EQ(StopCell(5), ' ');
}

TEST_F(OptionScreensTest, MarksAreReadWhereverTheRowIsScrolled) {
  Start();
  OpenTabs();
  // a mark typed at position 100, reached by scrolling the screen
  s.Keys("<End>" + Repeat("<Right>", 99) + "x<Enter>");
  const TabFill table = Table();
  EXPECT_TRUE(IsTabStop(table, LineColumn{100}));
  EXPECT_FALSE(IsTabStop(table, LineColumn{9}));
  EXPECT_EQ(table[0], 98);
  // Enter put the screen back unscrolled
  EXPECT_EQ(s.editor().text.ScrollOffset, 0);
  EXPECT_EQ(s.Cells(9, kFieldColumn, kFieldColumn + 4), "----+");
}

TEST_F(OptionScreensTest, WideFieldsScrollByTheHorizontalIncrement) {
  Start();
  OpenTabs();
  s.Tones();
  // at column 1 of the unscrolled screen there is nothing to the left
  s.Keys("<Left>");
  EXPECT_EQ(s.Tones(), std::vector<ToneRecord>{kRefusal});

  // past the last visible column (74) the screen moves 20 columns
  s.Keys(Repeat("<Right>", 73));
  EXPECT_EQ(Cursor(), (std::pair{10, 80}));
  s.Keys("<Right>");
  EXPECT_EQ(s.editor().text.ScrollOffset, 20);
  EXPECT_EQ(Cursor(), (std::pair{10, kFieldColumn + 75 - 1 - 20}));
  EXPECT_EQ(s.Cells(9, kFieldColumn, 80), std::string(kColumnRuler.substr(20, 74)));
  EXPECT_EQ(s.Cells(14, kFieldColumn, 80), std::string(kColumnRuler.substr(20, 74)));
  EXPECT_EQ(s.Cells(9, 4, 6), "\xCC\xCD ");

  // Down leaves the field: the screen is unscrolled, the cursor in INPUT MASK
  s.Keys("<Down>");
  EXPECT_EQ(s.editor().text.ScrollOffset, 0);
  EXPECT_EQ(s.Cells(9, kFieldColumn, kFieldColumn + 10), "----+---010");
  EXPECT_EQ(Cursor().first, 15);
}

TEST_F(OptionScreensTest, ScrollingStopsAtTheFieldsLastColumn) {
  Start();
  profile().SetByte(profile_offset::kHzScrollInc, 72);
  OpenTabs();
  // Ctrl-Home at the right edge scrolls: 72, 144, then the limit 181 (the
  // stops field's 255 columns, 74 of them visible)
  s.Keys(Repeat("<C-Home>", 3));
  EXPECT_EQ(s.editor().text.ScrollOffset, 181);
  EXPECT_EQ(s.Cells(9, kFieldColumn, 79), std::string(kColumnRuler.substr(181, 73)));
  s.Tones();
  s.Keys("<C-Home>");
  EXPECT_EQ(s.Tones(), std::vector<ToneRecord>{kRefusal});
  EXPECT_EQ(s.editor().text.ScrollOffset, 181);
  // leaving the screens gives the text its own offset back
  s.Keys("<F10>");
  EXPECT_EQ(s.editor().text.ScrollOffset, 0);
}

TEST_F(OptionScreensTest, InputMaskOfOneCharacterHasLengthTwo) {
  Start();
  OpenTabs();
  s.Keys("<Enter>z<Enter>");
  EXPECT_EQ(profile().MaskLength(), 2);
  EXPECT_EQ(profile().MaskText()[0], 'z');
  EXPECT_EQ(profile().MaskText()[1], kLineFeed);
  EXPECT_EQ(s.Cells(15, kFieldColumn, kFieldColumn + 1), "z ");

  s.Keys("<Down>ab<Tab>c<Enter>");
  EXPECT_EQ(profile().MaskLength(), 5);
  EXPECT_EQ(std::string(profile().MaskText().begin(), profile().MaskText().begin() + 5), "ab\tc\n");

  // an erased mask is no mask
  s.Keys("<Down><C-End>");
  EXPECT_EQ(profile().MaskLength(), 0);
  EXPECT_EQ(profile().MaskText()[0], 0);
  EXPECT_EQ(s.Cells(15, kFieldColumn, kFieldColumn + 3), "    ");
}

TEST_F(OptionScreensTest, PhraseWithoutDataThenEmptiedIsUndefined) {
  Start();
  OpenMacros();
  EXPECT_EQ(Cursor(), (std::pair{6, 6}));
  // the type field takes one character and hands on to the data field
  s.Keys("p");
  EXPECT_EQ(profile().MacroFlags(0), data_macro::kDefined | data_macro::kPhrase);
  EXPECT_EQ(profile().MacroLength(0), 0);
  EXPECT_EQ(s.Cells(6, 3, 6), "A  P");
  EXPECT_EQ(Cursor(), (std::pair{6, 9}));

  // emptying the data undefines the macro, a change the profile must carry
  profile().OptionsModified = false;
  s.Keys("x<BS><Enter>");
  EXPECT_EQ(profile().MacroFlags(0) & data_macro::kDefined, 0);
  EXPECT_EQ(s.Cells(6, 6, 6), " ") << s.Screen();
  EXPECT_TRUE(profile().OptionsModified);
  EXPECT_EQ(Cursor(), (std::pair{7, 6}));
}

TEST_F(OptionScreensTest, MacroTypesAndData) {
  Start();
  OpenMacros();
  // B: a file name, kept as typed; C: data alone makes it defined
  s.Keys("<Down>fMEMO.TXT<Enter>");
  EXPECT_EQ(profile().MacroFlags(1), data_macro::kDefined | data_macro::kFileName);
  EXPECT_EQ(profile().MacroLength(1), 8);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(profile().MacroData(1)), 8), "MEMO.TXT");
  EXPECT_EQ(s.Cells(7, 6, 17), "F  MEMO.TXT ");
  s.Keys("<Enter>Dear Sir,<Enter>");
  EXPECT_NE(profile().MacroFlags(2) & data_macro::kDefined, 0);
  EXPECT_EQ(profile().MacroLength(2), 9);
  EXPECT_EQ(s.Cells(8, 6, 6), "F");

  // a wrong type is refused with a message and the cursor moves on
  s.Keys("q");
  EXPECT_EQ(s.RowTrimmed(25), "ERROR: INVALID macro type given.");
  EXPECT_EQ(profile().MacroFlags(3), 0);
  EXPECT_EQ(s.Cells(9, 6, 6), " ");
  EXPECT_EQ(Cursor(), (std::pair{9, 9}));

  // B becomes a phrase and keeps its data; an erased type changes nothing
  s.Keys("<Up><Up><Left>p<Left><C-End>");
  EXPECT_EQ(profile().MacroFlags(1), data_macro::kDefined | data_macro::kPhrase);
  EXPECT_EQ(profile().MacroLength(1), 8);
  EXPECT_EQ(s.Cells(7, 6, 6), "P");
  // the data field holds 30 characters and then hands on
  s.Keys("<Enter>" + std::string(30, 'z'));
  EXPECT_EQ(profile().MacroLength(1), 30);
  EXPECT_EQ(Cursor(), (std::pair{7, 46}));

  // an empty type clears the macro, data and all
  s.Keys("<Left><Left><End><Enter>");
  EXPECT_EQ(profile().MacroFlags(1), 0) << s.Screen();
  EXPECT_EQ(profile().MacroLength(1), 0);
  EXPECT_EQ(s.Cells(7, 6, 12), "       ");

  // leaving counts the macros defined
  s.Keys("<F10>");
  EXPECT_EQ(profile().MacroCount(), 1);
}

TEST_F(OptionScreensTest, FieldOrderOnTheMacroScreen) {
  struct Case {
    const char* keys;
    std::pair<int, int> cursor;
  };
  const Case cases[] = {
      {"<Enter>", {6, 9}},
      {"<Enter><Enter>", {7, 6}},
      {"<Down>", {7, 6}},
      {"<Up>", {23, 6}},
      {"<Enter><Down>", {7, 9}},
      {"<Enter><Up>", {23, 9}},
      // R's data leads to S, 0's data back to A
      {"<Up><Enter><Enter>", {6, 46}},
      {"<Left><Left><Up><Enter><Enter>", {6, 6}},
      {"<Left><Left><Up>", {23, 46}},
      {"<Left><Left><Down>", {7, 46}},
      // round the four fields of a row
      {"<Left>", {6, 49}},
      {"<Left><Left>", {6, 46}},
      {"<Left><Left><Left>", {6, 9}},
      {"<Left><Left><Left><Left>", {6, 6}},
      {"<Right><Right>", {6, 9}},
  };
  Start();
  s.Keys("<F1><F7>");
  for (const Case& c : cases) {
    // MACROS from another screen starts on A's type
    s.Keys(std::string("<F5><F6>") + c.keys);
    EXPECT_EQ(Cursor(), c.cursor) << c.keys;
  }
}

std::string MacroProfile() {
  Profile p;
  for (int m : {0, 5}) {
    uint8_t* macro = p.Macro(m);
    macro[0] = data_macro::kDefined | data_macro::kPhrase;
    macro[1] = 2;
    macro[3] = 'h';
    macro[4] = 'i';
  }
  p.SetWord(profile_offset::kMacroCount, 36);
  return std::string(p.bytes.begin(), p.bytes.end());
}

std::string ProfileBytes(const Session& s) {
  for (const auto& entry : std::filesystem::directory_iterator(s.dir())) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == "$TXT$$$$.PRF") return ReadHostFile(entry.path().string());
  }
  return {};
}

TEST_F(OptionScreensTest, ProfileWithoutMacrosIsTheOptionsPart) {
  s.WriteFile("$txt$$$$.prf", MacroProfile());
  Start();
  ASSERT_EQ(profile().MacroFlags(5), data_macro::kDefined | data_macro::kPhrase);
  OpenMacros();
  EXPECT_EQ(s.Cells(6, 3, 11), "A  P  hi ");
  EXPECT_EQ(s.Cells(11, 3, 11), "F  P  hi ");
  // both emptied by their type fields
  s.Keys("<End><Enter>" + Repeat("<Down>", 5) + "<Left><End><Enter><F10>");
  EXPECT_EQ(profile().MacroCount(), 0);
  ASSERT_TRUE(profile().OptionsModified);
  WriteProfile(s.editor());
  EXPECT_EQ(ProfileBytes(s).size(), kProfileOptionsSize);

  // one macro defined again: the whole record
  OpenMacros();
  s.Keys("<Enter>x<Enter><F10>");
  EXPECT_EQ(profile().MacroCount(), 1);
  WriteProfile(s.editor());
  EXPECT_EQ(ProfileBytes(s).size(), kProfileSize);
}

TEST_F(OptionScreensTest, DirectoryListFromTheOptionKeys) {
  s.WriteFile("one.dat", "1");
  Start();
  // without a pattern FILES is refused
  s.Keys("<F1><F7><F7>");
  EXPECT_EQ(s.RowTrimmed(25), "ERROR: File specification is NOT defined.") << s.Screen();
  s.Keys("<F10>");
  s.Keys("<F2>dir *.dat<Enter><F10>");
  s.Keys("<F1><F7><F5><F7>");
  EXPECT_NE(s.Row(3).find("Directory List of Files"), std::string::npos) << s.Screen();
  EXPECT_EQ(s.Cells(7, 1, 12), "ONE     .DAT");
  s.Keys("<F6>");
  EXPECT_NE(s.Row(3).find(" Data Macro Definitions "), std::string::npos) << s.Screen();
}

}  // namespace
}  // namespace scrivon::testing
