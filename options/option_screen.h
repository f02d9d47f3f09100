// The machinery every option screen shares: fields with their neighbours
// and validators, the field editor built on the line editor, the option
// keys of key set 5 with their enabling per screen, and the loop that shows
// the screen the selector names until it is 0.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "options/option_screens.h"
#include "screen/attributes.h"

namespace scrivon {

struct OptionsContext;
struct LineRecord;
struct ScreenItem;

// what an option key function returns to the field editor
namespace option_key {
inline constexpr int kContinue = 0;  // acts like Enter
inline constexpr int kSwitch = 1;    // ends the field editor; the loop shows the selected screen
inline constexpr int kFail = 2;      // the cursor stays in the field
}  // namespace option_key

inline constexpr int8_t kNoField = -1;

// one row of a screen as an AttrEscape template, built at compile time
struct RowText {
  std::array<char, 100> bytes{};
  uint8_t size = 0;
  constexpr void Put(char c) { bytes[size++] = c; }
  constexpr void Put(std::string_view s) {
    for (char c : s) Put(c);
  }
  constexpr void Repeat(char c, int n) {
    for (int i = 0; i < n; ++i) Put(c);
  }
  constexpr void Attr(uint8_t index) {
    Put(kAttrEscape);
    Put(static_cast<char>(index));
  }
  constexpr std::string_view view() const { return {bytes.data(), size}; }
};

inline constexpr int kOptionScreenColumns = 80;

// a full-width row: the left corner, the fill, the right corner
constexpr RowText BoxRow(char left, char fill, char right) {
  RowText t;
  t.Put(left);
  t.Repeat(fill, kOptionScreenColumns - 2);
  t.Put(right);
  t.Put('\n');
  return t;
}

// a box edge with `caption` set into its middle in attribute 2
constexpr RowText BoxEdgeWithCaption(char left, char right, std::string_view caption) {
  const int fill = kOptionScreenColumns - 2 - static_cast<int>(caption.size());
  RowText t;
  t.Put(left);
  t.Repeat('\xCD', fill / 2);
  t.Attr(attr::kTag);
  t.Put(caption);
  t.Attr(attr::kNormal);
  t.Repeat('\xCD', fill - fill / 2);
  t.Put(right);
  t.Put('\n');
  return t;
}

// the middle row of a title box: the program's title in attribute 1
// between the two triangles
constexpr RowText BoxTitleRow() {
  constexpr std::string_view kTitle = "\x11 Scrivon Full-Screen Text Editor \x10";
  const int blanks = kOptionScreenColumns - 2 - static_cast<int>(kTitle.size());
  RowText t;
  t.Put('\xBA');
  t.Repeat(' ', blanks / 2);
  t.Attr(attr::kBright);
  t.Put(kTitle);
  t.Attr(attr::kNormal);
  t.Repeat(' ', blanks - blanks / 2);
  t.Put('\xBA');
  t.Put('\n');
  return t;
}

// the title box of the option screens: a top edge, side rows, the title
// row and a bottom edge carrying the screen's caption
inline constexpr RowText kBoxTop = BoxRow('\xC9', '\xCD', '\xBB');
inline constexpr RowText kBoxSide = BoxRow('\xBA', ' ', '\xBA');
inline constexpr RowText kBoxTitle = BoxTitleRow();
constexpr RowText BoxBottom(std::string_view caption) {
  return BoxEdgeWithCaption('\xC8', '\xBC', caption);
}
// the bar above the message line (row 24)
inline constexpr RowText kSeparatorBar = BoxRow('\xCC', '\xCD', '\xB9');

// a field whose text was changed (or erased with Ctrl-End) as its validator
// sees it; the record's Modified and Erased flags are already cleared, so a
// validator may mark it again
struct FieldEdit {
  LineRecord& record;
  int index;    // in the screen's field table
  bool erased;  // Ctrl-End
};

// false keeps the cursor in the field (after the validator's message)
using FieldValidator = bool (*)(OptionsContext& ed, const FieldEdit& edit);

// one row of a screen's field table: the screen row, the validator and the
// fields that Enter, Up, Down, Left and Right lead to
struct OptionField {
  uint8_t row = 1;
  FieldValidator validator = nullptr;
  int8_t enter = kNoField;
  int8_t up = kNoField;
  int8_t down = kNoField;
  int8_t left = kNoField;
  int8_t right = kNoField;
};

// a screen's fields and where their records are
struct OptionFieldScreen {
  std::span<const OptionField> fields;
  LineRecord& (*record)(OptionsContext& ed, int index);
};

// the record of an input field `width` characters wide at screen `column`:
// attribute 1, not scrolled, tabs kept plain, letters upper case when asked;
// its text is emptied. One more column than the width holds the cursor
// after the last character.
void InitFieldRecord(LineRecord& record, uint8_t column, uint8_t width, bool upper_case);
// the field's text becomes `text` (clipped to the field), unmarked
void SetFieldText(LineRecord& record, std::string_view text);
// the field's characters up to its line end, without trailing blanks
struct FieldText {
  std::array<char, 256> bytes{};
  uint16_t size = 0;
  std::string_view view() const { return {bytes.data(), size}; }
  bool empty() const { return size == 0; }
};
FieldText ReadFieldText(const LineRecord& record);
// draws the field on its row
void DrawField(OptionsContext& ed, const LineRecord& record, int row);
// marks the field as typed, so that its validator runs when the cursor
// leaves it
void MarkFieldTyped(LineRecord& record);

// clears the screen, draws the items (a list ended by nullptr) and restores
// the message line
void ShowOptionScreen(OptionsContext& ed, const ScreenItem* const* items);

// edits the fields from `first` until a key function switches screens;
// returns the field the cursor was in
int RunFieldEditor(OptionsContext& ed, const OptionFieldScreen& screen, int first);

// runs the function of an option key (51 to 60); kFail with the refusal
// tone when the slot is empty or its function disabled
int RunOptionKey(OptionsContext& ed, int key_number);

// the screens were entered from an edit session (MENUS, FILES)
bool DuringSession(const OptionsContext& ed);
// before editing: whether the conflict check allows EDIT
void SetEditAllowed(OptionsContext& ed, bool allowed);

// the option-screen loop: keys enabled, screen drawn and edited, keys
// disabled, until the selector is 0; then key set 0
void RunOptionScreenLoop(OptionsContext& ed, OptionScreen first);

// the option-screen functions of key set 5
int PrimeKey(OptionsContext& ed);
int OptionKey(OptionsContext& ed);
int TabsKey(OptionsContext& ed);
int MacrosKey(OptionsContext& ed);
int OptionFilesKey(OptionsContext& ed);
int ResetPKey(OptionsContext& ed);
int EditKey(OptionsContext& ed);
int ReturnKey(OptionsContext& ed);
int OptionScreenKey(OptionsContext& ed);

}  // namespace scrivon
