#include "commands/undo_commands.h"

#include <algorithm>
#include <optional>

#include "commands/command_parse.h"
#include "commands/commands_context.h"
#include "commands/line_commands.h"
#include "screen/message_texts.h"
#include "screen/messages.h"
#include "text/cursor_motion.h"
#include "text/line_cursor.h"
#include "text/text_buffer.h"
#include "text/text_display.h"
#include "text/undo.h"
#include "text/window.h"

namespace scrivon {
namespace {

constexpr Template kNothingToUndo = "Nothing to UNDO.\n";
constexpr Template kNothingToRedo = "Nothing to REDO.\n";
// lines shown above a change that was outside the window
constexpr int kLinesAboveChange = 12;

enum class Way : bool { Back, Again };

// where the window begins: text start under the START bar, else its first
// text line; nothing when it shows no line
std::optional<TextPos> WindowTop(CommandsContext& ed) {
  for (ScreenRow r{1}; r <= TextRows(ed); ++r) {
    const LineRecord* line = RowAt(ed, r).line;
    if (line == nullptr) break;
    if (line->Is(RecordKind::StartBar)) return kTextStart;
    if (IsTextLine(line)) return line->text_position;
  }
  return std::nullopt;
}

// the row holding q (the END bar's row for text end); 0 when none does
ScreenRow RowShowing(CommandsContext& ed, TextPos q) {
  for (ScreenRow r{1}; r <= TextRows(ed); ++r) {
    const LineRecord* line = RowAt(ed, r).line;
    if (line == nullptr) break;
    if (line->Is(RecordKind::EndBar)) return q >= ed.text.buffer.text_end ? r : ScreenRow{0};
    if (IsTextLine(line) && line->text_position <= q &&
        q < line->text_position + line->stored_length) {
      return r;
    }
  }
  return ScreenRow{0};
}

// the cursor column brought into the visible columns
void ScrollToColumn(CommandsContext& ed, LineColumn column) {
  TextState& t = ed.text;
  const int step = std::max<int>(ed.profile.HzScrollInc(), 1);
  while (column < t.ScrollOffset + 1 && t.ScrollOffset > 0) {
    const int before = t.ScrollOffset;
    ScrollLeft(ed, std::min(step, t.ScrollOffset));
    if (t.ScrollOffset == before) break;
  }
  while (column > t.ScrollOffset + ed.screen.ScreenWidth - kPrefixColumns) {
    const int before = t.ScrollOffset;
    ScrollRight(ed, step);
    if (t.ScrollOffset == before) break;
  }
}

// the window on the change at q with the cursor on it: the window keeps its
// top when nothing above it changed and q is still in it, else q's line
// comes 12 lines down
void ShowChange(CommandsContext& ed, std::optional<TextPos> top, TextPos q) {
  TextState& t = ed.text;
  ScreenRow row{0};
  if (top) {
    RefillRows(ed, ScreenRow{1}, *top);
    row = RowShowing(ed, q);
  }
  if (row == 0) {
    const LineSkip back =
        SkipLinesBack(ed.text.buffer, LineStartOf(t.buffer, q), kLinesAboveChange);
    RefillRows(ed, ScreenRow{1}, back.limit_reached ? kTextStart : back.position);
    row = RowShowing(ed, q);
  }
  DrawRows(ed, ScreenRow{1}, TextRows(ed));
  if (row == 0) row = ScreenRow{1};
  t.CursorRow = row;
  t.CursorColumn = LineColumn{1};
  if (const LineRecord* line = RowAt(ed, row).line; IsTextLine(line)) {
    t.CursorColumn = ColumnInRecord(*line, q - line->text_position);
    ScrollToColumn(ed, t.CursorColumn);
  }
  HighlightCurrentRow(ed);
}

void Run(CommandsContext& ed, Way way, int n) {
  TextBuffer& buf = ed.text.buffer;
  UndoHistory& history = ed.undo;
  if (ReadOnlyRefused(ed)) return;
  if (!CommitOrRefuse(ed)) return;
  // the text is compared in full: whatever changed since the last step is
  // a step before this one runs
  CloseUndoStep(ed, true);
  const bool back = way == Way::Back;
  const int available = back ? UndoableSteps(history) : RedoableSteps(history);
  if (!history.active || available == 0) {
    ErrorMessage(ed, back ? kNothingToUndo : kNothingToRedo);
    return;
  }
  n = std::min(n, available);
  if (!(back ? UndoFits(history, buf, n) : RedoFits(history, buf, n))) {
    ErrorMessage(ed, kNoFreeSpaceMessage);
    return;
  }
  // their positions would no longer name the lines they were typed beside
  CancelAllLineCommands(ed);
  std::optional<TextPos> top = WindowTop(ed);
  TextPos place = kTextStart;
  for (int i = 0; i < n; ++i) {
    const UndoStep& step = back ? UndoStepBack(ed) : RedoStepAgain(ed);
    place = step.position;
    // the window's top line is still a line start when nothing before it
    // changed
    if (top && step.position < *top) top.reset();
  }
  ShowChange(ed, top, place);
}

// the count word of UNDO and REDO: 1 without one, every step for "*" (and
// for 0, as elsewhere); nothing after its message
std::optional<int> StepCount(CommandsContext& ed) {
  const ParamList& words = ed.commands.words;
  if (words.count < 2) return 1;
  if (words.count > 2) {
    ErrorMessage(ed, kTooManyParametersMessage);
    return std::nullopt;
  }
  const std::optional<Count> count = ParsePositiveCount(ed, words[2]);
  if (!count) return std::nullopt;
  if (count->all() || count->value == 0) return kUndoSteps;
  return count->value;
}

}  // namespace

void UndoCommand(CommandsContext& ed) {
  if (const std::optional<int> n = StepCount(ed)) Run(ed, Way::Back, *n);
}

void RedoCommand(CommandsContext& ed) {
  if (const std::optional<int> n = StepCount(ed)) Run(ed, Way::Again, *n);
}

void KeyUndo(CommandsContext& ed) { Run(ed, Way::Back, 1); }

}  // namespace scrivon
