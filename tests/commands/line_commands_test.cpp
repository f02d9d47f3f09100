/*
 * Types line commands into the prefix column of a scripted edit session and checks the text, row
 * 25, the prefix cells and the pending flags that result. Start opens a.txt with the cursor in a
 * prefix field; Beside finds the row that shows a line and hands it to Type, which moves there and
 * enters the command. Expected texts are built from line numbers with Range, Join and Kept, so a
 * case states which lines remain and in what order. Pending entries live in the fixture's session,
 * so a test that loops over cases calls Fresh and then Start for each one.
 */
#include "commands/line_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/editor.h"
#include "harness/harness.h"
#include "screen/function_keys.h"
#include "text/window.h"

namespace scrivon::testing {
namespace {

// "line 1" .. "line n", each ended by CR LF as in a file
std::string Lines(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "line " + std::to_string(i) + "\r\n";
  return s;
}

// the buffer text made of these numbered lines
std::string Kept(const std::vector<int>& numbers) {
  // Lines end in LF alone here, unlike those of Lines, because the buffer holds the text without
  // its CRs.
  std::string s;
  for (int i : numbers) s += "line " + std::to_string(i) + "\n";
  return s;
}

// Both ends are included, so Range(4, 6) gives 4, 5, 6; a start above the end gives an empty
// vector.
std::vector<int> Range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

// Appends the parts as they come, without sorting or removing repeats, which is how a copy is
// written down: Join({Range(1, 3), {2}}) gives 1, 2, 3, 2.
std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

// an edit session on a.txt with the cursor in the prefix field of row 1
class LineCommands : public ::testing::Test {
 protected:
  // The file has to exist before the session opens it. A failed ASSERT leaves just this helper,
  // not the test that called it, so later failures in the same test may follow from the first.
  void Start(const std::string& content) {
    s().WriteFile("a.txt", content);
    s().Start({"a.txt"});
    s().editor().profile.SetEditOption(edit_option::kAutoScroll, false);
    s().Keys("<Left>");
    ASSERT_EQ(s().editor().session.edit_mode, EditMode::Line) << s().Screen();
    s().Tones();
  }

  TextState& text() { return s().editor().text; }
  const PendingCommands& pending() { return s().editor().commands.line_commands.pending; }
  bool CancelEnabled() { return FunctionEnabled(s().editor(), FunctionId::CancelLines); }

  // Works out the key presses from where the cursor is now: from row 4 to row 6 it sends two
  // Downs. At most one of the two loops adds keys, and both run before a key is sent, so CursorRow
  // does not change under them. The check at the end catches a row the cursor did not reach.
  void GoTo(int row) {
    std::string keys;
    for (int r = text().CursorRow.value(); r < row; ++r) keys += "<Down>";
    for (int r = text().CursorRow.value(); r > row; --r) keys += "<Up>";
    if (!keys.empty()) s().Keys(keys);
    ASSERT_EQ(text().CursorRow, row) << s().Screen();
  }

  // types into the prefix field of the row and presses Enter
  void Type(int row, const std::string& typed) {
    // GoTo presses just Up and Down, so the session must already be in Line mode; otherwise the
    // characters would land in the text instead of the prefix.
    GoTo(row);
    s().Keys(typed + "<Enter>");
  }

  // the row that shows the line (with the window at the top, line n is on
  // row n + 1); 0 when none
  int RowOf(const std::string& line) {
    // Row 25 is left out because it carries messages and key labels, not text. The line must be in
    // the window to be found.
    for (int r = 1; r <= (kScreenRows - 1); ++r) {
      const std::string cells = s().Cells(r, 9, 9 + static_cast<int>(line.size()));
      if (cells == line + " ") return r;
    }
    return 0;
  }
  void Beside(const std::string& line, const std::string& typed) {
    const int row = RowOf(line);
    ASSERT_NE(row, 0) << line << "\n" << s().Screen();
    Type(row, typed);
  }

  std::string Text() { return s().Text(); }
  std::string Row25() { return s().RowTrimmed(25); }
  // Looks for a part of the row, so the tables can leave out what stands before the message, and a
  // search for "ERROR" covers every message that contains that word.
  bool Shows(const std::string& message) { return Row25().find(message) != std::string::npos; }
  // Eight cells: an untouched prefix is seven dots and the \xBA bar, the string the tests compare
  // with.
  std::string Prefix(int row) { return s().Cells(row, 1, 8); }

  Session& s() { return *session_; }
  // a new program for the next case of a table
  void Fresh() { session_ = std::make_unique<Session>(); }

  // Built with the fixture so that a test with a single case needs no Fresh. When Fresh replaces
  // it, the old session is destroyed, and references taken earlier from text() or pending() must
  // not be used again.
  std::unique_ptr<Session> session_ = std::make_unique<Session>();
};

// ---------------------------------------------------------------------------
// single-line commands and their counts

struct RangeCase {
  const char* name;
  // A screen row, not a line number: with ten lines, row 1 is the START bar, line n is on row n +
  // 1 and the END bar is on row 12.
  int row;
  const char* typed;
  std::vector<int> kept;
  const char* message;  // nullptr: none
};

TEST_F(LineCommands, DeleteTakesItsCountAndBars) {
  const std::vector<RangeCase> cases = {
      {"one line", 4, "d", Join({Range(1, 2), Range(4, 10)}), nullptr},
      {"count joined", 4, "d3", Join({Range(1, 2), Range(6, 10)}), nullptr},
      {"count apart", 4, "D 3", Join({Range(1, 2), Range(6, 10)}), nullptr},
      {"plus sign", 4, "D+2", Join({Range(1, 2), Range(5, 10)}), nullptr},
      {"negative count", 6, "D -3", Join({Range(1, 2), Range(6, 10)}), nullptr},
      {"negative past the start", 4, "D -9", Range(4, 10), nullptr},
      {"star", 8, "D *", Range(1, 6), nullptr},
      {"negative star", 4, "D-*", Range(4, 10), nullptr},
      {"count past the end", 9, "D 20", Range(1, 7), nullptr},
      {"count of 0 as star", 9, "D 0", Range(1, 7), nullptr},
      {"negative on the first line", 2, "D -1", Range(1, 10),
       "Block boundary extends past start of text."},
      {"negative on the START bar", 1, "D -1", Range(1, 10),
       "Block boundary extends past start of text."},
      {"on the START bar", 1, "D", Range(2, 10), nullptr},
      {"on the END bar", 12, "D", Range(1, 10), "Block boundary extends past end of text."},
      {"bad count", 4, "D x", Range(1, 10), "INVALID count value."},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Start(Lines(10));
    Type(c.row, c.typed);
    EXPECT_EQ(Text(), Kept(c.kept)) << s().Screen();
    if (c.message != nullptr) {
      EXPECT_TRUE(Shows(c.message)) << Row25();
    } else {
      // A command that ran must also leave nothing pending, or its entry could pair with a later
      // one.
      EXPECT_FALSE(Shows("ERROR")) << Row25();
      EXPECT_EQ(pending().flags, 0);
      EXPECT_FALSE(CancelEnabled());
    }
  }
}

TEST_F(LineCommands, DeleteKeepsTheCursorRowAndRedrawsTheText) {
  Start(Lines(30));
  Type(6, "dd");
  // One "dd" is half a block: it deletes nothing, keeps its letters on the screen and enables the
  // cancel function until its partner is entered.
  EXPECT_EQ(Prefix(6).substr(0, 2), "dd");
  EXPECT_TRUE(pending().Has(pending_flag::kCommandsPending));
  EXPECT_TRUE(CancelEnabled());
  Type(9, "dd");
  EXPECT_EQ(Text(), Kept(Join({Range(1, 4), Range(9, 30)})));
  // the rows from the anchor show the text as it is now, with plain prefixes
  EXPECT_EQ(s().Cells(6, 9, 14), "line 9");
  EXPECT_EQ(Prefix(6), ".......\xBA");
  EXPECT_EQ(Prefix(9), ".......\xBA");
  // the Enter that ended the entry went on from the row above the anchor
  EXPECT_EQ(text().CursorRow, 6);
  EXPECT_TRUE(text().buffer.TextModified());
}

// ---------------------------------------------------------------------------
// blocks, destinations and copies

struct Entry {
  // "START" and "END" stand for the bars, which the loops reach by row number because RowOf looks
  // for line text. The rejection test handles just "START", so "END" in its table would be looked
  // up as a line and fail.
  const char* beside;  // the line it is typed beside
  const char* typed;
};

struct CopyCase {
  const char* name;
  std::vector<Entry> entries;
  // The numbers of the lines expected afterwards, in order; a copied line appears twice, a moved
  // one once in its new place.
  std::vector<int> kept;
};

TEST_F(LineCommands, CopiesAndMovesReachTheirDestination) {
  const std::vector<CopyCase> cases = {
      {"block after line 20",
       {{"line 9", "cc"}, {"line 5", "cc"}, {"line 20", "a"}},
       Join({Range(1, 20), Range(5, 9), Range(21, 22)})},
      {"destination first", {{"line 2", "A"}, {"line 5", "C"}}, Join({{1, 2, 5}, Range(3, 22)})},
      {"after the next line",
       {{"line 5", "c"}, {"line 6", "a"}},
       Join({Range(1, 6), {5}, Range(7, 22)})},
      // typing on a prefix replaces its entry, so the START bar (which
      // stands for the first line) puts a second entry on line 1
      {"before itself", {{"START", "b"}, {"line 1", "c"}}, Join({{1}, Range(1, 22)})},
      {"after itself", {{"line 1", "c"}, {"START", "a"}}, Join({{1}, Range(1, 22)})},
      {"with a count",
       {{"line 2", "c3"}, {"line 8", "a"}},
       Join({Range(1, 8), Range(2, 4), Range(9, 22)})},
      {"move down",
       {{"line 2", "m"}, {"line 5", "a"}},
       Join({{1}, Range(3, 5), {2}, Range(6, 22)})},
      {"move a block up",
       {{"line 7", "mm"}, {"line 8", "mm"}, {"line 3", "b"}},
       Join({Range(1, 2), {7, 8}, Range(3, 6), Range(9, 22)})},
      {"copy to the end",
       {{"line 1", "cc"}, {"line 2", "cc"}, {"END", "a"}},
       Join({Range(1, 22), {1, 2}})},
      {"everything between the bars", {{"START", "dd"}, {"END", "dd"}}, {}},
      {"START bar stands for the first line",
       {{"START", "cc"}, {"line 2", "cc"}, {"line 4", "a"}},
       Join({Range(1, 4), {1, 2}, Range(5, 22)})},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    // 22 lines and the two bars fill rows 1 to 24, so each line can be reached without scrolling
    // and the END bar is on row 24, which the "END" entries count on.
    Start(Lines(22));
    for (const Entry& e : c.entries) {
      const std::string beside = e.beside;
      if (beside == "START") {
        Type(1, e.typed);
      } else if (beside == "END") {
        Type(24, e.typed);
      } else {
        Beside(beside, e.typed);
      }
    }
    EXPECT_EQ(Text(), Kept(c.kept)) << Row25();
    EXPECT_FALSE(Shows("ERROR")) << Row25();
    // A finished copy or move uses up both its source and its destination entries.
    EXPECT_EQ(pending().flags, 0);
  }
}

struct RejectCase {
  const char* name;
  std::vector<Entry> entries;  // the last is rejected
  const char* message;
};

TEST_F(LineCommands, EntriesAreCheckedInOrder) {
  const std::vector<RejectCase> cases = {
      {"digit first", {{"line 3", "5"}}, "Line command NOT recognized."},
      {"sign first", {{"line 3", "-D"}}, "Line command NOT recognized."},
      {"unknown verb", {{"line 3", "H"}}, "Line command NOT recognized."},
      {"word too long", {{"line 3", "DDD"}}, "Line command NOT recognized."},
      {"block with a count", {{"line 3", "DD 3"}}, "Count NOT allowed with this sub-command."},
      {"block with a star", {{"line 3", "CC*"}}, "Count NOT allowed with this sub-command."},
      {"COLUMN with a count", {{"line 3", "COL 2"}}, "Count NOT allowed with this sub-command."},
      {"print block with a count",
       {{"line 3", "PP 2"}},
       "Count NOT allowed with this sub-command."},
      {"format after a destination",
       {{"line 2", "a"}, {"line 8", "f"}},
       "Destination NOT allowed with this line command."},
      {"destination for a print block",
       {{"line 2", "pp"}, {"line 8", "b"}},
       "Destination NOT allowed with this line command."},
      {"two format blocks",
       {{"line 2", "ff"}, {"line 8", "jj"}},
       "Sub-command verb CONFLICTS with existing command."},
      {"centre inside a print block",
       {{"line 2", "pp"}, {"line 8", "k"}},
       "Sub-command ALREADY defined."},
      {"the START bar and line 1",
       {{"line 1", "cc"}, {"START", "cc"}},
       "Source and destination OVERLAP."},
      {"a second verb",
       {{"line 5", "cc"}, {"line 9", "dd"}},
       "Sub-command verb CONFLICTS with existing command."},
      {"delete after a destination",
       {{"line 2", "a"}, {"line 8", "d"}},
       "Destination NOT allowed with this line command."},
      {"destination for a delete block",
       {{"line 2", "dd"}, {"line 8", "a"}},
       "Destination NOT allowed with this line command."},
      {"two destinations", {{"line 2", "a"}, {"line 8", "b"}}, "Destination is ALREADY defined."},
      {"two sources", {{"line 2", "c"}, {"line 8", "m"}}, "Sub-command ALREADY defined."},
      {"third block line",
       {{"line 2", "cc"}, {"line 4", "cc"}, {"line 8", "cc"}},
       "Sub-command ALREADY defined."},
      {"move onto its own block",
       {{"line 3", "mm"}, {"line 5", "mm"}, {"line 4", "a"}},
       "Destination OVERLAPS data block."},
  };
  for (const RejectCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Start(Lines(12));
    const std::string before = Text();
    for (const Entry& e : c.entries) {
      const std::string beside = e.beside;
      if (beside == "START") {
        Type(1, e.typed);
      } else {
        Beside(beside, e.typed);
      }
    }
    EXPECT_TRUE(Shows(c.message)) << Row25();
    EXPECT_EQ(Text(), before);
    const std::string last = c.entries.back().beside;
    const int row = last == "START" ? 1 : RowOf(last);
    // The message is a char pointer, so it is turned into a string first; comparing it directly
    // with the literal would compare addresses.
    if (std::string(c.message) != "Destination OVERLAPS data block.") {
      // a rejected prefix goes back to its dots; what was pending stays
      EXPECT_EQ(Prefix(row), ".......\xBA");
      EXPECT_NE(RowAt(s().editor(), ScreenRow{row}).prefix->attribute, 5);
      // Entries before the last were accepted and must still be pending, while a case with a
      // single rejected entry must leave no flags at all.
      EXPECT_EQ(pending().flags != 0, c.entries.size() > 1);
    } else {
      // an execution error leaves every entry pending
      EXPECT_EQ(pending().flags & 0x70, 0x70);
    }
  }
}

TEST_F(LineCommands, ShowsScaleAboveTheLineAndRefusesCommandsOnIt) {
  Start(Lines(12));
  Beside("line 3", "co");
  EXPECT_EQ(RowAt(s().editor(), ScreenRow{4}).line, &text().ScaleLine);
  EXPECT_EQ(s().Cells(5, 9, 14), "line 3");
  EXPECT_EQ(pending().flags, 0);
  Type(4, "d");
  EXPECT_TRUE(Shows("Requested function is NOT ALLOWED on this line.")) << Row25();
  EXPECT_EQ(Text(), Kept(Range(1, 12)));
}

TEST_F(LineCommands, RetypingAPendingPrefixReplacesItsEntry) {
  Start(Lines(12));
  Beside("line 5", "cc");
  // the field keeps its text for editing; typing over it cancels the entry
  // first, so this is one CC, not two
  EXPECT_EQ(Prefix(6).substr(0, 2), "cc");
  Beside("line 5", "cc");
  // Just the source flag may be set within this mask. A second "cc" counted as the other end of a
  // block would add a flag here.
  EXPECT_EQ(pending().flags & 0x70, pending_flag::kSourceSlot);
  // typed over, "cc" becomes "dc", which is no command
  Beside("line 5", "d");
  EXPECT_TRUE(Shows("Line command NOT recognized.")) << Row25();
  // The old entry was cancelled when its field was typed over, so rejecting "dc" leaves nothing
  // pending. This differs from a rejection beside another line, where the earlier entry stays.
  EXPECT_EQ(pending().flags, 0);
  EXPECT_EQ(Prefix(6), ".......\xBA");
  Beside("line 5", "cc");
  EXPECT_FALSE(Shows("ERROR")) << Row25();
  Beside("line 7", "cc");
  Beside("line 10", "a");
  EXPECT_EQ(Text(), Kept(Join({Range(1, 10), Range(5, 7), Range(11, 12)})));
}

TEST_F(LineCommands, RepeatCopyKeepsItsSourceUntilCancel) {
  Start(Lines(22));
  Beside("line 2", "cr");
  Beside("line 10", "a");
  EXPECT_EQ(Text(), Kept(Join({Range(1, 10), {2}, Range(11, 22)})));
  // the source is still pending and shows beside its line
  EXPECT_TRUE(pending().Has(pending_flag::kSourceSlot));
  EXPECT_FALSE(pending().Has(pending_flag::kDestinationSlot));
  EXPECT_EQ(Prefix(RowOf("line 2")).substr(0, 2), "cr");
  Beside("line 20", "a");
  EXPECT_EQ(Text(), Kept(Join({Range(1, 10), {2}, Range(11, 20), {2}, Range(21, 22)})));
  EXPECT_TRUE(CancelEnabled());

  s().Keys("<F1><F2>");
  EXPECT_EQ(pending().flags, 0);
  EXPECT_FALSE(CancelEnabled());
  EXPECT_EQ(s().editor().ui.CurrentKeySet, 0);
  const int row = RowOf("line 2");
  ASSERT_NE(row, 0);
  EXPECT_EQ(Prefix(row), ".......\xBA");
  // a destination alone copies nothing
  Beside("line 5", "a");
  EXPECT_EQ(Text(), Kept(Join({Range(1, 10), {2}, Range(11, 20), {2}, Range(21, 22)})));
  EXPECT_TRUE(pending().Has(pending_flag::kDestinationSlot));
}

TEST_F(LineCommands, CopyNeedsTheMinimumFreeSpaceBesidesItsLines) {
  // lines of 61 bytes with their line feeds, as many as the buffer reads
  std::string content;
  // The letter changes from line to line, so a copy that took the wrong lines would differ from
  // the expected text.
  for (int i = 0; i < 1100; ++i) content += std::string(60, 'a' + i % 26) + "\r\n";
  Start(content);
  const TextBuffer& buf = text().buffer;
  ASSERT_GT(buf.free_space, MinimumFree);
  // The division rounds down, so copying this many lines leaves at least MinimumFree bytes, and
  // one more would not. With 200 bytes above the minimum, 3 lines take 183 and fit, while 4 would
  // take 244.
  const int fits = (buf.free_space - MinimumFree) / 61;
  // Makes sure the text has more lines than the larger count below, or the count would be cut at
  // the end of the text and the refusal not reached.
  ASSERT_GT(buf.text_end / 61, fits + 1);
  const std::string before = Text();

  Type(1, "b");
  Type(2, "c " + std::to_string(fits + 1));
  EXPECT_TRUE(Shows("NOT enough free space for this operation. Request cancelled.")) << Row25();
  EXPECT_EQ(Text(), before);
  EXPECT_EQ(pending().flags, 0);

  Type(1, "b");
  Type(2, "c " + std::to_string(fits));
  EXPECT_FALSE(Shows("ERROR")) << Row25();
  EXPECT_EQ(Text(), before.substr(0, fits * 61) + before);
}

// ---------------------------------------------------------------------------
// entries keep their lines while the window and the text change

TEST_F(LineCommands, PendingEntriesSurviveScrollingAndLineEdits) {
  Start(Lines(60));
  Beside("line 5", "cc");
  s().Keys("<PgDn><PgDn>");
  // Confirms that the entry's line has left the window, so the "cc" seen after scrolling back was
  // kept with the line and not merely left on the screen.
  EXPECT_EQ(RowOf("line 5"), 0);
  s().Keys("<C-PgUp>");
  const int row = RowOf("line 5");
  ASSERT_NE(row, 0);
  EXPECT_EQ(Prefix(row).substr(0, 2), "cc");

  // a longer line 2 and a deleted line 3 above the entry
  GoTo(RowOf("line 2"));
  s().Keys("<C-Home>");
  ASSERT_EQ(s().editor().session.edit_mode, EditMode::Text);
  s().Keys("<Right><Right><Right><Right><Right><Right>xyz<Down><F6>");
  ASSERT_EQ(s().Cells(4, 9, 14), "line 4") << s().Screen();
  s().Keys("<Home><Left>");
  ASSERT_EQ(s().editor().session.edit_mode, EditMode::Line);
  Beside("line 7", "cc");
  Beside("line 9", "a");
  EXPECT_EQ(Text(), "line 1\nline 2xyz\n" + Kept(Join({Range(4, 9), Range(5, 7), Range(10, 60)})));
}

TEST_F(LineCommands, EntryFollowsItsLineWhenALineGoesInAboveIt) {
  Start(Lines(30));
  Beside("line 5", "cc");
  // line 2 deleted, then put back above line 5
  GoTo(RowOf("line 2"));
  s().Keys("<Right><F6>");
  GoTo(RowOf("line 5"));
  s().Keys("<F1><F6>");
  ASSERT_EQ(Text().substr(0, 28), "line 1\nline 3\nline 4\nline 2\n") << s().Screen();
  s().Keys("<Home><Left>");
  ASSERT_EQ(s().editor().session.edit_mode, EditMode::Line);
  Beside("line 7", "cc");
  Beside("line 20", "a");
  EXPECT_EQ(Text(), Kept(Join({{1, 3, 4, 2}, Range(5, 20), Range(5, 7), Range(21, 30)})));
}

// ---------------------------------------------------------------------------
// gather, case and tabs

TEST_F(LineCommands, GatherJoinsLinesBelowTheLineLimit) {
  struct Case {
    int first_length;
    int second_length;
    bool joined;
  };
  // the two lines take first + 1 + second + 1 bytes
  for (const Case& c : std::vector<Case>{{126, 126, true}, {126, 127, false}, {127, 127, false}}) {
    // Joining turns the first line's end into a blank, so the total stays the same: 126 + 126 + 2
    // = 254 is joined, while 255 and 256 are refused.
    SCOPED_TRACE(c.first_length + c.second_length + 2);
    Fresh();
    const std::string a(c.first_length, 'a');
    const std::string b(c.second_length, 'b');
    Start(a + "\r\n" + b + "\r\n");
    // the END bar as the block's end stands for the end of the text
    Type(2, "gg");
    // Two lines put the END bar on row 4. Rows are given as numbers because lines this long do not
    // fit on the screen, so RowOf could not match them.
    Type(4, "gg");
    if (c.joined) {
      EXPECT_EQ(Text(), a + " " + b + "\n");
    } else {
      EXPECT_EQ(Text(), a + "\n" + b + "\n");
      EXPECT_TRUE(Shows("GATHER will exceed maximum line length. Request cancelled.")) << Row25();
      EXPECT_EQ(pending().flags, 0);
    }
  }
}

TEST_F(LineCommands, GatherCaseAndTabsWorkOnTheirLines) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<Entry> entries;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"gather two", "ab\r\ncd\r\nef\r\n", {{"ab", "G 2"}}, "ab cd\nef\n"},
      {"lower", "Ab Cd\r\nXY z\r\nQ\r\n", {{"Ab Cd", "l2"}}, "ab cd\nxy z\nQ\n"},
      {"upper block", "a1\r\nb\xe4\r\nc\r\n", {{"a1", "uu"}, {"c", "uu"}}, "A1\nB\xe4\nC\n"},
      {"tabs", "a\tb\r\n\tx\r\n", {{"a", "t *"}}, "a       b\n        x\n"},
      // 40 tabs would take 320 columns: the line is left as it is
      {"tabs too wide",
       "a\r\n" + std::string(40, '\t') + "x\r\n",
       {{"a", "t2"}},
       "a\n" + std::string(40, '\t') + "x\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Start(c.content);
    for (const Entry& e : c.entries) Beside(e.beside, e.typed);
    EXPECT_EQ(Text(), c.text) << Row25();
  }
}

// ---------------------------------------------------------------------------
// the extract file

TEST_F(LineCommands, ExtractWritesLinesWithCarriageReturns) {
  // Set before Start so that the program has it from the beginning; the CR LF ends expected in
  // ext.txt depend on it.
  s().SetEnv("SCRIVON_EOL", "crlf");
  Start(Lines(8));
  Beside("line 2", "e");
  EXPECT_TRUE(Shows("EXTRACT file is NOT open. Request cancelled")) << Row25();
  EXPECT_EQ(pending().flags, 0);

  s().Keys("<F2>eopen ext.txt<Enter><F3>");
  ASSERT_EQ(s().editor().session.edit_mode, EditMode::Line) << s().Screen();
  Beside("line 2", "e");
  Beside("line 4", "ee");
  Beside("line 6", "ee");
  Beside("line 8", "E -1");
  EXPECT_EQ(Text(), Kept(Range(1, 8)));
  // The file is read back after it is closed, and its last byte is then the \x1a end mark.
  s().Keys("<F2>eclose<Enter>");
  EXPECT_EQ(s().ReadFile("ext.txt"), "line 2\r\nline 4\r\nline 5\r\nline 6\r\nline 8\r\n\x1a");
}

}  // namespace
}  // namespace scrivon::testing
