#include "commands/command_parse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/command_table.h"

namespace scrivon {
namespace {

std::vector<std::string> Split(std::string text, uint8_t delimiter) {
  text += '\n';
  ParamList list;
  SplitWords(reinterpret_cast<uint8_t*>(text.data()), 70, delimiter, list);
  std::vector<std::string> words;
  for (int i = 1; i <= list.count; ++i) words.emplace_back(list[i].view());
  return words;
}

TEST(SplitWords, BlankDelimiterSkipsRunsOfBlanks) {
  EXPECT_EQ(Split("  c   /cat/dog/  * ", kBlankDelimiter),
            (std::vector<std::string>{"c", "/cat/dog/", "*"}));
  EXPECT_TRUE(Split("    ", kBlankDelimiter).empty());
  // only eight words are kept
  EXPECT_EQ(Split("1 2 3 4 5 6 7 8 9 10", kBlankDelimiter).size(), 8u);
}

TEST(SplitWords, FirstCharacterAsDelimiter) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  } cases[] = {
      {"/ab c/xy/", {"ab c", "xy", ""}},
      {"xabx", {"ab", ""}},
      {"xab", {"ab"}},
      {"//", {"", ""}},
      {"/x", {"x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Split(c.text, kUnsetDelimiter), c.words) << c.text;
}

TEST(SplitWords, StopsAtTheMaximumLength) {
  std::string text = "abc def";
  ParamList list;
  SplitWords(reinterpret_cast<uint8_t*>(text.data()), 5, kBlankDelimiter, list);
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list[2].view(), "d");
}

TEST(LookupVerb, AbbreviationsTakeTheFirstRowInTableOrder) {
  struct Case {
    const char* word;
    const char* name;  // nullptr: no row
  } cases[] = {
      {"E", "END"},     {"C", "CD"},        {"CH", "CHANGED"}, {"CHANGE", "CHANGED"},
      {"S", "SD"},      {"SEARCH", "SEARCHD"}, {"D", "DOWN"},  {"DI", "DIR"},
      {"P", "PRINT"},   {"PU", "PUT"},      {"L", "LEFT"},     {"LI", "LINENO"},
      {"M", "MERGE"},   {"ML", "MLOAD"},    {"EC", "ECLOSE"},  {"EO", "EOPEN"},
      {"CO", "COLUMN"}, {"T", "TOP"},       {"TOP", "TOP"},    {"TOPS", nullptr},
      {"X", nullptr},
  };
  for (const auto& c : cases) {
    const CommandRow* row = LookupVerb(CommandTable(), c.word, kCommandClass);
    if (c.name == nullptr) {
      EXPECT_EQ(row, nullptr) << c.word;
    } else {
      ASSERT_NE(row, nullptr) << c.word;
      EXPECT_EQ(row->name, c.name) << c.word;
    }
  }
  EXPECT_EQ(LookupVerb(CommandTable(), "END", 2), nullptr);
}

TEST(ParseDecimal, DigitsOnlyUpToFiveAndSixteenBits) {
  struct Case {
    const char* text;
    std::optional<uint16_t> value;
  } cases[] = {
      {"0", 0}, {"7", 7}, {"00012", 12}, {"65535", 65535}, {"65536", std::nullopt},
      {"99999", std::nullopt}, {"123456", std::nullopt}, {"12a", std::nullopt},
      {"", std::nullopt}, {"-1", std::nullopt},
  };
  for (const auto& c : cases) {
    std::string t = c.text;
    EXPECT_EQ(ParseDecimal(reinterpret_cast<const uint8_t*>(t.data()), static_cast<uint16_t>(t.size())),
              c.value)
        << c.text;
  }
}

}  // namespace
}  // namespace scrivon
