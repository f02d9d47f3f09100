// Splitting commands into words, finding verbs by abbreviation, and reading
// counts and decimal numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "commands/param_list.h"

namespace scrivon {

struct CommandsContext;
struct FileControlBlock;
struct FileSlot;
struct ParsedName;
struct ScreenContext;

inline constexpr uint8_t kBlankDelimiter = 0x20;
inline constexpr uint8_t kUnsetDelimiter = 0x00;

// fills the list with at most 8 words of `text` (up to `max_length` bytes or
// the first line feed or NUL); with the delimiter unset the text's first
// character is the delimiter. Whether any word was found.
bool SplitWords(uint8_t* text, uint16_t max_length, uint8_t delimiter, ParamList& list);

// a row of a verb table: the name (upper case), its class, and a payload the
// table's user reads
template <typename Handler>
struct VerbRow {
  std::string_view name;
  uint8_t verb_class;
  Handler handler;
};

// the first row of the class whose name begins with the word
template <typename Handler>
const VerbRow<Handler>* LookupVerb(std::span<const VerbRow<Handler>> table, std::string_view word,
                                   uint8_t verb_class) {
  for (const auto& row : table)
    if (row.verb_class == verb_class && word.size() <= row.name.size() &&
        row.name.substr(0, word.size()) == word)
      return &row;
  return nullptr;
}

enum class CountSign : uint8_t { None, Negative, All, NegativeAll };

struct Count {
  uint16_t value = 0;
  CountSign sign = CountSign::None;
  bool negative() const { return sign == CountSign::Negative || sign == CountSign::NegativeAll; }
  bool all() const { return sign == CountSign::All || sign == CountSign::NegativeAll; }
};

// a count: [+|-] then digits or "*"; "INVALID count value." on failure
std::optional<Count> ParseCount(CommandsContext& ed, const Word& word);
// as ParseCount, and a negative count is refused with "POSITIVE value is
// required."
std::optional<Count> ParsePositiveCount(CommandsContext& ed, const Word& word);
// 1 to 5 digits; values above 65535 are refused
std::optional<uint16_t> ParseDecimal(const uint8_t* text, uint16_t length);
inline std::optional<uint16_t> ParseDecimal(const Word& word) {
  return ParseDecimal(word.start, word.length);
}

// whether a name parsed into `fcb` names one file; else false after
// "INVALID disk drive specified.", "File name must be UNIQUE." (a wild
// card) or "INVALID file name specified." (no name)
bool NamesOneFile(ScreenContext& ed, const ParsedName& parsed, const FileControlBlock& fcb);
// a file name into the slot's drive, name and extension by the DOS rules;
// false after NamesOneFile's message
bool ParseFileName(CommandsContext& ed, const Word& word, FileSlot& slot);

}  // namespace scrivon
