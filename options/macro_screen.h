// The Data Macro Definitions screen: the 36 data macros, each with a type
// field (P phrase, F file name) and a data field.
#pragma once

#include <array>

#include "state/profile.h"
#include "text/line_record.h"

namespace scrivon {

struct OptionsContext;
struct Profile;
struct FieldEdit;

// the screen's records, one type and one data field per macro (A to Z, 1 to
// 9, 0)
struct MacroScreenState {
  std::array<LineRecord, kDataMacroCount> type_fields{};
  std::array<LineRecord, kDataMacroCount> data_fields{};
};

// shows the screen with every macro's type and data and edits its fields
// until a key function switches screens; MacroCount then counts the macros
// defined
void RunMacroScreen(OptionsContext& ed);

// the macros defined in the options record
uint16_t CountDefinedMacros(const Profile& profile);

// the validators; edit.index is 2 m for the type field of macro m and
// 2 m + 1 for its data field
bool ValidateMacroType(OptionsContext& ed, const FieldEdit& edit);
bool ValidateMacroData(OptionsContext& ed, const FieldEdit& edit);

}  // namespace scrivon
