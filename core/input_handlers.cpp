#include "core/input_handlers.h"

#include "commands/formatting.h"
#include "commands/line_commands.h"
#include "core/command_table.h"
#include "core/dispatch_tables.h"
#include "core/editor.h"
#include "screen/function_keys.h"
#include "screen/message_texts.h"
#include "screen/messages.h"
#include "screen/screen_driver.h"
#include "screen/tones.h"
#include "text/command_line.h"
#include "text/edit_field.h"
#include "text/text_buffer.h"
#include "text/text_display.h"
#include "text/window.h"

namespace scrivon {
namespace {

bool TextEmpty(const Editor& ed) { return ed.text.buffer.text_end == kTextStart; }

// the row's record is a fixed pseudo-line: a bar or the scale line
bool IsPseudoLine(const LineRecord& record) { return record.IsStatic(); }

// keys typed on a bar or the scale line go into a two-column dummy field,
// so that nothing reaches the text
EditResult EditPseudoLine(Editor& ed, ScreenRow row) {
  LineRecord& field = ed.text.bar_field;
  field.data.fill(0);
  field.flags = 0;
  EditResult r = EditField(ed, field, row.value(), LineColumn{1}, true);
  DrawRows(ed, row, 1);
  return r;
}

// VIEW mode on and off: the window is filled again from its first text line
// (or the start of the text), since VIEW mode skips the lines made only of
// tags and blanks
void RefreshViewWindow(Editor& ed) {
  TextState& t = ed.text;
  TextPos start = kTextStart;
  bool found = false;
  for (ScreenRow r{1}; r <= TextRows(ed) && !found; ++r) {
    const LineRecord* line = RowAt(ed, r).line;
    if (line == nullptr || line->Is(RecordKind::EndBar)) break;
    if (line->Is(RecordKind::StartBar)) {
      found = true;
    } else if (!line->IsStatic()) {
      start = line->text_position;
      found = true;
    }
  }
  if (!found) start = SkipLinesBack(ed.text.buffer, t.buffer.text_end, 23).position;
  RebuildRows(ed, ScreenRow{1}, start);
}

}  // namespace

KeyResult DispatchKey(Editor& ed, Key key, const DispatchTable& table) {
  if (key.IsFunctionKey()) {
    RunKey(ed, key.KeyNumber());
    return KeyResult::Done;
  }
  const auto code = static_cast<uint8_t>(key.code);
  if (key.IsCharacter() || code >= table.size() || table[code] == nullptr) {
    ShortLowTone(ed);
    return KeyResult::Done;
  }
  return table[code](ed);
}

void TextHandler(Editor& ed) {
  TextState& t = ed.text;
  if (ReadOnlyRefused(ed)) {
    ed.session.edit_mode = EditMode::Command;
    return;
  }
  // SPLIT and REFORM only while the text handler runs
  EnableFunction(ed, FunctionId::Split);
  EnableFunction(ed, FunctionId::Reform);
  RestoreRow25(ed);
  InsertOff(ed);
  while (ed.session.edit_mode == EditMode::Text) {
    if (TextEmpty(ed)) {
      ed.session.edit_mode = EditMode::Command;
      break;
    }
    if (t.buffer.BelowMinimum) {
      ErrorMessage(ed, kBelowMinimumMessage);
      ed.session.edit_mode = EditMode::Command;
      break;
    }
    HighlightCurrentRow(ed);
    LineRecord* line = RowAt(ed, t.CursorRow).line;
    if (line == nullptr) {
      t.CursorRow = ScreenRow{1};
      continue;
    }
    EditResult r;
    if (IsPseudoLine(*line)) {
      r = EditPseudoLine(ed, t.CursorRow);
    } else {
      r = EditField(ed, *line, t.CursorRow.value(), t.CursorColumn, false);
      t.CursorColumn = r.column;
      // a changed line ended by Enter is re-formatted with its paragraph
      if (line->Has(RecordFlag::Modified) && r.ending.code == KeyCode::KeyEnter &&
          !r.ending.IsCharacter() && ed.profile.EditOption(edit_option::kAutoFormat)) {
        AutoFormatAfterEdit(ed);
      }
      if (r.overflow != 0 && r.ending.code == KeyCode::KeyEnter && !r.ending.IsCharacter()) {
        ShortLowTone(ed);
        DiscardTypeAhead(ed);
      }
    }
    DispatchKey(ed, r.ending, TextDispatch());
  }
  DisableFunction(ed, FunctionId::Split);
  DisableFunction(ed, FunctionId::Reform);
  RestoreRow25(ed);
}

void LineHandler(Editor& ed) {
  TextState& t = ed.text;
  CommitWindow(ed);
  if (ReadOnlyRefused(ed)) {
    ed.session.edit_mode = EditMode::Command;
    return;
  }
  while (ed.session.edit_mode == EditMode::Line) {
    if (TextEmpty(ed)) {
      ed.session.edit_mode = EditMode::Command;
      return;
    }
    HighlightCurrentRow(ed);
    Row& row = RowAt(ed, t.CursorRow);
    if (row.prefix == nullptr) {
      t.CursorRow = ScreenRow{1};
      continue;
    }
    InsertOff(ed);
    LineRecord& prefix = *row.prefix;
    const bool pending = PendingOnRow(ed, t.CursorRow);
    if (!pending) prefix.attribute = attr::kEmphasis;
    EditResult r = EditField(ed, prefix, t.CursorRow.value(), LineColumn{1}, !pending);
    // a changed prefix goes to the line-command collector; what it rejects,
    // and an erased or empty prefix, goes back to its dots (after true the
    // record may have been released)
    // UNDO cancels every pending entry, and so the one being typed as well
    const bool undo = !r.ending.IsCharacter() && r.ending.code == KeyCode::KeyUndo;
    if (prefix.Has(RecordFlag::Modified) && (undo || !CollectLineCommand(ed, prefix))) {
      SetOrdinaryPrefix(prefix, row.line);
      prefix.flags = 0;
      prefix.attribute = attr::kBright;
      DrawRows(ed, t.CursorRow, 1);
    }
    DispatchKey(ed, r.ending, LineDispatch());
  }
}

void CommandHandler(Editor& ed) {
  LineRecord& field = ed.text.command_field;
  RestoreRow25(ed);
  ed.ui.history_position = 0;
  bool fresh_line = true;
  LineColumn column{1};
  while (ed.session.edit_mode == EditMode::Command) {
    if (fresh_line) {
      HighlightCurrentRow(ed);
      PrepareCommandField(ed);
      InsertOff(ed);
      column = LineColumn{1};
    }
    // a recalled command is edited as it stands; a fresh one starts empty
    const bool start_empty = fresh_line && ed.ui.history_position == 0;
    EditResult r = EditField(ed, field, CommandLineRow(ed), column, start_empty);
    column = r.column;
    if (field.Has(RecordFlag::Erased)) {
      // Ctrl-End empties the field and editing starts again
      ed.ui.history_position = 0;
      fresh_line = true;
      continue;
    }
    if (r.ending.code == KeyCode::KeyEnter && !r.ending.IsCharacter()) {
      RecordCommand(ed);
      ed.ui.history_position = 0;
      fresh_line = true;
      if (field.length > 1) RunCommandLine(ed, field.data.data(), field.length);
      continue;
    }
    fresh_line = DispatchKey(ed, r.ending, CommandDispatch()) == KeyResult::EditLineAgain;
    if (!fresh_line && ed.session.edit_mode == EditMode::Command) {
      // the key may have redrawn the command line's row (a scroll): the
      // text typed so far is shown again where it was
      DrawCommandLine(ed);
      DrawRecord(ed, field, CommandLineRow(ed));
    }
  }
  DrawRows(ed, ScreenRow{CommandLineRow(ed)}, 1);
  RestoreRow25(ed);
}

void ViewHandler(Editor& ed) {
  static constexpr FunctionId kViewDisabled[] = {FunctionId::Swap,   FunctionId::Line,
                                                 FunctionId::Insert, FunctionId::Delete,
                                                 FunctionId::Split,  FunctionId::Undele};
  CommitWindow(ed);
  if (TextEmpty(ed)) {
    ed.session.edit_mode = EditMode::Command;
    return;
  }
  ed.session.ViewDisplay = 1;
  for (FunctionId f : kViewDisabled) DisableFunction(ed, f);
  RefreshViewWindow(ed);
  DiscardTypeAhead(ed);
  while (ed.session.edit_mode == EditMode::View) {
    Key key = ReadKey(ed);
    if (key.IsCharacter()) {
      ShortLowTone(ed);
      DiscardTypeAhead(ed);
      continue;
    }
    DispatchKey(ed, key, ViewDispatch());
  }
  ed.session.ViewDisplay = 0;
  for (FunctionId f : kViewDisabled) {
    if (FunctionAssigned(ed, f)) EnableFunction(ed, f);
  }
  RefreshViewWindow(ed);
}

bool RunModeHandler(Editor& ed) {
  switch (ed.session.edit_mode) {
    case EditMode::Text: TextHandler(ed); return true;
    case EditMode::Input: InputHandler(ed); return true;
    case EditMode::Line: LineHandler(ed); return true;
    case EditMode::Command: CommandHandler(ed); return true;
    case EditMode::View: ViewHandler(ed); return true;
    default: return false;
  }
}

}  // namespace scrivon
