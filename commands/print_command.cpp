/*
 * Reads up to three numbers after the verb, in a fixed order, and hands them to PrintText; the
 * first bad one is reported and ends the command before PrintText is called.
 */
#include "commands/print_command.h"

#include <optional>
#include <string_view>

#include "commands/command_parse.h"
#include "commands/commands_context.h"
#include "files/print.h"
#include "screen/message_texts.h"
#include "screen/messages.h"

namespace scrivon {
namespace {

using namespace std::literals;

constexpr Template kBadCopies = "No. of copies is INVALID.\n"sv;
constexpr Template kBadStart = "Starting page number is INVALID.\n"sv;
constexpr Template kBadEnd = "Ending page number is INVALID.\n"sv;
constexpr Template kEndBelowStart = "Ending page number must be \xF2 starting page number.\n"sv;

}  // namespace

void PrintCommand(CommandsContext& ed) {
  const ParamList& words = ed.commands.words;
  // The verb is a word too: 4 words are the verb and three numbers.
  if (words.count > 4) {
    ErrorMessage(ed, kTooManyParametersMessage);
    return;
  }
  // An omitted number keeps its default; 0 to 65535 is the type's whole range, so no page number
  // falls outside it.
  uint8_t copies = 1;
  uint16_t start = 0;
  uint16_t end = 65535;
  if (words.count >= 2) {
    const std::optional<uint16_t> n = ParseDecimal(words[2]);
    if (!n || *n < 1 || *n > 255) {
      ErrorMessage(ed, kBadCopies);
      return;
    }
    copies = static_cast<uint8_t>(*n);
  }
  if (words.count >= 3) {
    const std::optional<uint16_t> n = ParseDecimal(words[3]);
    if (!n) {
      ErrorMessage(ed, kBadStart);
      return;
    }
    start = *n;
  }
  if (words.count >= 4) {
    const std::optional<uint16_t> n = ParseDecimal(words[4]);
    if (!n) {
      ErrorMessage(ed, kBadEnd);
      return;
    }
    // Equal pages pass: PRINT 1 5 5 gives start 5 and end 5.
    if (*n < start) {
      ErrorMessage(ed, kEndBelowStart);
      return;
    }
    end = *n;
  }
  PrintText(ed, copies, start, end);
}

}  // namespace scrivon
