#include "core/input_mode.h"

#include <utility>

#include "commands/formatting.h"
#include "commands/undo_commands.h"
#include "core/dispatch_tables.h"
#include "core/editor.h"
#include "core/input_handlers.h"
#include "screen/function_keys.h"
#include "screen/message_texts.h"
#include "screen/messages.h"
#include "screen/tones.h"
#include "text/input_lines.h"
#include "text/text_buffer.h"
#include "text/text_display.h"
#include "text/window.h"

namespace scrivon {
namespace {

// INSERT, DELETE, END, QUIT and UNDELE are held back while lines are typed
constexpr FunctionId kInputDisabled[] = {FunctionId::Insert, FunctionId::Delete, FunctionId::End,
                                         FunctionId::Quit, FunctionId::Undele};

// the search and change keys that were enabled, one bit each, so that they
// come back as they were (the change keys only while there is free space)
struct HeldKeys {
  unsigned search = 0;
  unsigned change = 0;
};

HeldKeys HoldSearchKeys(Editor& ed) {
  HeldKeys held;
  for (unsigned i = 0; i < kSearchFunctions.size(); ++i) {
    if (FunctionEnabled(ed, kSearchFunctions[i])) held.search |= 1u << i;
    DisableFunction(ed, kSearchFunctions[i]);
  }
  for (unsigned i = 0; i < kChangeFunctions.size(); ++i) {
    if (FunctionEnabled(ed, kChangeFunctions[i])) held.change |= 1u << i;
    DisableFunction(ed, kChangeFunctions[i]);
  }
  return held;
}

void ReleaseSearchKeys(Editor& ed, const HeldKeys& held) {
  for (unsigned i = 0; i < kSearchFunctions.size(); ++i) {
    if ((held.search & (1u << i)) != 0) EnableFunction(ed, kSearchFunctions[i]);
  }
  if (ed.text.buffer.BelowMinimum) return;
  for (unsigned i = 0; i < kChangeFunctions.size(); ++i) {
    if ((held.change & (1u << i)) != 0) EnableFunction(ed, kChangeFunctions[i]);
  }
}

// edits the new line until a key ends it: a scroll or Ctrl-End goes on
// with the same line, and so does a refused key or a function key that
// leaves INPUT mode on
EditResult EditInputLine(Editor& ed) {
  TextState& t = ed.text;
  const DispatchTable& table = InputDispatch();
  for (;;) {
    const ScreenRow row = ed.input_lines.row;
    HighlightCurrentRow(ed);
    LineRecord& line = *RowAt(ed, row).line;
    const EditResult r = EditField(ed, line, row.value(), t.CursorColumn, false);
    t.CursorColumn = r.column;
    if (line.Has(RecordFlag::Erased)) {
      line.Clear(RecordFlag::Erased);
      t.CursorColumn = LineColumn{1};
      continue;
    }
    if (r.ending.IsFunctionKey()) {
      DispatchKey(ed, r.ending, table);
      if (ed.session.edit_mode == EditMode::Input) continue;
      return r;
    }
    const auto code = static_cast<uint8_t>(r.ending.code);
    if (code >= table.size() || table[code] == nullptr) {
      ShortLowTone(ed);
      continue;
    }
    if (table[code](ed) == KeyResult::EditLineAgain) continue;
    return r;
  }
}

void TypeLines(Editor& ed) {
  const ScreenRow anchor = InputAnchorRow(ed);
  if (anchor == 0) {
    ErrorMessage(ed, kNotAllowedMessage);
    return;
  }
  ed.text.CursorRow = anchor;
  BeginInputLines(ed);
  while (OpenInputLine(ed)) {
    const EditResult r = EditInputLine(ed);
    if (!FinishInputLine(ed, r)) break;
  }
}

}  // namespace

void KeyEndInputLine(Editor&) {}

void KeyInputRowUp(Editor& ed) {
  TextState& t = ed.text;
  if (t.CursorRow > 1) --t.CursorRow;
  ed.session.edit_mode = EditMode::Text;
}

void KeyInputRowDown(Editor& ed) { ed.session.edit_mode = EditMode::Text; }

void KeyInputUndo(Editor& ed) {
  // INPUT mode ends first, so that the line in hand is a line of the text
  ed.input_lines.undo_asked = true;
  ed.session.edit_mode = EditMode::Text;
}

void InputHandler(Editor& ed) {
  TextState& t = ed.text;
  for (FunctionId f : kInputDisabled) DisableFunction(ed, f);
  const HeldKeys held = HoldSearchKeys(ed);
  RestoreRow25(ed);
  InsertOff(ed);
  PlaceCursor(ed, t.CursorRow.value(), t.CursorColumn);

  if (ReadOnlyRefused(ed)) {
    ed.session.edit_mode = EditMode::Command;
  } else {
    TypeLines(ed);
    if (ed.session.edit_mode == EditMode::Input) ed.session.edit_mode = ed.session.ReturnMode;
  }

  if (t.buffer.text_end == kTextStart) {
    t.CursorRow = ScreenRow{1};
    t.CursorColumn = LineColumn{1};
  } else {
    while (t.CursorRow > 1 && RowAt(ed, t.CursorRow).line == nullptr) --t.CursorRow;
  }
  // the lines typed are not re-formatted when UNDO takes the last of them
  // back
  const bool undo = std::exchange(ed.input_lines.undo_asked, false);
  if (undo) {
    ed.input_lines.any_line = false;
  } else {
    AutoFormatAfterInput(ed);
  }
  for (FunctionId f : kInputDisabled) {
    if (FunctionAssigned(ed, f) && (f != FunctionId::Undele || !ed.saved_lines.Empty()))
      EnableFunction(ed, f);
  }
  ReleaseSearchKeys(ed, held);
  RestoreRow25(ed);
  if (undo) KeyUndo(ed);
}

}  // namespace scrivon
