// The text's own table of characters beyond code page 437: made when a
// UTF-8 file is opened, shown through the console, and written back so that
// every file comes back byte for byte, across segments, PUT, GET and NEXT.

#include "platform/char_table.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include "core/editor.h"
#include "core/program.h"
#include "harness/harness.h"

namespace scrivon::testing {
namespace {

struct Fixture {
  const char* what;
  std::string line;
  bool utf8;
  bool keeps_sequences;
  // table bytes and the characters they must have
  std::vector<std::pair<uint8_t, char32_t>> table;
  uint32_t blocked = 0;  // the slots the file leaves no byte in
};

const Fixture kFixtures[] = {
    {"typographic punctuation, ties by first appearance",
     "It’s “quoted” — a dash… © ’",
     true,
     false,
     {{0x01, U'’'}, {0x03, U'“'}, {0x04, U'”'}, {0x05, U'—'}, {0x06, U'…'}, {0x07, U'©'}}},
    {"Latin letters beyond code page 437, the most frequent first",
     "Zażółć gęślą jaźń, łża",
     true,
     false,
     {{0x01, U'ż'}, {0x03, U'ł'}, {0x04, U'ć'}, {0x05, U'ę'}}},
    {"Cyrillic of nineteen letters at most", "Съешь же ещё этих булок", true, false, {}},
    {"box drawing with its corners beside ’",
     "┌──┐ it’s ╔══╗ └──┘ ╚══╝",
     true,
     false,
     {{0x01, U'’'}}},
    {"more than nineteen other characters",
     "Съешь же ещё этих мягких французских булок, да выпей же чаю",
     true,
     true,
     {}},
    {"wide characters beside ’", "日本語 it’s", true, true, {{0x01, U'’'}}},
    {"box drawing whose glyphs spell, beside a wide character", "─┐ 日本", false, false, {}},
    // ☺ is the glyph of 0x01, and 0x07 is in the file as itself
    {"☺ and ♪ themselves",
     "☺ smile ♪ it’s",
     true,
     false,
     {{0x03, U'☺'}, {0x04, U'♪'}, {0x05, U'’'}},
     1U << 0},
    {"a raw control byte", "bell\x07 it’s", true, false, {{0x01, U'’'}}, 1U << 5},
    {"print tags beside table characters",
     "\x18’bold’\x19 “plain” \x14",
     true,
     false,
     {{0x01, U'’'}, {0x03, U'“'}, {0x04, U'”'}}},
};

// `count` numbered lines of the fixture, of different lengths, so that the
// characters fall across block and segment boundaries at every offset
std::string FileOf(const std::string& line, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += std::to_string(1000 + i).substr(1) + " " + std::string(i % 7, '.') + line + "\n";
  }
  return out;
}

std::string FilesLine(Session& s) {
  s.Keys("<F2>files<Enter>");
  const std::string line = s.RowTrimmed(25);
  s.Keys("<F2>");
  return line;
}

TEST(CharTable, AFileReadWithItsTableIsSavedByteForByte) {
  for (const Fixture& f : kFixtures) {
    SCOPED_TRACE(f.what);
    const std::string file = FileOf(f.line, 30);
    Session s;
    s.SetEnv("SCRIVON_EOL", "auto");
    s.SetEnv("LANG", "C.UTF-8");
    s.WriteFile("a.txt", file);
    s.Start({"a.txt"});
    const SessionState& session = s.editor().session;
    ASSERT_EQ(session.charset, f.utf8 ? Charset::Utf8 : Charset::Cp437);
    EXPECT_EQ(session.keeps_sequences, f.keeps_sequences);
    for (const auto& [byte, c] : f.table) {
      EXPECT_EQ(session.table.CharacterOf(byte), c) << "byte " << int{byte};
      // the console draws the byte from the text's table
      EXPECT_EQ(s.console().Table().CharacterOf(byte), c);
    }
    EXPECT_EQ(session.table.blocked, f.blocked);
    EXPECT_TRUE(f.utf8 || session.table.Empty());
    EXPECT_EQ(FilesLine(s).find("EOF U8") != std::string::npos, f.utf8);
    s.Keys("<Down>X<F2>end<Enter>");
    ASSERT_TRUE(s.Finished()) << s.Screen();
    std::string changed = file;
    changed[0] = 'X';
    EXPECT_TRUE(s.ReadFile("a.txt") == changed) << s.ReadFile("a.txt");
  }
}

TEST(CharTable, TheScreenHoldsOneCellACharacter) {
  Session s;
  s.SetEnv("SCRIVON_EOL", "auto");
  s.SetEnv("LANG", "C.UTF-8");
  s.WriteFile("a.txt", "It’s “so” ┌─┐\n");
  s.Start({"a.txt"});
  // ’ “ ” are table bytes, the box drawing its code page 437 bytes
  EXPECT_EQ(s.Cells(2, 9, 21), "It\x01s \x03so\x04 \xda\xc4\xbf");
}

TEST(CharTable, SegmentsPutGetAndNextCarryTheTableWhole) {
  // 16 KB of memory: the file is several segments, and the table made from
  // the whole file holds in every one
  const std::string file = FileOf("┌──┐ it’s “so” — Zażółć ╚══╝", 900);
  Session s;
  s.SetEnv("SCRIVON_MEMORY_KB", "16");
  s.SetEnv("SCRIVON_EOL", "auto");
  s.SetEnv("LANG", "C.UTF-8");
  s.WriteFile("a.txt", file);
  s.Start({"a.txt"});
  ASSERT_EQ(s.editor().session.charset, Charset::Utf8);
  ASSERT_FALSE(s.editor().session.keeps_sequences);
  s.Keys("<F2>put 100<Enter>get<Enter>put 250<Enter>get<Enter>next<Enter>next<Enter>");
  s.Keys("end<Enter>y");
  ASSERT_TRUE(s.Finished()) << s.Screen();
  EXPECT_TRUE(s.ReadFile("a.txt") == file);
}

TEST(CharTable, TheExtractFileAndTheHangUpSaveWriteTheCharacters) {
  const std::string file = "┌──┐ it’s “so”\nsecond — line\n";
  {
    Session s;
    s.SetEnv("SCRIVON_EOL", "auto");
    s.SetEnv("LANG", "C.UTF-8");
    s.WriteFile("notes.txt", file);
    s.Start({"notes.txt"});
    s.Keys("<Down><F2>eopen ex.txt<Enter><F2><F3>e<Enter><F2>eclose<Enter>quit<Enter>");
    ASSERT_TRUE(s.Finished()) << s.Screen();
    EXPECT_EQ(s.ReadFile("ex.txt"), "┌──┐ it’s “so”\n");
  }
  Session s;
  s.SetEnv("SCRIVON_EOL", "auto");
  s.SetEnv("LANG", "C.UTF-8");
  s.WriteFile("notes.txt", file);
  s.Start({"notes.txt"});
  s.Keys("<Down>X");
  s.console().HangUp(SIGHUP);
  EXPECT_EQ(s.Finish(), kExitSignalled + SIGHUP);
  EXPECT_EQ(s.ReadFile("notes.sav"), "X──┐ it’s “so”\nsecond — line\n");
}

}  // namespace
}  // namespace scrivon::testing
