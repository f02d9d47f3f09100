// What the option screens keep for the run: the screen selector, whether
// the screens were entered from an edit session, the field records of the
// Primary Options and Profile Options screens and the status the Primary
// Options screen shows.
#pragma once

#include <array>
#include <cstdint>

#include "options/macro_screen.h"
#include "options/option_screens.h"
#include "options/tabs_mask_screen.h"
#include "text/line_record.h"

namespace scrivon {

inline constexpr int kProfileOptionFields = 37;

// what the INPUT FILE line shows right of its field
enum class InputStatus : uint8_t { LeaveBlank, NewFile, Size };
// the text beside PROFILE FILE
enum class ProfileStatus : uint8_t { WillBeCreated, FromProfile, Defaults, PriorSession };

struct PrimaryOptionsState {
  // the records are set up (the screens were shown once)
  bool prepared = false;
  LineRecord input_field;
  LineRecord output_field;
  LineRecord profile_field;
  LineRecord list_field;
  LineRecord disk_field;
  InputStatus input_status = InputStatus::LeaveBlank;
  // "File Size =         Bytes " with the size filled in
  std::array<char, 27> size_text{};
  ProfileStatus profile_status = ProfileStatus::Defaults;
  // whether a directory pattern is set (the LIST FILES status)
  bool list_valid = true;
};

struct OptionScreensState {
  OptionScreen selector = OptionScreen::Leave;
  // the screens were entered from an edit session (MENUS, FILES)
  bool during_session = false;
  // the screen whose fields are on display, for redraws from validators
  OptionScreen showing = OptionScreen::Leave;
  // before editing: the conflict check allows EDIT
  bool edit_allowed = false;
  PrimaryOptionsState primary;
  std::array<LineRecord, kProfileOptionFields> profile_fields{};
  TabsMaskState tabs_mask;
  MacroScreenState macros;

  // 1 on the first visit to the Primary Options screen, 2 after a session
  uint8_t OptionsEntry = 1;
};

}  // namespace scrivon
