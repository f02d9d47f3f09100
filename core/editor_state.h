// The single record of a run: the cross-cutting fields of the session, and
// the records each subsystem keeps (text, screen, commands, files, options).
#pragma once

#include <cstdint>

#include "commands/commands_state.h"
#include "core/edit_mode.h"
#include "files/files_state.h"
#include "options/option_screen_state.h"
#include "options/profile.h"
#include "screen/screen_state.h"
#include "screen/screen_ui_state.h"
#include "text/edit_state.h"
#include "text/saved_lines.h"
#include "text/text_state.h"
#include "text/undo.h"

namespace scrivon {

struct FileControlBlock;

// bits of BottomLineFlags
namespace bottom_line {
inline constexpr uint8_t kMessageShowing = 0x80;
inline constexpr uint8_t kStateLettersOff = 0x40;
}  // namespace bottom_line

struct EditorState {
  EditMode edit_mode = EditMode::Options;
  // the mode to resume when INPUT mode ends
  EditMode ReturnMode = EditMode::Command;
  // 1 on the first visit to the Primary Options screen, 2 after a session
  uint8_t OptionsEntry = 1;
  uint8_t BottomLineFlags = 0;
  uint8_t ViewDisplay = 0;
  uint8_t RedirectedKeys = 0;
  // area/flags byte (high) and error code (low) of the last device error the
  // user chose to process
  uint16_t LastDeviceError = 0;
  // the file the current DOS operation works on
  const FileControlBlock* ActiveFile = nullptr;
  // nobody is at the keyboard any more (the terminal went away, or the run
  // was told to stop): dialogs give up at once instead of asking
  bool Unattended = false;
  // major (low byte) and minor (high byte); 0 under DOS 1.x
  uint16_t DosVersion = 0;
  // drive of the T setting of EDIT= (1 = A), 0 = none
  uint8_t TableDrive = 0;
  // the drive letters DOS knows
  uint16_t DriveCount = 0;
  // the BIOS equipment word as found at entry, put back at exit
  uint16_t saved_equipment_word = 0;

  ScreenState screen;
  ScreenUiState ui;
  TextState text;
  UndoHistory undo;
  EditFieldState edit;
  SavedLines saved_lines;
  InputLines input_lines;
  CommandsState commands;
  FilesState files;
  Profile profile;
  OptionScreensState options;
};

}  // namespace scrivon
