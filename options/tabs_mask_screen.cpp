/*
 * Shows and edits the profile's tab stops and input mask as two long rows that scroll sideways
 * together. RunTabsMaskScreen builds the records from the profile, draws the screen and stays in
 * EditWideFields until a function key switches screens. An edited field goes to its validator,
 * which writes the profile and then loads the record back from it, so the row shows what was
 * stored and not what was typed. The fields, their rulers and the text area share
 * ed.text.ScrollOffset, which is zeroed on entry and put back on exit.
 */
#include "options/tabs_mask_screen.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "options/option_screen.h"
#include "options/options_context.h"
#include "screen/screen_driver.h"
#include "screen/screen_items.h"
#include "screen/tones.h"
#include "text/edit_field.h"
#include "text/tab_fill.h"
#include "text/text_display.h"
#include "text/window.h"

namespace scrivon {
namespace {

using namespace std::literals;

constexpr uint8_t kFieldColumn = 7;
// Each ruler lies directly above its field. The item list and DrawWideRow both place by these
// rows, so a redraw lands on what the first drawing put there.
constexpr int kStopsRulerRow = 9;
constexpr int kStopsRow = 10;
constexpr int kMaskRulerRow = 14;
constexpr int kMaskRow = 15;
constexpr uint8_t kStopsCapacity = 255;
constexpr uint8_t kMaskCapacity = 254;
constexpr uint8_t kStopMark = 0x17;

constexpr std::string_view kStopsHeading =
    "\x1B\x01TAB STOPS:\x1B\x00  { BLANK for no stop, NON-BLANK for stop }\n"sv;
constexpr std::string_view kMaskHeading =
    "\x1B\x01INPUT MASK:\x1B\x00   { Data to be inserted into new lines created. }\n"sv;
constexpr std::string_view kRowBar = "\xBA\n"sv;
constexpr std::string_view kRulerLead = "\xCC\xCD \n"sv;
constexpr std::string_view kFieldLead = "\xC8\xCD\x10\n"sv;
constexpr RowText kBoxCaption = BoxBottom(" Tabs & Mask Options "sv);

// The value also goes into FieldEdit as the field's number, 0 for the stops and 1 for the mask, so
// the order matters.
enum class WideField : uint8_t { Stops, Mask };

TabsMaskState& Screen(OptionsContext& ed) { return ed.options.tabs_mask; }

bool Showing(const OptionsContext& ed) { return ed.options.showing == OptionScreen::TabsAndMask; }

LineRecord& Record(OptionsContext& ed, WideField field) {
  return field == WideField::Stops ? Screen(ed).stops_field : Screen(ed).mask_field;
}
int RowOf(WideField field) { return field == WideField::Stops ? kStopsRow : kMaskRow; }

// a field that scrolls sideways with the screen
void InitWideField(LineRecord& record, uint8_t capacity, uint8_t kind) {
  record = LineRecord{};
  record.kind = kind;
  record.capacity = capacity;
  record.screen_column = kFieldColumn;
  record.attribute = attr::kBright;
}

// Starts the three records from scratch, text and flags included, so LoadStops and LoadMask have
// to follow before the fields are used.
void InitRecords(OptionsContext& ed) {
  TabsMaskState& s = Screen(ed);
  // the stops row: upper case, a tab is a mark like any other
  InitWideField(s.stops_field, kStopsCapacity,
                Bits(RecordKind::UpperCase) | Bits(RecordKind::Plain));
  InitWideField(s.mask_field, kMaskCapacity, 0);
  s.ruler = LineRecord{};
  s.ruler.kind = Bits(RecordKind::Static);
  s.ruler.capacity = kStopsCapacity;
  s.ruler.screen_column = kFieldColumn;
  std::copy(kColumnRuler.begin(), kColumnRuler.end(), s.ruler.data.begin());
  // Index kLineColumns is the byte after the last column, so the line feed ends the ruler without
  // covering any of it.
  s.ruler.data[kLineColumns] = kLineFeed;
}

// Turns the tab fill table back into marks. Entry i describes column i + 2 and a zero there means
// a stop: table[7] == 0 puts a mark in column 9. Column 1 has no entry and stays blank.
void LoadStops(OptionsContext& ed) {
  LineRecord& r = Screen(ed).stops_field;
  const auto table = ed.profile.TabFillTable();
  r.data.fill(0);
  r.At(LineColumn{1}) = kBlank;
  for (LineColumn j{2}; j <= kLineColumns; ++j)
    r.At(j) = table[j.value() - 2] == 0 ? kStopMark : kBlank;
  FinishRecord(r);
  // Cleared last, or EditWideFields could take a freshly loaded row for an edited one.
  r.flags = 0;
}

void LoadMask(OptionsContext& ed) {
  LineRecord& r = Screen(ed).mask_field;
  const Profile& profile = ed.profile;
  r.data.fill(0);
  // The stored length counts the closing line feed, so 5 gives 4 characters. A length of 0 would
  // give -1 and is clamped to an empty mask; the upper limit is 253, one below the field's
  // capacity.
  const int length = std::clamp<int>(profile.MaskLength() - 1, 0, kMaskCapacity - 1);
  const uint8_t* text = profile.bytes.data() + profile_offset::kMaskText;
  std::copy_n(text, length, r.data.begin());
  // The text was copied byte for byte, so a mask with a tab in it has to be laid out again before
  // the record is finished.
  if (std::find(text, text + length, kTab) != text + length) RelayoutRecord(ed, r);
  FinishRecord(r);
  r.flags = 0;
}

// a row from the field column on: blanked, then the record drawn
void DrawWideRow(OptionsContext& ed, const LineRecord& record, int row) {
  SetCursor(ed, row, kFieldColumn);
  for (int c = kFieldColumn; c <= ed.screen.ScreenWidth; ++c) PutCell(ed, kBlank, attr::kNormal);
  DrawRecord(ed, record, row);
}

// One offset moves all four rows, so they are redrawn together; otherwise a ruler would no longer
// match the columns of its field.
void DrawWideRows(OptionsContext& ed) {
  const TabsMaskState& s = Screen(ed);
  DrawWideRow(ed, s.ruler, kStopsRulerRow);
  DrawWideRow(ed, s.stops_field, kStopsRow);
  DrawWideRow(ed, s.ruler, kMaskRulerRow);
  DrawWideRow(ed, s.mask_field, kMaskRow);
}

void DrawTabsMaskScreen(OptionsContext& ed) {
  const TabsMaskState& s = Screen(ed);
  const ScreenItem items[] = {
      TemplateItem(1, 1, kBoxTop.view()),
      TemplateItem(1, 2, kBoxSide.view()),
      TemplateItem(1, 3, kBoxTitle.view()),
      TemplateItem(1, 4, kBoxSide.view()),
      TemplateItem(1, 5, kBoxCaption.view()),
      TemplateItem(3, 7, kStopsHeading),
      TemplateItem(4, 8, kRowBar),
      TemplateItem(4, kStopsRulerRow, kRulerLead),
      RecordItem(kStopsRulerRow, s.ruler),
      TemplateItem(4, kStopsRow, kFieldLead),
      RecordItem(kStopsRow, s.stops_field),
      TemplateItem(3, 12, kMaskHeading),
      TemplateItem(4, 13, kRowBar),
      TemplateItem(4, kMaskRulerRow, kRulerLead),
      RecordItem(kMaskRulerRow, s.ruler),
      TemplateItem(4, kMaskRow, kFieldLead),
      RecordItem(kMaskRow, s.mask_field),
      TemplateItem(1, 24, kSeparatorBar.view()),
  };
  // One slot more than there are items, so a null pointer follows the last one.
  const ScreenItem* list[std::size(items) + 1] = {};
  for (size_t i = 0; i < std::size(items); ++i) list[i] = &items[i];
  ShowOptionScreen(ed, list);
}

// the columns of a field on the screen at once
int VisibleColumns(const OptionsContext& ed) { return ed.screen.ScreenWidth - kFieldColumn + 1; }

// scrolls the screen sideways by HZ Scroll Inc, no further than the
// field's first or last column; false at that limit
bool ScrollWide(OptionsContext& ed, const LineRecord& record, bool right) {
  int& offset = ed.text.ScrollOffset;
  const int step = ed.profile.HzScrollInc();
  // On a screen 80 wide 74 columns show, so the stops field of 255 scrolls to 181 at most: from
  // 170, a step of 20 goes to 181 and not 190. A field that fits whole gives 0.
  const int last = std::max(0, record.capacity - VisibleColumns(ed));
  const int target = right ? std::min(offset + step, last) : std::max(offset - step, 0);
  if (target == offset) return false;
  offset = target;
  DrawWideRows(ed);
  return true;
}

void Unscroll(OptionsContext& ed) {
  if (ed.text.ScrollOffset == 0) return;
  ed.text.ScrollOffset = 0;
  DrawWideRows(ed);
}

bool IsCode(const Key& key, KeyCode code) { return !key.IsCharacter() && key.code == code; }

// the two fields: Enter and Down lead from TAB STOPS to INPUT MASK, Enter
// and Up back; a cursor key at a field's edge scrolls the screen instead of
// leaving the field, and any other key puts the screen back unscrolled
void EditWideFields(OptionsContext& ed) {
  WideField field = WideField::Stops;
  LineColumn column{1};
  for (;;) {
    LineRecord& record = Record(ed, field);
    const EditResult result = EditField(ed, record, RowOf(field), column, false);
    column = result.column;
    // Runs before the ending key is looked at, so a function key or a change of field finds the
    // edit already in the profile.
    if (record.Has(RecordFlag::Modified) || record.Has(RecordFlag::Erased)) {
      // Kept aside because the flags are cleared before the validator runs, and it decides between
      // the typed text and the default stops or an empty mask.
      const bool erased = record.Has(RecordFlag::Erased);
      record.Clear(RecordFlag::Modified);
      record.Clear(RecordFlag::Erased);
      record.Clear(RecordFlag::NewLine);
      const FieldEdit edit{record, static_cast<int>(field), erased};
      if (field == WideField::Stops) {
        ValidateTabStops(ed, edit);
      } else {
        ValidateInputMask(ed, edit);
      }
    }
    Key key = result.ending;
    const bool left = IsCode(key, KeyCode::KeyLeft);
    if (left || IsCode(key, KeyCode::KeyRight)) {
      // Either way the same field goes on at the column EditField returned, and the offset stays
      // as scrolled.
      if (!ScrollWide(ed, record, !left)) ShortLowTone(ed);
      continue;
    }
    Unscroll(ed);
    if (key.IsFunctionKey()) {
      const int outcome = RunOptionKey(ed, key.KeyNumber());
      if (outcome == option_key::kSwitch) return;
      if (outcome == option_key::kFail) continue;
      // Any outcome but a switch or a failure counts as Enter, so the cursor moves on to the other
      // field.
      key = Key::Code(KeyCode::KeyEnter);
    }
    const bool on_stops = field == WideField::Stops;
    if (IsCode(key, KeyCode::KeyEnter)) {
      // Enter opens the other field at column 1, while Down and Up hand the current column over.
      column = LineColumn{1};
    } else if (!(IsCode(key, KeyCode::KeyDown) && on_stops) &&
               !(IsCode(key, KeyCode::KeyUp) && !on_stops)) {
      ShortLowTone(ed);
      continue;
    }
    field = on_stops ? WideField::Mask : WideField::Stops;
  }
}

}  // namespace

void RefreshTabsMask(OptionsContext& ed) {
  InitRecords(ed);
  LoadStops(ed);
  LoadMask(ed);
  if (Showing(ed)) DrawWideRows(ed);
}

// Starts from the default table, which an erased field keeps; any other field has its table
// derived from a map with one byte per column. No entry is refused, so the result is true in each
// case.
bool ValidateTabStops(OptionsContext& ed, const FieldEdit& edit) {
  Profile& profile = ed.profile;
  TabFill table = DefaultTabFill();
  if (!edit.erased) {
    // the field's characters up to its end, blank beyond it
    std::array<uint8_t, kLineColumns> map;
    map.fill(kBlank);
    for (LineColumn c{1}; c <= kLineColumns; ++c) {
      const uint8_t b = edit.record.At(c);
      if (b == kLineFeed) break;
      // Column 9 goes to map[8]. Zero and fill bytes are skipped, so they leave a blank and make
      // no stop.
      if (b != 0 && b != kTabFill) map[c.value() - 1] = b;
    }
    DeriveTabFill(map, table);
  }
  std::copy(table.begin(), table.end(), profile.TabFillTable().begin());
  profile.OptionsModified = true;
  // Has to follow the copy into the profile: whatever character was typed for a stop now turns
  // into kStopMark.
  LoadStops(ed);
  DrawWideRow(ed, Screen(ed).stops_field, kStopsRow);
  return true;
}

bool ValidateInputMask(OptionsContext& ed, const FieldEdit& edit) {
  Profile& profile = ed.profile;
  const auto text = profile.MaskText();
  // Cleared whole, so a shorter mask leaves nothing of a longer one behind, and an erased or empty
  // field ends with length 0 and no lone line feed.
  std::fill(text.begin(), text.end(), uint8_t{0});
  profile.SetWord(profile_offset::kMaskLength, 0);
  if (!edit.erased) {
    const FieldText typed = ReadFieldText(edit.record);
    // One byte is held back for the line feed. ABC is stored with a line feed after it and length
    // 4, from which LoadMask shows 3 characters again.
    const size_t n = std::min<size_t>(typed.size, text.size() - 1);
    if (n > 0) {
      std::copy_n(typed.bytes.begin(), n, text.begin());
      text[n] = kLineFeed;
      profile.SetWord(profile_offset::kMaskLength, static_cast<uint16_t>(n + 1));
    }
  }
  profile.OptionsModified = true;
  LoadMask(ed);
  DrawWideRow(ed, Screen(ed).mask_field, kMaskRow);
  return true;
}

void RunTabsMaskScreen(OptionsContext& ed) {
  // the fields scroll with the text window's offset, which the text area
  // gets back afterwards
  int& offset = ed.text.ScrollOffset;
  const int text_offset = offset;
  // Zeroed before anything is drawn, so both fields open at their first column however far the
  // text was scrolled.
  offset = 0;
  RefreshTabsMask(ed);
  DrawTabsMaskScreen(ed);
  EditWideFields(ed);
  offset = text_offset;
}

}  // namespace scrivon
