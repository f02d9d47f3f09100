// The UTF-8 survey, the reading of a character and the writing of text
// against a plain account of the rules, on random texts made of the
// characters that matter: glyphs whose bytes can spell other characters,
// characters kept as their bytes, NUL and CR, end marks, and bytes that are
// no UTF-8 at all, in pieces of every size.

#include "files/text_encoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/virtual_console.h"
#include "tests/files/utf8_reading_model.h"

namespace scrivon::testing {
namespace {

// whether the file reads as UTF-8 by the plain account of the rules
bool ReadsAsUtf8(const std::string& file) { return model::Utf8Reading(file).has_value(); }

struct Random {
  uint32_t seed;
  uint32_t Next(uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  }
};

const char* const kPieces[] = {
    // glyphs that begin a sequence (box drawing, α ß Γ σ ±) and glyphs that
    // continue one (é ┐ ║ ░ ¼): side by side they can spell a character
    "─", "┐", "═", "╗", "║", "┤", "█", "░", "α", "ß", "Γ", "σ", "±", "≥", "⌠", "é", "ü", "¼", "Ç",
    "₧", "ƒ",
    // kept as their bytes
    "€", "—", "’", "“", "日", "😀", "Ŀ", "Ă", "Д", "η", "☺", "\u00a0",
    // plain bytes, and the ones reading drops or stops at
    "a", "b", " ", "\n", "\t", "\r\n", "\r", std::string_view("\0", 1).data(), "\x1a",
    // no UTF-8
    "\x80", "\xc0\x80", "\xff", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82", "\xe0\x80\x80",
    "\xf0\x8f\xbf\xbf", "\xc3"};

std::string RandomText(Random& r, size_t length, bool valid) {
  std::string out;
  while (out.size() < length) {
    uint32_t pick = r.Next(100);
    std::string piece;
    if (pick < 35) {
      piece = std::string(1 + r.Next(70), 'x');  // long ASCII runs
    } else {
      // the invalid pieces are the last nine; the NUL piece needs its length
      const size_t kinds = std::size(kPieces) - (valid ? 9 : 0);
      const size_t k = r.Next(static_cast<uint32_t>(kinds));
      const char* p = kPieces[k];
      piece = *p == '\0' ? std::string(1, '\0') : std::string(p);
      if (valid && piece == "\x1a") piece = "c";
      const size_t times = 1 + r.Next(pick < 90 ? 2 : 40);
      std::string many;
      for (size_t t = 0; t < times; ++t) many += piece;
      piece = many;
    }
    out += piece;
  }
  return out;
}

bool Survey(const std::string& file, Random& r, bool in_pieces) {
  Utf8Survey survey;
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  for (size_t at = 0; at < file.size();) {
    const size_t piece =
        in_pieces ? std::min<size_t>(file.size() - at, 1 + r.Next(300)) : file.size() - at;
    if (!survey.Take(bytes + at, piece)) break;
    at += piece;
  }
  return survey.Finish();
}

TEST(Utf8Survey, AgreesWithReadingAndWritingBackOnRandomTexts) {
  int utf8 = 0;
  int not_utf8 = 0;
  for (uint32_t seed = 1; seed <= 3000; ++seed) {
    Random r{seed};
    const bool valid = seed % 3 != 0;
    const std::string file = RandomText(r, 1 + r.Next(seed % 10 == 0 ? 5000 : 600), valid);
    const bool expected = ReadsAsUtf8(file);
    (expected ? utf8 : not_utf8)++;
    ASSERT_EQ(Survey(file, r, false), expected)
        << "seed " << seed << ": " << ::testing::PrintToString(file);
    ASSERT_EQ(Survey(file, r, true), expected)
        << "seed " << seed << " in pieces: " << ::testing::PrintToString(file);
  }
  // both answers are well represented
  EXPECT_GT(utf8, 600);
  EXPECT_GT(not_utf8, 600);
}

// the survey with the characters counted for the text's table: the same
// answer, table and kept sequences as the plain account, on the same random
// texts and on texts of a few characters, where the table takes them all
TEST(Utf8Survey, WithItsTableAgreesWithThePlainAccount) {
  for (uint32_t seed = 1; seed <= 3000; ++seed) {
    Random r{seed};
    std::string file = RandomText(r, 1 + r.Next(seed % 10 == 0 ? 5000 : 600), seed % 3 != 0);
    if (seed % 2 == 0) {
      // no wide character, no emoji: the other characters may all fit
      for (const std::string_view wide : {"日", "😀"}) {
        for (size_t at; (at = file.find(wide)) != std::string::npos;)
          file.replace(at, wide.size(), "’");
      }
    }
    const std::optional<model::TableReading> expected = model::Utf8ReadingWithTable(file);
    CharacterTally tally;
    Utf8Survey survey(&tally);
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    for (size_t at = 0; at < file.size();) {
      const size_t piece = std::min<size_t>(file.size() - at, 1 + r.Next(300));
      if (!survey.Take(bytes + at, piece)) break;
      at += piece;
    }
    const bool utf8 = survey.Finish();
    ASSERT_EQ(utf8, expected.has_value())
        << "seed " << seed << ": " << ::testing::PrintToString(file);
    if (!utf8) continue;
    const CharTable table = tally.Table();
    ASSERT_EQ(table.chars, expected->table.chars) << "seed " << seed;
    ASSERT_EQ(table.blocked, expected->table.blocked) << "seed " << seed;
    ASSERT_EQ(tally.KeepsSequences(), expected->keeps_sequences) << "seed " << seed;
  }
}

// a file that once sent the survey's look back into itself without end
std::string Stepped(char filler) {
  return "\xc2\xb1" + std::string(46, filler) + "\xc2\xb1M" + filler + "\xc2" +
         std::string(10, '\xc6') + "\xb1";
}

// the glyphs Γ é ¼ with fillers between them that reading drops, after
// runs Γé that another glyph cuts short
std::string SpreadRun(char filler, int cut_runs = 0) {
  std::string out = "a";
  for (int k = 0; k < cut_runs; ++k) out += "Γé";
  return out + "Γ" + filler + "é" + std::string(30, filler) + "¼" + std::string(40, 'a');
}

TEST(Utf8Survey, TheCasesThatDecide) {
  struct Case {
    const char* what;
    std::string file;
    bool utf8;
  };
  const std::string ascii(100, 'a');
  const Case cases[] = {
      {"empty", "", true},
      {"ASCII", ascii, true},
      {"Latin, Greek, CJK, an emoji", ascii + "Café αβγ 日本 😀" + ascii, true},
      {"0xFF", ascii + "\xff" + ascii, false},
      {"a cut sequence at the end", ascii + "\xe2\x82", false},
      {"a surrogate", ascii + "\xed\xa0\x80" + ascii, false},
      {"an overlong form", ascii + "\xc1\xbf" + ascii, false},
      {"beyond U+10FFFF", ascii + "\xf4\x90\x80\x80" + ascii, false},
      {"glyphs ─ and ┐ spell Ŀ", ascii + "─┐" + ascii, false},
      {"glyphs Γ é ¼ spell €", ascii + "Γé¼" + ascii, false},
      {"glyphs Γ and é apart", ascii + "Γ é" + ascii, true},
      {"a NUL between ─ and ┐ joins them", ascii + "─" + std::string(1, '\0') + "┐" + ascii, false},
      {"a line end between ─ and ┐ parts them", ascii + "─\n┐" + ascii, true},
      {"glyphs ─ and ┐ after an end mark", ascii + "\x1a─┐", true},
      {"not UTF-8 after an end mark", ascii + "\x1a\xff", true},
      // a suspect whose look back passes a long run of NULs or CRs
      {"± after 46 NULs, then glyphs", Stepped('\0'), ReadsAsUtf8(Stepped('\0'))},
      {"± after 46 CRs, then glyphs", Stepped('\r'), ReadsAsUtf8(Stepped('\r'))},
      // a run of glyphs whose last one lies far behind NULs or CRs
      {"Γ é and ¼ apart by NULs spell €", SpreadRun('\0'), false},
      {"Γ é and ¼ apart by CRs spell €", SpreadRun('\r'), false},
      {"Γé cut short by Γ, then Γ é ¼ apart by NULs: €", SpreadRun('\0', 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadsAsUtf8(c.file), c.utf8) << "the account itself";
    Random r{7};
    EXPECT_EQ(Survey(c.file, r, false), c.utf8);
    EXPECT_EQ(Survey(c.file, r, true), c.utf8);
  }
}

TEST(FileCharacter, EachCharacterReadsAsItsGlyphOrItsBytes) {
  struct Case {
    std::string bytes;
    FileCharacter expected;
  };
  const Case cases[] = {
      {"é", {2, 0x82, false}},
      {"─", {3, 0xC4, false}},
      {"α", {2, 0xE0, false}},
      {"€", {3, 0, false}},
      {"😀", {4, 0, false}},
      {"\u00a0", {2, 0, false}},
      {"\xff", {1, 0, false}},
      {"\xe2\x82", {3, 0, true}},
      {"\xe2\x41", {1, 0, false}},
      {"\xc3", {2, 0, true}},
      {"\xed\xa0\x80", {1, 0, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    const FileCharacter got =
        ReadFileCharacter(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(got.length, c.expected.length);
    EXPECT_EQ(got.byte, c.expected.byte);
    EXPECT_EQ(got.cut, c.expected.cut);
  }
}

}  // namespace
}  // namespace scrivon::testing
