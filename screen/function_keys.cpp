/*
 * Places functions on numbered keys, switches them on and off, and keeps the labels of the current
 * key set in step. A slot only names a function; whether it is enabled is one flag per function in
 * ScreenUiState, so keys that share a function go on and off together. A change to a slot or to a
 * flag ends in ShowKeySet, which rewrites the label bytes in memory and draws nothing. A key press
 * goes from RunKey through the enabled flag to ed.program. The function table must be installed
 * before an enabled key's label is shown.
 */
#include "screen/function_keys.h"

#include <algorithm>
#include <array>

#include "screen/attributes.h"
#include "screen/messages.h"
#include "screen/program_calls.h"
#include "screen/screen_context.h"
#include "screen/screen_ui_state.h"
#include "screen/tones.h"

namespace scrivon {
namespace {

using enum FunctionId;

// one row of an assignment list
struct Assignment {
  uint8_t key_number;
  bool enabled_at_start;
  FunctionId function;
};

constexpr bool E = true;
constexpr bool d = false;

// SearchDown sits on keys 9 and 25 and ChangeDown on 10 and 29, so enabling either key of a pair
// enables both. A row marked d is placed without being enabled. Keys 8, 15, 20, 22, 35 and 36 have
// no row, so loops over this list leave those slots alone.
constexpr std::array<Assignment, 34> kNormalAssignments = {{
    {1, E, Keys0},        {2, E, Swap},        {3, E, Line},         {4, E, View},
    {5, E, Insert},       {6, E, Delete},      {7, d, Split},        {9, d, SearchDown},
    {10, d, ChangeDown},  {11, E, Keys1},      {12, d, CancelLines}, {13, E, End},
    {14, E, Quit},        {16, d, Undele},     {17, E, Menus},       {18, E, Files},
    {19, d, Reform},      {21, E, Keys2},      {23, d, SearchUp},    {24, d, SearchFirst},
    {25, d, SearchDown},  {26, d, SearchLast}, {27, d, ChangeUp},    {28, d, ChangeFirst},
    {29, d, ChangeDown},  {30, d, ChangeLast}, {31, E, Keys3},       {32, E, Prints},
    {33, E, Space},       {34, E, Eject},      {37, d, Stop},        {38, d, Start},
    {39, d, CancelPrint}, {40, d, Reset},
}};

constexpr std::array<Assignment, 20> kReadOnlyAssignments = {{
    {1, E, Keys0},     {2, E, Swap},         {9, d, SearchDown},   {11, E, Keys1},
    {14, E, Quit},     {17, E, Menus},       {18, E, Files},       {21, E, Keys2},
    {23, d, SearchUp}, {24, d, SearchFirst}, {25, d, SearchDown},  {26, d, SearchLast},
    {31, E, Keys3},    {32, E, Prints},      {33, E, Space},       {34, E, Eject},
    {37, d, Stop},     {38, d, Start},       {39, d, CancelPrint}, {40, d, Reset},
}};

// every read-only row is the normal row of the same key
constexpr bool ReadOnlyRowsAreNormalRows() {
  for (const Assignment& r : kReadOnlyAssignments) {
    bool found = false;
    for (const Assignment& n : kNormalAssignments) {
      if (n.key_number == r.key_number && n.function == r.function &&
          n.enabled_at_start == r.enabled_at_start) {
        found = true;
      }
    }
    if (!found) return false;
  }
  return true;
}
// UnassignEditingKeys walks the normal list even after a read-only session; a read-only row on a
// key outside that list would stay assigned, so such a row stops the build here.
static_assert(ReadOnlyRowsAreNormalRows());

constexpr int kScreenKey = 15;
constexpr int kOptionScreenKey = 52;

constexpr std::array<Assignment, 8> kOptionScreenAssignments = {{
    {53, d, Prime},
    {54, d, Option},
    {55, d, Tabs},
    {56, d, Macros},
    {57, d, OptionFiles},
    {58, d, ResetP},
    {59, d, Edit},
    {60, d, Return},
}};

constexpr int kEditingKeySets = 4;

ScreenUiState& Ui(ScreenContext& ed) { return ed.ui; }
const ScreenUiState& Ui(const ScreenContext& ed) { return ed.ui; }

bool ValidKey(int key_number) { return key_number >= 1 && key_number <= kKeySlots; }

// Does no range check, so callers test ValidKey first. Key 1 is index 0 and key 60 is index 59.
FunctionId& Slot(ScreenContext& ed, int key_number) { return Ui(ed).KeySlotTable[key_number - 1]; }

uint8_t& Flags(ScreenContext& ed, FunctionId function) {
  return Ui(ed).function_flags[static_cast<int>(function)];
}

// enable and disable act on the record, which every slot holding it
// shares; the current set is shown again so that its labels never lag
void SetEnabled(ScreenContext& ed, FunctionId function, bool on) {
  if (function == FunctionId::Count) return;
  uint8_t& flags = Flags(ed, function);
  // Only the enabled bit changes; the other bits of the byte are kept.
  flags =
      static_cast<uint8_t>(on ? flags | function_flag::kEnabled : flags & ~function_flag::kEnabled);
  ShowKeySet(ed, Ui(ed).CurrentKeySet);
}

void Apply(ScreenContext& ed, const Assignment& row) {
  AssignKey(ed, row.key_number, row.function);
  // Enabling has to come second: AssignKey first empties the slot, which disables the function it
  // held, and that may be this same function.
  if (row.enabled_at_start) EnableFunction(ed, row.function);
}

}  // namespace

FunctionId SlotFunction(const ScreenContext& ed, int key_number) {
  if (!ValidKey(key_number)) return FunctionId::Count;
  return Ui(ed).KeySlotTable[key_number - 1];
}

bool FunctionEnabled(const ScreenContext& ed, FunctionId function) {
  if (function == FunctionId::Count) return false;
  return (Ui(ed).function_flags[static_cast<int>(function)] & function_flag::kEnabled) != 0;
}

bool FunctionAssigned(const ScreenContext& ed, FunctionId function) {
  if (function == FunctionId::Count) return false;
  const auto& slots = Ui(ed).KeySlotTable;
  return std::find(slots.begin(), slots.end(), function) != slots.end();
}

bool KeyEnabled(const ScreenContext& ed, int key_number) {
  return FunctionEnabled(ed, SlotFunction(ed, key_number));
}

void AssignKey(ScreenContext& ed, int key_number, FunctionId function) {
  if (!ValidKey(key_number)) return;
  UnassignKey(ed, key_number);
  Slot(ed, key_number) = function;
  ShowKeySet(ed, Ui(ed).CurrentKeySet);
}

void UnassignKey(ScreenContext& ed, int key_number) {
  if (!ValidKey(key_number)) return;
  const FunctionId old = Slot(ed, key_number);
  if (old == FunctionId::Count) return;
  // This reaches beyond the one key: unassigning key 9 also disables SearchDown on key 25,
  // although slot 25 still names it.
  SetEnabled(ed, old, false);
  Slot(ed, key_number) = FunctionId::Count;
  ShowKeySet(ed, Ui(ed).CurrentKeySet);
}

void EnableKey(ScreenContext& ed, int key_number) {
  SetEnabled(ed, SlotFunction(ed, key_number), true);
}

void DisableKey(ScreenContext& ed, int key_number) {
  SetEnabled(ed, SlotFunction(ed, key_number), false);
}

void EnableFunction(ScreenContext& ed, FunctionId function) { SetEnabled(ed, function, true); }

void DisableFunction(ScreenContext& ed, FunctionId function) { SetEnabled(ed, function, false); }

void ShowKeySet(ScreenContext& ed, int set) {
  ScreenUiState& ui = Ui(ed);
  const KeyLabelLineLayout& layout = kKeyLabelLineLayout;
  ui.CurrentKeySet = static_cast<uint8_t>(set);
  ui.KeyLabelLine[layout.set_digit] = static_cast<uint8_t>('0' + set % 10);
  for (int k = 0; k < kKeysPerSet; ++k) {
    // Set 0 covers keys 1 to 10 and set 5 covers keys 51 to 60.
    const int key_number = set * kKeysPerSet + k + 1;
    const bool shown = KeyEnabled(ed, key_number);
    ui.KeyLabelLine[layout.label_attribute[k]] = shown ? attr::kEmphasis : attr::kNormal;
    // FunctionInfo does not check for Count, so it is asked only about enabled functions. An empty
    // slot or a key number past 60 counts as not enabled and gets six blanks.
    const char* label = shown ? FunctionInfo(ed, SlotFunction(ed, key_number)).label : "      ";
    for (int c = 0; c < 6; ++c) {
      ui.KeyLabelLine[layout.label[k] + c] = static_cast<uint8_t>(label[c]);
    }
  }
}

bool RunKey(ScreenContext& ed, int key_number) {
  const FunctionId function = SlotFunction(ed, key_number);
  // The optional is tested for presence, not for its value, so a handler that returns 0 still
  // counts as run.
  if (!FunctionEnabled(ed, function) || !RunFunction(ed, function)) {
    ShortLowTone(ed);
    return false;
  }
  return true;
}

// Writes only the listed slots. A read-only session started over normal keys would keep Insert on
// key 5, for example, so UnassignEditingKeys has to run between the two.
void AssignEditingKeys(ScreenContext& ed) {
  if (ed.profile.ReadOnly()) {
    for (const Assignment& row : kReadOnlyAssignments) Apply(ed, row);
  } else {
    for (const Assignment& row : kNormalAssignments) Apply(ed, row);
  }
  if (ed.screen.SecondDisplay) Apply(ed, {kScreenKey, E, Screen});
}

void UnassignEditingKeys(ScreenContext& ed) {
  for (const Assignment& row : kNormalAssignments) UnassignKey(ed, row.key_number);
  // Key 15 is in neither list and needs its own call; without a second display its slot is
  // normally empty and nothing happens.
  UnassignKey(ed, kScreenKey);
}

void AssignOptionScreenKeys(ScreenContext& ed) {
  AssignSecondDisplayKey(ed);
  for (const Assignment& row : kOptionScreenAssignments) Apply(ed, row);
}

void AssignSecondDisplayKey(ScreenContext& ed) {
  // The test for an empty slot makes repeated calls harmless: assigning again would clear the slot
  // first and so disable OptionScreen. The function is placed here but not enabled.
  if (ed.screen.SecondDisplay && SlotFunction(ed, kOptionScreenKey) == FunctionId::Count) {
    AssignKey(ed, kOptionScreenKey, FunctionId::OptionScreen);
  }
}

int NextKeySet(ScreenContext& ed) {
  const int set = Ui(ed).CurrentKeySet;
  // From set 3 the test 4 < 4 fails and the cycle returns to 0; from set 5, the option-screen
  // keys, it also goes to 0.
  ShowKeySet(ed, set + 1 < kEditingKeySets ? set + 1 : 0);
  RestoreRow25(ed);
  return 0;
}

const KeyFunctionInfo& FunctionInfo(const ScreenContext& ed, FunctionId function) {
  // The enum value is the index, so the table's rows must stand in FunctionId order, and Count
  // must not be passed.
  return ed.ui.functions[static_cast<int>(function)];
}

std::optional<int> RunFunction(ScreenContext& ed, FunctionId function) {
  if (function == FunctionId::Count || ed.program == nullptr) return std::nullopt;
  return ed.program->RunFunction(function);
}

void RefreshKeys(ScreenContext& ed) {
  if (ed.program != nullptr) ed.program->RefreshKeys();
}

}  // namespace scrivon
