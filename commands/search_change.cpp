/*
 * Reads the arguments of the search and change commands, keeps them in one shared SearchState, and
 * starts the searches and changes that use them. A command with arguments goes through RunCommand
 * and ParseArguments, which refuse a bad line before the stored state is touched. A bare command
 * or a function key runs again with what is stored. The state also decides which function keys are
 * enabled, so code that alters the arguments here sets the keys afterwards.
 */
#include "commands/search_change.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "commands/command_parse.h"
#include "commands/commands_context.h"
#include "commands/search_engine.h"
#include "platform/char_table.h"
#include "screen/function_keys.h"
#include "screen/message_texts.h"
#include "screen/messages.h"
#include "screen/tones.h"

namespace scrivon {
namespace {

constexpr Template kSearchNotDefined = "Search argument is NOT defined.\n";
constexpr Template kChangeNotDefined = "Change argument is NOT defined.\n";
constexpr Template kSearchInvalid = "Search argument is INVALID.\n";
constexpr Template kSearchTooLong = "Search argument is TOO LONG.\n";
constexpr Template kChangeMissing = "Change argument NOT found.\n";
constexpr Template kChangeTooLong = "Change argument is TOO LONG\n";
constexpr Template kInvalidLeft = "INVALID left boundary given.\n";
constexpr Template kInvalidRight = "INVALID right boundary given.\n";
constexpr Template kOverlap = "Left & right boundaries OVERLAP.\n";

constexpr int kCommandFieldLength = 70;
constexpr uint8_t kMaxLeftBoundary = 253;

SearchState& Search(CommandsContext& ed) { return ed.commands.search; }
const SearchState& Search(const CommandsContext& ed) { return ed.commands.search; }

// ---------------------------------------------------------------------------
// keys

void SetKeys(CommandsContext& ed, std::span<const FunctionId> functions, bool on) {
  // Functions with no key assigned, and those already in the wanted state, are passed over, so
  // calling this again with the same value does nothing more.
  for (FunctionId f : functions) {
    if (!FunctionAssigned(ed, f) || FunctionEnabled(ed, f) == on) continue;
    if (on) {
      EnableFunction(ed, f);
    } else {
      DisableFunction(ed, f);
    }
  }
}

// A change needs both arguments, a text buffer that is not below its minimum, a profile that is
// not read only, and an edit mode other than INPUT. If one of these fails, UpdateChangeKeys
// disables the whole group.
bool ChangeKeysAllowed(const CommandsContext& ed) {
  const SearchState& s = Search(ed);
  return s.SearchDefined && s.ChangeDefined && !ed.text.buffer.BelowMinimum &&
         !ed.profile.ReadOnly() && ed.session.edit_mode != EditMode::Input;
}

// ---------------------------------------------------------------------------
// the commands

// the end of the command line's field that word lies in
uint8_t* FieldEnd(CommandsContext& ed, const Word& verb, const Word& word) {
  // The word need not lie in command_field. When it doesn't, the field is taken to begin at the
  // verb, and the same length is counted from there.
  uint8_t* field = ed.text.command_field.data.data();
  if (word.start >= field && word.start < field + kCommandFieldLength) {
    return field + kCommandFieldLength;
  }
  return verb.start + kCommandFieldLength;
}

// The words point into the typed line and are not copies, so RunCommand copies their bytes into
// the state before it searches or changes.
struct ParsedCommand {
  Word search;
  Word change;
  // Zero stands for no count given: a search then runs once, while a change is only stored.
  uint16_t count = 0;
  bool boundaries = false;
  uint16_t left = 0;
  uint16_t right = 0;
};

// an unclosed change argument that is a blank and a count, as in
// "CD /old/ *", is an empty change argument followed by the count; a change
// to such text is typed with its closing delimiter ("CD /old/ 5/")
bool IsBlankAndCount(const Word& word) {
  const uint8_t* p = word.start;
  const uint8_t* const end = word.start + word.length;
  // The leading blank is required: " 5" and " +12 10" pass, but "5" is ordinary change text.
  if (p == end || *p != kBlank) return false;
  while (p != end && *p == kBlank) ++p;
  if (p != end && (*p == '+' || *p == '-')) ++p;
  if (p != end && *p == '*') {
    ++p;
  } else {
    const uint8_t* const digits = p;
    while (p != end && *p >= '0' && *p <= '9') ++p;
    // At least one digit and at most five are taken. A lone blank or sign is therefore change
    // text, and so is " 123456".
    if (p == digits || p - digits > 5) return false;
  }
  // The count must end the word or be followed by a blank, so " 5x" stays change text, while in "
  // 5 10 20" the boundaries may follow.
  return p == end || *p == kBlank;
}

// the arguments, count and boundaries after the verb; nothing when they are
// refused (the user has been told)
std::optional<ParsedCommand> ParseArguments(CommandsContext& ed, bool change) {
  const ParamList& words = ed.commands.words;
  ParamList& args = Search(ed).arguments;
  uint8_t* const field_end = FieldEnd(ed, words[1], words[2]);
  uint8_t* const from = words[2].start;
  const auto room = [&](const uint8_t* p) {
    // A pointer past the field's end gives 0. Without the clamp, a difference of -2 would become
    // 65534 in the unsigned result.
    return static_cast<uint16_t>(std::max<long>(field_end - p, 0));
  };
  if (!SplitWords(from, room(from), kUnsetDelimiter, args) || args[1].length == 0) {
    ErrorMessage(ed, kSearchInvalid);
    return std::nullopt;
  }
  if (args[1].length > kMaxSearchArgument) {
    ErrorMessage(ed, kSearchTooLong);
    return std::nullopt;
  }
  ParsedCommand parsed;
  parsed.search = args[1];
  int last_argument = 1;
  uint8_t* rest = nullptr;
  if (change) {
    if (args.count < 2) {
      ErrorMessage(ed, kChangeMissing);
      return std::nullopt;
    }
    last_argument = 2;
    // Exactly two words means the change argument was left unclosed. With a third word it was
    // closed, and a blank and a count between the delimiters is then kept as text.
    if (args.count == 2 && IsBlankAndCount(args[2])) {
      // the rest of the line already, and the change argument is empty
      parsed.change = Word{args[2].start, 0};
      rest = args[2].start;
    } else if (args[2].length > kMaxSearchArgument) {
      ErrorMessage(ed, kChangeTooLong);
      return std::nullopt;
    } else {
      parsed.change = args[2];
    }
  }
  // a word after the last argument means its closing delimiter was typed;
  // the rest of the line starts after it
  if (rest == nullptr && args.count > last_argument) rest = args[last_argument + 1].start;
  if (rest == nullptr) return parsed;
  // What remains is split at blanks into count, left and right boundary, in that order. For
  // "/old/new/ 3 10 20" the tail is 3, 10 and 20.
  ParamList tail;
  SplitWords(rest, room(rest), kBlankDelimiter, tail);
  if (tail.count >= 1) {
    const std::optional<Count> n = ParsePositiveCount(ed, tail[1]);
    if (!n) return std::nullopt;
    parsed.count = n->value;
  }
  if (tail.count >= 2) {
    const std::optional<uint16_t> left = ParseDecimal(tail[2]);
    if (!left || *left > kMaxLeftBoundary) {
      ErrorMessage(ed, kInvalidLeft);
      return std::nullopt;
    }
    parsed.boundaries = true;
    parsed.left = *left;
    // With no right boundary given, the range is just as wide as the search argument: left 10 with
    // "old" gives 10 + 3 - 1 = 12.
    parsed.right = static_cast<uint16_t>(*left + parsed.search.length - 1);
  }
  if (tail.count >= 3) {
    const std::optional<uint16_t> right = ParseDecimal(tail[3]);
    if (!right || *right > kNoRightBoundary) {
      ErrorMessage(ed, kInvalidRight);
      return std::nullopt;
    }
    // A right boundary that is typed must be greater than the left one, so "10 10" is refused.
    if (*right <= parsed.left) {
      ErrorMessage(ed, kOverlap);
      return std::nullopt;
    }
    parsed.right = *right;
  }
  if (tail.count >= 4) {
    ErrorMessage(ed, kTooManyParametersMessage);
    return std::nullopt;
  }
  return parsed;
}

// A bare verb repeats the stored arguments once, with the boundaries stored beside them. Read only
// is checked first, so a refused change command leaves the stored arguments as they were.
void RunCommand(CommandsContext& ed, bool change, SearchDirection direction, StartMode start) {
  SearchState& s = Search(ed);
  if (change && ReadOnlyRefused(ed)) return;
  if (ed.commands.words.count < 2) {
    if (!s.SearchDefined) {
      ErrorMessage(ed, kSearchNotDefined);
    } else if (change && !s.ChangeDefined) {
      ErrorMessage(ed, kChangeNotDefined);
    } else if (change) {
      ChangeText(ed, direction, start, 1);
    } else {
      SearchText(ed, direction, start, 1);
    }
    return;
  }
  const std::optional<ParsedCommand> parsed = ParseArguments(ed, change);
  if (!parsed) return;

  // the whole command is accepted: only now do the stored arguments change
  std::copy_n(parsed->search.start, parsed->search.length, s.search_argument.begin());
  s.search_length = parsed->search.length;
  s.SearchDefined = true;
  // The old change argument belonged to the old search argument, so a new search command drops it,
  // and the UpdateChangeKeys call below then disables the change keys.
  s.ChangeDefined = false;
  s.LastMatchRecorded = false;
  s.BoundariesGiven = parsed->boundaries;
  s.left_boundary = parsed->left;
  s.right_boundary = parsed->right;
  SetKeys(ed, kSearchFunctions, true);
  if (!change) {
    UpdateChangeKeys(ed);
    RestoreRow25(ed);
    SearchText(ed, direction, start, parsed->count == 0 ? 1 : parsed->count);
    return;
  }
  std::copy_n(parsed->change.start, parsed->change.length, s.change_argument.begin());
  s.change_length = parsed->change.length;
  s.ChangeDefined = true;
  // This has to come after ChangeDefined is set, because ChangeKeysAllowed reads that flag.
  UpdateChangeKeys(ed);
  RestoreRow25(ed);
  // "/old/new/" only stores the arguments for the keys and bare commands, while "/old/new/ 1" also
  // changes at once.
  if (parsed->count != 0) ChangeText(ed, direction, start, parsed->count);
}

// A key pressed with nothing defined gives a tone, not the message a bare command shows. The
// result is 0 either way.
int RunSearchKey(CommandsContext& ed, SearchDirection direction, StartMode start) {
  if (!Search(ed).SearchDefined) {
    ShortLowTone(ed);
    return 0;
  }
  SearchText(ed, direction, start, 1);
  return 0;
}

int RunChangeKey(CommandsContext& ed, SearchDirection direction, StartMode start) {
  if (!Search(ed).SearchDefined || !Search(ed).ChangeDefined) {
    ShortLowTone(ed);
    return 0;
  }
  ChangeText(ed, direction, start, 1);
  return 0;
}

constexpr SearchDirection kDown = SearchDirection::Down;
constexpr SearchDirection kUp = SearchDirection::Up;

}  // namespace

void SearchDownCommand(CommandsContext& ed) { RunCommand(ed, false, kDown, StartMode::FromCursor); }
void SearchUpCommand(CommandsContext& ed) { RunCommand(ed, false, kUp, StartMode::FromCursor); }
void SearchFirstCommand(CommandsContext& ed) {
  RunCommand(ed, false, kDown, StartMode::FromFirstLine);
}
void SearchLastCommand(CommandsContext& ed) { RunCommand(ed, false, kUp, StartMode::FromLastLine); }
void ChangeDownCommand(CommandsContext& ed) { RunCommand(ed, true, kDown, StartMode::FromCursor); }
void ChangeUpCommand(CommandsContext& ed) { RunCommand(ed, true, kUp, StartMode::FromCursor); }
void ChangeFirstCommand(CommandsContext& ed) {
  RunCommand(ed, true, kDown, StartMode::FromFirstLine);
}
void ChangeLastCommand(CommandsContext& ed) { RunCommand(ed, true, kUp, StartMode::FromLastLine); }

int SearchDownKey(CommandsContext& ed) { return RunSearchKey(ed, kDown, StartMode::FromCursor); }
int SearchUpKey(CommandsContext& ed) { return RunSearchKey(ed, kUp, StartMode::FromCursor); }
int SearchFirstKey(CommandsContext& ed) {
  return RunSearchKey(ed, kDown, StartMode::FromFirstLine);
}
int SearchLastKey(CommandsContext& ed) { return RunSearchKey(ed, kUp, StartMode::FromLastLine); }
int ChangeDownKey(CommandsContext& ed) { return RunChangeKey(ed, kDown, StartMode::FromCursor); }
int ChangeUpKey(CommandsContext& ed) { return RunChangeKey(ed, kUp, StartMode::FromCursor); }
int ChangeFirstKey(CommandsContext& ed) {
  return RunChangeKey(ed, kDown, StartMode::FromFirstLine);
}
int ChangeLastKey(CommandsContext& ed) { return RunChangeKey(ed, kUp, StartMode::FromLastLine); }

void UpdateChangeKeys(CommandsContext& ed) {
  // The buffer's change number is noted here so that RefreshChangeKeys can tell whether the text
  // has changed since.
  Search(ed).change_keys_seen = ed.text.buffer.changes();
  SetKeys(ed, kChangeFunctions, ChangeKeysAllowed(ed));
}

// Only a different change number leads to an update. After a switch of edit mode or read only
// alone, UpdateChangeKeys must be called directly.
void RefreshChangeKeys(CommandsContext& ed) {
  if (Search(ed).change_keys_seen != ed.text.buffer.changes()) UpdateChangeKeys(ed);
}

// Undoes DisableSearchAndChangeKeys as far as the state permits: search keys come back only with a
// defined argument, and change keys only when ChangeKeysAllowed agrees.
void EnableDefinedSearchKeys(CommandsContext& ed) {
  if (Search(ed).SearchDefined) SetKeys(ed, kSearchFunctions, true);
  UpdateChangeKeys(ed);
}

void DisableSearchAndChangeKeys(CommandsContext& ed) {
  SetKeys(ed, kSearchFunctions, false);
  SetKeys(ed, kChangeFunctions, false);
}

void DropArgumentsHolding(CommandsContext& ed, const CharTable& table) {
  SearchState& s = Search(ed);
  const bool search =
      s.SearchDefined && HoldsTableByte(table, {s.search_argument.data(), s.search_length});
  const bool change =
      s.ChangeDefined && HoldsTableByte(table, {s.change_argument.data(), s.change_length});
  if (!search && !change) return;
  if (search) {
    s.SearchDefined = false;
    s.search_length = 0;
    s.LastMatchRecorded = false;
  }
  // The change argument goes in both cases, since it is of no use without its search argument. A
  // search argument that holds no table byte stays defined.
  s.ChangeDefined = false;
  s.change_length = 0;
  // Both groups go off even when the search argument stays; EnableDefinedSearchKeys turns its keys
  // on again.
  DisableSearchAndChangeKeys(ed);
}

}  // namespace scrivon
