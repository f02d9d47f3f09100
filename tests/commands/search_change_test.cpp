/*
 * These tests drive the search and change commands from outside: a small file is opened in a
 * session, keys are typed as a user would type them, and then the cursor, the highlight, row 25,
 * the function keys or the saved file are compared with what is expected. The Edit fixture does
 * the setup and leaves the session on the command line, so a test's keys can begin with a command
 * word. Searches are mostly judged on the live screen, while changes are often judged by ending
 * the session with end and reading a.txt back. Row 1 is the bar above the text in a fresh session,
 * so the first line of a file is on row 2 and its first column is screen column 9.
 */
#include "commands/search_change.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/editor.h"
#include "harness/harness.h"
#include "screen/function_keys.h"
#include "screen/screen_driver.h"

namespace scrivon::testing {
namespace {

using namespace std::literals;

// lines as a DOS file: CR LF after each, the end mark after the last
std::string DosFile(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& line : lines) s += line + "\r\n";
  return s;
}

// A saved file closes with the 0x1A byte, which DosFile does not add. The file a test starts from
// is therefore written without it, and expected results go through Saved.
std::string Saved(const std::vector<std::string>& lines) { return DosFile(lines) + "\x1a"; }

// Messages are matched in part, because a count or a segment notice can share row 25 with the text
// looked for.
bool Contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

// the file a.txt with these lines, edited from the start, the keys typed
// from the command line
struct Edit {
  Session s;
  // The keys run inside the constructor, so a test can check their outcome as soon as the object
  // exists. More keys can follow through s, in the same session.
  explicit Edit(const std::vector<std::string>& lines, const std::string& keys = "") {
    // saved in the DOS format, as the file is
    s.SetEnv("SCRIVON_EOL", "crlf");
    s.WriteFile("a.txt", DosFile(lines));
    s.Start({"a.txt"});
    // F2 switches between the text and the command line. Tests that move the cursor in the text
    // therefore press it once to leave the command line and once more to come back.
    s.Keys("<F2>");
    if (!keys.empty()) s.Keys(keys);
  }
  // This refers to the editor's live state and is no snapshot, so it has to be read before the
  // next keys if the old value matters.
  const TextState& text() { return s.editor().text; }
  std::string Message() { return s.RowTrimmed(25); }
  // the cells of line column `column` on `row` for `length` columns are all
  // in the highlight attribute
  bool Highlighted(int row, int column, int length) {
    const uint8_t highlight = AttributeByte(s.editor(), attr::kUnused);
    // The text starts after 8 screen columns and moves left by the scroll offset. Line column 5 is
    // screen column 13 unscrolled, and column 121 with an offset of 60 is screen column 69.
    const int screen = column + 8 - text().ScrollOffset;
    // Columns past 80 are not on the screen, so a match that runs over the edge is checked only up
    // to there.
    for (int c = screen; c < screen + length && c <= 80; ++c) {
      if (s.Attr(row, c) != highlight) return false;
    }
    // the cell after the match is not
    return screen + length > 80 || s.Attr(row, screen + length) != highlight;
  }
};

// ---------------------------------------------------------------------------
// searching: where the cursor lands and what is highlighted, or the message

struct SearchCase {
  const char* what;
  std::vector<std::string> lines;
  std::string keys;
  // Rows and columns count from 1, with the bar above the text as row 1. When this is 0, column
  // and highlight are not looked at.
  int row = 0;  // 0: the cursor stays on row 1, column 1
  int column = 0;
  // The number of highlighted columns, which is the length of the argument found. The cell after
  // them must not be highlighted, so a value that is too small fails as well.
  int highlight = 0;
  std::string message;  // part of row 25; empty: no message expected
};

TEST(Search, CommandsFindTheirOccurrenceOrSayWhy) {
  // These lines are rows 2 to 6. A left boundary alone asks for a match starting in exactly that
  // column: with 10, row 5 is found although rows 3 and 4 hold abc further right. With 10 and 20
  // the whole match must lie between them, so row 3, in columns 19 to 21, is passed over for row
  // 4, in columns 12 to 14.
  const std::vector<std::string> kBounded = {
      "    abc",                // column 5
      "                  abc",  // column 19, ends in 21
      "           abc",         // column 12
      "         abc",           // column 10
      "\tabc",                  // a tab widens to column 9
  };
  // Counts run over the whole text, line by line. The third x in x, axbx, x, xx is the second one
  // on row 3, in column 4. A star counts and leaves the cursor where it was: x x, ax, an empty
  // line and xxb give 2 + 1 + 0 + 2 = 5. With a left boundary of 2 only an x in column 2 counts,
  // which ax and xxb have and x x has not.
  const SearchCase cases[] = {
      {"blanks belong to the argument", {"xx ab ab c"}, "sd /ab c/<Enter>", 2, 7, 4, ""},
      {"any first character delimits", {"xx ab"}, "sd xabx<Enter>", 2, 4, 2, ""},
      {"the closing delimiter may be left out", {"a", "bxb"}, "sd /x<Enter>", 3, 2, 1, ""},
      {"long names and abbreviations", {"a", "bxb"}, "search ,x,<Enter>", 3, 2, 1, ""},
      {"an empty argument", {"x"}, "sd //<Enter>", 0, 0, 0, "ERROR: Search argument is INVALID."},
      {"a delimiter alone", {"x"}, "sd /<Enter>", 0, 0, 0, "ERROR: Search argument is INVALID."},
      {"41 characters",
       {"x"},
       "sd /" + std::string(41, 'x') + "/<Enter>",
       0,
       0,
       0,
       "ERROR: Search argument is TOO LONG."},
      {"the third occurrence", {"x", "axbx", "x", "xx"}, "sd /x/ 3<Enter>", 3, 4, 1, ""},
      {"fewer than three",
       {"x", "y", "x"},
       "sd /x/ 3<Enter>",
       0,
       0,
       0,
       "Search argument NOT found."},
      {"a count of 0 finds the first", {"ax"}, "sd /x/ 0<Enter>", 2, 2, 1, ""},
      {"a negative count",
       {"x"},
       "sd /x/ -2<Enter>",
       0,
       0,
       0,
       "ERROR: POSITIVE value is required."},
      {"a count that is not one",
       {"x"},
       "sd /x/ 2a<Enter>",
       0,
       0,
       0,
       "ERROR: INVALID count value."},
      {"not there", {"abc"}, "sd /abd/<Enter>", 0, 0, 0, "Search argument NOT found."},
      {"case counts", {"ABC"}, "sd /abc/<Enter>", 0, 0, 0, "Search argument NOT found."},
      {"no match across a line end",
       {"ab", "c"},
       "sd /bc/<Enter>",
       0,
       0,
       0,
       "Search argument NOT found."},
      {"from the first line", {"xa", "xb"}, "sd /b/<Enter>sf /x/<Enter>", 2, 1, 1, ""},
      {"from the last line upward", {"xa", "xb", "c"}, "sl /x/<Enter>", 3, 1, 1, ""},
      {"upward from the cursor", {"xa", "xb", "xc"}, "sd /c/<Enter>su /x/<Enter>", 4, 1, 1, ""},
      {"upward finds the first byte of the text", {"xa", "b"}, "sl /x/<Enter>", 2, 1, 1, ""},
      {"upward from the start",
       {"x"},
       "su /x/<Enter>",
       0,
       0,
       0,
       "ERROR: Already at START of text. Request cancelled."},
      {"a word alone before any search",
       {"x"},
       "sd<Enter>",
       0,
       0,
       0,
       "ERROR: Search argument is NOT defined."},
      {"left boundary only: that column", kBounded, "sf /abc/ 1 10<Enter>", 5, 10, 3, ""},
      {"both boundaries", kBounded, "sf /abc/ 1 10 20<Enter>", 4, 12, 3, ""},
      {"boundaries that overlap", kBounded, "sf /abc/ 1 10 10<Enter>", 0, 0, 0,
       "ERROR: Left & right boundaries OVERLAP."},
      {"columns widen tabs", kBounded, "sf /abc/ 1 9<Enter>", 6, 9, 3, ""},
      {"a left boundary too far", kBounded, "sf /abc/ 1 254<Enter>", 0, 0, 0,
       "ERROR: INVALID left boundary given."},
      {"a right boundary too far", kBounded, "sf /abc/ 1 9 255<Enter>", 0, 0, 0,
       "ERROR: INVALID right boundary given."},
      {"a fourth word", kBounded, "sf /abc/ 1 9 20 4<Enter>", 0, 0, 0,
       "ERROR: TOO MANY parameters in this command."},
      {"counted",
       {"x x", "ax", "", "xxb"},
       "sf /x/ *<Enter>",
       0,
       0,
       0,
       "    5 occurrences were found."},
      {"counted inside boundaries",
       {"x x", "ax", "xxb"},
       "sf /x/ * 2<Enter>",
       0,
       0,
       0,
       "    2 occurrences were found."},
      {"counted: none", {"abc"}, "sf /x/ *<Enter>", 0, 0, 0, "    0 occurrences were found."},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own session, so no argument or cursor position is carried over from the
    // case before.
    Edit e(c.lines, c.keys);
    if (c.row == 0) {
      // Failed searches and mere counts must leave the cursor on the bar where the session began.
      EXPECT_EQ(e.text().CursorRow, 1);
      EXPECT_EQ(e.text().CursorColumn, 1);
    } else {
      EXPECT_EQ(e.text().CursorRow, c.row) << e.s.Screen();
      EXPECT_EQ(e.text().CursorColumn, c.column) << e.s.Screen();
      EXPECT_TRUE(e.Highlighted(c.row, c.column, c.highlight)) << e.s.Screen();
    }
    // Row 25 need not be blank when nothing is reported, so only the words that errors and search
    // results use are ruled out.
    if (c.message.empty()) {
      EXPECT_FALSE(Contains(e.Message(), "ERROR")) << e.Message();
      EXPECT_FALSE(Contains(e.Message(), "found")) << e.Message();
    } else {
      EXPECT_TRUE(Contains(e.Message(), c.message)) << e.Message();
      // a whole file has no segment notice
      EXPECT_FALSE(Contains(e.Message(), "segment")) << e.Message();
    }
  }
}

// A downward search passes over a match that starts at the cursor. That is why the word alone
// steps on from row 2 to row 3, column 1, and then to column 5, while a cursor moved back to
// column 4 finds column 5 again.
TEST(Search, RepeatingOnTheMatchFindsTheNextOneAndOneBackFindsItAgain) {
  Edit e({"a x", "x b x"}, "sd /x/<Enter>");
  EXPECT_EQ(e.text().CursorRow, 2);
  EXPECT_EQ(e.text().CursorColumn, 3);
  e.s.Keys("sd<Enter>");
  EXPECT_EQ(e.text().CursorRow, 3);
  EXPECT_EQ(e.text().CursorColumn, 1);
  // the function key repeats it as well, and the old highlight goes
  e.s.Keys("<F9>");
  EXPECT_EQ(e.text().CursorColumn, 5);
  EXPECT_TRUE(e.Highlighted(3, 5, 1));
  EXPECT_FALSE(e.Highlighted(3, 1, 1));
  // the cursor moved one character back from the match: the same one
  e.s.Keys("<F2><Left><F2>sd<Enter>");
  EXPECT_EQ(e.text().CursorRow, 3);
  EXPECT_EQ(e.text().CursorColumn, 5);
  // No x is left below or to the right. A search that fails keeps the cursor on the last match.
  e.s.Keys("sd<Enter>");
  EXPECT_TRUE(Contains(e.Message(), "Search argument NOT found.")) << e.Message();
  EXPECT_EQ(e.text().CursorColumn, 5);
}

TEST(Search, AMatchOutsideTheWindowIsBroughtToTheMiddleAndScrolledIntoView) {
  std::vector<std::string> lines;
  for (int i = 0; i < 60; ++i) lines.push_back("line " + std::to_string(i));
  // The dots put the match in columns 121 to 126, beyond the 72 text columns of an unscrolled row,
  // so the window has to move both down and sideways.
  lines[50] = std::string(120, '.') + "needle";
  Edit e(lines, "sd /needle/<Enter>");
  EXPECT_EQ(e.text().CursorRow, 13);
  EXPECT_EQ(e.text().CursorColumn, 121);
  EXPECT_GT(e.text().ScrollOffset, 0);
  // A row shows 72 columns, 80 less the 8 in front of the text, so this holds when the start of
  // the match is not past the right edge.
  EXPECT_LE(121, e.text().ScrollOffset + 72);
  EXPECT_TRUE(e.Highlighted(13, 121, 6)) << e.s.Screen();
  // RowTable counts from 0, so entry 11 is screen row 12, just above the match. In memory a line
  // ends with a line feed alone, although the file has CR LF.
  const LineRecord* above = e.text().RowTable[11].line;
  ASSERT_TRUE(IsTextLine(above));
  EXPECT_EQ(std::string(above->data.begin(), above->data.begin() + 8), "line 49\n");
}

TEST(Search, FromTheEndOfTextIsRefused) {
  Edit e({"x"});
  // The text is one line on row 2, so two steps down from row 1 reach the bar below it.
  e.s.Keys("<F2><Down><Down><F2>sd /x/<Enter>");
  EXPECT_TRUE(Contains(e.Message(), "ERROR: Already at END of text. Request cancelled."))
      << e.Message();
}

TEST(Search, APartOfTheFileGetsTheSegmentNoticeOnTheSameLine) {
  // more than the buffer takes: only the first segment is read
  std::vector<std::string> lines(1200, std::string(60, 'y'));
  Edit e(lines, "sf /zz/<Enter>");
  EXPECT_TRUE(Contains(e.Message(), "Search argument NOT found.  Only current segment processed."))
      << e.Message();
  // A change that finds nothing has a longer message of its own, and the notice has to follow that
  // one too.
  e.s.Keys("cf /zz/a/ *<Enter>");
  EXPECT_TRUE(Contains(e.Message(),
                       "Search argument NOT found. NO changes made.  Only current segment "
                       "processed."))
      << e.Message();
}

// ---------------------------------------------------------------------------
// changing

TEST(Change, AnEmptyChangeArgumentIsDefinedAndThenDeletesEveryOccurrence) {
  // With no change argument and no count the command only stores its arguments, the change
  // argument being empty. The cursor, the text and its modified flag stay as they are, and F10
  // becomes available.
  Edit e({"old a old", "b", "oldold c"}, "cd /old/<Enter>");
  EXPECT_EQ(e.text().CursorRow, 1);
  EXPECT_TRUE(KeyEnabled(e.s.editor(), 10));
  EXPECT_FALSE(e.s.editor().text.buffer.TextModified());
  // In oldold the second old slides into the place of the first when that is deleted. The scan has
  // to go on from the same column, or it would report 3 changes instead of 4.
  e.s.Keys("cd /old/ *<Enter>");
  EXPECT_TRUE(Contains(e.Message(), "    4 Changes were made.")) << e.Message();
  EXPECT_FALSE(Contains(e.Message(), "segment")) << e.Message();
  // the cursor on the place of the last change, nothing highlighted
  EXPECT_EQ(e.text().CursorRow, 4);
  EXPECT_EQ(e.text().CursorColumn, 1);
  e.s.Keys("end<Enter>");
  EXPECT_EQ(e.s.ReadFile("a.txt"), Saved({" a ", "b", " c"}));
}

struct ChangeCase {
  const char* what;
  std::vector<std::string> lines;
  std::string keys;
  // The lines expected in the file after end, without their line ends.
  std::vector<std::string> saved;
};

// After the second delimiter, a blank and a count with no closing delimiter are read as the count,
// and the change argument is empty. So / 2 deletes two x, while / 2/ 1 puts a blank and a 2 in
// place of one x.
TEST(Change, SyntaxCountAndBoundariesDecideWhatIsChanged) {
  const ChangeCase cases[] = {
      {"an unclosed blank and count is the count", {"x x x"}, "cd /x/ 2<Enter>", {"  x"}},
      {"a closing delimiter makes it text", {"x x"}, "cd /x/ 2/ 1<Enter>", {" 2 x"}},
      {"unclosed text is the change argument", {"x"}, "cd /x/y z<Enter>cd<Enter>", {"y z"}},
      {"boundaries after an empty change argument",
       {"x x", "  x", "x"},
       "cd /x/ * 3<Enter>",
       {"x ", "  ", "x"}},
      {"the long name by abbreviation", {"aa"}, "change /a/b/ *<Enter>", {"bb"}},
      {"from the last line", {"a", "a"}, "cl /a/b/ 1<Enter>", {"a", "b"}},
      {"upward to the first byte", {"aab"}, "cl /a/c/ *<Enter>", {"ccb"}},
      {"shorter and longer replacements",
       {"one two one", "two"},
       "cf /one/1/ *<Enter>cf /two/second/ *<Enter>",
       {"1 second 1", "second"}},
      {"a count larger than the occurrences", {"a a"}, "cf /a/b/ 9<Enter>", {"b b"}},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    Edit e(c.lines, c.keys);
    e.s.Keys("end<Enter>");
    EXPECT_EQ(e.s.ReadFile("a.txt"), Saved(c.saved));
  }
}

// A change needs a count or a star to act when arguments are given. Without one they are only
// stored, and the word alone or F10 then changes one occurrence, going on from the last: column 2,
// column 5, then the next line.
TEST(Change, DefiningOnlyThenOneThenTheNextWithTheWordAlone) {
  Edit e({"xa ya", "za"}, "cf /a/b/<Enter>");
  EXPECT_TRUE(KeyEnabled(e.s.editor(), 10));
  EXPECT_TRUE(KeyEnabled(e.s.editor(), 28));
  // Cells takes a row and its first and last screen column, so 9 to 13 are the first five columns
  // of the line.
  EXPECT_EQ(e.s.Cells(2, 9, 13), "xa ya");
  e.s.Keys("cf /a/b/ 1<Enter>");
  EXPECT_EQ(e.s.Cells(2, 9, 13), "xb ya");
  EXPECT_EQ(e.text().CursorRow, 2);
  EXPECT_EQ(e.text().CursorColumn, 2);
  EXPECT_TRUE(e.Highlighted(2, 2, 1));
  EXPECT_TRUE(Contains(e.Message(), "    1 Changes were made.")) << e.Message();
  e.s.Keys("cd<Enter>");
  EXPECT_EQ(e.s.Cells(2, 9, 13), "xb yb");
  EXPECT_EQ(e.text().CursorColumn, 5);
  // and the key does it once more
  e.s.Keys("<F10>");
  EXPECT_EQ(e.s.Cells(3, 9, 10), "zb");
  e.s.Keys("end<Enter>");
  EXPECT_EQ(e.s.ReadFile("a.txt"), Saved({"xb yb", "zb"}));
}

TEST(Change, ErrorsLeaveTheStoredArgumentsAsTheyWere) {
  Edit e({"a a a"}, "cd /a/b/<Enter>");
  const struct {
    const char* keys;
    const char* message;
  } errors[] = {
      {"cd /a<Enter>", "ERROR: Change argument NOT found."},
      {"cd /q/1234567890123456789012345678901234567890z/<Enter>",
       "ERROR: Change argument is TOO LONG"},
      {"cd /q/r/ 1 5 3<Enter>", "ERROR: Left & right boundaries OVERLAP."},
      {"sd /q/ x<Enter>", "ERROR: INVALID count value."},
  };
  for (const auto& err : errors) {
    e.s.Keys(err.keys);
    EXPECT_TRUE(Contains(e.Message(), err.message)) << err.keys << ": " << e.Message();
  }
  EXPECT_TRUE(KeyEnabled(e.s.editor(), 10));
  // The word alone still changes a to b, which shows that none of the q arguments replaced the
  // stored ones.
  e.s.Keys("cd<Enter>");
  EXPECT_EQ(e.s.Cells(2, 9, 13), "b a a");
  // a search defines a new argument and undefines the change
  e.s.Keys("sd /a/<Enter>");
  EXPECT_FALSE(KeyEnabled(e.s.editor(), 10));
  EXPECT_TRUE(KeyEnabled(e.s.editor(), 9));
  e.s.Keys("cd<Enter>");
  EXPECT_TRUE(Contains(e.Message(), "ERROR: Change argument is NOT defined.")) << e.Message();
}

TEST(Change, UpwardWithTheSearchArgumentInsideTheReplacementChangesEachOldOneOnce) {
  // Going upward, the first pass gives ababXab and bab, four changes with the last one at the top
  // left. The second pass doubles each b. It must go on behind its replacement, as bb holds the
  // argument again and would otherwise be changed without end.
  Edit e({"aaXa", "ba"});
  // the cursor to the END bar, then upward
  e.s.Keys("<F2><Down><Down><Down><F2>cu /a/ab/ *<Enter>");
  EXPECT_TRUE(Contains(e.Message(), "    4 Changes were made.")) << e.Message();
  EXPECT_EQ(e.text().CursorRow, 2);
  EXPECT_EQ(e.text().CursorColumn, 1);
  EXPECT_TRUE(e.Highlighted(2, 1, 2));
  // downward the same way: each replacement is passed over
  e.s.Keys("cf /b/bb/ *<Enter>");
  e.s.Keys("end<Enter>");
  EXPECT_EQ(e.s.ReadFile("a.txt"), Saved({"abbabbXabb", "bbabb"}));
}

TEST(Change, AChangeThatRunsOutOfRoomStopsBeforeTheReplacementThatDoesNotFit) {
  // 1000 lines of 60 bytes and a line feed: the whole file is in the buffer
  std::vector<std::string> lines(1000, "e" + std::string(59, 'x'));
  Edit e(lines);
  const uint16_t free_before = e.s.editor().text.buffer.free_space;
  // Each replacement puts ten bytes in place of one and so takes 9 bytes of room. With 100 bytes
  // free, 11 changes would fit and 1 byte would be left over.
  const int fit = free_before / 9;
  // There are 1000 occurrences, one to a line, so the buffer fills up only if fewer than that fit.
  // It also keeps the count to three digits at most, which the padding to five places below relies
  // on.
  ASSERT_LT(fit, 1000);
  e.s.Keys("cf /e/EEEEEEEEEE/ *<Enter>");
  const std::string count = std::to_string(fit);
  EXPECT_TRUE(Contains(e.Message(), "ERROR: " + std::string(5 - count.size(), ' ') + count +
                                        " Changes were made. Text buffer is FULL."))
      << e.Message();
  // The change that does not fit must take no room at all, not even in part.
  EXPECT_EQ(e.s.editor().text.buffer.free_space, free_before - fit * 9);
  // below the minimum now: the change keys go off, and a change is refused
  EXPECT_FALSE(KeyEnabled(e.s.editor(), 10));
  e.s.Keys("<Left>cd<Enter>");
  EXPECT_TRUE(Contains(e.Message(), "BELOW MINIMUM")) << e.Message();
  e.s.Keys("<Left>end<Enter>");
  std::vector<std::string> expected = lines;
  // One occurrence to a line means that exactly the first lines are changed and the rest stay as
  // they were. The capitals are not found again, because case counts.
  for (int i = 0; i < fit; ++i) expected[i] = "EEEEEEEEEE" + std::string(59, 'x');
  EXPECT_EQ(e.s.ReadFile("a.txt"), Saved(expected));
}

// with Read Only on the text and the stored arguments stay as they were
TEST(Change, AReadOnlyTextRefusesChangesButNotSearches) {
  struct Case {
    const char* what;
    std::string keys;
    std::string message;
  };
  const Case cases[] = {
      {"a change with parameters", "cf /a/b/ 1<Enter>",
       "ERROR: Input file is READ ONLY, cannot modify."},
      {"a change word alone", "cf<Enter>", "ERROR: Input file is READ ONLY, cannot modify."},
      {"the change key", "<F10>", ""},
      {"a search still runs", "sf /a/<Enter>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Arguments other than those in the cases are stored first, so that a refused command which
    // stored its own would be noticed.
    Edit e({"a a"}, "cf /q/r/<Enter>");
    e.s.editor().profile.SetFileOption(file_option::kReadOnly, true);
    // The option is set directly in the profile, so the function keys have to be brought into line
    // with it by this call.
    UpdateChangeKeys(e.s.editor());
    EXPECT_FALSE(KeyEnabled(e.s.editor(), 10));
    EXPECT_TRUE(KeyEnabled(e.s.editor(), 9));
    e.s.Keys(c.keys);
    if (!c.message.empty()) {
      EXPECT_EQ(e.Message(), c.message) << e.s.Screen();
    }
    EXPECT_FALSE(Contains(e.Message(), "Changes")) << e.Message();
    const TextBuffer& buf = e.s.editor().text.buffer;
    EXPECT_FALSE(buf.TextModified());
    EXPECT_EQ(std::string(buf.View().begin(), buf.View().end()), "a a\n");
    const SearchState& stored = e.s.editor().commands.search;
    // Only the search case starts with an s. It is allowed to replace the stored argument, so the
    // check for q is left to the other cases.
    if (c.keys[0] == 's') {
      EXPECT_EQ(e.text().CursorRow, 2);
      EXPECT_TRUE(e.Highlighted(2, 1, 1)) << e.s.Screen();
    } else {
      EXPECT_EQ(stored.search_argument[0], 'q');
      EXPECT_TRUE(stored.ChangeDefined);
    }
    e.s.editor().profile.SetFileOption(file_option::kReadOnly, false);
    e.s.Keys("quit<Enter>");
  }
}

TEST(Change, AnEmptyTextIsRefused) {
  // The setup has already stored an argument with sf, so sd alone is refused for the empty text
  // and not for want of an argument.
  for (const char* keys : {"sf /a/<Enter>", "cf /a/b/ *<Enter>", "sd<Enter>"}) {
    SCOPED_TRACE(keys);
    // the one line deleted with D: the text is empty and the command line back
    Edit e({"a"}, "sf /a/<Enter><F2><F3>d<Enter>");
    // The text is empty when its end is at its start.
    ASSERT_EQ(e.text().buffer.text_end, kTextStart) << e.s.Screen();
    ASSERT_EQ(e.s.editor().session.edit_mode, EditMode::Command) << e.s.Screen();
    e.s.Keys(keys);
    EXPECT_EQ(e.Message(), "ERROR: Text buffer is EMPTY. Request cancelled.") << e.s.Screen();
    EXPECT_EQ(e.text().buffer.text_end, kTextStart);
  }
}

// INSERT turns both key groups off; they come back when it ends
TEST(Change, InputModeTurnsTheSearchAndChangeKeysOff) {
  Edit e({"a", "b"}, "cf /a/b/<Enter>");
  ASSERT_TRUE(KeyEnabled(e.s.editor(), 9));
  ASSERT_TRUE(KeyEnabled(e.s.editor(), 10));
  e.s.Keys("<F5>");
  ASSERT_EQ(e.s.editor().session.edit_mode, EditMode::Input) << e.s.Screen();
  // F9 and 23 to 26 are the search keys, F10 and 27 to 30 the change keys.
  for (int key : {9, 23, 24, 25, 26, 10, 27, 28, 29, 30}) {
    EXPECT_FALSE(KeyEnabled(e.s.editor(), key)) << key;
  }
  // Enter on an input line with nothing typed ends INPUT.
  e.s.Keys("<Enter>");
  ASSERT_NE(e.s.editor().session.edit_mode, EditMode::Input) << e.s.Screen();
  EXPECT_TRUE(KeyEnabled(e.s.editor(), 9));
  EXPECT_TRUE(KeyEnabled(e.s.editor(), 10));
}

TEST(Change, TheLastChangeStaysOnTheRowThatShowedIt) {
  std::vector<std::string> lines;
  for (int i = 0; i < 40; ++i) lines.push_back("line " + std::to_string(i));
  lines[5] = "change me";
  lines[30] = "change me too";
  Edit e(lines, "cd /change/CHANGED/ 1<Enter>");
  EXPECT_EQ(e.text().CursorRow, 7);
  EXPECT_EQ(e.s.Cells(7, 9, 18), "CHANGED me");
  EXPECT_EQ(e.s.Cells(1, 9, 11), "\xC6\xCD\xCD");
  // the next one was not shown: it comes to the middle
  e.s.Keys("cd<Enter>");
  EXPECT_EQ(e.text().CursorRow, 13);
  EXPECT_EQ(e.s.Cells(13, 9, 21), "CHANGED me to");
  EXPECT_EQ(e.s.Cells(12, 9, 15), "line 29");
}

}  // namespace
}  // namespace scrivon::testing
