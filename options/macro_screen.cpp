/*
 * Shows the data macros in two halves of 18 rows and lets the user edit a type field and a data
 * field for each. The macros themselves live in the profile; the line records in the options state
 * hold only their screen text. A table built at compile time links the fields for the cursor keys
 * and names a validator for each. A validator takes typed text into the profile, marks the profile
 * modified, then reloads and redraws the fields from it, so the screen follows what was stored.
 */
#include "options/macro_screen.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "options/option_screen.h"
#include "options/options_context.h"
#include "screen/messages.h"
#include "screen/screen_driver.h"
#include "screen/screen_items.h"

namespace scrivon {
namespace {

using namespace std::literals;

constexpr Template kInvalidType = "INVALID macro type given."sv;

constexpr int kRowsPerHalf = kDataMacroCount / 2;
constexpr int kFirstRow = 6;
// the left half, then the right half 40 columns further on
constexpr uint8_t kKeyColumn = 3;
constexpr uint8_t kTypeColumn = 6;
constexpr uint8_t kDataColumn = 9;
constexpr uint8_t kHalfOffset = 40;

// A key's position here is its macro number: A is 0, S is 18 and the digit 0 is 35. The order must
// match the order of the macros in the profile.
constexpr std::string_view kKeyNames = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890"sv;
constexpr std::string_view kHeading = "KEY T  DATA {Phrase or Filename}\n"sv;
constexpr RowText kBoxCaption = BoxBottom(" Data Macro Definitions "sv);
static_assert(kKeyNames.size() == kDataMacroCount);

// Each macro owns two neighbouring field numbers, the even one for its type and the odd one for
// its data. Macro 18 has fields 36 and 37, and both give 18 again when halved.
constexpr int TypeField(int macro) { return 2 * macro; }
constexpr int DataField(int macro) { return 2 * macro + 1; }
constexpr int MacroOf(int field) { return field / 2; }
constexpr bool IsDataField(int field) { return field % 2 == 1; }
constexpr int Half(int macro) { return macro / kRowsPerHalf; }
constexpr int RowIndex(int macro) { return macro % kRowsPerHalf; }
constexpr int RowOf(int macro) { return kFirstRow + RowIndex(macro); }
// Macro 18 is the first of the right half, so its type column is 6 + 40 = 46, on the same row as
// macro 0.
constexpr uint8_t Column(uint8_t left_half_column, int macro) {
  return static_cast<uint8_t>(left_half_column + Half(macro) * kHalfOffset);
}

// Enter goes from a type field to its data field and on to the next macro's
// type field (R to S, 0 back to A); Up and Down keep to the column, wrapping
// between the first and last rows; Left and Right go round the four fields
// of the row
constexpr std::array<OptionField, 2 * kDataMacroCount> MakeFields() {
  std::array<OptionField, 2 * kDataMacroCount> fields{};
  for (int m = 0; m < kDataMacroCount; ++m) {
    const int half = Half(m) * kRowsPerHalf;
    const int r = RowIndex(m);
    // Adding one less than the row count steps back a row without going negative. For macro 18,
    // half is 18 and r is 0, so above is 18 + 17 = 35 and below is 19.
    const int above = half + (r + kRowsPerHalf - 1) % kRowsPerHalf;
    const int below = half + (r + 1) % kRowsPerHalf;
    // the row's fields from left to right
    const std::array<int, 4> row = {TypeField(r), DataField(r), TypeField(kRowsPerHalf + r),
                                    DataField(kRowsPerHalf + r)};
    for (int f : {TypeField(m), DataField(m)}) {
      const bool data = IsDataField(f);
      OptionField& field = fields[static_cast<size_t>(f)];
      field.row = static_cast<uint8_t>(RowOf(m));
      field.validator = data ? ValidateMacroData : ValidateMacroType;
      field.enter = static_cast<int8_t>(data ? TypeField((m + 1) % kDataMacroCount) : DataField(m));
      field.up = static_cast<int8_t>(data ? DataField(above) : TypeField(above));
      field.down = static_cast<int8_t>(data ? DataField(below) : TypeField(below));
      const int at = static_cast<int>(std::find(row.begin(), row.end(), f) - row.begin());
      // Three steps forward round four fields is one step left. In the first row the fields are 0,
      // 1, 36 and 37, so left from 0 leads to 37 and right from 37 leads to 0.
      field.left = static_cast<int8_t>(row[static_cast<size_t>((at + 3) % 4)]);
      field.right = static_cast<int8_t>(row[static_cast<size_t>((at + 1) % 4)]);
    }
  }
  return fields;
}

constexpr std::array<OptionField, 2 * kDataMacroCount> kMacroFields = MakeFields();

LineRecord& MacroRecord(OptionsContext& ed, int field) {
  MacroScreenState& s = ed.options.macros;
  const auto m = static_cast<size_t>(MacroOf(field));
  return IsDataField(field) ? s.data_fields[m] : s.type_fields[m];
}

constexpr OptionFieldScreen kMacroScreen{kMacroFields, MacroRecord};

bool Defined(const Profile& profile, int macro) {
  return (profile.MacroFlags(macro) & data_macro::kDefined) != 0;
}

// The length lies between the flags byte and the text, low byte first: 0x0102 is stored as 02 01.
void SetMacroLength(Profile& profile, int macro, uint16_t length) {
  uint8_t* m = profile.Macro(macro);
  m[1] = static_cast<uint8_t>(length & 0xFF);
  m[2] = static_cast<uint8_t>(length >> 8);
}

// P for a phrase, F for any other kind (the keyboard takes it as a file
// name), nothing when not defined
void LoadType(OptionsContext& ed, int macro) {
  const Profile& profile = ed.profile;
  std::string_view text;
  if (Defined(profile, macro)) {
    const bool phrase = (profile.MacroFlags(macro) & data_macro::kKindMask) == data_macro::kPhrase;
    text = phrase ? "P"sv : "F"sv;
  }
  SetFieldText(ed.options.macros.type_fields[static_cast<size_t>(macro)], text);
}

// The defined flag is not looked at, so text kept under an undefined macro still shows. The stored
// length comes from the profile and is capped, which keeps the view inside the macro's data area.
void LoadData(OptionsContext& ed, int macro) {
  const Profile& profile = ed.profile;
  const int length = std::min<int>(profile.MacroLength(macro), kDataMacroDataSize);
  const auto* data = reinterpret_cast<const char*>(profile.MacroData(macro));
  SetFieldText(ed.options.macros.data_fields[static_cast<size_t>(macro)],
               std::string_view(data, static_cast<size_t>(length)));
}

void InitRecords(OptionsContext& ed) {
  MacroScreenState& s = ed.options.macros;
  for (int m = 0; m < kDataMacroCount; ++m) {
    LineRecord& type = s.type_fields[static_cast<size_t>(m)];
    LineRecord& data = s.data_fields[static_cast<size_t>(m)];
    InitFieldRecord(type, Column(kTypeColumn, m), 1, false);
    InitFieldRecord(data, Column(kDataColumn, m), kDataMacroDataSize, false);
    data.attribute = attr::kMacroField;
    LoadType(ed, m);
    LoadData(ed, m);
  }
}

// The whole width is blanked first, because a text shorter than the one before would leave the old
// tail on the screen.
void Redraw(OptionsContext& ed, const LineRecord& record, int macro, uint8_t width) {
  SetCursor(ed, RowOf(macro), record.screen_column);
  for (int i = 0; i < width; ++i) PutCell(ed, ' ', record.attribute);
  DrawField(ed, record, RowOf(macro));
}

void RedrawType(OptionsContext& ed, int macro) {
  LoadType(ed, macro);
  Redraw(ed, ed.options.macros.type_fields[static_cast<size_t>(macro)], macro, 1);
}

void RedrawData(OptionsContext& ed, int macro) {
  LoadData(ed, macro);
  Redraw(ed, ed.options.macros.data_fields[static_cast<size_t>(macro)], macro, kDataMacroDataSize);
}

void DrawMacroScreen(OptionsContext& ed) {
  const MacroScreenState& s = ed.options.macros;
  constexpr size_t kFixedItems = 6;
  std::array<ScreenItem, kFixedItems + 3 * kDataMacroCount> items{};
  size_t n = 0;
  items[n++] = TemplateItem(1, 1, kBoxTop.view());
  items[n++] = TemplateItem(1, 2, kBoxTitle.view());
  items[n++] = TemplateItem(1, 3, kBoxCaption.view());
  items[n++] = TemplateItem(2, 5, kHeading);
  items[n++] = TemplateItem(2 + kHalfOffset, 5, kHeading);
  items[n++] = TemplateItem(1, 24, kSeparatorBar.view());
  for (int m = 0; m < kDataMacroCount; ++m) {
    const auto row = static_cast<uint8_t>(RowOf(m));
    items[n++] = TemplateItem(Column(kKeyColumn, m), row, kKeyNames.substr(m, 1));
    items[n++] = RecordItem(row, s.type_fields[static_cast<size_t>(m)]);
    items[n++] = RecordItem(row, s.data_fields[static_cast<size_t>(m)]);
  }
  // One slot more than there are items, so the list still ends in a null pointer when every item
  // is used. The pointers lead into the local items array, which must outlive the call below.
  std::array<const ScreenItem*, items.size() + 1> list{};
  for (size_t i = 0; i < n; ++i) list[i] = &items[i];
  ShowOptionScreen(ed, list.data());
}

}  // namespace

uint16_t CountDefinedMacros(const Profile& profile) {
  uint16_t count = 0;
  for (int m = 0; m < kDataMacroCount; ++m) {
    if (Defined(profile, m)) ++count;
  }
  return count;
}

// Emptying the type clears the whole macro, text included. An erased edit changes nothing in the
// profile, and after a refused letter the redraw at the end brings the stored type back.
bool ValidateMacroType(OptionsContext& ed, const FieldEdit& edit) {
  const int macro = MacroOf(edit.index);
  Profile& profile = ed.profile;
  uint8_t* m = profile.Macro(macro);
  if (!edit.erased) {
    const FieldText typed = ReadFieldText(edit.record);
    const char c = typed.empty() ? ' ' : typed.bytes[0];
    if (typed.empty()) {
      // a change the profile must carry like any other
      if (Defined(profile, macro) || profile.MacroLength(macro) != 0) {
        std::fill_n(m, kDataMacroSize, uint8_t{0});
        profile.OptionsModified = true;
        RedrawData(ed, macro);
      }
    } else if (c == 'P' || c == 'p' || c == 'F' || c == 'f') {
      const uint8_t kind = (c == 'P' || c == 'p') ? data_macro::kPhrase : data_macro::kFileName;
      // The whole flags byte is replaced, but length and text stay. A macro given a type and no
      // text therefore counts as defined.
      m[0] = static_cast<uint8_t>(data_macro::kDefined | kind);
      profile.OptionsModified = true;
    } else {
      ErrorMessage(ed, kInvalidType);
    }
  }
  RedrawType(ed, macro);
  return true;
}

// Typed text defines the macro and empty text undefines it. Only the defined flag changes, so the
// kind bits survive and a text typed later gets its former kind back.
bool ValidateMacroData(OptionsContext& ed, const FieldEdit& edit) {
  const int macro = MacroOf(edit.index);
  Profile& profile = ed.profile;
  if (!edit.erased) {
    const FieldText typed = ReadFieldText(edit.record);
    const auto length = static_cast<uint16_t>(std::min<size_t>(typed.size, kDataMacroDataSize));
    uint8_t* m = profile.Macro(macro);
    const bool was_defined = Defined(profile, macro);
    // This must be worked out before the old text is wiped below. The length is compared first, so
    // that a text that is merely the beginning of the old one counts as a change.
    const bool changed = profile.MacroLength(macro) != length ||
                         !std::equal(typed.bytes.begin(), typed.bytes.begin() + length, m + 3);
    std::fill_n(m + 3, kDataMacroDataSize, uint8_t{0});
    std::copy_n(typed.bytes.begin(), length, m + 3);
    SetMacroLength(profile, macro, length);
    if (length > 0) {
      m[0] = static_cast<uint8_t>(m[0] | data_macro::kDefined);
    } else {
      m[0] = static_cast<uint8_t>(m[0] & ~data_macro::kDefined);
    }
    // emptying a macro undefines it, which the profile must carry too
    if (length > 0 || changed || was_defined != Defined(profile, macro)) {
      profile.OptionsModified = true;
    }
    // The type field depends on the defined flag, so a letter may appear or vanish there when only
    // the data was edited.
    RedrawType(ed, macro);
  }
  RedrawData(ed, macro);
  return true;
}

// The records must be filled before the screen is drawn from them. The count is taken after the
// editor returns, when the validators have made their changes to the defined flags.
void RunMacroScreen(OptionsContext& ed) {
  InitRecords(ed);
  DrawMacroScreen(ed);
  RunFieldEditor(ed, kMacroScreen, TypeField(0));
  ed.profile.SetWord(profile_offset::kMacroCount, CountDefinedMacros(ed.profile));
}

}  // namespace scrivon
