#include "commands/movement_commands.h"

#include <optional>

#include "commands/command_parse.h"
#include "core/editor.h"
#include "screen/messages.h"
#include "text/cursor_motion.h"

namespace scrivon {
namespace {

constexpr Template kOutOfRange = "Requested scroll is OUT OF RANGE.\n";

// the count of word 2, or the default when there is none; words after it
// are ignored. Nothing when the word is refused (the user has been told).
std::optional<int> ScrollCount(Editor& ed, int default_count) {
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

void Scroll(Editor& ed, int default_count, void (*scroll)(Editor&, int)) {
  if (const std::optional<int> n = ScrollCount(ed, default_count)) scroll(ed, *n);
}

}  // namespace

void TopCommand(Editor& ed) { ShowTop(ed); }
void BottomCommand(Editor& ed) { ShowBottom(ed); }
void UpCommand(Editor& ed) { Scroll(ed, ed.profile.VtScrollInc(), ScrollBack); }
void DownCommand(Editor& ed) { Scroll(ed, ed.profile.VtScrollInc(), ScrollForward); }
void LeftCommand(Editor& ed) { Scroll(ed, ed.profile.HzScrollInc(), ScrollLeft); }
void RightCommand(Editor& ed) { Scroll(ed, ed.profile.HzScrollInc(), ScrollRight); }
void ColumnCommand(Editor& ed) { ShowScale(ed); }

}  // namespace scrivon
