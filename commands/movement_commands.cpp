#include "commands/movement_commands.h"

#include <optional>

#include "commands/command_parse.h"
#include "commands/commands_context.h"
#include "screen/messages.h"
#include "text/cursor_motion.h"

namespace scrivon {
namespace {

constexpr Template kOutOfRange = "Requested scroll is OUT OF RANGE.\n";

// the count of word 2, or the default when there is none; words after it
// are ignored. Nothing when the word is refused (the user has been told).
std::optional<int> ScrollCount(CommandsContext& ed, int default_count) {
  const ParamList& words = ed.commands.words;
  if (words.count < 2) return default_count;
  const std::optional<Count> count = ParseCount(ed, words[2]);
  if (!count) return std::nullopt;
  if (count->sign != CountSign::None) {
    ErrorMessage(ed, kOutOfRange);
    return std::nullopt;
  }
  return count->value;
}

void Scroll(CommandsContext& ed, int default_count, void (*scroll)(TextContext&, int)) {
  if (const std::optional<int> n = ScrollCount(ed, default_count)) scroll(ed, *n);
}

}  // namespace

void TopCommand(CommandsContext& ed) { ShowTop(ed); }
void BottomCommand(CommandsContext& ed) { ShowBottom(ed); }
void UpCommand(CommandsContext& ed) { Scroll(ed, VtScrollRows(ed), ScrollBack); }
void DownCommand(CommandsContext& ed) { Scroll(ed, VtScrollRows(ed), ScrollForward); }
void LeftCommand(CommandsContext& ed) { Scroll(ed, ed.profile.HzScrollInc(), ScrollLeft); }
void RightCommand(CommandsContext& ed) { Scroll(ed, ed.profile.HzScrollInc(), ScrollRight); }
void ColumnCommand(CommandsContext& ed) { ShowScale(ed); }

}  // namespace scrivon
