/*
 * Runs the Profile Options screen from one table, kOptions, whose rows say where each option
 * stands, how it is entered and where its value lies in the profile. Labels, cursor moves and
 * field records are all derived from that table. The field editor hands each finished field to
 * CheckOption, which judges the text by the option's kind and changes the profile only with a
 * value it accepts or substitutes. RefreshProfileOptions then writes the stored values back into
 * every field, so refused text gives way to the value in force. The profile is therefore the only
 * real state, and the field records are just its display.
 */
#include "options/profile_options.h"

#include <array>
#include <optional>
#include <string_view>

#include "commands/command_parse.h"
#include "options/option_screen.h"
#include "options/options_context.h"
#include "options/primary_options.h"
#include "screen/messages.h"
#include "screen/screen_driver.h"
#include "screen/screen_items.h"
#include "text/text_buffer.h"

namespace scrivon {
namespace {

using namespace std::literals;

// how an option is entered and stored
enum class Kind : uint8_t {
  // The bit lies in a byte shared with other options, so a change must keep the byte's other bits.
  YesNo,         // one bit: "YES" or "NO"
  Number,        // a decimal number with a range, a reset and an empty value
  Reserve,       // the buffer reserve in Kb
  Digit,         // one digit up to `high`
  FormatMode,    // N, F, J or C
  GraphicTable,  // a letter, a digit, or none
};

// the cross-field rules of some number options
enum class Rule : uint8_t { None, LeftBound, RightBound, LeftMargin, RightMargin };

// One line of the options table. `kind` decides which of the later members are read; the rest keep
// their defaults, where 0 in `half` or `page` means that the letter is not offered.
struct OptionRow {
  std::string_view name;
  uint8_t row;
  uint8_t column;  // of the field
  Kind kind;
  uint16_t offset;   // in the options record
  uint8_t bit = 0;   // YesNo
  uint8_t low = 0;   // Number: the lowest value accepted (0 may be allowed besides)
  uint8_t high = 0;  // Number, Digit: the highest value accepted
  bool zero_ok = true;
  uint8_t reset = 0;  // Number: the value taken after the message
  uint8_t empty = 0;  // Number: the value of an empty or erased field
  uint8_t half = 0;   // Number: the value of "H" (0: not offered)
  uint8_t page = 0;   // Number: the value of "P"
  // The margin rules also make Store ask for a reformat.
  Rule rule = Rule::None;
  bool wide = false;  // stored in two bytes
  // Shown when the entry is refused; empty for YesNo and Reserve, which use fixed messages of
  // their own.
  std::string_view message{};
};

// The columns where fields start. MakeFields also uses them to tell which fields belong together,
// so a new option must use one of these three values.
constexpr uint8_t kColumn1 = 22;
constexpr uint8_t kColumn2 = 47;
constexpr uint8_t kColumn3 = 72;

using namespace profile_offset;

constexpr OptionRow YesNo(std::string_view name, uint8_t row, uint8_t column, uint16_t offset,
                          uint8_t bit) {
  return OptionRow{name, row, column, Kind::YesNo, offset, bit};
}

// `high` is the largest digit taken, with 0 as the lowest. `wide` must match the width of the
// value in the record, because StoredValue and Store choose byte or word access by it.
constexpr OptionRow Digit(std::string_view name, uint8_t row, uint8_t column, uint16_t offset,
                          uint8_t high, std::string_view message, bool wide = false) {
  OptionRow r{name, row, column, Kind::Digit, offset};
  r.high = high;
  r.wide = wide;
  r.message = message;
  return r;
}

struct Range {
  uint8_t low;
  uint8_t high;
  bool zero_ok;
};

// `reset` replaces a refused entry, while `empty` is taken silently for a blank or erased field.
constexpr OptionRow Number(std::string_view name, uint8_t row, uint8_t column, uint16_t offset,
                           Range range, uint8_t reset, uint8_t empty, std::string_view message,
                           Rule rule = Rule::None) {
  OptionRow r{name, row, column, Kind::Number, offset};
  r.low = range.low;
  r.high = range.high;
  r.zero_ok = range.zero_ok;
  r.reset = reset;
  r.empty = empty;
  r.message = message;
  r.rule = rule;
  return r;
}

// A scroll step runs from 1 to a full page, and 0 is refused because a step must move. VT Scroll
// Inc takes 1 to 24, H gives 12 and P gives 24; an empty or refused entry gives 12.
constexpr OptionRow Scroll(std::string_view name, uint8_t row, uint16_t offset, uint8_t page,
                           uint8_t half, uint8_t reset) {
  OptionRow r = Number(name, row, kColumn3, offset, {1, page, false}, reset, reset,
                       "INVALID option value reset to default.\n"sv);
  r.half = half;
  r.page = page;
  return r;
}

constexpr uint16_t kPrinterMode = profile_offset::kPrinterModes;

// the options in field order: down the first column, then the second, then
// the third
constexpr std::array<OptionRow, kProfileOptionFields> kOptions = {{
    YesNo("Read Only", 8, kColumn1, kFileOptions, file_option::kReadOnly),
    YesNo("Edit-in-Place", 9, kColumn1, kFileOptions, file_option::kEditInPlace),
    YesNo("Backup File", 10, kColumn1, kFileOptions, file_option::kBackupFile),
    YesNo("Read Input", 11, kColumn1, kFileOptions, file_option::kReadInput),
    YesNo("Re-Cycle", 12, kColumn1, kFileOptions, file_option::kReCycle),
    Digit("Write Verify", 13, kColumn1, kWriteVerify, 2,
          "Write verify option must be 0, 1, or 2.\n"sv),
    [] {
      OptionRow r{"Reserve [Kb]", 14, kColumn1, Kind::Reserve, kReserveKb};
      r.wide = true;
      return r;
    }(),
    Number("Left Margin", 17, kColumn1, kLeftMargin, {0, 246, true}, 0, 0,
           "INVALID left margin given.\n"sv, Rule::LeftMargin),
    Number("Right Margin", 18, kColumn1, kRightMargin, {5, 251, true}, 0, 0,
           "INVALID right margin given.\n"sv, Rule::RightMargin),
    Number("Top Margin", 19, kColumn1, kTopMargin, {0, 10, true}, 2, 2,
           "Top margin value is INVALID. Must be 0 \xF3 m\xF3 10.\n"sv),
    Number("Bottom Margin", 20, kColumn1, kBottomMargin, {0, 10, true}, 4, 4,
           "Bottom margin value is INVALID. Must be 0 \xF3 m\xF3 10.\n"sv),
    Number("Para Indent", 21, kColumn1, kParaIndent, {0, 80, true}, 0, 0,
           "INVALID paragraph indent.\n"sv),

    YesNo("Upper Case", 8, kColumn2, kEditOptions, edit_option::kUpperCase),
    YesNo("Extend ASCII", 9, kColumn2, kEditOptions, edit_option::kExtendAscii),
    YesNo("Auto Indent", 10, kColumn2, kEditOptions, edit_option::kAutoIndent),
    YesNo("Mask Input", 11, kColumn2, kEditOptions, edit_option::kMaskInput),
    YesNo("Word Wrapping", 12, kColumn2, kEditOptions, edit_option::kWordWrapping),
    [] {
      OptionRow r{"Format Mode", 13, kColumn2, Kind::FormatMode, kFormatMode};
      r.message = "Format mode must be N, F, J, or C.\n"sv;
      return r;
    }(),
    YesNo("Auto Format", 14, kColumn2, kEditOptions, edit_option::kAutoFormat),
    Digit("Printer Unit", 17, kColumn2, kPrinterUnit, 2, "Printer unit must be 0, 1, or 2.\n"sv,
          true),
    Number("Lines/Page", 18, kColumn2, kLinesPerPage, {0, 127, true}, 66, 66,
           "Lines/page value must be 0 \xF3 l \xF3 127.\n"sv),
    Digit("Char Type", 19, kColumn2, kCharType, 9, "Printer CHAR type must be 0-9. \n"sv),
    Digit("Lines/Inch", 20, kColumn2, kLinesPerInch, 9, "Printer line spacing must be 0-9.\n"sv),
    [] {
      OptionRow r{"Graphic Table", 21, kColumn2, Kind::GraphicTable, kGraphicTable};
      r.message = "Graphic Table ID must be A-Z,0-9.\n"sv;
      return r;
    }(),
    // the message promises 128, so 128 is taken
    Number("Forms Length", 22, kColumn2, kFormsLength, {0, 128, true}, 11, 11,
           "Forms length must be 0 to 128.\n"sv),

    YesNo("Auto Scroll", 8, kColumn3, kEditOptions, edit_option::kAutoScroll),
    Scroll("VT Scroll Inc", 9, kVtScrollInc, 24, 12, 12),
    Scroll("HZ Scroll Inc", 10, kHzScrollInc, 72, 40, 20),
    Number("Left Bound", 11, kColumn3, kLeftBound, {0, 253, true}, 0, 0,
           "INVALID option value reset to default.\n"sv, Rule::LeftBound),
    Number("Right Bound", 12, kColumn3, kRightBound, {0, 254, true}, 0, 0,
           "INVALID option value reset to default.\n"sv, Rule::RightBound),
    Digit("Audio Level", 13, kColumn3, kAudioLevel, 2, "Audio level must be 0, 1, or 2.\n"sv),
    YesNo("Disable Color", 14, kColumn3, kEditOptions, edit_option::kDisableColor),
    YesNo("Alt Char Set", 17, kColumn3, kPrinterMode, printer_mode::kAltCharSet),
    YesNo("Double Space", 18, kColumn3, kPrinterMode, printer_mode::kDoubleSpace),
    YesNo("Double Strike", 19, kColumn3, kPrinterMode, printer_mode::kDoubleStrike),
    YesNo("Bold Face", 20, kColumn3, kPrinterMode, printer_mode::kBoldFace),
    YesNo("Unidirect", 21, kColumn3, kPrinterMode, printer_mode::kUnidirect),
}};

// Positions in kOptions, used for cursor moves and for the starting field. Inserting or moving a
// row shifts them; the assertions below stop the build if the two later ones no longer fit.
constexpr int kReadOnlyField = 0;
constexpr int kLeftMarginField = 7;
constexpr int kFormsLengthField = 24;
static_assert(kOptions[kLeftMarginField].rule == Rule::LeftMargin);
static_assert(kOptions[kFormsLengthField].offset == kFormsLength);

constexpr Template kFrozen = "Option may NOT be changed during session.\n"sv;
constexpr Template kNotYesNo = "INVALID option value. Must be \"Y\" or \"N\".\n"sv;
constexpr Template kOverlappingBounds = "OVERLAPPING left or right boundary.\n"sv;
constexpr Template kMarginsOverlap = "Left & Right margins OVERLAP.\n"sv;
constexpr Template kBadReserve = "INVALID buffer reserve value.\n"sv;

constexpr uint8_t kReserveWhenErased = 4;
// Limits in Kb, both included; a value within them can still be turned down by SetReserve.
constexpr uint16_t kLowestReserve = 3;
constexpr uint16_t kHighestReserve = 63;
// the gap a right margin keeps from the left margin
constexpr int kMarginGap = 5;

// fields of yes/no options are 3 wide, numbers 3 digits, the rest 1
constexpr uint8_t FieldWidth(Kind kind) {
  switch (kind) {
    case Kind::YesNo:
    case Kind::Number:
    case Kind::Reserve: return 3;
    default: return 1;
  }
}

// the neighbours: three columns of fields, Enter and Down down a column,
// Up back up, Left and Right along a row
constexpr std::array<OptionField, kProfileOptionFields> MakeFields(FieldValidator validator) {
  // Works out the cursor moves at compile time. It relies on the options of one column standing
  // together in kOptions from top to bottom, since the neighbours above and below are taken as i -
  // 1 and i + 1. The validator is a parameter because CheckOption is defined further down.
  std::array<OptionField, kProfileOptionFields> fields{};
  constexpr int n = kProfileOptionFields;
  auto first_of = [](uint8_t column) {
    for (int i = 0; i < n; ++i)
      if (kOptions[i].column == column) return i;
    return 0;
  };
  auto last_of = [](uint8_t column) {
    int last = 0;
    for (int i = 0; i < n; ++i)
      if (kOptions[i].column == column) last = i;
    return last;
  };
  // Finds the field at a screen position, or -1 where the column has no field in that row, as
  // beside Forms Length in row 22.
  auto at = [](uint8_t row, uint8_t column) {
    for (int i = 0; i < n; ++i)
      if (kOptions[i].row == row && kOptions[i].column == column) return i;
    return -1;
  };
  constexpr uint8_t kColumns[] = {kColumn1, kColumn2, kColumn3};
  for (int i = 0; i < n; ++i) {
    const OptionRow& o = kOptions[i];
    OptionField& f = fields[i];
    f.row = o.row;
    f.validator = validator;
    const bool last = i == last_of(o.column);
    // At the foot of a column Enter and Down part ways: Enter goes to Read Only, Down to the top
    // of the same column. From Forms Length, field 24, Enter leads to field 0 and Down to Upper
    // Case, field 12.
    f.enter = static_cast<int8_t>(last ? kReadOnlyField : i + 1);
    f.down = static_cast<int8_t>(last ? first_of(o.column) : i + 1);
    if (i != first_of(o.column)) {
      f.up = static_cast<int8_t>(i - 1);
    } else if (o.column == kColumn2) {
      // Forms Length is reached only downwards
      f.up = static_cast<int8_t>(kFormsLengthField - 1);
    } else {
      f.up = static_cast<int8_t>(last_of(o.column));
    }
    int c = 0;
    while (c < 2 && kColumns[c] != o.column) ++c;
    f.left = f.right = kNoField;
    // Looks one column away, then two, wrapping round the edge, and keeps the first field found.
    // From Read Only, Right gives Upper Case and Left wraps to Auto Scroll. In row 22 neither step
    // finds a field, so both directions stay kNoField.
    for (int step = 1; step < 3; ++step) {
      const int right = at(o.row, kColumns[(c + step) % 3]);
      if (right >= 0 && f.right == kNoField) f.right = static_cast<int8_t>(right);
      const int left = at(o.row, kColumns[(c + 3 - step) % 3]);
      if (left >= 0 && f.left == kNoField) f.left = static_cast<int8_t>(left);
    }
  }
  return fields;
}

// the label of an option: its name, a run of 0xCD and the arrow 0x10 just
// before the blank in front of the field
constexpr RowText Label(const OptionRow& o) {
  // The label's cells up to and including the arrow. "Read Only" has 9 letters, so 9 + 1 blank + 6
  // fill + 1 arrow make 17. A name may have at most 15 letters before the fill count turns
  // negative.
  constexpr int kLabelCells = 17;
  RowText t;
  t.Put(o.name);
  t.Put(' ');
  t.Repeat('\xCD', kLabelCells - 2 - static_cast<int>(o.name.size()));
  t.Put('\x10');
  t.Put('\n');
  return t;
}

constexpr std::array<RowText, kProfileOptionFields> MakeLabels() {
  std::array<RowText, kProfileOptionFields> labels{};
  for (int i = 0; i < kProfileOptionFields; ++i) labels[i] = Label(kOptions[i]);
  return labels;
}

// Kept as a constant of its own because the label items below are built from views into these
// rows.
constexpr std::array<RowText, kProfileOptionFields> kLabels = MakeLabels();
// From the start of a label to its field: 17 label cells and one blank. The label of a field in
// column 22 starts in column 4, in line with the headings.
constexpr uint8_t kLabelOffset = 18;

constexpr RowText kBoxBottom = BoxBottom(" Profile Options ");

constexpr RowText Heading(std::string_view text) {
  RowText t;
  t.Attr(attr::kBright);
  t.Put(text);
  t.Put('\n');
  return t;
}

constexpr RowText kHeadings[] = {
    Heading("INPUT/OUTPUT:"), Heading("KEYBOARD:"), Heading("DISPLAY:"),
    Heading("PAGE LAYOUT:"),  Heading("PRINTER:"),  Heading("PRINTER MODES:"),
};

constexpr std::array<ScreenItem, 12> kFixedItems = {{
    TemplateItem(1, 1, kBoxTop.view()),
    TemplateItem(1, 2, kBoxSide.view()),
    TemplateItem(1, 3, kBoxTitle.view()),
    TemplateItem(1, 4, kBoxSide.view()),
    TemplateItem(1, 5, kBoxBottom.view()),
    TemplateItem(4, 7, kHeadings[0].view()),
    TemplateItem(29, 7, kHeadings[1].view()),
    TemplateItem(54, 7, kHeadings[2].view()),
    TemplateItem(4, 16, kHeadings[3].view()),
    TemplateItem(29, 16, kHeadings[4].view()),
    TemplateItem(54, 16, kHeadings[5].view()),
    TemplateItem(1, 24, kSeparatorBar.view()),
}};

constexpr std::array<ScreenItem, kProfileOptionFields> MakeLabelItems() {
  std::array<ScreenItem, kProfileOptionFields> items{};
  for (int i = 0; i < kProfileOptionFields; ++i) {
    items[i] = TemplateItem(static_cast<uint8_t>(kOptions[i].column - kLabelOffset),
                            kOptions[i].row, kLabels[i].view());
  }
  return items;
}

constexpr std::array<ScreenItem, kProfileOptionFields> kLabelItems = MakeLabelItems();

Profile& Options(OptionsContext& ed) { return ed.profile; }

LineRecord& FieldRecord(OptionsContext& ed, int index) {
  return ed.options.profile_fields[static_cast<size_t>(index)];
}

bool Showing(const OptionsContext& ed) {
  return ed.options.showing == OptionScreen::ProfileOptions;
}

// For a YesNo option this is the whole shared byte, so the caller still has to mask it with the
// option's bit.
uint16_t StoredValue(const Profile& p, const OptionRow& o) {
  return o.wide ? p.Word(o.offset) : p.Byte(o.offset);
}

// Writes a checked value for every kind but YesNo, whose bit CheckYesNo sets itself. An unchanged
// value returns early, so merely passing through a field neither marks the profile as modified nor
// asks for a reformat.
void Store(OptionsContext& ed, const OptionRow& o, uint16_t value) {
  Profile& p = Options(ed);
  if (StoredValue(p, o) == value) return;
  if (o.wide) {
    p.SetWord(o.offset, value);
  } else {
    p.SetByte(o.offset, static_cast<uint8_t>(value));
  }
  p.OptionsModified = true;
  // Only the margins ask for a reformat, and only when their value really changed.
  if (o.rule == Rule::LeftMargin || o.rule == Rule::RightMargin) {
    ed.commands.ReformatWanted = true;
  }
}

// the text a field shows for the option's value
struct ValueText {
  // Five digits are the longest text, as a 16-bit value ends at 65535. Put does not check the
  // room, and the text has no terminating zero, so read it through view().
  std::array<char, 6> bytes{};
  uint8_t size = 0;
  std::string_view view() const { return {bytes.data(), size}; }
  void Put(char c) { bytes[size++] = c; }
};

char FormatModeLetter(uint8_t stored) {
  switch (stored) {
    case format_mode::kFill: return 'F';
    case format_mode::kJustify: return 'J';
    case format_mode::kCentre: return 'C';
    // Any value other than the three above shows as N, not just the stored code for no formatting.
    default: return 'N';
  }
}

ValueText ShownValue(const Profile& p, const OptionRow& o) {
  ValueText t;
  const uint16_t v = StoredValue(p, o);
  switch (o.kind) {
    case Kind::YesNo:
      for (char c : (v & o.bit) != 0 ? "YES"sv : "NO"sv) t.Put(c);
      break;
    case Kind::Number:
    case Kind::Reserve: {
      char digits[5];
      int n = 0;
      uint16_t rest = v;
      // Digits come out lowest first and are then put in reverse: 125 yields 5, 2, 1 and shows as
      // "125". The test stands at the end so that 0 still shows one digit.
      do {
        digits[n++] = static_cast<char>('0' + rest % 10);
        rest = static_cast<uint16_t>(rest / 10);
      } while (rest != 0);
      while (n > 0) t.Put(digits[--n]);
      break;
    }
    // The remainder keeps the text to one character, the width of the field, whatever the record
    // holds.
    case Kind::Digit: t.Put(static_cast<char>('0' + v % 10)); break;
    case Kind::FormatMode: t.Put(FormatModeLetter(static_cast<uint8_t>(v))); break;
    case Kind::GraphicTable:
      // A stored blank means no table and leaves the field empty.
      if (v != ' ') t.Put(static_cast<char>(v));
      break;
  }
  return t;
}

// The records are refreshed from other screens too, for instance when a profile is read; the cells
// are then left alone and only the record changes.
void DrawOption(OptionsContext& ed, int index) {
  if (Showing(ed)) DrawField(ed, FieldRecord(ed, index), kOptions[index].row);
}

// StartEditing opens, creates and closes the files by these four options, so a later change would
// no longer match the files. Re-Cycle shares the byte but stays open to change. The offset is
// compared as well, because a bit number alone does not tell which byte it belongs to.
bool FrozenDuringSession(const OptionRow& o) {
  constexpr uint8_t kFrozenBits = file_option::kReadOnly | file_option::kEditInPlace |
                                  file_option::kBackupFile | file_option::kReadInput;
  return o.kind == Kind::YesNo && o.offset == kFileOptions && (o.bit & kFrozenBits) != 0;
}

constexpr uint8_t kExclusiveBits =
    file_option::kReadOnly | file_option::kEditInPlace | file_option::kBackupFile;

// Gives a blank for an empty field, so that callers need no separate test before looking at the
// character.
char FirstCharacter(const FieldText& typed) { return typed.empty() ? ' ' : typed.bytes[0]; }

// Handles an option stored as one bit. Every early return leaves the profile as it was, and the
// refresh in CheckOption then puts YES or NO back in the field.
void CheckYesNo(OptionsContext& ed, const FieldEdit& edit, const OptionRow& o) {
  Profile& p = Options(ed);
  if (DuringSession(ed) && FrozenDuringSession(o)) {
    ErrorMessage(ed, kFrozen);
    return;
  }
  if (edit.erased) return;
  const char c = FirstCharacter(ReadFieldText(edit.record));
  if (c != 'Y' && c != 'N') {
    ErrorMessage(ed, kNotYesNo);
    return;
  }
  const uint8_t before = p.Byte(o.offset);
  uint8_t after =
      c == 'Y' ? static_cast<uint8_t>(before | o.bit) : static_cast<uint8_t>(before & ~o.bit);
  // Read Only, Edit-in-Place and Backup File exclude each other
  if (c == 'Y' && o.offset == kFileOptions && (o.bit & kExclusiveBits) != 0) {
    // Clears all three and sets only the one just chosen: Y at Read Only while Edit-in-Place is on
    // turns Edit-in-Place off. An N never touches the other two.
    after = static_cast<uint8_t>((after & ~kExclusiveBits) | o.bit);
  }
  if (after == before) return;
  p.SetByte(o.offset, after);
  p.OptionsModified = true;
  // The file options help decide whether EDIT is enabled: an existing input without an output can
  // be edited only as Read Only. The check may also switch the new choice off again when it
  // conflicts with the files named, so it has to run after the byte is stored.
  if (!DuringSession(ed) && o.offset == kFileOptions) ConflictCheck(ed);
}

// the number typed, or nothing when it is not one (up to 5 digits)
std::optional<uint16_t> TypedNumber(const FieldText& text) {
  std::string_view s = text.view();
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return ParseDecimal(reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint16_t>(s.size()));
}

// Zero is judged by zero_ok alone, since it often lies below the range. Right Margin takes 0 and 5
// to 251, but refuses 3.
bool InRange(const OptionRow& o, uint16_t v) {
  if (v == 0) return o.zero_ok;
  return v >= o.low && v <= o.high;
}

// Settles on a value in two stages: first from the text, where a refused entry becomes the reset
// value, then against the partner option. A value from `reset` or `empty` passes through the
// second stage as well.
void CheckNumber(OptionsContext& ed, const FieldEdit& edit, const OptionRow& o) {
  const Profile& p = Options(ed);
  const FieldText text = ReadFieldText(edit.record);
  uint16_t value = o.empty;
  if (!edit.erased && !text.empty()) {
    const char c = FirstCharacter(text);
    const std::optional<uint16_t> typed = TypedNumber(text);
    // The letters come before the number, and only where the row offers them; elsewhere an H or P
    // falls through to the number test.
    if (o.half != 0 && c == 'H') {
      value = o.half;
    } else if (o.page != 0 && c == 'P') {
      value = o.page;
    } else if (typed && InRange(o, *typed)) {
      value = *typed;
    } else {
      ErrorMessage(ed, o.message);
      value = o.reset;
    }
  }
  switch (o.rule) {
    case Rule::LeftBound:
      // Zero on either side switches the comparison off. Equal bounds count as overlapping: with
      // Right Bound 80, a Left Bound of 80 is refused and 79 is taken. Returning here keeps the
      // earlier value.
      if (value != 0 && p.RightBound() != 0 && value >= p.RightBound()) {
        ErrorMessage(ed, kOverlappingBounds);
        return;
      }
      break;
    case Rule::RightBound:
      if (value != 0 && p.LeftBound() != 0 && value <= p.LeftBound()) {
        ErrorMessage(ed, kOverlappingBounds);
        return;
      }
      break;
    case Rule::RightMargin:
      // Unlike the bounds, a margin too close is not dropped but replaced by 0. With Left Margin
      // 10, a right margin of 14 is stored as 0, while 15 just keeps the gap.
      if (value != 0 && p.LeftMargin() != 0 &&
          (value < p.LeftMargin() || value - p.LeftMargin() < kMarginGap)) {
        ErrorMessage(ed, kMarginsOverlap);
        value = 0;
      }
      break;
    default: break;
  }
  Store(ed, o, value);
}

// An erased field asks for 4 Kb, but one that is simply empty has no value and is refused.
void CheckReserve(OptionsContext& ed, const FieldEdit& edit, const OptionRow& o) {
  const FieldText text = ReadFieldText(edit.record);
  std::optional<uint16_t> value;
  if (edit.erased) {
    value = kReserveWhenErased;
  } else if (!text.empty()) {
    value = TypedNumber(text);
  }
  // The order matters: the value must exist before it is compared, and SetReserve, which acts on
  // the live buffer, is called only for 3 to 63. The profile is written only once the buffer has
  // accepted the reserve, so the two stay in step.
  if (!value || *value < kLowestReserve || *value > kHighestReserve ||
      !SetReserve(ed.text.buffer, *value)) {
    ErrorMessage(ed, kBadReserve);
    return;
  }
  Store(ed, o, *value);
}

// one-character fields: false keeps the cursor in the field
bool CheckCharacter(OptionsContext& ed, const FieldEdit& edit, const OptionRow& o) {
  // Erasing counts as typing a blank. Graphic Table stores that as no table; the digit options and
  // Format Mode refuse it.
  const char c = edit.erased ? ' ' : FirstCharacter(ReadFieldText(edit.record));
  std::optional<uint16_t> value;
  switch (o.kind) {
    case Kind::Digit:
      // For Write Verify, with `high` 2, the digits 0 to 2 are taken and 3 leaves `value` empty,
      // which brings up the message.
      if (c >= '0' && c <= '0' + o.high) value = static_cast<uint16_t>(c - '0');
      break;
    case Kind::FormatMode:
      if (c == 'N') value = format_mode::kNone;
      if (c == 'F') value = format_mode::kFill;
      if (c == 'J') value = format_mode::kJustify;
      if (c == 'C') value = format_mode::kCentre;
      break;
    case Kind::GraphicTable:
      if (c == ' ' || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) value = c;
      break;
    default: break;
  }
  if (!value) {
    ErrorMessage(ed, o.message);
    return false;
  }
  Store(ed, o, *value);
  return true;
}

// The one validator behind all the fields; edit.index picks the row. YesNo, Number and Reserve let
// the cursor move on even after a message, because the field then shows a valid value again.
bool CheckOption(OptionsContext& ed, const FieldEdit& edit) {
  const OptionRow& o = kOptions[static_cast<size_t>(edit.index)];
  bool moves_on = true;
  switch (o.kind) {
    case Kind::YesNo: CheckYesNo(ed, edit, o); break;
    case Kind::Number: CheckNumber(ed, edit, o); break;
    case Kind::Reserve: CheckReserve(ed, edit, o); break;
    default: moves_on = CheckCharacter(ed, edit, o); break;
  }
  // Must follow the check, since it overwrites the text the check reads. All fields are refreshed,
  // not just this one, as one entry can change others, such as the options that exclude each
  // other.
  RefreshProfileOptions(ed);
  return moves_on;
}

constexpr std::array<OptionField, kProfileOptionFields> kFields = MakeFields(CheckOption);
constexpr OptionFieldScreen kScreen{kFields, FieldRecord};

}  // namespace

// Sets up every field record afresh, which discards anything typed but not yet checked, so text
// still being edited has to be read before this is called.
void RefreshProfileOptions(OptionsContext& ed) {
  const Profile& p = Options(ed);
  for (int i = 0; i < kProfileOptionFields; ++i) {
    const OptionRow& o = kOptions[i];
    LineRecord& record = FieldRecord(ed, i);
    InitFieldRecord(record, o.column, FieldWidth(o.kind), true);
    SetFieldText(record, ShownValue(p, o).view());
    DrawOption(ed, i);
  }
}

void RunProfileOptionsScreen(OptionsContext& ed) {
  RefreshProfileOptions(ed);
  std::array<ScreenItem, kProfileOptionFields> field_items{};
  for (int i = 0; i < kProfileOptionFields; ++i) {
    field_items[i] = RecordItem(kOptions[i].row, FieldRecord(ed, i));
  }
  // Room for the fixed items, a label and a field for each option, and the null pointer that ends
  // the list. The entries point into field_items, which must outlive the call that draws them.
  std::array<const ScreenItem*, kFixedItems.size() + 2 * kProfileOptionFields + 1> list{};
  size_t n = 0;
  for (const ScreenItem& item : kFixedItems) list[n++] = &item;
  for (const ScreenItem& item : kLabelItems) list[n++] = &item;
  for (const ScreenItem& item : field_items) list[n++] = &item;
  list[n] = nullptr;
  ShowOptionScreen(ed, list.data());
  // In a session the cursor starts at Left Margin, past the file options at the top of the first
  // column, four of which are frozen by then.
  RunFieldEditor(ed, kScreen, DuringSession(ed) ? kLeftMarginField : kReadOnlyField);
}

}  // namespace scrivon
