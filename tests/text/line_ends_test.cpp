#include "text/line_ends.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "text_fixture.h"

namespace scrivon::testing {
namespace {

class LineEndsTest : public TextTest {
 protected:
  void SetMarked(std::string_view content, LineMarks marks = LineMarks::Own) {
    ed().session.line_marks = marks;
    SetText(content);
  }
  // the start of line n (from 0)
  TextPos LineStart(int n) { return SkipLinesForward(buffer(), kTextStart, n).position; }
};

// "~" stands for the continued mark, "!" for a last line without an end
std::string Marked(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '~') {
      out += "\x1A\n";
    } else if (s[i] == '!') {
      out += "\r\x1A\n";
    } else {
      out += s[i];
    }
  }
  return out;
}

TEST_F(LineEndsTest, ANewLineTakesTheEndOfTheLineAboveOrOfTheWholeLine) {
  struct Case {
    const char* text;
    int after;  // the line the new one goes after
    LineEnd expected;
  };
  const Case cases[] = {
      {"a\r\nb\n", 0, LineEnd::CrLf},
      {"a\r\nb\n", 1, LineEnd::Lf},
      // a continued piece gives the whole line's real end
      {"a\nb~c~d\r\ne\n", 1, LineEnd::CrLf},
      {"a\nb~c~d\r\ne\n", 2, LineEnd::CrLf},
      // after the last line without an end: the nearest real end above,
      // which that line gets too
      {"a\r\nb!", 1, LineEnd::CrLf},
      // the rest of the line not yet read, or a last line without an end:
      // the nearest real end above
      {"a\r\nb~c~", 1, LineEnd::CrLf},
      {"a\r\nb~c!", 1, LineEnd::CrLf},
      // nothing above: the text's first line's end (LF here)
      {"b~c!", 0, LineEnd::Lf},
  };
  for (const Case& c : cases) {
    SetMarked(Marked(c.text));
    EXPECT_EQ(EndForLineAfter(ed(), LineStart(c.after)), c.expected) << c.text << " " << c.after;
  }
  text().first_line_end = LineEnd::CrLf;
  SetMarked(Marked("b~c!"));
  EXPECT_EQ(EndForLineAfter(ed(), kTextStart), LineEnd::CrLf);
  EXPECT_EQ(EndForLineAtTop(ed()), LineEnd::CrLf);
}

TEST_F(LineEndsTest, TheLineAboveANewLineGetsARealEnd) {
  struct Case {
    const char* text;
    int above;
    const char* expected;
  };
  const Case cases[] = {
      {"a\nb~c~d\r\n", 1, "a\nb\r\nc~d\r\n"},
      {"a\nb~c~d\r\n", 2, "a\nb~c\r\nd\r\n"},
      {"a\r\nb!", 1, "a\r\nb\r\n"},
      {"a\r\nb~c!", 1, "a\r\nb\r\nc!"},
      {"a\r\nb\n", 0, "a\r\nb\n"},
  };
  for (const Case& c : cases) {
    SetMarked(Marked(c.text));
    const uint16_t free = buffer().free_space;
    EndLineBeforeNew(ed(), LineStart(c.above));
    EXPECT_EQ(Text(), Marked(c.expected)) << c.text;
    EXPECT_EQ(buffer().free_space, free + Marked(c.text).size() - Text().size()) << c.text;
  }
}

TEST_F(LineEndsTest, PlainEndsAreTheLineFeedAlone) {
  SetMarked("a\nb\n", LineMarks::Plain);
  text().first_line_end = LineEnd::CrLf;
  EXPECT_EQ(EndForLineAfter(ed(), kTextStart), LineEnd::Lf);
  EXPECT_TRUE(SetLineEnd(ed(), kTextStart, LineEnd::CrLf));
  EndLineBeforeNew(ed(), kTextStart);
  EXPECT_EQ(Text(), "a\nb\n");
}

TEST_F(LineEndsTest, PiecesHaveNoCarriageReturn) {
  SetMarked(Marked("a~b\n"), LineMarks::Pieces);
  text().first_line_end = LineEnd::CrLf;
  EXPECT_EQ(EndForLineAfter(ed(), kTextStart), LineEnd::Lf);
  EXPECT_TRUE(SetLineEnd(ed(), LineStart(1), LineEnd::CrLf));
  EXPECT_EQ(Text(), Marked("a~b\n"));
}

}  // namespace
}  // namespace scrivon::testing
