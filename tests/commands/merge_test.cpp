#include "commands/merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/editor.h"
#include "harness/harness.h"
#include "screen/tones.h"
#include "text/text_buffer.h"

namespace scrivon::testing {
namespace {

using namespace std::literals;

std::string DosFile(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& line : lines) s += line + "\r\n";
  return s;
}

// a file of exactly `size` bytes (at least 70) in lines of at most 138
// characters, each ended by CR LF; `lines` counts them
std::string FileOfSize(size_t size, size_t& lines) {
  std::string s;
  lines = 0;
  while (size - s.size() >= 140) {
    s += std::string(68, 'x') + "\r\n";
    ++lines;
  }
  s += std::string(size - s.size() - 2, 'y') + "\r\n";
  ++lines;
  return s;
}

// row 25 shows the key labels: no message is left
bool NoMessage(const std::string& row25) { return row25.rfind("01 KEYS", 0) == 0; }

// a.txt with these lines in an edit session, the window at the top of the
// text and the cursor on the START bar
struct Edit {
  Session s;
  explicit Edit(const std::vector<std::string>& lines) {
    s.WriteFile("a.txt", DosFile(lines));
    s.Start({"a.txt"});
    s.Tones();
  }
  void Write(const std::string& name, const std::string& bytes) {
    WriteHostFile(s.dir() + "/" + name, bytes);
  }
  Editor& state() { return s.editor(); }
  std::string Text() { return s.Text(); }
  std::string Message() { return s.RowTrimmed(25); }
  std::string Shown(int row) { return s.Shown(row); }
};

struct Case {
  const char* what;
  std::string file;      // b.txt
  std::string keys;      // from the START bar in the text
  std::string expected;  // the text after
  std::string message;   // row 25 (trimmed); empty: none
};

TEST(Merge, CopiesTheFileAfterTheCursorLine) {
  const std::vector<std::string> lines = {"one", "two"};
  const Case cases[] = {
      {"on the START bar: before the first line", DosFile({"x", "y"}), "<F2>merge b.txt<Enter>",
       "x\ny\none\ntwo\n", ""},
      {"on a line: after it", DosFile({"x"}), "<Down><F2>merge b.txt<Enter>", "one\nx\ntwo\n", ""},
      {"on the END bar: after the last line", DosFile({"x"}),
       "<Down><Down><Down><F2>merge b.txt<Enter>", "one\ntwo\nx\n", ""},
      {"the abbreviation", DosFile({"x"}), "<Down><F2>m b.txt<Enter>", "one\nx\ntwo\n", ""},
      {"a file without a final line end still ends its line", "x\r\ny",
       "<Down><F2>merge b.txt<Enter>", "one\nx\ny\ntwo\n", ""},
      // the warning about the dropped bytes waits for a key
      {"NUL and CR are dropped, 0xFF is a blank, tabs stay",
       "a\0b\rc\xff"
       "d\te\r\n"s,
       "<Down><F2>merge b.txt<Enter>x", "one\nabc d\te\ntwo\n", ""},
      {"an end mark ends the file", "x\r\n\x1ay\r\n", "<Down><F2>merge b.txt<Enter>x",
       "one\nx\ntwo\n", ""},
      {"a final end mark is no loss", "x\r\n\x1a", "<Down><F2>merge b.txt<Enter>", "one\nx\ntwo\n",
       ""},
      {"an empty file inserts nothing", "", "<Down><F2>merge b.txt<Enter>", "one\ntwo\n", ""},
      {"a line of 254 characters is not split", std::string(254, 'x') + "\r\n",
       "<Down><F2>merge b.txt<Enter>", "one\n" + std::string(254, 'x') + "\ntwo\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Edit e(lines);
    e.Write("b.txt", c.file);
    e.s.Keys(c.keys);
    EXPECT_EQ(e.Text(), c.expected) << e.s.Screen();
    EXPECT_TRUE(NoMessage(e.Message())) << e.Message();
    EXPECT_TRUE(e.state().text.buffer.TextModified());
  }
}

TEST(Merge, RefusesWithTheFirstCheckThatFails) {
  const Case cases[] = {
      {"no name", DosFile({"x"}), "<F2>merge<Enter>", "", "ERROR: File name is required."},
      {"two names", DosFile({"x"}), "<F2>merge b.txt c.txt<Enter>", "",
       "ERROR: TOO MANY parameters in this command."},
      {"a wild card", DosFile({"x"}), "<F2>merge b.*<Enter>", "",
       "ERROR: File name must be UNIQUE."},
      {"no such file", DosFile({"x"}), "<F2>merge c.txt<Enter>", "",
       "ERROR: Requested file NOT found."},
      {"64K", std::string(65536, 'x'), "<F2>merge b.txt<Enter>", "",
       "ERROR: File size is > 64K bytes. Cannot MERGE."},
      {"more than the buffer less the minimum", std::string(65535 - 2048, 'x'),
       "<F2>merge b.txt<Enter>", "", "ERROR: File size exceeds available memory. Cannot MERGE."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Edit e({"one"});
    e.Write("b.txt", c.file);
    e.s.Keys(c.keys);
    EXPECT_EQ(e.Text(), "one\n");
    EXPECT_EQ(e.Message(), c.message);
    EXPECT_FALSE(e.state().text.buffer.TextModified());
  }
}

TEST(Merge, RefusesAReadOnlyTextAndARowWithoutALine) {
  {
    Edit e({"one"});
    e.Write("b.txt", DosFile({"x"}));
    e.state().profile.SetFileOption(file_option::kReadOnly, true);
    e.s.Keys("<F2>merge b.txt<Enter>");
    EXPECT_EQ(e.Message(), "ERROR: Input file is READ ONLY, cannot modify.");
    EXPECT_EQ(e.Text(), "one\n");
  }
  {
    Edit e({"one"});
    e.Write("b.txt", DosFile({"x"}));
    e.s.Keys("<F2>");
    e.state().text.CursorRow = ScreenRow{10};
    e.s.Keys("merge b.txt<Enter>");
    EXPECT_EQ(e.Message(), "ERROR: Requested function is NOT ALLOWED on this line.");
    EXPECT_EQ(e.Text(), "one\n");
  }
}

// the size must be below the free space; what the file stores must fit it
TEST(Merge, NeedsRoomForTheFile) {
  std::string big;
  while (big.size() < 40000) big += std::string(70, 'a') + "\r\n";
  {
    Session s;
    s.WriteFile("a.txt", big);
    s.Start({"a.txt"});
    const TextBuffer& buf = s.editor().text.buffer;
    const uint16_t free = buf.free_space;
    const std::string before(buf.Data(), buf.Data() + buf.text_end);
    size_t lines = 0;
    // exactly the free space
    WriteHostFile(s.dir() + "/b.txt", FileOfSize(free, lines));
    s.Keys("<F2>merge b.txt<Enter>");
    EXPECT_EQ(s.RowTrimmed(25), "ERROR: Not enough free space for MERGE. Use PUT command first.");
    EXPECT_EQ(std::string(buf.View().begin(), buf.View().end()), before);
    // one byte less: stored without its CRs
    const std::string file = FileOfSize(free - 1, lines);
    WriteHostFile(s.dir() + "/b.txt", file);
    s.Keys("merge b.txt<Enter>");
    EXPECT_EQ(buf.free_space, lines + 1);
    std::string stored = file;
    std::erase(stored, '\r');
    EXPECT_EQ(std::string(buf.Data(), buf.Data() + stored.size()), stored);
    EXPECT_EQ(std::string(buf.Data() + stored.size(), buf.Data() + buf.text_end), before);
  }
  {
    // the split lines need line ends the file does not hold: a file whose
    // size fits but whose stored text would not is refused whole
    Session s;
    s.WriteFile("a.txt", big);
    s.Start({"a.txt"});
    const TextBuffer& buf = s.editor().text.buffer;
    const uint16_t free = buf.free_space;
    const std::string before(buf.Data(), buf.Data() + buf.text_end);
    WriteHostFile(s.dir() + "/b.txt", std::string(free - 1, 'x'));
    s.Keys("<F2>merge b.txt<Enter>");
    EXPECT_EQ(s.RowTrimmed(25), "ERROR: Not enough free space for MERGE. Use PUT command first.");
    EXPECT_EQ(std::string(buf.View().begin(), buf.View().end()), before);
    EXPECT_EQ(buf.free_space, free);
  }
}

TEST(Merge, SplitsLongLinesAndSaysSo) {
  Edit e({"one", "two"});
  e.Write("b.txt", std::string(600, 'x') + "\r\nend\r\n");
  e.s.Keys("<Down><F2>merge b.txt<Enter>");
  EXPECT_EQ(e.Text(), "one\n" + std::string(254, 'x') + "\n" + std::string(254, 'x') + "\n" +
                          std::string(92, 'x') + "\nend\ntwo\n");
  EXPECT_EQ(e.Message(),
            "WARNING:     2 lines were SPLIT due to excess length. Press any key to continue.");
  e.s.Keys("x");
  // the rows below the cursor line show the merged lines
  EXPECT_EQ(e.Shown(2), "one");
  EXPECT_EQ(e.Shown(3), std::string(72, 'x'));
  EXPECT_EQ(e.Shown(6), "end");
  EXPECT_EQ(e.Shown(7), "two");
}

TEST(Merge, OffersToFormatWithAutoFormat) {
  for (const char* reply : {"y", "n"}) {
    SCOPED_TRACE(reply);
    Edit e({"one", "two"});
    Profile& p = e.state().profile;
    p.SetEditOption(edit_option::kAutoFormat, true);
    p.SetByte(profile_offset::kRightMargin, 20);
    p.SetByte(profile_offset::kFormatMode, format_mode::kFill);
    e.Write("b.txt", DosFile({"aa", "bb", "cc"}));
    e.s.Keys("<Down><F2>merge b.txt<Enter>");
    EXPECT_EQ(e.Message(), "Re-format merged text? {Y or N} \x10");
    // the reply goes to the cell after the glyph and its blank
    EXPECT_EQ(e.s.Cursor(), std::make_pair(25, 35));
    EXPECT_EQ(e.s.Attr(25, 33), 0x17);
    e.s.Keys(reply);
    EXPECT_EQ(e.Text(), *reply == 'y' ? "one\naa bb cc\ntwo\n" : "one\naa\nbb\ncc\ntwo\n");
    EXPECT_EQ(e.Shown(3), *reply == 'y' ? "aa bb cc" : "aa");
  }
}

// Alt and the macro's letter in the text merges the file its text names,
// with the line being edited in the text first
TEST(Merge, PendingLineCommandsBelowKeepTheirLines) {
  Edit e({"one", "two", "three"});
  e.Write("b.txt", DosFile({"x", "y"}));
  // C pending on "three", the file merged after "one", then A on "y"
  e.s.Keys("<Down><Down><Down><F3>c<Up><Up><F2>merge b.txt<Enter>");
  ASSERT_EQ(e.Text(), "one\nx\ny\ntwo\nthree\n") << e.s.Screen();
  e.s.Keys("<F3><Down><Down>a<Enter>");
  EXPECT_EQ(e.Text(), "one\nx\ny\nthree\ntwo\nthree\n") << e.s.Screen();
}

TEST(Merge, FileMacroMergesInTheText) {
  Edit e({"one", "two"});
  e.Write("b.txt", DosFile({"x"}));
  Profile& p = e.state().profile;
  uint8_t* macro = p.Macro(1);  // B
  macro[0] = data_macro::kDefined | data_macro::kFileName;
  macro[1] = 5;
  std::copy_n("b.txt", 5, macro + 3);
  p.SetWord(profile_offset::kMacroCount, 1);
  e.s.Keys("<Down>ONE<A-b>");
  EXPECT_EQ(e.Text(), "ONE\nx\ntwo\n") << e.s.Screen();
  EXPECT_EQ(e.Shown(3), "x");
}

TEST(MacroLoad, ReadsTheMacrosOfAProfile) {
  std::string profile(1753, '\0');
  profile[565] = static_cast<char>(data_macro::kDefined | data_macro::kPhrase);
  profile[566] = 3;
  profile.replace(568, 3, "xyz");
  {
    // the extension is always PRF
    Edit e({"one"});
    e.Write("MYPROF.PRF", profile);
    e.s.Keys("<F2>mload myprof.txt<Enter>");
    const Profile& p = e.state().profile;
    EXPECT_EQ(p.MacroCount(), 36);
    EXPECT_EQ(p.MacroFlags(0), data_macro::kDefined | data_macro::kPhrase);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.MacroData(0)), 3), "xyz");
    EXPECT_TRUE(NoMessage(e.Message())) << e.Message();
    EXPECT_EQ(e.s.Tones(), (std::vector<ToneRecord>{{kHighToneDivisor, kShortToneUnits}}));
  }
  {
    // a profile saved without macros: the macros stay
    Edit e({"one"});
    e.Write("short.prf", profile.substr(0, 564));
    uint8_t* macro = e.state().profile.Macro(0);
    macro[0] = data_macro::kDefined | data_macro::kPhrase;
    e.s.Keys("<F2>mload short<Enter>");
    EXPECT_EQ(e.Message(), "ERROR: Profile file does not contain macros.");
    EXPECT_EQ(e.state().profile.MacroFlags(0), data_macro::kDefined | data_macro::kPhrase);
    EXPECT_EQ(e.state().profile.MacroCount(), 0);
  }
  const Case refusals[] = {
      {"no name", "", "<F2>mload<Enter>", "", "ERROR: File name is required."},
      {"two names", "", "<F2>mload a b<Enter>", "", "ERROR: TOO MANY parameters in this command."},
      {"no such profile", "", "<F2>mload nosuch.txt<Enter>", "",
       "ERROR: Requested file NOT found."},
  };
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.what);
    Edit e({"one"});
    e.s.Keys(c.keys);
    EXPECT_EQ(e.Message(), c.message);
  }
}

}  // namespace
}  // namespace scrivon::testing
