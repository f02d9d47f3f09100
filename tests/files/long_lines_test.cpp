// Long lines and each line's own end, from the file into the text and back:
// a line longer than the text's 254 columns is read as continued pieces and
// written back whole, by END, PUT, NEXT and the SAV file, also where its
// pieces lie in two segments.

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <string_view>

#include "core/editor.h"
#include "core/program.h"
#include "files/file_slot.h"
#include "harness/harness.h"
#include "text/line_ends.h"
#include "text/text_buffer.h"

namespace scrivon::testing {
namespace {

using namespace std::literals;

// `count` characters of a run that never repeats within a piece's length
std::string Letters(size_t count) {
  std::string out;
  for (size_t i = 0; out.size() < count; ++i) out += static_cast<char>('a' + (i * 7 + i / 26) % 26);
  return out;
}

// `count` two-byte and three-byte UTF-8 characters: é has a code page 437
// byte, € a byte of the text's table, and 日 keeps its bytes in the text
std::string Utf8Run(size_t count) {
  const char* const characters[] = {"é", "€", "x", "日", "ü"};
  std::string out;
  for (size_t i = 0; i < count; ++i) out += characters[i % 5];
  return out;
}

// numbered short lines, LF
std::string Numbered(int first, int last) {
  std::string out;
  for (int i = first; i <= last; ++i) out += "line " + std::to_string(10000 + i).substr(1) + "\n";
  return out;
}

// the buffer's text lines with their ends in the buffer
std::vector<std::string> BufferLines(Session& s) {
  const TextBuffer& buf = s.editor().text.buffer;
  std::vector<std::string> lines;
  std::string line;
  for (uint16_t i = 0; i < buf.text_end; ++i) {
    line += static_cast<char>(buf.At(i));
    if (buf.At(i) == '\n') lines.push_back(std::exchange(line, {}));
  }
  return lines;
}

struct Fixture {
  const char* what;
  std::string file;
};

const Fixture kFixtures[] = {
    {"a 600-column line", "before\n" + Letters(600) + "\nafter\n"},
    {"a 600-column UTF-8 line", "before\n" + Utf8Run(600) + "\nafter\n"},
    {"a line of exactly 254 and one of 508 columns", Letters(254) + "\n" + Letters(508) + "\n"},
    {"mixed LF and CR LF", "one\r\ntwo\nthree\r\n" + Letters(300) + "\r\nfive\n"},
    {"a long last line without an end", "one\n" + Letters(700)},
    {"a last line without an end", "one\r\ntwo"},
    {"the end mark", "one\r\n" + Letters(400) + "\r\n\x1a"},
    {"the end mark right after a long last line", "one\n" + Letters(400) + "\x1a"},
    // the first segment, of about 12,500 bytes in 16 KB, ends inside these
    {"a long line across a segment's end",
     Numbered(1, 1100) + Letters(3000) + "\n" + Numbered(1, 900)},
    {"a long UTF-8 line across a segment's end",
     Numbered(1, 1100) + Utf8Run(2000) + "\r\n" + Numbered(1, 900)},
};

TEST(LongLines, EveryFileComesBackByteForByteUnchangedAndWithItsFirstLineChanged) {
  for (const Fixture& f : kFixtures) {
    for (const bool change : {false, true}) {
      SCOPED_TRACE(std::string(f.what) + (change ? ", line 1 changed" : ""));
      Session s;
      s.SetEnv("SCRIVON_EOL", "auto");
      s.SetEnv("LANG", "C.UTF-8");
      s.SetEnv("SCRIVON_MEMORY_KB", "16");
      s.WriteFile("a.txt", f.file);
      s.Start({"a.txt"});
      s.Keys(change ? "<Down>X<F2>end<Enter>" : "<F2>end<Enter>y");
      ASSERT_TRUE(s.Finished()) << s.Screen();
      std::string expected = f.file;
      if (change) expected[0] = 'X';
      EXPECT_TRUE(s.ReadFile("a.txt") == expected);
    }
  }
}

TEST(LongLines, UnderLfEveryLineEndsLfAndUnderCrlfALongLineIsSplitForGood) {
  const std::string file = "one\r\n" + Letters(600) + "\nlast";
  const std::string run = Letters(600);
  const struct {
    const char* setting;
    std::string written;
  } cases[] = {
      {"lf", "Xne\n" + run + "\nlast\n"},
      {"crlf", "Xne\r\n" + run.substr(0, 254) + "\r\n" + run.substr(254, 254) + "\r\n" +
                   run.substr(508) + "\r\nlast\r\n\x1a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    Session s;
    s.SetEnv("SCRIVON_EOL", c.setting);
    s.WriteFile("a.txt", file);
    s.Start({"a.txt"});
    if (std::string_view(c.setting) == "crlf") {
      EXPECT_NE(s.RowTrimmed(25).find("2 lines were SPLIT"), std::string::npos) << s.Screen();
      s.Keys("<Enter>");
    }
    s.Keys("<Down>X<F2>end<Enter>");
    ASSERT_TRUE(s.Finished()) << s.Screen();
    EXPECT_TRUE(s.ReadFile("a.txt") == c.written);
  }
}

TEST(LongLines, ALongLineIsReadAsMarkedPiecesWithTheMessageOncePerFile) {
  Session s;
  s.SetEnv("SCRIVON_EOL", "auto");
  s.SetEnv("LANG", "C.UTF-8");
  // the first piece ends with a character that does not fit whole
  const std::string long_line = Letters(253) + "日" + Letters(300);
  s.WriteFile("a.txt", "one\r\n" + long_line + "\r\n" + Letters(300) + "\nlast");
  s.Start({"a.txt"});
  EXPECT_EQ(s.RowTrimmed(25), "Long lines are shown in pieces of 254 columns.") << s.Screen();
  const std::vector<std::string> lines = BufferLines(s);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "one\r\n");
  EXPECT_EQ(lines[1], Letters(253) + "\x1a\n") << "a kept character is never cut";
  EXPECT_EQ(lines[2], "日" + Letters(251) + "\x1a\n");
  EXPECT_EQ(lines[3], long_line.substr(253 + 3 + 251) + "\r\n");
  EXPECT_EQ(lines[4], Letters(254) + "\x1a\n");
  EXPECT_EQ(lines[5], Letters(300).substr(254) + "\n");
  EXPECT_EQ(lines[6], "last\r\x1a\n");
  EXPECT_EQ(s.editor().text.first_line_end, LineEnd::CrLf);
  EXPECT_FALSE(s.editor().text.buffer.TextModified()) << "nothing was split";
}

TEST(LongLines, TheFirstLinesEndIsKnownOnceAReadComesToIt) {
  const struct {
    const char* what;
    std::string file;
    bool memory_16kb;
    LineEnd first_end;
  } cases[] = {
      {"CR LF", "one\r\ntwo\n", false, LineEnd::CrLf},
      {"LF", "one\ntwo\r\n", false, LineEnd::Lf},
      {"no end", "one", false, LineEnd::Lf},
      {"a first line longer than the first segment, CR LF", Letters(20000) + "\r\ntwo\n", true,
       LineEnd::CrLf},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.SetEnv("SCRIVON_EOL", "auto");
    if (c.memory_16kb) s.SetEnv("SCRIVON_MEMORY_KB", "16");
    s.WriteFile("a.txt", c.file);
    s.Start({"a.txt"});
    if (c.memory_16kb) {
      EXPECT_EQ(s.editor().text.first_line_end, LineEnd::Lf) << "not read yet";
      s.Keys("<F2>next " + std::to_string(BufferLines(s).size()) + "<Enter>");
      s.Keys("next " + std::to_string(BufferLines(s).size()) + "<Enter>");
    }
    EXPECT_EQ(s.editor().text.first_line_end, c.first_end);
  }
}

TEST(LongLines, PutEndingOnAContinuedPieceKeepsTheOutputLineOpen) {
  const std::string file = "one\n" + Letters(600) + "\r\ntwo\n";
  Session s;
  s.SetEnv("SCRIVON_EOL", "auto");
  s.WriteFile("a.txt", file);
  s.Start({"a.txt"});
  // the first line and the first two pieces
  s.Keys("<Down>X<F2>put 3<Enter>");
  EXPECT_TRUE(s.ReadFile("a.tmp") == "Xne\n" + Letters(508)) << s.Screen();
  s.Keys("end<Enter>");
  ASSERT_TRUE(s.Finished()) << s.Screen();
  std::string expected = file;
  expected[0] = 'X';
  EXPECT_TRUE(s.ReadFile("a.txt") == expected);
}

TEST(LongLines, NextWritesTheSegmentAndTheLineGoesOnInTheNext) {
  // the long line begins in the first segment and ends in a later one
  const std::string file = Numbered(1, 1100) + Letters(4000) + "\n" + Numbered(1, 1500);
  Session s;
  s.SetEnv("SCRIVON_EOL", "auto");
  s.SetEnv("SCRIVON_MEMORY_KB", "16");
  s.WriteFile("a.txt", file);
  s.Start({"a.txt"});
  ASSERT_TRUE(BufferLines(s).back().ends_with("\x1a\n")) << "the segment ends inside the line";
  // every line of the segment out, the last a continued piece
  s.Keys("<Down>X<F2>next " + std::to_string(BufferLines(s).size()) + "<Enter>");
  EXPECT_TRUE(s.editor().files.output_line_open);
  EXPECT_TRUE(s.editor().text.continues_output);
  s.Keys("next<Enter>end<Enter>");
  ASSERT_TRUE(s.Finished()) << s.Screen();
  std::string expected = file;
  expected[0] = 'X';
  EXPECT_TRUE(s.ReadFile("a.txt") == expected);
}

TEST(LongLines, TheSavFileOfATextWithPiecesHoldsTheLinesWhole) {
  const std::string file = "one\r\n" + Letters(600) + "\r\n" + Letters(300) + "\ntwo";
  Session s;
  s.SetEnv("SCRIVON_EOL", "auto");
  s.WriteFile("notes.txt", file);
  s.Start({"notes.txt"});
  s.Keys("<Down>X");
  s.console().HangUp(SIGHUP);
  EXPECT_EQ(s.Finish(), kExitSignalled + SIGHUP);
  std::string expected = file;
  expected[0] = 'X';
  EXPECT_TRUE(s.ReadFile("notes.sav") == expected);
  EXPECT_TRUE(s.ReadFile("notes.txt") == file);
}

TEST(LongLines, TheExtractFileEndsItsLastLineWithTheLinesRealEnd) {
  const std::string file = "one\r\n" + Letters(600) + "\r\ntwo\n";
  Session s;
  s.SetEnv("SCRIVON_EOL", "auto");
  s.WriteFile("a.txt", file);
  s.Start({"a.txt"});
  // the first piece of the long line alone
  s.Keys("<F2>eopen ex.txt<Enter><F2><Down><Down><F3>e<Enter>");
  EXPECT_TRUE(s.ReadFile("ex.txt") == Letters(254) + "\r\n") << s.Screen();
}

}  // namespace
}  // namespace scrivon::testing
