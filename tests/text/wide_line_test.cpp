// A line whose tabs widen it past 254 columns shows on two rows. The rows
// are one line of the text: the whole-line operations (INSERT, DELETE,
// UNDELE, SPLIT) and the row refills treat it so, whichever row the cursor
// is on, and the saved file holds every line the window showed.
#include <gtest/gtest.h>

#include <string>

#include "harness/harness.h"
#include "text/window.h"

namespace scrivon::testing {
namespace {

// a tab and 249 characters: 257 columns, so the first row holds the tab
// and 246 characters and the second row the last 3 ("xyz")
std::string WideLine() { return "\t" + std::string(246, 'w') + "xyz"; }

// "A", the wide line, "Z", as LF lines
std::string WideFile() { return "A\n" + WideLine() + "\nZ\n"; }

// the session on WideFile with the cursor on row 3 (the first row of the
// wide line) or row 4 (its second row)
void StartOnWideLine(Session& s, int row, const std::string& content = WideFile()) {
  s.SetEnv("SCRIVON_EOL", "lf");
  s.WriteFile("w.txt", content);
  s.Start({"w.txt"});
  s.Keys("<Down><Down>");
  if (row == 4) s.Keys("<Down>");
}

std::string Saved(Session& s) {
  s.Keys("<F2>end<Enter>");
  s.Finish();
  return s.ReadFile("w.txt");
}

TEST(WideLine, InsertOnEitherRowOpensBelowTheWholeLine) {
  for (int row : {3, 4}) {
    SCOPED_TRACE(row);
    Session s;
    StartOnWideLine(s, row);
    s.Keys("<F5>");
    ASSERT_EQ(s.Cells(5, 1, 6), "INSERT") << s.Screen();
    s.Keys("one<Down><Enter>two<Enter><Enter>");
    EXPECT_EQ(s.RowTrimmed(6).substr(8), "two") << s.Screen();  // typed over Z
    EXPECT_EQ(Saved(s), "A\n" + WideLine() + "\none\ntwo\n");
  }
}

// the first typed line, Down, then INSERT again and more lines
TEST(WideLine, TypedLinesAroundTheWideLineAreAllSaved) {
  Session s;
  StartOnWideLine(s, 3);
  s.Keys("<F5>one<Down><Up><Up><F5>two<Enter>three<Enter><Enter>");
  EXPECT_EQ(Saved(s), "A\n" + WideLine() + "\ntwo\nthree\none\nZ\n");
}

std::string Lines(int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) out += "L" + std::to_string(i) + "\n";
  return out;
}

// the whole-line operations on either row; each ends with END
TEST(WideLine, DeleteUndeleteSplitAndLineCommandsTakeTheWholeLine) {
  const std::string wide = WideLine();
  const std::string first_part = wide.substr(0, 247);
  const std::string back_to_set_0 = "<F1><F1><F1>";
  struct Case {
    const char* name;
    std::string content;
    std::string keys;  // after the keys that reach the row
    int row;
    std::string saved;
  };
  const Case cases[] = {
      {"DELETE on the first row", WideFile(), "<F6>", 3, "A\nZ\n"},
      {"DELETE on the second row", WideFile(), "<F6>", 4, "A\nZ\n"},
      {"DELETE and UNDELE", WideFile(), "<F6><F1><F6>" + back_to_set_0, 4, WideFile()},
      {"UNDELE on the second row", WideFile(), "<Up><Up><F6><Down><F1><F6>" + back_to_set_0, 4,
       WideFile()},
      {"SPLIT inside the second row", WideFile(), "<Right><F7>", 4,
       "A\n" + first_part + "x\nyz\nZ\n"},
      {"SPLIT at the start of the second row", WideFile(), "<F7>!", 4,
       "A\n" + first_part + "\n!yz\nZ\n"},
      {"line command D on the second row", WideFile(), "<F3>d<Enter>", 4, "A\nZ\n"},
      {"line command on the second row as a destination", WideFile(),
       "<Up><Up><F3>c<Down><Down><Left>a<Enter>", 4, "A\n" + wide + "\nA\nZ\n"},
      // 22 lines above it: the first row of the wide line is row 24
      {"INSERT on row 24", Lines(1, 22) + wide + "\nZ\n",
       "<Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down>"
       "<Down><Down><Down><Down><Down><Down><Down><F5>new<Enter><Enter>",
       3, Lines(1, 22) + wide + "\nnew\nZ\n"},
      {"DELETE on row 24", Lines(1, 22) + wide + "\nZ\n",
       "<Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down>"
       "<Down><Down><Down><Down><Down><Down><Down><F6>",
       3, Lines(1, 22) + "Z\n"},
      // the column ruler shown above the second row, between the two
      {"INSERT with the ruler between the rows", WideFile(),
       "<F2>column<Enter><F2><Up><Up><F5>new<Enter><Enter>", 4, "A\n" + wide + "\nnew\nZ\n"},
      {"DELETE with the ruler between the rows", WideFile(), "<F2>column<Enter><F2><Up><Up><F6>", 4,
       "A\nZ\n"},
      // the first row fills every column with tabs; its second row emptied
      // and stored, then Ctrl-End on the first row reads it back as it is
      // stored, the emptied row is typed into, and a row above too, so that
      // the commit rewrites them all
      {"Ctrl-End on the first row after its second was emptied",
       "A\n" + std::string(32, '\t') + "x\nZ\n",
       "<Del><PgUp><Down><Down><C-End><Down>d2<Up><Up><Home>B", 4,
       "B\n" + std::string(32, '\t') + "d2\nZ\n"},
      // the window scrolled so that row 1 shows the second row
      {"DELETE on row 1", WideFile(), "<F2>down 3<Enter><F2><F6>", 3, "A\nZ\n"},
      {"UNDELE on row 1", WideFile(), "<F2>down 3<Enter><F2><Up><F6><F1><F6>" + back_to_set_0, 4,
       WideFile()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    StartOnWideLine(s, c.row, c.content);
    s.Keys(c.keys);
    const std::string screen = s.Screen();
    EXPECT_EQ(Saved(s), c.saved) << screen;
  }
}

// Del in column 254 of a line one column short of it: nothing to delete,
// and the row keeps its line end. Without it the row would be the first
// part of a wider line and would be stored without one, joining the next.
TEST(WideLine, DeletePastTheEndOfALineOneColumnShortKeepsItsLineEnd) {
  const std::string line = "\t\t" + std::string(237, 'a');  // 253 columns
  Session s;
  s.SetEnv("SCRIVON_EOL", "lf");
  s.WriteFile("w.txt", "x\n" + line + "\nz\n");
  s.Start({"w.txt"});
  s.Keys("<Down><Down>");
  for (int i = 0; i < 260; ++i) s.Keys("<Right>");
  ASSERT_EQ(s.editor().text.CursorColumn, 254);
  s.Keys("<Del>");
  const LineRecord& record = *RowAt(s.editor(), ScreenRow{3}).line;
  EXPECT_FALSE(IsCutRecord(record));
  EXPECT_EQ(record.At(LineColumn{254}), kLineFeed);
  EXPECT_EQ(Saved(s), "x\n" + line + "\nz\n");
}

}  // namespace
}  // namespace scrivon::testing
