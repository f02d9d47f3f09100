// SCRIVON_CHARSET: UTF-8 files read into the code page 437 text and written
// back byte for byte; files that are not UTF-8, or whose reading would not
// come back, read as bytes; the warning when a read drops bytes.

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/editor.h"
#include "core/program.h"
#include "files/file_charset.h"
#include "files/file_slot.h"
#include "files/file_test_fixture.h"
#include "harness/harness.h"
#include "platform/fault_plan.h"
#include "platform/virtual_console.h"
#include "screen/screen_driver.h"
#include "text/text_buffer.h"

namespace scrivon::testing {
namespace {

using namespace std::literals;

struct Sample {
  const char* what;
  std::string line;
  bool utf8;  // read as UTF-8 where UTF-8 is allowed
};

const Sample kSamples[] = {
    {"Latin text", "Café, naïve, Größe, señor, Ærø, ¿qué?", true},
    {"box drawing", "┌──┬──┬ ├──┼── ╔══╦ ╚══╩ ░▒▓ █▄▌▐▀ ■", true},
    // the glyphs of "─┐" are the bytes C4 BF, which spell "Ŀ": a text that
    // keeps no sequence writes them as the glyphs they are
    {"box drawing whose glyphs would spell other characters", "┌──┐ ╔══╗ │ ║ └──┘", true},
    {"box drawing and typographic punctuation", "┌──┐ ’so’ — “quoted” └──┘ ©", true},
    // ... but beside a character kept as its bytes they would come back as
    // Ŀ
    {"box drawing whose glyphs spell beside a wide character", "┌──┐ 日本 └──┘", false},
    {"Greek", "αβγδ ΓΔΘΣΦΩ πσµτ εθ", true},
    {"dashes, quotes, euro, CJK, an emoji", "a — “quoted” ‘so’ € 12 日本語 😀 ☺ ⌂\u00a0end", true},
    {"not UTF-8", "caf\xe9 na\xefve \x82\x90", false},
    {"glyphs that spell € in a text with no sequence", "price Γé¼ 12 and ├⌐", true},
    {"a reading that would not come back", "price Γé¼ 12 and ├⌐ 日", false},
};

// the code page 437 text a UTF-8 line reads as: a character with a glyph
// from 0x80 to 0xFE is that byte, one of the text's table its table byte,
// any other keeps its bytes
std::string TextOf(const std::string& utf8, const CharTable& table = {}) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    const size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? b : b & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) c = c << 6 | (utf8[i + k] & 0x3F);
    std::optional<uint8_t> high = Cp437HighByte(c);
    if (!high) high = table.ByteOf(c);
    if (length > 1 && high) {
      out += static_cast<char>(*high);
    } else {
      out += utf8.substr(i, length);
    }
    i += length;
  }
  return out;
}

// bytes of a text written as UTF-8 when none of them spells a character
// that reading keeps: every byte from 0x80 up as its glyph
std::string GlyphsOf(const std::string& bytes) {
  std::string out;
  for (const char ch : bytes) {
    const auto b = static_cast<uint8_t>(ch);
    out += b < 0x80 ? std::string(1, ch) : std::string(Cp437Glyph(b));
  }
  return out;
}

// `count` numbered lines of the sample, of different lengths, so that the
// characters fall across block and segment boundaries at every offset
std::string FileOf(const Sample& sample, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += std::to_string(1000 + i).substr(1) + " " + std::string(i % 7, '.');
    out += sample.line + "\n";
  }
  return out;
}

// how a session is told to read UTF-8
struct Mode {
  const char* what;
  const char* locale;   // LANG, or nullptr
  const char* charset;  // SCRIVON_CHARSET, or nullptr
  bool utf8;            // UTF-8 allowed
};

const Mode kModes[] = {
    {"auto in a UTF-8 locale", "C.UTF-8", nullptr, true},
    {"utf8 without a locale", nullptr, "utf8", true},
    {"auto in the C locale", "C", nullptr, false},
    {"cp437 in a UTF-8 locale", "en_US.UTF-8", "cp437", false},
};

void SetMode(Session& s, const Mode& mode) {
  if (mode.locale != nullptr) s.SetEnv("LANG", mode.locale);
  if (mode.charset != nullptr) s.SetEnv("SCRIVON_CHARSET", mode.charset);
}

std::string FilesLine(Session& s) {
  s.Keys("<F2>files<Enter>");
  const std::string line = s.RowTrimmed(25);
  s.Keys("<F2>");
  return line;
}

TEST(Charset, EndWritesAFileBackByteForByteInTheSetItWasReadIn) {
  for (const Mode& mode : kModes) {
    for (const Sample& sample : kSamples) {
      SCOPED_TRACE(std::string(mode.what) + ", " + sample.what);
      const bool utf8 = mode.utf8 && sample.utf8;
      const std::string file = FileOf(sample, 30);
      Session s;
      s.SetEnv("SCRIVON_EOL", "auto");
      SetMode(s, mode);
      s.WriteFile("a.txt", file);
      s.Start({"a.txt"});
      EXPECT_EQ(s.editor().session.charset, utf8 ? Charset::Utf8 : Charset::Cp437);
      // the screen shows the text's bytes
      const std::string first = "000 " + sample.line;
      const std::string shown =
          (utf8 ? TextOf(first, s.editor().session.table) : first).substr(0, 72);
      EXPECT_EQ(s.Cells(2, 9, 8 + static_cast<int>(shown.size())), shown) << s.Screen();
      s.Keys("<Down>X");
      EXPECT_EQ(FilesLine(s).find("EOF U8") != std::string::npos, utf8) << s.RowTrimmed(25);
      s.Keys("<F2>end<Enter>");
      ASSERT_TRUE(s.Finished()) << s.Screen();
      std::string changed = file;
      changed[0] = 'X';
      EXPECT_TRUE(s.ReadFile("a.txt") == changed);
    }
  }
}

TEST(Charset, PutAndGetCarryTheTextAcrossSegmentsWhole) {
  for (const Sample& sample : kSamples) {
    SCOPED_TRACE(sample.what);
    // 16 KB of memory: the file is several segments
    const std::string file = FileOf(sample, 900);
    Session s;
    s.SetEnv("SCRIVON_EOL", "auto");
    s.SetEnv("SCRIVON_MEMORY_KB", "16");
    s.SetEnv("SCRIVON_CHARSET", "utf8");
    s.WriteFile("a.txt", file);
    s.Start({"a.txt"});
    ASSERT_FALSE(s.editor().files.Input().Has(FileSlot::AtEnd));
    s.Keys("<F2>put 100<Enter>get<Enter>put 250<Enter>get<Enter>");
    EXPECT_EQ(s.editor().session.charset, sample.utf8 ? Charset::Utf8 : Charset::Cp437);
    s.Keys("end<Enter>y");
    ASSERT_TRUE(s.Finished()) << s.Screen();
    EXPECT_TRUE(s.ReadFile("a.txt") == file);
  }
}

TEST(Charset, MergeReadsTheFileInItsOwnSet) {
  for (const bool utf8_text : {true, false}) {
    for (const Sample& sample : kSamples) {
      SCOPED_TRACE(std::string(utf8_text ? "into a UTF-8 text, " : "into a cp437 text, ") +
                   sample.what);
      const std::string merged = FileOf(sample, 3);
      Session s;
      s.SetEnv("SCRIVON_EOL", "auto");
      s.SetEnv("LANG", "C.UTF-8");
      // the text is plain ASCII, or holds a byte that is no UTF-8
      s.WriteFile("a.txt", utf8_text ? "first\n" : "first\xff\n");
      s.WriteFile("b.txt", merged);
      s.Start({"a.txt"});
      s.Keys("<Down><F2>merge b.txt<Enter>");
      EXPECT_EQ(s.RowTrimmed(25).find("WARNING"), std::string::npos) << s.Screen();
      s.Keys("end<Enter>");
      ASSERT_TRUE(s.Finished()) << s.Screen();
      // a UTF-8 text writes what it read as UTF-8 as it was, and the
      // glyphs of the bytes read from another file; a cp437 text its bytes
      std::string expected;
      if (utf8_text) {
        expected = "first\n" + (sample.utf8 ? merged : GlyphsOf(merged));
      } else {
        expected = "first \n" + (sample.utf8 ? TextOf(merged) : merged);
      }
      EXPECT_EQ(s.ReadFile("a.txt"), expected);
    }
  }
}

TEST(Charset, TheExtractFileAndPutWriteUtf8AndThePrinterGetsCodePage437) {
  const std::string file = "Café — 12 €\n┌──┬ αß\nthird\n";
  Session s;
  s.SetEnv("SCRIVON_EOL", "auto");
  s.SetEnv("SCRIVON_CHARSET", "utf8");
  s.WriteFile("a.txt", file);
  s.Start({"a.txt"});
  // line 1 to the extract file, the text printed, then PUT of line 1
  s.Keys("<Down><F2>eopen ex.txt<Enter><F2><F3>e<Enter>");
  s.Keys("<F2>print<Enter><Enter>");
  s.Keys("put 1<Enter>eclose<Enter>");
  EXPECT_EQ(s.ReadFile("ex.txt"), "Café — 12 €\n") << s.Screen();
  EXPECT_EQ(s.ReadFile("a.tmp"), "Café — 12 €\n");
  // é as the byte 0x82, ┌ as 0xDA (the dash and the euro sign are the
  // text's table characters)
  const std::string printed = s.ReadFile("lpt1.prn");
  EXPECT_NE(printed.find("Caf\x82 "), std::string::npos)
      << ::testing::PrintToString(printed) << s.Screen();
  EXPECT_NE(printed.find(" 12 "), std::string::npos) << ::testing::PrintToString(printed);
  EXPECT_NE(printed.find("\r\n\xda\xc4\xc4\xc2 \xe0\xe1"), std::string::npos)
      << ::testing::PrintToString(printed);
  s.Keys("end<Enter>y");
  ASSERT_TRUE(s.Finished()) << s.Screen();
  EXPECT_EQ(s.ReadFile("a.txt"), file);
}

TEST(Charset, ANewFileFollowsTheSettingAndTheLocale) {
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.what);
    Session s;
    s.SetEnv("SCRIVON_EOL", "auto");
    SetMode(s, mode);
    s.Start({"new.txt"});
    EXPECT_EQ(s.editor().session.charset, mode.utf8 ? Charset::Utf8 : Charset::Cp437);
    // INPUT mode, then the command line
    s.Keys("hello<Enter><Enter>files<Enter>");
    EXPECT_EQ(s.RowTrimmed(25).find("ST\x1a U8") != std::string::npos, mode.utf8)
        << s.RowTrimmed(25);
  }
}

TEST(Charset, ALineOfBoxDrawingThreeTimesItsLengthInTheFileIsSavedOnceWhenTheDiskFills) {
  // lines of 254 box-drawing characters take 763 bytes each in the file:
  // a block write that fails always holds a whole line
  std::string file;
  for (int i = 0; i < 12; ++i) {
    std::string line = std::to_string(10 + i);
    for (int k = 0; k < 126; ++k) line += i % 2 != 0 ? "═╬" : "─┼";
    file += line + "\n";
  }
  for (const uint64_t space : {1200u, 1600u, 2000u, 3500u, 5000u}) {
    SCOPED_TRACE("space for " + std::to_string(space) + " bytes");
    Session s;
    s.SetEnv("SCRIVON_EOL", "auto");
    s.SetEnv("SCRIVON_CHARSET", "utf8");
    s.WriteFile("notes.txt", file);
    s.Start({"notes.txt"});
    ASSERT_EQ(s.editor().session.charset, Charset::Utf8);
    s.Keys("<Down>X<F2>");
    s.editor().dos.SetFaultPlan(FaultPlan().SpaceLeft(3, space));
    s.Keys("end<Enter>");
    ASSERT_EQ(s.RowTrimmed(24), "         3 - Terminate session via QUIT") << s.Screen();
    s.editor().dos.SetFaultPlan(FaultPlan());
    s.console().HangUp(SIGHUP);
    EXPECT_EQ(s.Finish(), kExitSignalled + SIGHUP);
    std::string expected = file;
    expected[0] = 'X';
    EXPECT_TRUE(s.ReadFile("notes.sav") == expected);
  }
}

TEST(DroppedBytes, TheUserIsToldOncePerFileAtTheReadWhereTheyAreFirstLost) {
  constexpr std::string_view kWarning =
      "WARNING: Some bytes were DROPPED in reading the file. Press any key to continue.";
  struct Case {
    const char* what;
    std::string file;
    bool told;
  };
  const Case cases[] = {
      {"a NUL byte", "one\ntw\0o\n"s, true},
      {"a lone CR", "one\rtwo\n", true},
      {"text after an inner end mark", "one\n\x1atwo\n", true},
      {"CR LF line ends and a final end mark", "one\r\ntwo\r\n\x1a", false},
      {"a last line without its line end", "one\ntwo", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.SetEnv("SCRIVON_EOL", "auto");
    s.WriteFile("a.txt", c.file);
    s.Start({"a.txt"});
    if (c.told) {
      EXPECT_EQ(s.RowTrimmed(25), kWarning) << s.Screen();
      EXPECT_EQ(s.Attr(25, 1), AttributeByte(s.editor(), 5));
      s.Keys("x");
    }
    EXPECT_EQ(s.RowTrimmed(25), "Complete file has been read into buffer.") << s.Screen();
  }

  // 16 KB: NUL bytes in the first and the third segment, a lone CR in the
  // second; GET and END read them without a word more
  std::string file;
  for (int i = 0; i < 1200; ++i) {
    std::string line = "line " + std::to_string(i) + " of a file with words to fill it\n";
    if (i == 10 || i == 1100) line.insert(3, 1, '\0');
    if (i == 500) line.insert(3, 1, '\r');
    file += line;
  }
  Session s;
  s.SetEnv("SCRIVON_EOL", "auto");
  s.SetEnv("SCRIVON_MEMORY_KB", "16");
  s.WriteFile("a.txt", file);
  s.Start({"a.txt"});
  EXPECT_EQ(s.RowTrimmed(25), kWarning) << s.Screen();
  s.Keys("x");
  EXPECT_EQ(s.RowTrimmed(25), "File size exceeds buffer. First segment read.");
  s.Keys("<F2>put 250<Enter>get<Enter>");
  EXPECT_EQ(s.RowTrimmed(25).find("WARNING"), std::string::npos) << s.Screen();
  s.Keys("end<Enter>");
  ASSERT_TRUE(s.Finished()) << s.Screen();
  std::string saved;
  for (const char ch : file) {
    if (ch != '\0' && ch != '\r') saved += ch;
  }
  EXPECT_TRUE(s.ReadFile("a.txt") == saved);
}

TEST(DroppedBytes, LongRunsOfNulsOrCrsBetweenGlyphsOpenAndComeBackWithoutThem) {
  // the survey of these once looked back through the run without end
  for (const char filler : {'\0', '\r'}) {
    SCOPED_TRACE(filler == '\0' ? "NUL" : "CR");
    const std::string file = "\xc2\xb1" + std::string(46, filler) + "\xc2\xb1M" + filler + "\xc2" +
                             std::string(10, '\xc6') + "\xb1";
    Session s;
    s.SetEnv("SCRIVON_EOL", "auto");
    s.SetEnv("LANG", "C.UTF-8");
    s.WriteFile("m.txt", file);
    s.Start({"m.txt"});
    EXPECT_NE(s.RowTrimmed(25).find("DROPPED"), std::string::npos) << s.Screen();
    s.Keys("x<F2>end<Enter>y");
    ASSERT_TRUE(s.Finished()) << s.Screen();
    std::string kept;
    for (const char ch : file) {
      if (ch != filler) kept += ch;
    }
    // the last line had no end, and gets none
    EXPECT_EQ(s.ReadFile("m.txt"), kept);
  }
}

TEST(DroppedBytes, ALoneCrInALaterSegmentIsToldWhenThatSegmentIsRead) {
  std::string file;
  for (int i = 0; i < 1200; ++i) {
    std::string line = "line " + std::to_string(i) + " of a file with words to fill it\n";
    if (i == 900) line.insert(3, 1, '\r');
    file += line;
  }
  Session s;
  s.SetEnv("SCRIVON_EOL", "auto");
  s.SetEnv("SCRIVON_MEMORY_KB", "16");
  s.WriteFile("a.txt", file);
  s.Start({"a.txt"});
  EXPECT_EQ(s.RowTrimmed(25), "File size exceeds buffer. First segment read.") << s.Screen();
  // GET by GET, the warning comes with the segment that holds line 900
  const auto holds_line_900 = [&s] {
    const TextBuffer& buf = s.editor().text.buffer;
    const std::string text(buf.Data(), buf.Data() + buf.text_end);
    return text.find("line 900 ") != std::string::npos;
  };
  s.Keys("<F2>");
  for (int round = 0; round < 10 && !holds_line_900(); ++round) {
    EXPECT_EQ(s.RowTrimmed(25).find("DROPPED"), std::string::npos) << s.Screen();
    s.Keys("put 250<Enter>get<Enter>");
  }
  ASSERT_TRUE(holds_line_900());
  EXPECT_NE(s.RowTrimmed(25).find("DROPPED"), std::string::npos) << s.Screen();
  s.Keys("x");
  s.Keys("quit<Enter>y");
}

class CharsetOnSlots : public FileTest {};

TEST_F(CharsetOnSlots, ARewriteInPlaceOfAUtf8FileComesBackWhole) {
  // three buffers of text with lines of every file length up to three
  // times the text's: the rewrite waits for the reading in places
  ChooseLineEnds(ed(), "auto");
  ChooseCharsets(ed(), "utf8");
  std::string file;
  for (int i = 0; i < 300; ++i) {
    std::string line = std::to_string(i) + " ";
    // up to 240 cells, most of them three bytes in the file, so that the
    // longest lines fill more than a block (no glyph is followed by one
    // that would make the pair spell a character)
    const int cells = (i * 37) % 230;
    for (int k = 0; k < cells; ++k) {
      if (k % 10 < 8) {
        line += k % 2 == 0 ? "─" : "═";
      } else if (k % 10 == 8) {
        line += " ";
      } else {
        line += k % 50 == 49 ? "€" : "é";
      }
    }
    file += line + "\n";
  }
  SetUpTextBuffer(ed().text.buffer, 8192, 4);
  WriteHostFile(CPath("in.txt"), file);
  Name(SlotId::Input, "IN.TXT");
  ed().profile.SetFileOption(file_option::kEditInPlace, true);
  ASSERT_TRUE(OpenSlotInPlace(ed(), SlotId::Input));
  ReadInputLines(ed(), kAllLines);
  ASSERT_EQ(ed().session.charset, Charset::Utf8);
  ASSERT_TRUE(WriteRestOfFile(ed()));
  ASSERT_TRUE(EnsureOpen(ed(), SlotId::Input));
  ASSERT_TRUE(CloseWithEndMark(ed(), SlotId::Input));
  EXPECT_TRUE(ReadHostFile(CPath("in.txt")) == file);
}

}  // namespace
}  // namespace scrivon::testing
