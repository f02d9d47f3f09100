/*
 * Checks how a command line becomes words, table rows and counts. The plain parsers run on local
 * strings, while the count parsers need the fixture's editor because they report a refusal on the
 * message line, which the tests read back from the console's last row. Words are pointers with
 * lengths, so each test keeps its string alive while it uses them.
 */
#include "commands/command_parse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/command_table.h"
#include "screen/messages.h"
#include "text/text_fixture.h"

namespace scrivon {
namespace {

std::vector<std::string> Split(std::string text, uint8_t delimiter) {
  // The line feed ends the scan before the limit of 70 is reached.
  text += '\n';
  ParamList list;
  SplitWords(reinterpret_cast<uint8_t*>(text.data()), 70, delimiter, list);
  std::vector<std::string> words;
  // The list counts from 1. Copying into strings lets the words outlive the local text.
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

// A trailing delimiter opens one more, empty word: "/ab c/xy/" gives "ab c", "xy" and "", while
// "xab" without a closing x gives just "ab".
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
  // The text has no line feed, so the limit alone stops the scan: five bytes are "abc d", which
  // cuts the second word to "d".
  SplitWords(reinterpret_cast<uint8_t*>(text.data()), 5, kBlankDelimiter, list);
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list[2].view(), "d");
}

// A prefix matches, so table order decides between names: "C" finds CD, and CHANGED needs "CH". A
// word longer than the name, such as "TOPS", does not match.
TEST(LookupVerb, AbbreviationsTakeTheFirstRowInTableOrder) {
  struct Case {
    const char* word;
    const char* name;  // nullptr: no row
  } cases[] = {
      {"E", "END"},     {"C", "CD"},           {"CH", "CHANGED"}, {"CHANGE", "CHANGED"},
      {"S", "SD"},      {"SEARCH", "SEARCHD"}, {"D", "DOWN"},     {"DI", "DIR"},
      {"P", "PRINT"},   {"PU", "PUT"},         {"L", "LEFT"},     {"LI", "LINENO"},
      {"M", "MERGE"},   {"ML", "MLOAD"},       {"EC", "ECLOSE"},  {"EO", "EOPEN"},
      {"CO", "COLUMN"}, {"T", "TOP"},          {"TOP", "TOP"},    {"TOPS", nullptr},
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
  // The class filters rows: END exists, but not in class 2.
  EXPECT_EQ(LookupVerb(CommandTable(), "END", 2), nullptr);
}

// Length and value are separate limits: "65536" has five digits but overflows sixteen bits. An
// empty word is refused, not read as 0.
TEST(ParseDecimal, DigitsOnlyUpToFiveAndSixteenBits) {
  struct Case {
    const char* text;
    std::optional<uint16_t> value;
  } cases[] = {
      {"0", 0},
      {"7", 7},
      {"00012", 12},
      {"65535", 65535},
      {"65536", std::nullopt},
      {"99999", std::nullopt},
      {"123456", std::nullopt},
      {"12a", std::nullopt},
      {"", std::nullopt},
      {"-1", std::nullopt},
  };
  for (const auto& c : cases) {
    std::string t = c.text;
    EXPECT_EQ(
        ParseDecimal(reinterpret_cast<const uint8_t*>(t.data()), static_cast<uint16_t>(t.size())),
        c.value)
        << c.text;
  }
}

using ParseCountTest = testing::TextTest;

// After a star the rest of the word is ignored, so "*abc" equals "*". A sign alone is no count.
TEST_F(ParseCountTest, SignsStarsAndDigits) {
  struct Case {
    const char* word;
    std::optional<Count> count;  // nullopt: "INVALID count value."
  } cases[] = {
      {"+5", Count{5, CountSign::None}},
      {"-5", Count{5, CountSign::Negative}},
      {"*", Count{65535, CountSign::All}},
      {"+*", Count{65535, CountSign::All}},
      {"*abc", Count{65535, CountSign::All}},
      {"-*", Count{65535, CountSign::NegativeAll}},
      {"12", Count{12, CountSign::None}},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"123456", std::nullopt},
      {"12a", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    ClearMessage(ed());
    std::string text = c.word;
    Word word{reinterpret_cast<uint8_t*>(text.data()), static_cast<uint16_t>(text.size())};
    const auto got = ParseCount(ed(), word);
    ASSERT_EQ(got.has_value(), c.count.has_value()) << c.word;
    if (got) {
      EXPECT_EQ(got->value, c.count->value) << c.word;
      EXPECT_EQ(got->sign, c.count->sign) << c.word;
    } else {
      // Row 24 from 0 is the message line.
      std::string row25;
      for (int col = 0; col < 80; ++col)
        row25 += static_cast<char>(ed().console.At(24, col).character);
      EXPECT_EQ(row25.substr(0, 27), "ERROR: INVALID count value.") << c.word;
    }
  }
}

// "-3" is well formed, so the refusal differs from the one for an invalid count.
TEST_F(ParseCountTest, NegativeCountsRefusedWhereOnlyPositiveOnesServe) {
  std::string text = "-3";
  Word word{reinterpret_cast<uint8_t*>(text.data()), 2};
  EXPECT_FALSE(ParsePositiveCount(ed(), word).has_value());
  std::string row25;
  for (int col = 0; col < 80; ++col) row25 += static_cast<char>(ed().console.At(24, col).character);
  EXPECT_EQ(row25.substr(0, 34), "ERROR: POSITIVE value is required.");
}

}  // namespace
}  // namespace scrivon
