// SCRIVON_EOL: the line ends of the output, extract and SAV files.

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <string_view>

#include "core/editor.h"
#include "core/program.h"
#include "files/file_slot.h"
#include "files/file_test_fixture.h"
#include "harness/harness.h"
#include "state/profile.h"
#include "text/text_buffer.h"

namespace scrivon::testing {
namespace {

using namespace std::literals;

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kLf = "\n";

// the lines, each ended by `eol`, and the end mark when `end_mark`
std::string Written(std::initializer_list<std::string_view> lines, std::string_view eol,
                    bool end_mark) {
  // `end_mark` adds one 0x1A after the last line's own end: {"Xne", "two"} with CR LF and a mark
  // gives "Xne\r\ntwo\r\n\x1a".
  std::string out;
  for (std::string_view line : lines) {
    out += line;
    out += eol;
  }
  if (end_mark) out += '\x1a';
  return out;
}

// Lines `first` to `last`, both included, each 40 characters before its end, so a line takes 41
// bytes with LF and 42 with CR LF. Adding 10000 and dropping the leading 1 pads the number to four
// digits: 7 becomes "0007", which holds up to 9999.
std::string Numbered(int first, int last, std::string_view eol) {
  std::string out;
  for (int i = first; i <= last; ++i) {
    std::string line = "line " + std::to_string(10000 + i).substr(1) + " ";
    while (line.size() < 40) line.push_back(static_cast<char>('a' + line.size() % 26));
    out += line;
    out += eol;
  }
  return out;
}

// unset, or the value of SCRIVON_EOL
void SetLineEnds(Session& s, const char* setting) {
  // nullptr removes the variable instead of setting it to an empty value, so such a case tests the
  // default.
  if (setting != nullptr) {
    s.SetEnv("SCRIVON_EOL", setting);
  } else {
    s.UnsetEnv("SCRIVON_EOL");
  }
}

// the file with its first character changed to X
std::string WithX(std::string file) {
  // Replaces one byte and moves nothing, so every line end and the end mark stay where they were.
  // The text must not be empty.
  file[0] = 'X';
  return file;
}

// Runs every setting on every input, 48 sessions. The output is looked at twice: after PUT, while
// the files are still unfinished, and after END, when a wanted end mark must be there.
TEST(LineEnds, EndPutAndTheExtractFileWriteTheFormChosen) {
  struct Input {
    const char* what;
    std::string bytes;
    // PUT and the E line command here pass on the first line alone, so its end decides what a.tmp
    // and ex.txt hold. For "one\r\ntwo\nthree\r\n" that is CR LF, although the next line ends in
    // LF.
    std::string_view first_end;  // the first line's own end
    bool end_mark;               // the last byte is a 0x1A
  };
  const Input inputs[] = {
      {"LF only", "one\ntwo\nthree\n", kLf, false},
      {"LF only, no last line end", "one\ntwo\nthree", kLf, false},
      {"CR LF and an end mark", "one\r\ntwo\r\nthree\r\n\x1a", kCrLf, true},
      {"CR LF, no end mark", "one\r\ntwo\r\nthree\r\n", kCrLf, false},
      {"mixed", "one\ntwo\r\nthree\n", kLf, false},
      {"mixed, CR LF first", "one\r\ntwo\nthree\r\n", kCrLf, false},
      {"LF and an end mark", "one\ntwo\nthree\n\x1a", kLf, true},
      {"the end mark right after the last line", "one\ntwo\nthree\x1a", kLf, true},
  };
  enum class Form { Dos, Lf, AsTheInput };
  struct Setting {
    const char* value;  // nullptr: unset
    Form form;
  };
  const Setting settings[] = {
      {nullptr, Form::AsTheInput},
      {"auto", Form::AsTheInput},
      {"crlf", Form::Dos},
      {"CRLF", Form::Dos},
      {"lf", Form::Lf},
      {"dos", Form::AsTheInput},  // an unknown value keeps the default
  };
  for (const Setting& setting : settings) {
    for (const Input& input : inputs) {
      SCOPED_TRACE(std::string(setting.value ? setting.value : "(unset)") + ", " + input.what);
      const bool as_input = setting.form == Form::AsTheInput;
      const std::string_view eol = setting.form == Form::Dos ? kCrLf
                                   : as_input                ? input.first_end
                                                             : kLf;
      // The DOS form always gets the mark and the LF form never does. Otherwise the input decides:
      // "three\n\x1a" keeps its mark under auto and loses it under lf.
      const bool end_mark = setting.form == Form::Dos || (as_input && input.end_mark);
      Session s;
      SetLineEnds(s, setting.value);
      s.WriteFile("a.txt", input.bytes);
      s.Start({"a.txt"});
      // the first line changed, given to the extract file with the E line
      // command, and written to the output with PUT
      s.Keys("<Down>X<F2>eopen ex.txt<Enter><F2><F3>e<Enter>");
      s.Keys("<F2>put 1<Enter>");
      std::string put = "Xne";
      put += eol;
      // No end mark is expected at this point, whatever the setting: more lines may still follow
      // in both files.
      EXPECT_EQ(s.ReadFile("a.tmp"), put) << s.Screen();
      EXPECT_EQ(s.ReadFile("ex.txt"), put);
      s.Keys("end<Enter>");
      ASSERT_TRUE(s.Finished()) << s.Screen();
      // Under auto the input comes back with the X and nothing else changed, even a missing last
      // line end. The fixed forms end every line, so "three" at the end of the input gains a line
      // end.
      const std::string written =
          as_input ? WithX(input.bytes) : Written({"Xne", "two", "three"}, eol, end_mark);
      EXPECT_EQ(s.ReadFile("a.txt"), written);
      EXPECT_EQ(s.ReadFile("ex.txt"), Written({"Xne"}, eol, end_mark));
    }
  }
}

TEST(LineEnds, UnderAutoAndLfAnUnchangedFileComesBackByteForByte) {
  const std::string inputs[] = {
      "one\ntwo\n",       "one\r\ntwo\r\n",    "one\r\ntwo\r\n\x1a", "one\ntwo\n\x1a",
      "\n\n\tindented\n", "one\ntwo",          "one\r\ntwo\n",       "x\x1a",
      "\r\n\n\r\n",       "one\r\ntwo\r\nend",
  };
  for (const char* setting : {"auto", "lf"}) {
    for (const std::string& input : inputs) {
      // lf writes LF after every line, and no end mark
      const bool lf_form = input.find_first_of("\r\x1a") == std::string::npos &&
                           (input.empty() || input.back() == '\n');
      if (std::string_view(setting) == "lf" && !lf_form) continue;
      SCOPED_TRACE(std::string(setting) + " " + ::testing::PrintToString(input));
      Session s;
      s.SetEnv("SCRIVON_EOL", setting);
      s.WriteFile("a.txt", input);
      s.Start({"a.txt"});
      s.Keys("<F2>end<Enter>y");
      ASSERT_TRUE(s.Finished()) << s.Screen();
      EXPECT_EQ(s.ReadFile("a.txt"), input);
    }
  }
}

// A new file has no line ends to copy, so unset and auto must fall back to LF without an end mark.
TEST(LineEnds, ANewFileFollowsLfUnderAuto) {
  const struct {
    const char* setting;
    std::string_view eol;
  } cases[] = {{nullptr, kLf}, {"lf", kLf}, {"auto", kLf}, {"crlf", kCrLf}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "(unset)");
    Session s;
    SetLineEnds(s, c.setting);
    s.Start({"new.txt"});
    // INPUT mode ends on the empty line, on the command line
    s.Keys("hello<Enter>world<Enter><Enter>end<Enter>");
    ASSERT_TRUE(s.Finished()) << s.Screen();
    // The crlf row is the one row that expects an end mark, so the mark is derived from the line
    // end and needs no column of its own.
    EXPECT_EQ(s.ReadFile("new.txt"), Written({"hello", "world"}, c.eol, c.eol == kCrLf));
  }
}

TEST(LineEnds, AutoKeepsEachLinesEndInEverySegmentAndTheEndMarkByTheLastByte) {
  // 16 KB of memory: the 800 lines of 41 bytes are two segments and more
  struct Case {
    const char* what;
    std::string file;
  };
  const Case cases[] = {
      {"LF first, CR LF after", Numbered(1, 600, kLf) + Numbered(601, 800, kCrLf)},
      {"CR LF first, LF after", Numbered(1, 600, kCrLf) + Numbered(601, 800, kLf)},
      {"CR LF, an end mark far beyond the first segment", Numbered(1, 800, kCrLf) + "\x1a"},
      {"LF, an end mark far beyond the first segment", Numbered(1, 800, kLf) + "\x1a"},
      {"LF, the last line without an end", Numbered(1, 800, kLf) + "last"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.SetEnv("SCRIVON_MEMORY_KB", "16");
    s.SetEnv("SCRIVON_EOL", "auto");
    s.WriteFile("a.txt", c.file);
    s.Start({"a.txt"});
    // If the whole file fitted into the first read, the test would pass without showing anything
    // about later segments.
    ASSERT_FALSE(s.editor().files.Input().Has(FileSlot::AtEnd)) << "one segment only";
    s.Keys("<Down>X<F2>end<Enter>");
    ASSERT_TRUE(s.Finished()) << s.Screen();
    // Compared inside EXPECT_TRUE, so a failure does not print two texts of over 32 KB each.
    EXPECT_TRUE(s.ReadFile("a.txt") == WithX(c.file));
  }
}

TEST(LineEnds, TheSavFileOnAHangUpHasTheFormToo) {
  const struct {
    const char* setting;
    std::string_view eol;
    bool end_mark;
  } cases[] = {
      {nullptr, kCrLf, false}, {"lf", kLf, false}, {"auto", kCrLf, false}, {"crlf", kCrLf, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "(unset)");
    Session s;
    SetLineEnds(s, c.setting);
    s.WriteFile("notes.txt", "one\r\ntwo\r\n");
    s.Start({"notes.txt"});
    s.Keys("<Down>X");
    s.console().HangUp(SIGHUP);
    EXPECT_EQ(s.Finish(), kExitSignalled + SIGHUP);
    EXPECT_EQ(s.ReadFile("notes.sav"), Written({"Xne", "two"}, c.eol, c.end_mark));
    EXPECT_EQ(s.ReadFile("notes.txt"), "one\r\ntwo\r\n");
  }
}

// Calls the file layer directly, without keys or a session. The base fixture starts out with crlf,
// so each test here chooses its own line ends before it opens or creates a file.
class LineEndsOnSlots : public FileTest {
 protected:
  // in.txt holding `file` read and rewritten in place under `setting`, in
  // three buffers of text (the rewrite waits for the reading in places)
  bool RewriteInPlace(const char* setting, const std::string& file) {
    // A buffer of 8,192 bytes is far smaller than the files used, so reading and writing have to
    // take turns on the same file.
    SetUpTextBuffer(ed().text.buffer, 8192, 4);
    ChooseLineEnds(ed(), setting);
    WriteHostFile(CPath("in.txt"), file);
    Name(SlotId::Input, "IN.TXT");
    ed().profile.SetFileOption(file_option::kEditInPlace, true);
    if (!OpenSlotInPlace(ed(), SlotId::Input)) return false;
    ReadInputLines(ed(), kAllLines);
    // The && chain stops at the first failure: the file is closed with its end mark only after all
    // the text has been written and the slot is open.
    return WriteRestOfFile(ed()) && EnsureOpen(ed(), SlotId::Input) &&
           CloseWithEndMark(ed(), SlotId::Input);
  }
};

// With 600 lines, CR LF and a mark make 25,201 bytes and LF alone 24,600. Going to LF, the file
// must also be cut, or old bytes would stay behind the new end. Going to CR LF, the writing would
// overtake the reading, so blocks must wait until the text they cover has been read.
TEST_F(LineEndsOnSlots, ARewriteInPlaceShrinksOrGrowsToTheNewForm) {
  struct Case {
    const char* setting;
    std::string_view from;
    bool marked;  // the input ends with a 0x1A
    std::string_view to;
    bool end_mark;
  };
  const Case cases[] = {
      {"lf", kCrLf, true, kLf, false},    {"crlf", kLf, false, kCrLf, true},
      {"auto", kLf, false, kLf, false},   {"auto", kCrLf, false, kCrLf, false},
      {"auto", kCrLf, true, kCrLf, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + (c.from == kLf ? " from LF" : " from CR LF") +
                 (c.marked ? " and an end mark" : ""));
    ASSERT_TRUE(RewriteInPlace(c.setting, Numbered(1, 600, c.from) + (c.marked ? "\x1a" : "")));
    std::string expected = Numbered(1, 600, c.to);
    if (c.end_mark) expected += '\x1a';
    EXPECT_TRUE(ReadHostFile(CPath("in.txt")) == expected);
    // The same editor serves all the cases, so the slot is reset before the next one rewrites
    // in.txt.
    ResetSlot(ed(), SlotId::Input);
  }
}

TEST_F(LineEndsOnSlots, ARewriteInPlaceOfLongLinesAndMixedEndsComesBackWhole) {
  std::string file;
  // The length grows by 29 a line, from 40 up to 40 + 39 * 29 = 1,171 columns. Every third line,
  // starting with the first, ends in CR LF and the others in LF.
  for (int i = 0; i < 40; ++i) {
    // lines of 40 to 1,200 columns, their ends mixed, over many blocks
    std::string line(static_cast<size_t>(40 + i * 29 % 1160), static_cast<char>('a' + i % 26));
    file += line + (i % 3 == 0 ? "\r\n" : "\n");
  }
  file += "last";
  for (const char* setting : {"auto", "lf"}) {
    SCOPED_TRACE(setting);
    ASSERT_TRUE(RewriteInPlace(setting, file));
    std::string expected = file;
    // Each CR in the input belongs to a CR LF, so dropping all of them gives the LF form. The
    // unended "last" then gains an LF, while auto must leave it without one.
    if (std::string_view(setting) == "lf") {
      expected.clear();
      for (const char c : file) {
        if (c != '\r') expected += c;
      }
      expected += '\n';
    }
    EXPECT_TRUE(ReadHostFile(CPath("in.txt")) == expected);
    ResetSlot(ed(), SlotId::Input);
  }
}

TEST_F(LineEndsOnSlots, AnOpenOutputLineIsEndedFirstWhenTheTextNoLongerContinuesIt) {
  // the text layer clears continues_output when a line is put above the
  // first line, or the first lines are deleted through the line's last
  // piece, and leaves the end in output_line_end
  const struct {
    const char* what;
    bool continues;
    LineEnd end;
    std::string written;
  } cases[] = {
      {"still continued", true, LineEnd::CrLf,
       "a\r\npiece one"
       "piece two\r\nb\n"},
      {"a line put above", false, LineEnd::CrLf, "a\r\npiece one\r\npiece two\r\nb\n"},
      {"the end not known: the nearest above", false, LineEnd::None,
       "a\r\npiece one\r\npiece two\r\nb\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChooseLineEnds(ed(), "auto");
    Name(SlotId::Input, "IN.TXT");
    Slot(SlotId::Input).Set(FileSlot::NewFile);
    Name(SlotId::Output, "OUT.TXT");
    ASSERT_TRUE(CreateSlot(ed(), SlotId::Output));
    // The pair 0x1A LF parts two pieces of one long line. Offset 14 is the first byte after it, so
    // the PUT below leaves "piece one" in the output without a line end.
    SetText("a\r\npiece one\x1a\npiece two\r\nb\n");
    // PUT through the continued piece
    ASSERT_TRUE(WriteOutputLines(ed(), TextPos{14}));
    EXPECT_TRUE(ed().files.output_line_open);
    EXPECT_TRUE(ed().text.continues_output);
    // Set by hand to what the text layer would leave after such an edit. With true, the next piece
    // joins on as "piece onepiece two". With false, the open line must get its end before anything
    // else is written.
    ed().text.continues_output = c.continues;
    ed().text.output_line_end = c.end;
    ASSERT_TRUE(WriteRestOfFile(ed()));
    ASSERT_TRUE(EnsureOpen(ed(), SlotId::Output));
    ASSERT_TRUE(CloseWithEndMark(ed(), SlotId::Output));
    EXPECT_EQ(ReadHostFile(CPath("out.txt")), c.written);
    EXPECT_FALSE(ed().files.output_line_open);
    ResetSlot(ed(), SlotId::Output);
  }
}

TEST_F(LineEndsOnSlots, AutoDecidesAgainForEachFileOfARun) {
  // as Re-Cycle does it: one file after the other in the same run
  ChooseLineEnds(ed(), "auto");
  struct Step {
    const char* name;
    const char* bytes;  // nullptr: a new file
    const char* written;
  };
  // Neighbouring steps differ in line end, end mark or both, so a form left over from the file
  // before would show. After A.TXT with CR LF and a mark, the new B.TXT must come out with LF and
  // no mark.
  const Step steps[] = {
      {"A.TXT", "one\r\n\x1a", "one\r\n\x1a"},
      {"B.TXT", nullptr, "one\n"},
      {"C.TXT", "one\n\x1a", "one\n\x1a"},
      {"D.TXT", "one\r\n", "one\r\n"},
      {"E.TXT", "one\n", "one\n"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ResetSlot(ed(), SlotId::Input);
    ResetSlot(ed(), SlotId::Output);
    // Sets the buffer up afresh, so that no text of the step before is written again.
    SetUpTextBuffer(ed().text.buffer, kMaxBufferSize, 4);
    Name(SlotId::Input, step.name);
    if (step.bytes != nullptr) {
      WriteHostFile(CPath(step.name), step.bytes);
      ASSERT_TRUE(OpenSlot(ed(), SlotId::Input));
      ReadInputLines(ed(), kAllLines);
    } else {
      // Without an input to read, the slot is flagged as a new file and the text is put straight
      // into the buffer.
      Slot(SlotId::Input).Set(FileSlot::NewFile);
      SetText("one\n");
    }
    Name(SlotId::Output, "OUT.TXT");
    ASSERT_TRUE(CreateSlot(ed(), SlotId::Output));
    ASSERT_TRUE(WriteRestOfFile(ed()));
    ASSERT_TRUE(EnsureOpen(ed(), SlotId::Output));
    ASSERT_TRUE(CloseWithEndMark(ed(), SlotId::Output));
    EXPECT_EQ(ReadHostFile(CPath("out.txt")), step.written);
  }
}

}  // namespace
}  // namespace scrivon::testing
