/*
 * The mode keys set `edit_mode` in the session and return 0, while the line keys hand the work to
 * the line operations. The SCREEN key switches displays and then rebuilds the picture in order:
 * text rows, key set, message, bottom row.
 */
#include "text/key_functions.h"

#include "screen/function_keys.h"
#include "screen/keyboard.h"
#include "screen/message_texts.h"
#include "screen/messages.h"
#include "screen/screen_driver.h"
#include "text/line_operations.h"
#include "text/text_context.h"
#include "text/text_display.h"

namespace scrivon {
namespace {

constexpr Template kEmptyText = " Text buffer empty. Editor has entered INPUT mode.\n";
constexpr Template kSwitchNote =
    "  \x1B\x05***  Switch Complete. Press F1 followed by F5 to return to this screen.  ***\n";

}  // namespace

void RedrawTextArea(TextContext& ed) {
  DrawRows(ed, ScreenRow{1}, TextRows(ed));
  if (ed.session.edit_mode == EditMode::Command) {
    // Drawn after the text rows, because in Command mode the command field takes the last of them
    // and the reverse order would paint over it.
    DrawRecord(ed, ed.text.command_field, CommandLineRow(ed));
  }
}

// Leaving Command does not restore the earlier mode: from View, two presses end in Text, or in
// Input when the text is empty.
int SwapKey(TextContext& ed) {
  if (ed.session.edit_mode != EditMode::Command) {
    ed.session.edit_mode = EditMode::Command;
  } else if (ed.text.buffer.text_end == kTextStart) {
    ed.text.CursorRow = ScreenRow{1};
    InfoMessage(ed, kEmptyText);
    ed.session.edit_mode = EditMode::Input;
  } else {
    ed.session.edit_mode = EditMode::Text;
  }
  return 0;
}

int LineKey(TextContext& ed) {
  ed.session.edit_mode = ed.session.edit_mode == EditMode::Line ? EditMode::Text : EditMode::Line;
  return 0;
}

int ViewKey(TextContext& ed) {
  ed.session.edit_mode = ed.session.edit_mode == EditMode::View ? EditMode::Text : EditMode::View;
  return 0;
}

int InsertKey(TextContext& ed) {
  // Must come before the assignment below, which would otherwise lose the mode to return to.
  ed.session.ReturnMode = ed.session.edit_mode;
  ed.session.edit_mode = EditMode::Input;
  return 0;
}

int DeleteKey(TextContext& ed) {
  DeleteLine(ed);
  HighlightCurrentRow(ed);
  return 0;
}

int SplitKey(TextContext& ed) {
  SplitLine(ed);
  return 0;
}

int UndeleKey(TextContext& ed) {
  RecoverLine(ed);
  return 0;
}

bool SwitchDisplay(TextContext& ed) {
  QuietMessage(ed, kSwitchNote);
  const bool monochrome = ed.screen.CurrentDisplay == DisplayKind::Monochrome;
  DisplayKind other = DisplayKind::Monochrome;
  if (monochrome) {
    other = ed.profile.EditOption(edit_option::kDisableColor) ? DisplayKind::BlackAndWhite80
                                                              : DisplayKind::Colour80;
  }
  if (!SetDisplay(ed, other)) return false;
  // the new display starts with the overtype shape; the toggle may say insert
  if (InsertOn(ed)) ed.screen.shape = CursorShape::Insert;
  return true;
}

void ResetKeySet(TextContext& ed) {
  ShowKeySet(ed, 0);
  RestoreRow25(ed);
}

int ScreenKey(TextContext& ed) {
  // The result is ignored, so the redraw below runs even when the switch failed.
  SwitchDisplay(ed);
  RedrawTextArea(ed);
  ShowKeySet(ed, 0);
  ClearMessage(ed);
  RestoreRow25(ed);
  return 0;
}

}  // namespace scrivon
