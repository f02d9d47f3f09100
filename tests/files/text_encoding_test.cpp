// The UTF-8 survey, the reading of a character and the writing of text
// against a plain account of the rules, on random texts made of the
// characters that matter: glyphs whose bytes can spell other characters,
// characters kept as their bytes, NUL and CR, end marks, and bytes that are
// no UTF-8 at all, in pieces of every size.

#include "files/text_encoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/virtual_console.h"

namespace scrivon::testing {
namespace {

// the code point of the valid sequence at s[i], and its length; nullopt
// when none begins there
std::optional<std::pair<char32_t, size_t>> Decode(const std::string& s, size_t i) {
  const auto b = static_cast<uint8_t>(s[i]);
  size_t length = 0;
  char32_t c = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
    c = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    c = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    c = b & 0x07;
  } else {
    return std::nullopt;
  }
  if (i + length > s.size()) return std::nullopt;
  for (size_t k = 1; k < length; ++k) {
    const auto n = static_cast<uint8_t>(s[i + k]);
    if ((n & 0xC0) != 0x80) return std::nullopt;
    c = c << 6 | (n & 0x3F);
  }
  const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return std::pair{c, length};
}

// whether the file reads as UTF-8: valid up to its first 0x1A, and the text
// it reads as (NUL and CR dropped) is written back as those bytes
bool ReadsAsUtf8(const std::string& file) {
  const std::string upto = file.substr(0, file.find('\x1a'));
  std::string text;
  std::string kept;  // the file without NUL and CR
  for (size_t i = 0; i < upto.size();) {
    const auto b = static_cast<uint8_t>(upto[i]);
    if (b < 0x80) {
      if (b != 0 && b != '\r') {
        text += upto[i];
        kept += upto[i];
      }
      ++i;
      continue;
    }
    const auto c = Decode(upto, i);
    if (!c) return false;
    const std::optional<uint8_t> high = Cp437HighByte(c->first);
    text += high ? std::string(1, static_cast<char>(*high)) : upto.substr(i, c->second);
    kept += upto.substr(i, c->second);
    i += c->second;
  }
  std::string written(text.size() * kMostFileBytesPerTextByte, '\0');
  written.resize(WriteFileText(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                               reinterpret_cast<uint8_t*>(written.data())));
  return written == kept;
}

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
