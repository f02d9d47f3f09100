/*
 * Shows the option screens one at a time and runs the keys that move between them.
 * RunOptionScreenLoop enables the keys a screen offers, runs it and disables them again, until the
 * selector says Leave. A screen with fields hands its table to RunFieldEditor, which validates
 * changed text and passes function keys to RunOptionKey. The key functions don't call a screen
 * themselves: they store the next one in ed.options.selector and return kSwitch, which unwinds to
 * the loop.
 */
#include "options/option_screen.h"

#include <algorithm>
#include <initializer_list>

#include "options/directory_list.h"
#include "options/macro_screen.h"
#include "options/options_context.h"
#include "options/primary_options.h"
#include "options/profile_options.h"
#include "options/tabs_mask_screen.h"
#include "screen/function_keys.h"
#include "screen/message_texts.h"
#include "screen/messages.h"
#include "screen/screen_driver.h"
#include "screen/screen_items.h"
#include "screen/tones.h"
#include "text/edit_field.h"
#include "text/key_functions.h"
#include "text/line_record.h"
#include "text/text_buffer.h"
#include "text/text_display.h"

namespace scrivon {
namespace {

using namespace std::literals;

constexpr int kOptionKeySet = 5;
// Key sets count from 0 with ten keys each, so set 5 begins at 5 * 10 + 1 = 51.
constexpr int kFirstOptionKey = kOptionKeySet * kKeysPerSet + 1;

// the functions of the option keys, in the order of their keys
constexpr FunctionId kOptionFunctions[] = {
    FunctionId::OptionScreen, FunctionId::Prime,  FunctionId::Option,
    FunctionId::Tabs,         FunctionId::Macros, FunctionId::OptionFiles,
    FunctionId::ResetP,       FunctionId::Edit,   FunctionId::Return};

// Prime takes bit 0. A function used in a mask must lie at most 15 places after it in FunctionId,
// or its bit is lost in the cast to 16 bits.
constexpr uint16_t Bit(FunctionId function) {
  return static_cast<uint16_t>(
      1u << (static_cast<int>(function) - static_cast<int>(FunctionId::Prime)));
}

// which functions a screen offers, a bit each
constexpr uint16_t Keys(std::initializer_list<FunctionId> functions) {
  uint16_t mask = 0;
  for (FunctionId f : functions) mask = static_cast<uint16_t>(mask | Bit(f));
  return mask;
}

// Return stands in the before_editing mask of the Primary Options screen alone. Prime and ResetP
// stand in no during_session mask, so these keys can neither reach that screen nor reset the
// profile from a session.
struct ScreenKeys {
  OptionScreen screen;
  uint16_t before_editing;
  uint16_t during_session;
};

// EDIT is left out: the conflict check decides it on the Primary Options
// screen, and no other screen offers it. SCREEN is offered everywhere once
// it is assigned.
constexpr ScreenKeys kScreenKeys[] = {
    {OptionScreen::PrimaryOptions,
     Keys({FunctionId::Option, FunctionId::Tabs, FunctionId::Macros, FunctionId::OptionFiles,
           FunctionId::ResetP, FunctionId::Return}),
     0},
    {OptionScreen::ProfileOptions,
     Keys({FunctionId::Prime, FunctionId::Tabs, FunctionId::Macros, FunctionId::OptionFiles,
           FunctionId::ResetP}),
     Keys({FunctionId::Tabs, FunctionId::Macros, FunctionId::OptionFiles, FunctionId::Return})},
    {OptionScreen::TabsAndMask,
     Keys({FunctionId::Prime, FunctionId::Option, FunctionId::Macros, FunctionId::OptionFiles,
           FunctionId::ResetP}),
     Keys({FunctionId::Option, FunctionId::Macros, FunctionId::OptionFiles, FunctionId::Return})},
    {OptionScreen::DataMacros,
     Keys({FunctionId::Prime, FunctionId::Option, FunctionId::Tabs, FunctionId::OptionFiles,
           FunctionId::ResetP}),
     Keys({FunctionId::Option, FunctionId::Tabs, FunctionId::OptionFiles, FunctionId::Return})},
    {OptionScreen::DirectoryList,
     Keys({FunctionId::Prime, FunctionId::Option, FunctionId::Tabs, FunctionId::Macros}),
     Keys({FunctionId::Option, FunctionId::Tabs, FunctionId::Macros, FunctionId::Return})},
};

OptionScreensState& Options(OptionsContext& ed) { return ed.options; }

// Only switches keys on, so those of the previous screen must already be off; the loop sees to
// that with DisableOptionKeys.
void EnableScreenKeys(OptionsContext& ed, OptionScreen screen) {
  AssignSecondDisplayKey(ed);
  ShowKeySet(ed, kOptionKeySet);
  uint16_t mask = 0;
  for (const ScreenKeys& row : kScreenKeys) {
    if (row.screen == screen) mask = DuringSession(ed) ? row.during_session : row.before_editing;
  }
  for (FunctionId f : kOptionFunctions) {
    const bool on =
        (mask & Bit(f)) != 0 || (f == FunctionId::OptionScreen && ed.screen.SecondDisplay);
    if (on) EnableFunction(ed, f);
  }
  if (screen == OptionScreen::PrimaryOptions && !DuringSession(ed) && Options(ed).edit_allowed) {
    EnableFunction(ed, FunctionId::Edit);
  }
}

void DisableOptionKeys(OptionsContext& ed) {
  for (FunctionId f : kOptionFunctions) DisableFunction(ed, f);
}

void RunScreen(OptionsContext& ed, OptionScreen screen) {
  switch (screen) {
    case OptionScreen::PrimaryOptions: RunPrimaryOptionsScreen(ed); return;
    case OptionScreen::ProfileOptions: RunProfileOptionsScreen(ed); return;
    case OptionScreen::TabsAndMask: RunTabsMaskScreen(ed); return;
    case OptionScreen::DataMacros: RunMacroScreen(ed); return;
    // The loop has set showing to DirectoryList by now, which makes ShowDirectoryList draw the
    // list; with any other value it would start a second loop.
    case OptionScreen::DirectoryList: ShowDirectoryList(ed); return;
    case OptionScreen::Leave: return;
  }
}

// Only records the choice: the loop reads the selector once the running screen has returned, and
// kSwitch is what makes it return.
int Select(OptionsContext& ed, OptionScreen screen) {
  Options(ed).selector = screen;
  return option_key::kSwitch;
}

// the field a key leads to, or none
int Neighbour(const OptionField& field, const Key& key) {
  if (key.IsCharacter()) return kNoField;
  switch (key.code) {
    case KeyCode::KeyEnter: return field.enter;
    case KeyCode::KeyUp: return field.up;
    case KeyCode::KeyDown: return field.down;
    case KeyCode::KeyLeft: return field.left;
    case KeyCode::KeyRight: return field.right;
    default: return kNoField;
  }
}

}  // namespace

void InitFieldRecord(LineRecord& record, uint8_t column, uint8_t width, bool upper_case) {
  record = LineRecord{};
  record.kind = Bits(RecordKind::Fixed) | Bits(RecordKind::Plain);
  if (upper_case) record.kind |= Bits(RecordKind::UpperCase);
  record.capacity = static_cast<uint8_t>(std::min<int>(width + 1, kRecordDataBytes - 1));
  record.screen_column = column;
  record.attribute = attr::kBright;
}

void SetFieldText(LineRecord& record, std::string_view text) {
  // Zeroing first removes the tail of a longer earlier text. With capacity 9 at most 8 characters
  // are copied, which leaves the cursor column empty.
  record.data.fill(0);
  const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(record.capacity - 1));
  std::copy_n(text.begin(), n, record.data.begin());
  // With Modified and Erased gone, the field editor doesn't call the validator for text set by the
  // program.
  record.flags = 0;
}

FieldText ReadFieldText(const LineRecord& record) {
  FieldText typed;
  for (LineColumn c{1}; c < record.capacity; ++c) {
    const uint8_t b = record.At(c);
    if (b == kLineFeed) break;
    if (b == kTabFill) continue;
    // A zero byte between characters counts as a blank: A, 0, B, 0, 0 reads as "A B" once the loop
    // below has cut the trailing blanks.
    typed.bytes[typed.size++] = static_cast<char>(b == 0 ? kBlank : b);
  }
  while (typed.size > 0 && typed.bytes[typed.size - 1] == ' ') --typed.size;
  return typed;
}

void DrawField(OptionsContext& ed, const LineRecord& record, int row) {
  DrawRecord(ed, record, row);
}

void MarkFieldTyped(LineRecord& record) { record.Set(RecordFlag::Modified); }

void ShowOptionScreen(OptionsContext& ed, const ScreenItem* const* items) {
  DrawScreen(ed, items);
  RestoreRow25(ed);
}

// Changed text is validated before the ending key takes effect. A refusal drops that key, even a
// function key such as EDIT, and edits the same field again.
int RunFieldEditor(OptionsContext& ed, const OptionFieldScreen& screen, int first) {
  int current = first;
  for (;;) {
    const OptionField& field = screen.fields[static_cast<size_t>(current)];
    LineRecord& record = screen.record(ed, current);
    const EditResult result = EditField(ed, record, field.row, LineColumn{1}, false);
    if (record.Has(RecordFlag::Modified) || record.Has(RecordFlag::Erased)) {
      const bool erased = record.Has(RecordFlag::Erased);
      // Cleared before the validator runs, so a mark it sets itself survives and brings the check
      // back the next time the cursor leaves the field.
      record.Clear(RecordFlag::Modified);
      record.Clear(RecordFlag::Erased);
      record.Clear(RecordFlag::NewLine);
      if (field.validator && !field.validator(ed, FieldEdit{record, current, erased})) continue;
    }
    int next = kNoField;
    if (result.ending.IsFunctionKey()) {
      const int outcome = RunOptionKey(ed, result.ending.KeyNumber());
      if (outcome == option_key::kSwitch) return current;
      if (outcome == option_key::kFail) continue;
      next = field.enter;
    } else {
      next = Neighbour(field, result.ending);
    }
    if (next == kNoField) {
      ShortLowTone(ed);
      continue;
    }
    current = next;
  }
}

int RunOptionKey(OptionsContext& ed, int key_number) {
  const FunctionId function = SlotFunction(ed, key_number);
  const std::optional<int> result = key_number >= kFirstOptionKey && FunctionEnabled(ed, function)
                                        ? RunFunction(ed, function)
                                        : std::nullopt;
  // Tests for an empty result, not for 0: a function that returned kContinue has run and must not
  // sound the tone.
  if (!result) {
    ShortLowTone(ed);
    return option_key::kFail;
  }
  return *result;
}

bool DuringSession(const OptionsContext& ed) { return ed.options.during_session; }

void SetEditAllowed(OptionsContext& ed, bool allowed) {
  OptionScreensState& o = Options(ed);
  o.edit_allowed = allowed;
  // Off the Primary Options screen only the flag changes, for instance when ResetPKey runs the
  // conflict check from the tabs screen; EnableScreenKeys acts on it at the next visit.
  if (o.showing != OptionScreen::PrimaryOptions) return;
  if (allowed) {
    EnableFunction(ed, FunctionId::Edit);
  } else {
    DisableFunction(ed, FunctionId::Edit);
  }
  RestoreRow25(ed);
}

// A screen that returns with the selector unchanged is run again from the start. A key function
// asks for this by returning kSwitch without calling Select.
void RunOptionScreenLoop(OptionsContext& ed, OptionScreen first) {
  OptionScreensState& o = Options(ed);
  o.selector = first;
  while (o.selector != OptionScreen::Leave) {
    const OptionScreen screen = o.selector;
    EnableScreenKeys(ed, screen);
    o.showing = screen;
    RunScreen(ed, screen);
    o.showing = OptionScreen::Leave;
    DisableOptionKeys(ed);
  }
  ShowKeySet(ed, 0);
}

int PrimeKey(OptionsContext& ed) { return Select(ed, OptionScreen::PrimaryOptions); }
int OptionKey(OptionsContext& ed) { return Select(ed, OptionScreen::ProfileOptions); }
int TabsKey(OptionsContext& ed) { return Select(ed, OptionScreen::TabsAndMask); }
int MacrosKey(OptionsContext& ed) { return Select(ed, OptionScreen::DataMacros); }

int OptionFilesKey(OptionsContext& ed) {
  if (!ed.files.search_pattern_set) {
    ErrorMessage(ed, kNoFileSpecificationMessage);
    return option_key::kFail;
  }
  return Select(ed, OptionScreen::DirectoryList);
}

int ResetPKey(OptionsContext& ed) {
  Profile& profile = ed.profile;
  // Bytes past the end of the defaults stay 0, so no earlier setting survives there.
  profile.bytes.fill(0);
  std::copy(profile.DefaultOptions.begin(), profile.DefaultOptions.end(), profile.bytes.begin());
  profile.OptionsModified = true;
  // the reserve in force follows the options again
  SetReserve(ed.text.buffer, profile.ReserveKb());
  RefreshProfileOptions(ed);
  RefreshTabsMask(ed);
  if (!DuringSession(ed)) ConflictCheck(ed);
  // the screen shows again with the values now in force
  return option_key::kSwitch;
}

// The selector changes only after StartEditing has succeeded; a failure keeps the screen and its
// current field.
int EditKey(OptionsContext& ed) {
  if (!StartEditing(ed)) return option_key::kFail;
  return Select(ed, OptionScreen::Leave);
}

int ReturnKey(OptionsContext& ed) {
  // In a session this key only closes the screens; before editing there is no session to go back
  // to, so it also sets Exit.
  if (!DuringSession(ed)) ed.session.edit_mode = EditMode::Exit;
  return Select(ed, OptionScreen::Leave);
}

// The selector stays, so the loop runs the same screen again after the switch. The directory list
// then starts over at page 1, as its page number lives only in that call.
int OptionScreenKey(OptionsContext& ed) {
  SwitchDisplay(ed);
  ClearMessage(ed);
  return option_key::kSwitch;
}

}  // namespace scrivon
