/*
 * Turns typed command text into words, counts and file names. SplitWords fills a ParamList with
 * pointers into the caller's text, so that text must stay in place while the words are read. The
 * count and file name parsers then each take a single word from such a list and show their own
 * message on failure, so a caller that gets nothing back can just return. ParseDecimal is silent
 * and leaves the message to its caller.
 */
#include "commands/command_parse.h"

#include "commands/commands_context.h"
#include "files/file_slot.h"
#include "platform/dos.h"
#include "screen/message_texts.h"
#include "screen/messages.h"

namespace scrivon {

bool SplitWords(uint8_t* text, uint16_t max_length, uint8_t delimiter, ParamList& list) {
  list = ParamList{};
  uint16_t i = 0;
  // The bound is tested before the byte, so text[max_length] is not read.
  auto at_end = [&] { return i >= max_length || text[i] == 0x0A || text[i] == 0x00; };
  if (delimiter == kUnsetDelimiter) {
    if (at_end()) return false;
    delimiter = text[i++];
  }
  // A first character that is itself a blank lands here too, since it has replaced the unset
  // delimiter.
  if (delimiter == kBlankDelimiter) {
    while (list.count < kMaxWords) {
      while (!at_end() && text[i] == ' ') ++i;
      if (at_end()) break;
      Word& w = list.words[list.count++];
      w.start = text + i;
      while (!at_end() && text[i] != ' ') ++i;
      w.length = static_cast<uint16_t>(text + i - w.start);
    }
    return list.count > 0;
  }
  // every word starts after a delimiter and ends at the next one or at the
  // end, so a delimiter right before the end gives a final empty word
  while (list.count < kMaxWords) {
    // With the delimiter unset, "/a/b/" gives "a", "b" and an empty third word. Text past the last
    // word the list can hold is left out.
    Word& w = list.words[list.count];
    w.start = text + i;
    while (!at_end() && text[i] != delimiter) ++i;
    w.length = static_cast<uint16_t>(text + i - w.start);
    const bool ended_by_delimiter = !at_end();
    ++list.count;
    if (!ended_by_delimiter) break;
    ++i;
  }
  return list.count > 0;
}

std::optional<uint16_t> ParseDecimal(const uint8_t* text, uint16_t length) {
  // The length limit keeps the sum at 99999 or less, well within 32 bits. "00012" is read as 12,
  // but "000012" is refused for its length.
  if (length < 1 || length > 5) return std::nullopt;
  uint32_t value = 0;
  for (uint16_t i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  // five digits can say more than 16 bits hold: refused rather than wrapped
  if (value > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(value);
}

std::optional<Count> ParseCount(CommandsContext& ed, const Word& word) {
  static constexpr Template kInvalid = "INVALID count value.\n";
  const uint8_t* p = word.start;
  uint16_t n = word.length;
  Count count;
  bool negative = false;
  if (n > 0 && (p[0] == '+' || p[0] == '-')) {
    negative = p[0] == '-';
    ++p;
    --n;
    if (n == 0) {
      ErrorMessage(ed, kInvalid);
      return std::nullopt;
    }
  }
  if (n > 0 && p[0] == '*') {
    // A typed 65535 gives the same value, so "every line" must be told by all(), not by the
    // number.
    count.value = 0xFFFF;
    count.sign = negative ? CountSign::NegativeAll : CountSign::All;
    return count;
  }
  auto value = ParseDecimal(p, n);
  if (!value) {
    ErrorMessage(ed, kInvalid);
    return std::nullopt;
  }
  count.value = *value;
  count.sign = negative ? CountSign::Negative : CountSign::None;
  return count;
}

std::optional<Count> ParsePositiveCount(CommandsContext& ed, const Word& word) {
  auto count = ParseCount(ed, word);
  // An empty result has had its message from ParseCount. "-0" and "-*" count as negative and are
  // refused here.
  if (count && count->negative()) {
    ErrorMessage(ed, "POSITIVE value is required.\n");
    return std::nullopt;
  }
  return count;
}

bool NamesOneFile(ScreenContext& ed, const ParsedName& parsed, const FileControlBlock& fcb) {
  if (parsed.result == ParseResult::InvalidDrive) {
    ErrorMessage(ed, kInvalidDriveMessage);
    return false;
  }
  if (parsed.result == ParseResult::Wildcards) {
    ErrorMessage(ed, kNotUniqueMessage);
    return false;
  }
  if (fcb.name[0] == ' ') {
    ErrorMessage(ed, kInvalidNameMessage);
    return false;
  }
  return true;
}

bool ParseFileName(CommandsContext& ed, const Word& word, FileSlot& slot) {
  // the name keeps the spelling typed, for a file created under it
  const ParsedName parsed = ed.dos.ParseFileName(word.view(), slot.fcb, TypedSpelling::Keep);
  return NamesOneFile(ed, parsed, slot.fcb);
}

}  // namespace scrivon
