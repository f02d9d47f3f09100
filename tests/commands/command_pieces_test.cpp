// The commands on a text whose long lines are pieces and whose lines keep
// their own ends: what each does with the ends, and UNDO of each.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/editor.h"
#include "harness/harness.h"
#include "text/text_display.h"
#include "text/undo.h"

namespace scrivon::testing {
namespace {

// buffer ends: "\r\n" CR LF, "\n" LF, "\x1a\n" continued, "\r\x1a\n" none
constexpr const char* kPieces =
    "aa\r\n"
    "P1\x1a\n"
    "P2\x1a\n"
    "P3\r\n"
    "zz\n";

// an edit session whose text is `marked`, as the reader leaves a file with
// long lines and mixed ends, under auto
class CommandPieces : public ::testing::Test {
 protected:
  // the cursor in the prefix field of the START bar
  void Start(const std::string& marked, LineMarks marks = LineMarks::Own) {
    StartInText(marked, marks);
    s().Keys("<Left>");
    ASSERT_EQ(s().editor().session.edit_mode, EditMode::Line) << s().Screen();
  }

  // the cursor on the START bar
  void StartInText(const std::string& marked, LineMarks marks = LineMarks::Own) {
    s().WriteFile("a.txt", "x\n");
    s().Start({"a.txt"});
    Editor& ed = s().editor();
    ed.profile.SetEditOption(edit_option::kAutoScroll, false);
    ed.session.line_marks = marks;
    LoadText(ed.text.buffer, marked);
    ed.text.first_line_end = PlaceOfLineEnd(ed.text.buffer, kTextStart).end;
    StartUndoHistory(ed.undo, ed.text.buffer);
    RebuildRows(ed, ScreenRow{1}, kTextStart);
  }

  // types into the prefix field of the row (the START bar is row 1, the
  // text's line n row n + 1) and presses Enter
  void Type(int row, const std::string& typed) {
    TextState& t = s().editor().text;
    std::string keys;
    for (int r = t.CursorRow.value(); r < row; ++r) keys += "<Down>";
    for (int r = t.CursorRow.value(); r > row; --r) keys += "<Up>";
    s().Keys(keys + typed + "<Enter>");
  }

  void Undo() { s().Keys("<C-z>"); }

  Session& s() { return *session_; }
  void Fresh() { session_ = std::make_unique<Session>(); }
  std::unique_ptr<Session> session_ = std::make_unique<Session>();
};

struct Entry {
  int row;
  const char* typed;
};

struct PieceCase {
  const char* name;
  std::vector<Entry> entries;
  const char* text;
};

TEST_F(CommandPieces, LineCommandsKeepEachLineWhole) {
  const std::vector<PieceCase> cases = {
      // the pieces around a deleted piece join; the last piece's end stays
      {"D of a middle piece", {{4, "d"}}, "aa\r\nP1\x1a\nP3\r\nzz\n"},
      {"D of the last piece", {{5, "d"}}, "aa\r\nP1\x1a\nP2\r\nzz\n"},
      {"DD from the middle of a long line", {{4, "dd"}, {5, "dd"}}, "aa\r\nP1\r\nzz\n"},
      {"DD through the next line", {{4, "dd"}, {6, "dd"}}, "aa\r\nP1\n"},
      {"D of a first piece", {{3, "d"}}, "aa\r\nP2\x1a\nP3\r\nzz\n"},
      // a copy's last line ends; the line above the target ends first
      {"C of a piece", {{3, "c"}, {6, "a"}}, "aa\r\nP1\x1a\nP2\x1a\nP3\r\nzz\nP1\r\n"},
      {"CC ending on a piece",
       {{3, "cc"}, {4, "cc"}, {2, "a"}},
       "aa\r\nP1\x1a\nP2\r\nP1\x1a\nP2\x1a\nP3\r\nzz\n"},
      {"C below a continued piece", {{6, "c"}, {3, "a"}}, "aa\r\nP1\r\nzz\nP2\x1a\nP3\r\nzz\n"},
      {"CC before its lines",
       {{4, "cc"}, {5, "cc"}, {2, "b"}},
       "P2\x1a\nP3\r\naa\r\nP1\x1a\nP2\x1a\nP3\r\nzz\n"},
      // a move is a copy and a deletion
      {"MM ending on a piece", {{3, "mm"}, {4, "mm"}, {6, "a"}}, "aa\r\nP3\r\nzz\nP1\x1a\nP2\r\n"},
      {"M of a middle piece up", {{4, "m"}, {2, "b"}}, "P2\r\naa\r\nP1\x1a\nP3\r\nzz\n"},
      // pieces gather without a blank, lines with one; the last end stays
      {"G of two pieces", {{3, "g2"}}, "aa\r\nP1P2\x1a\nP3\r\nzz\n"},
      {"GG onto a piece", {{2, "gg"}, {3, "gg"}}, "aa P1\x1a\nP2\x1a\nP3\r\nzz\n"},
      {"GG of a whole line", {{3, "gg"}, {6, "gg"}}, "aa\r\nP1P2P3 zz\n"},
  };
  for (const PieceCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Start(kPieces);
    for (const Entry& e : c.entries) Type(e.row, e.typed);
    EXPECT_EQ(s().Text(), c.text) << s().RowTrimmed(25);
    Undo();
    EXPECT_EQ(s().Text(), kPieces);
  }
}

TEST_F(CommandPieces, PlainEndsAreUnchanged) {
  Start("aa\nbb\ncc\n", LineMarks::Plain);
  Type(3, "d");
  Type(2, "c");
  Type(3, "a");
  EXPECT_EQ(s().Text(), "aa\ncc\naa\n");
}

TEST_F(CommandPieces, GatherCountsCharactersNotEnds) {
  // 120 + 1 + 132 characters make a line of 253: the marks do not count
  const std::string a(120, 'a');
  const std::string b(132, 'b');
  Start(a + "\r\n" + b + "\r\n");
  Type(2, "g2");
  EXPECT_EQ(s().Text(), a + " " + b + "\r\n") << s().RowTrimmed(25);
  Undo();
  Fresh();
  Start(a + "\r\n" + b + "b\r\n");
  Type(2, "g2");
  EXPECT_NE(s().RowTrimmed(25).find("GATHER will exceed maximum line length"), std::string::npos);
}

TEST_F(CommandPieces, ExtractEndsItsLastLine) {
  const std::vector<PieceCase> cases = {
      {"E of a piece", {{3, "e"}}, "P1\r\n"},
      {"EE ending on a piece", {{2, "ee"}, {3, "ee"}}, "aa\r\nP1\r\n"},
  };
  for (const PieceCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Start(kPieces);
    s().Keys("<F2>eopen ext.txt<Enter><F3>");
    for (const Entry& e : c.entries) Type(e.row, e.typed);
    EXPECT_EQ(s().Text(), kPieces);
    s().Keys("<F2>eclose<Enter>");
    EXPECT_EQ(s().ReadFile("ext.txt").substr(0, std::string(c.text).size()), c.text);
  }
}

struct PasteCase {
  const char* name;
  const char* text;
  int row;  // the cursor row (row 1 is the START bar) and column in the line
  int column;
  std::string paste;
  std::string after;
};

TEST_F(CommandPieces, PastedLinesTakeTheEndOfTheLineTheyFollow) {
  const std::string x254(254, 'x');
  const std::vector<PasteCase> cases = {
      // at the start of a last piece the paste goes on the file line
      {"at the start of a piece", "aa\r\nP1\x1a\nP2\r\n", 4, 1, "X\nY",
       "aa\r\nP1\x1a\nX\r\nYP2\r\n"},
      {"at the end of a continued piece", "aa\r\nP1\x1a\nP2\r\n", 3, 3, "X\nY",
       "aa\r\nP1X\r\nY\x1a\nP2\r\n"},
      {"into a line of LF ends", "aa\r\nbb\n", 3, 2, "X\nY", "aa\r\nbX\nYb\n"},
      {"into a last line with no end", "aa\r\nbb\r\x1a\n", 3, 1, "X\nY", "aa\r\nX\r\nYbb\r\x1a\n"},
      {"a long line becomes pieces", "aa\r\n", 2, 1, std::string(300, 'x'),
       x254 + "\x1a\n" + std::string(46, 'x') + "aa\r\n"},
      {"on the END bar below a continued piece", "aa\r\nP1\x1a\n", 4, 1, "Z", "aa\r\nP1\r\nZ\r\n"},
      {"on the START bar", "aa\r\nbb\n", 1, 1, "Z\n", "Z\r\naa\r\nbb\n"},
  };
  for (const PasteCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    StartInText(c.text);
    std::string keys;
    for (int r = 1; r < c.row; ++r) keys += "<Down>";
    for (int i = 1; i < c.column; ++i) keys += "<Right>";
    s().Keys(keys);
    s().Paste(c.paste);
    EXPECT_EQ(s().Text(), c.after) << s().RowTrimmed(25);
    EXPECT_EQ(s().RowTrimmed(25).find("WARNING"), std::string::npos);
    Undo();
    EXPECT_EQ(s().Text(), c.text);
  }
}

TEST_F(CommandPieces, InsertBelowAContinuedPieceEndsItFirst) {
  StartInText(kPieces);
  s().Keys("<Down><Down><F5>new<Enter><Enter>");
  EXPECT_EQ(s().Text(), "aa\r\nP1\r\nnew\r\nP2\x1a\nP3\r\nzz\n") << s().Screen();
  // the line typed, then the end its line took when INSERT opened below it
  Undo();
  EXPECT_EQ(s().Text(), "aa\r\nP1\r\nP2\x1a\nP3\r\nzz\n");
  Undo();
  EXPECT_EQ(s().Text(), kPieces);
}

TEST_F(CommandPieces, MergedLinesKeepTheirEndsAndLongLinesArePieces) {
  StartInText(kPieces);
  WriteHostFile(s().dir() + "/b.txt", std::string(300, 'x') + "\ncr\r\nlast");
  s().Keys("<Down><Down><F2>merge b.txt<Enter>");
  // the continued line above ends first; a last line without an end takes
  // the end of the line before it
  EXPECT_EQ(s().Text(), "aa\r\nP1\r\n" + std::string(254, 'x') + "\x1a\n" + std::string(46, 'x') +
                            "\ncr\r\nlast\r\nP2\x1a\nP3\r\nzz\n");
  EXPECT_EQ(s().RowTrimmed(25), "Long lines are shown in pieces of 254 columns.");
  s().Keys("<F2>");
  Undo();
  EXPECT_EQ(s().Text(), kPieces);
}

TEST_F(CommandPieces, SearchAndChangeStayInsideEachPiece) {
  const std::string first = std::string(250, 'a') + "wxyz";
  const std::string marked = first + "\x1a\nABC\r\n";
  StartInText(marked);
  // the piece ends between "z" and "A"
  s().Keys("<F2>cf /zA/-/ *<Enter>");
  EXPECT_NE(s().RowTrimmed(25).find("NOT found"), std::string::npos) << s().RowTrimmed(25);
  EXPECT_EQ(s().Text(), marked);
  s().Keys("cf /z/Z/ *<Enter>");
  s().Keys("cf /AB/ab/ *<Enter>");
  const std::string changed = std::string(250, 'a') + "wxyZ\x1a\nabC\r\n";
  EXPECT_EQ(s().Text(), changed) << s().RowTrimmed(25);
  Undo();
  Undo();
  EXPECT_EQ(s().Text(), marked);
}

TEST_F(CommandPieces, LinesPutAboveAnOpenOutputLineEndItFirst) {
  // PUT ends on a continued piece: the output's line stays open, and the
  // text's first line goes on with it until lines go in above it
  const std::string file = std::string(300, 'x') + "\r\nend\r\n";
  const std::string ended =
      std::string(254, 'x') + "\r\nZ\r\n" + std::string(46, 'x') + "\r\nend\r\n";
  for (const char* how : {"paste", "merge"}) {
    SCOPED_TRACE(how);
    Fresh();
    s().SetEnv("SCRIVON_EOL", "auto");
    s().WriteFile("a.txt", file);
    WriteHostFile(s().dir() + "/z.txt", "Z\r\n");
    s().Start({"a.txt"});
    s().Keys("<F2>put 1<Enter><F2>");
    ASSERT_TRUE(s().editor().text.continues_output) << s().Screen();
    if (std::string(how) == "paste") {
      s().Keys("<C-Home>");
      s().Paste("Z\n");
      s().Keys("<F2>");
    } else {
      s().Keys("<C-Home><F2>merge z.txt<Enter>");
    }
    s().Keys("end<Enter>");
    s().Finish();
    EXPECT_EQ(s().ReadFile("a.txt"), ended);
  }
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\r' || c == '\n') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

TEST_F(CommandPieces, ReformReadsALongLineWholeAndMakesRealEnds) {
  // the piece ends inside "wxyzABC"
  std::string first;
  for (int i = 0; i < 50; ++i) first += "abcd ";
  first += "wxyz";
  ASSERT_EQ(first.size(), 254u);
  const std::string marked = "intro here\r\n" + first + "\x1a\nABC more words\r\n\r\nnext\r\n";
  StartInText(marked);
  Profile& p = s().editor().profile;
  p.SetByte(profile_offset::kLeftMargin, 1);
  p.SetByte(profile_offset::kRightMargin, 60);
  p.SetByte(profile_offset::kParaIndent, 0);
  p.SetByte(profile_offset::kFormatMode, format_mode::kFill);
  s().Keys("<Down><F1><F9>");
  const std::string text = s().Text();
  const size_t paragraph_end = text.find("\r\n\r\nnext\r\n");
  ASSERT_NE(paragraph_end, std::string::npos) << text;
  EXPECT_EQ(paragraph_end + 10, text.size());
  const std::string paragraph = text.substr(0, paragraph_end + 2);
  EXPECT_EQ(Words(paragraph), Words("intro here " + first + "ABC more words"));
  // every line made ends CR LF, none is continued, none passes the margin
  size_t start = 0;
  while (start < paragraph.size()) {
    const size_t end = paragraph.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - start, 60u);
    EXPECT_EQ(paragraph.substr(start, end - start).find_first_of("\r\n\x1a"), std::string::npos);
    start = end + 2;
  }
  Undo();
  EXPECT_EQ(s().Text(), marked);
}

}  // namespace
}  // namespace scrivon::testing
