#include "core/session.h"

#include "commands/search_change.h"
#include "core/critical_error.h"
#include "core/editor.h"
#include "core/input_handlers.h"
#include "core/startup.h"
#include "files/file_charset.h"
#include "files/file_slot.h"
#include "files/graphic_table.h"
#include "files/printer_output.h"
#include "files/session_files.h"
#include "options/option_screens.h"
#include "options/primary_options.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/printer_port.h"
#include "screen/function_keys.h"
#include "screen/keyboard.h"
#include "screen/messages.h"
#include "screen/screen_driver.h"
#include "text/buffer_memory.h"
#include "text/command_line.h"
#include "text/tab_fill.h"
#include "text/text_buffer.h"
#include "text/text_display.h"
#include "text/undo.h"
#include "text/window.h"

namespace scrivon {
namespace {

// returns with edit_mode Text (start editing), Exit or Terminated
void RunOptionScreens(Editor& ed) {
  // SessionLoop sets OptionsEntry to 2 before it comes round again, so the start-up work and the
  // title screen belong to the first round only.
  if (ed.options.OptionsEntry != 2) {
    FirstVisitStartUp(ed);
    // The start-up can settle on Text by itself; the option screens are then skipped and editing
    // begins at once.
    if (ed.session.edit_mode == EditMode::Text) {
      NumAndScrollLockOff(ed);
      InsertOff(ed);
      return;
    }
    if (ed.session.edit_mode == EditMode::Terminated) return;
    std::copy_n(DefaultTabFill().begin(), 254, ed.profile.TabFillTable().begin());
    SetUpDisplay(ed);
    ShowTitleScreen(ed);
    PreparePrimaryOptions(ed);
  } else {
    AllocateTextBuffer(ed);
    PrepareReturnToPrimary(ed);
  }
  RunPrimaryOptions(ed);
}

bool InputIsNew(const Editor& ed) { return ed.files.Input().Has(FileSlot::NewFile); }

// the first segment of the input, or a word on how to get it
void ReadFirstSegment(Editor& ed) {
  // why the session is read only or in place, or where an earlier TMP went,
  // is told before the first key, in the place of the word on the reading
  const std::string_view notice = TakeStartNotice(ed.files);
  if (InputIsNew(ed)) {
    if (!notice.empty()) InfoMessage(ed, notice);
    return;
  }
  const bool read = ed.profile.FileOption(file_option::kReadInput);
  if (read) ReadInputLines(ed, kAllLines);
  if (!notice.empty()) {
    InfoMessage(ed, notice);
  } else if (!read) {
    InfoMessage(ed, "Use GET command to load file text.\n");
  } else if (ed.files.Input().Has(FileSlot::AtEnd)) {
    InfoMessage(ed, "Complete file has been read into buffer.\n");
  } else {
    InfoMessage(ed, "File size exceeds buffer. First segment read.\n");
  }
}

void SessionLoop(Editor& ed) {
  for (;;) {
    ed.session.edit_mode = EditMode::Options;
    ed.screen.BottomLineFlags = 0;
    RunOptionScreens(ed);
    if (ed.session.edit_mode == EditMode::Exit || ed.session.edit_mode == EditMode::Terminated)
      return;
    const uint8_t verify = ed.profile.WriteVerify();
    if (verify == 1 || verify == 2) ed.dos.SetVerify(verify == 2);
    ResetWindow(ed);
    ed.edit.ClearDeletedChars();
    ed.saved_lines.Clear();
    LoadGraphicTable(ed);
    ed.screen.BottomLineFlags = 0;
    RunEditSession(ed);
    if (ed.session.edit_mode != EditMode::Options) return;
    if (!ed.profile.FileOption(file_option::kReCycle)) return;
    // the next text has a table of its own: what holds this one's bytes goes
    DropCommandsHolding(ed, ed.session.table);
    DropArgumentsHolding(ed, ed.session.table);
    ed.options.OptionsEntry = 2;
  }
}

void ExitSequence(Editor& ed) {
  // a device error after the session's screen is gone is given up
  ed.dos.SetCriticalErrorHandler(nullptr);
  ed.console.SetEquipmentWord(ed.saved_equipment_word);
  if (ed.screen.CurrentDisplay != DisplayKind::None) ShowCursor(ed);
  if (ed.session.edit_mode != EditMode::Terminated) {
    if (ed.screen.CurrentDisplay != DisplayKind::None &&
        ed.screen.CurrentDisplay != ed.screen.StartupDisplay) {
      ClearScreen(ed);
      SetDisplay(ed, ed.screen.StartupDisplay);
      ShowCursor(ed);
    }
    // the whole screen blank in the normal attribute, the cursor at the top
    for (Cell& cell : ed.console.Cells()) cell = Cell{' ', 0x07};
    ed.console.SetCursorPosition(0);
  }
  ResetPrinterAtExit(ed);
}

}  // namespace

void RunEditSession(Editor& ed) {
  TextState& t = ed.text;
  DiscardTypeAhead(ed);
  ClearMessage(ed);
  ed.session.ViewDisplay = 0;
  AssignEditingKeys(ed);
  EnableDefinedSearchKeys(ed);
  ChooseTextCharset(ed);
  ReadFirstSegment(ed);
  StartUndoHistory(ed.undo, t.buffer);
  FillRows(ed, ScreenRow{1}, TextRows(ed), kTextStart);
  SetSessionStatusFields(ed);
  DrawRows(ed, ScreenRow{1}, TextRows(ed));
  RestoreRow25(ed);
  const bool read_only = ed.profile.ReadOnly();
  if (ed.ui.RedirectedKeys || read_only) {
    ed.session.edit_mode = EditMode::Command;
  } else if (InputIsNew(ed)) {
    ed.session.edit_mode = EditMode::Input;
  } else {
    ed.session.edit_mode = EditMode::Text;
  }
  t.CursorRow = ScreenRow{1};
  t.CursorColumn = LineColumn{1};
  if (ed.session.edit_mode == EditMode::Input)
    InfoMessage(ed, " New File. Editor has entered INPUT mode.\n");
  while (RunModeHandler(ed)) {
  }
  // the text has gone to its file, or been let go
  StopUndoHistory(ed.undo);
  UnassignEditingKeys(ed);
  ClearScreen(ed);
}

void ProgramEntry(Editor& ed) {
  ed.saved_equipment_word = ed.console.EquipmentWord();
  ed.dos.SetCriticalErrorHandler(&ed.calls);
  ReadDosVersionAndEnvironment(ed);
  SessionLoop(ed);
  ExitSequence(ed);
}

}  // namespace scrivon
