// The pieces of a long line and each line's own end, as the editing sees
// them: the buffer holds the ends' marks, the records never do.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "harness/harness.h"
#include "text/line_ends.h"
#include "text/text_display.h"
#include "text/undo.h"
#include "text/window.h"

namespace scrivon::testing {
namespace {

// "~" stands for the continued mark (0x1A LF), "!" for the end of a last
// line that has none (CR 0x1A LF), "|" for CR LF
std::string Marked(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '~') {
      out += "\x1A\n";
    } else if (c == '!') {
      out += "\r\x1A\n";
    } else if (c == '|') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string Text(Session& s) {
  const TextBuffer& buf = s.editor().text.buffer;
  return std::string(buf.View().begin(), buf.View().end());
}

// a session over a text of marked lines under the own line ends, shown
// from its start, the cursor on the first line
void Open(Session& s, std::string_view marked) {
  s.WriteFile("a.txt", "x\r\n");
  s.Start({"a.txt"});
  Editor& ed = s.editor();
  ed.session.line_marks = LineMarks::Own;
  LoadText(ed.text.buffer, Marked(marked));
  StartUndoHistory(ed.undo, ed.text.buffer);
  RebuildRows(ed, ScreenRow{1}, kTextStart);
  s.Keys("<Down>");
}

// presses UNDO until the text is `before` again, at most `most` times; how
// many it took
int UndoUntil(Session& s, const std::string& before, int most) {
  for (int i = 1; i <= most; ++i) {
    s.Keys("<C-z>");
    if (Text(s) == before) return i;
  }
  return 0;
}

struct EditCase {
  const char* name;
  const char* text;
  const char* keys;  // from column 1 of the first line
  const char* expected;
};

void RunEdits(std::span<const EditCase> cases) {
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    Open(s, c.text);
    s.Keys(c.keys);
    CommitWindow(s.editor());
    EXPECT_EQ(Text(s), Marked(c.expected)) << s.Screen();
    // UNDO gives back exactly the bytes there were, marks and all
    EXPECT_NE(UndoUntil(s, Marked(c.text), 3), 0) << s.Screen();
  }
}

TEST(LinePieces, TypingInsideAPieceKeepsItsEndAndItsTrailingBlanks) {
  const EditCase cases[] = {
      {"overtype in the first piece", "one~two~three|last|", "X<Down>", "Xne~two~three|last|"},
      {"overtype in a middle piece", "one~two~three|last|", "<Down>X<Down>", "one~Xwo~three|last|"},
      {"insert in the last piece", "one~two~three|last|", "<Down><Down><Ins>X<Down>",
       "one~two~Xthree|last|"},
      {"a piece ending in blanks and a tab", "one \t ~two|", "X<Down>", "Xne \t ~two|"},
      {"delete in a piece", "one  ~two|", "<Del><Down>", "ne  ~two|"},
      // a real end strips the blanks a changed line ends with, as always
      {"the last piece's blanks", "one~two  |z|", "<Down>X<Down>", "one~Xwo|z|"},
      {"past the end of a piece", "ab~cd|", "<Right><Right><Right>X<Down>", "ab X~cd|"},
  };
  RunEdits(cases);
}

TEST(LinePieces, SplitGivesTheLeftPartTheLinesRealEnd) {
  const EditCase cases[] = {
      {"inside a continued piece", "ab~cd|z\n", "<Right><F7>", "a|b~cd|z\n"},
      {"inside the last piece", "ab~cd|z\n", "<Down><Right><F7>", "ab~c|d|z\n"},
      {"an LF line", "ab\ncd|", "<Right><F7>", "a\nb\ncd|"},
      {"a long last line without an end", "x|ab~cd!", "<Down><Right><F7>", "x|a|b~cd!"},
      {"its last piece", "x|ab~cd!", "<Down><Down><Right><F7>", "x|ab~c|d!"},
      {"the text's only line, without an end", "ab!", "<Right><F7>", "a\nb!"},
  };
  RunEdits(cases);
}

TEST(LinePieces, InputBelowAPieceEndsItThere) {
  const EditCase cases[] = {
      {"a line typed between pieces", "ab~cd|z\n", "<F5>new<Enter><Enter>", "ab|new|cd|z\n"},
      {"a line typed after the last line without an end", "x|ab!", "<Down><F5>new<Enter><Enter>",
       "x|ab|new|"},
      {"after an LF line", "x\nab|", "<F5>new<Enter><Enter>", "x\nnew\nab|"},
  };
  RunEdits(cases);
  // an INPUT line left empty changes nothing
  Session s;
  Open(s, "ab~cd|");
  s.Keys("<F5><Enter>");
  CommitWindow(s.editor());
  EXPECT_EQ(Text(s), Marked("ab~cd|"));
}

TEST(LinePieces, DeletingAPieceGivesTheLineAboveItsEnd) {
  const EditCase cases[] = {
      {"a middle piece", "a~b~c|z\n", "<Down><F6>", "a~c|z\n"},
      {"the last piece", "a~b~c|z\n", "<Down><Down><F6>", "a~b|z\n"},
      {"the last piece of a last line without an end", "z\na~b!", "<Down><Down><F6>", "z\na!"},
      {"the first piece", "z\na~b|", "<Down><F6>", "z\nb|"},
  };
  RunEdits(cases);
}

TEST(LinePieces, UndeleGivesAPieceItsRealEnd) {
  const EditCase cases[] = {
      // b goes above z with the real end of the line it came from
      {"above a line of its own", "a~b~c|z\n", "<Down><F6><Down><F1><F6>", "a~c|b|z\n"},
      // above a piece: the piece above ends there first
      {"between pieces", "a~b~c|z\n", "<Down><F6><F1><F6>", "a|b|c|z\n"},
      {"a piece of a last line without an end", "z|a~b!", "<Down><Down><F6><Up><F1><F6>", "z|b|a!"},
  };
  RunEdits(cases);
}

TEST(LinePieces, InsertingInAFullPiecePushesIntoTheNext) {
  const std::string full = std::string(252, 'a') + "yz";
  const std::string bees(254, 'b');
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"into the next piece", full + "~c|", "X" + std::string(252, 'a') + "~yzc|"},
      {"on through a full piece", full + "~" + bees + "~c|",
       "X" + std::string(252, 'a') + "~yz" + std::string(252, 'b') + "~bbc|"},
      {"a last piece grows a new one", full + "~" + bees + "|z\n",
       "X" + std::string(252, 'a') + "~yz" + std::string(252, 'b') + "~bb|z\n"},
      // the rest of the line still in the input: a piece continued into it
      {"the text's last piece continued", full + "~", "X" + std::string(252, 'a') + "~yz~"},
      // a blank at a piece's end is text: pushed on, never dropped
      {"a piece ending in blanks", std::string(252, 'a') + "  ~c|",
       "X" + std::string(252, 'a') + "~  c|"},
      {"a blank before its last column", std::string(252, 'a') + " y~c|",
       "X" + std::string(252, 'a') + "~ yc|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    Open(s, c.text);
    s.Keys("<Ins>X<Down>");
    CommitWindow(s.editor());
    EXPECT_EQ(Text(s), Marked(c.expected));
    EXPECT_NE(UndoUntil(s, Marked(c.text), 3), 0) << s.Screen();
  }
  // overtyping the last column of a full piece goes on in the next piece
  {
    Session s;
    Open(s, std::string(254, 'a') + "~cd|");
    for (int i = 0; i < 253; ++i) s.Keys("<Right>");
    s.Keys("XY<Down>");
    CommitWindow(s.editor());
    EXPECT_EQ(Text(s), Marked(std::string(253, 'a') + "X~Yd|")) << s.Screen();
  }
  // a full line with a real end is full, as always
  Session s;
  Open(s, full + "|c|");
  s.Keys("<Ins>X<Down>");
  EXPECT_EQ(Text(s), Marked(full + "|c|"));
}

TEST(LinePieces, AnInputLineThatOverflowsGoesOnInTheNext) {
  Session s;
  Open(s, "x|z\n");
  s.Keys("<F5>" + std::string(253, 'a') + "bc<Enter><Enter>");
  CommitWindow(s.editor());
  EXPECT_EQ(Text(s), Marked("x|" + std::string(253, 'a') + "~bc|z\n")) << s.Screen();
  EXPECT_EQ(s.Cells(3, 1, 8), "......\xAF\xBA") << s.Screen();
  // under plain ends the overflow starts a line of its own
  Session plain;
  plain.WriteFile("a.txt", "x\r\n");
  plain.Start({"a.txt"});
  plain.Keys("<Down><F5>" + std::string(253, 'a') + "bc<Enter><Enter>");
  CommitWindow(plain.editor());
  EXPECT_EQ(Text(plain), "x\n" + std::string(253, 'a') + "\nbc\n");
}

TEST(LinePieces, TheOutputsOpenLineEndsWhenItsFirstLineGoesOrALineGoesAbove) {
  struct Case {
    const char* name;
    const char* text;
    const char* keys;
    bool continues;
    LineEnd end;
  };
  const Case cases[] = {
      {"a middle piece deleted", "a~b|z\n", "<F6>", true, LineEnd::Lf},
      {"the last piece deleted", "b|z\n", "<F6>", false, LineEnd::CrLf},
      {"a line typed on the START bar", "a~b|z\n", "<Up><F5>new<Enter><Enter>", false,
       LineEnd::CrLf},
      {"a line recovered above the first", "a~b|z\n", "<Down><Down><F6><Up><Up><F1><F6>", false,
       LineEnd::CrLf},
      {"a line typed below the first", "a~b|z\n", "<F5>new<Enter><Enter>", true, LineEnd::Lf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    Open(s, c.text);
    s.editor().text.continues_output = true;
    s.Keys(c.keys);
    EXPECT_EQ(s.editor().text.continues_output, c.continues) << s.Screen();
    if (!c.continues) {
      EXPECT_EQ(s.editor().text.output_line_end, c.end);
    }
  }
}

TEST(LinePieces, AFileWithALongLineIsSavedWithOnlyTheEditsChanged) {
  std::string digits;
  for (int i = 0; i < 60; ++i) digits += "0123456789";
  Session s;
  s.SetEnv("SCRIVON_EOL", "auto");
  s.WriteFile("a.txt", "top\n" + digits + "\r\nend");
  s.Start({"a.txt"});
  // a character of the first piece overtyped, the last piece deleted
  s.Keys("<Down><Down><Right><Right><Right><Right><Right>X<Down><Down><F6>");
  s.Keys("<F1><F3>");
  s.Finish();
  std::string expected = digits.substr(0, 508);
  expected[5] = 'X';
  EXPECT_EQ(s.ReadFile("a.txt"), "top\n" + expected + "\r\nend");
}

TEST(LinePieces, TheContinuedMarkShowsInThePrefix) {
  Session s;
  Open(s, "ab~cd|ef\n");
  EXPECT_EQ(s.Cells(2, 1, 8), "......\xAF\xBA");
  EXPECT_EQ(s.Cells(3, 1, 8), ".......\xBA");
  EXPECT_EQ(s.Cells(4, 1, 8), ".......\xBA");
  // SPLIT ends the piece: its left part shows no mark, its right part does
  s.Keys("<Right><F7>");
  EXPECT_EQ(s.Cells(2, 1, 8), ".......\xBA") << s.Screen();
  EXPECT_EQ(s.Cells(3, 1, 8), "......\xAF\xBA") << s.Screen();
}

}  // namespace
}  // namespace scrivon::testing
