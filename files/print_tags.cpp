/*
 * Carries out one print tag at a time. RunTag cuts the tag out of the line, finds the handler by
 * its letter and passes it the argument; the handler then switches printer modes, changes the
 * titles or page position in the shared PrintState, or sends bytes. Handlers share one signature,
 * so a table can hold them, and their result travels back through TagRun to tell the caller
 * whether printing goes on. Text sent by a tag is counted in column_count, which follows the
 * position on the current line.
 */
#include "files/print_tags.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "files/files_context.h"
#include "files/print.h"
#include "files/print_state.h"
#include "files/printer_output.h"
#include "files/printer_table.h"
#include "platform/letter_case.h"
#include "screen/keyboard.h"
#include "screen/messages.h"
#include "screen/screen_driver.h"
#include "screen/tones.h"
#include "text/edit_field.h"
#include "text/line_record.h"
#include "text/text_display.h"

namespace scrivon {
namespace {

using namespace std::literals;

using TagText = std::span<const uint8_t>;
// a tag's work; false when the printing was cancelled
using TagHandler = bool (*)(FilesContext& ed, TagText argument);

constexpr std::string_view kTagError = "<< TAG ERROR >>";
constexpr Template kEnterData =
    "\x1b\x01"
    "Enter Data: \n"sv;
constexpr uint8_t kDataMark = 0xD4;
constexpr int kPromptColumns = 60;
constexpr int kDataColumns = 70;
constexpr uint8_t kDataScreenColumn = 4;
constexpr uint8_t kMaxTitleMargin = 10;
constexpr uint16_t kMaxNumberWidth = 5;

PrintState& Print(FilesContext& ed) { return ed.files.print; }

bool BlankLike(uint8_t b) { return b == kBlank || b == kTab || b == kTabFill; }

// a decimal number of up to five digits, blanks around it
std::optional<uint16_t> TagNumber(TagText text) {
  // Five digits at most keep the value within 32 bits. "65536" fails the range check, and a sixth
  // digit is left unread, so the end check refuses it. An empty or blank argument gives no number.
  size_t i = 0;
  while (i < text.size() && BlankLike(text[i])) ++i;
  const size_t first = i;
  uint32_t value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - first < kMaxNumberWidth) {
    value = value * 10 + (text[i] - '0');
    ++i;
  }
  if (i == first || value > 0xFFFF) return std::nullopt;
  while (i < text.size() && BlankLike(text[i])) ++i;
  if (i != text.size()) return std::nullopt;
  return static_cast<uint16_t>(value);
}

// The column moves only after a byte was accepted, so on a cancel it counts just the bytes before
// the one that failed.
bool SendText(FilesContext& ed, TagText text) {
  PrintState& p = Print(ed);
  for (uint8_t b : text) {
    if (!SendCharacter(ed, b)) return false;
    ++p.column_count;
  }
  return true;
}

bool TagError(FilesContext& ed, TagText) {
  PrintState& p = Print(ed);
  // SendBytes is handed the message whole, so its 15 columns are added here and not byte by byte
  // as in SendText.
  p.column_count = static_cast<uint16_t>(p.column_count + kTagError.size());
  return SendBytes(ed, reinterpret_cast<const uint8_t*>(kTagError.data()),
                   static_cast<uint16_t>(kTagError.size()));
}

bool NoEffect(FilesContext&, TagText) { return true; }

// The bit is a template parameter so that each instance fits TagHandler. The tag flips the mode:
// its first use switches it on, the next one off.
template <uint8_t Bit>
bool ModeTag(FilesContext& ed, TagText) {
  ToggleMode(ed, Bit);
  return true;
}

template <uint8_t Type>
bool TypeTag(FilesContext& ed, TagText) {
  SetCharacterType(ed, Type);
  return true;
}

// L digit, or LV units
bool LinesTag(FilesContext& ed, TagText argument) {
  // "LV 36" sets a spacing of 36 units; a number that is missing, malformed or above 255 leaves
  // the spacing alone. Without the V only the first character counts, and anything but a digit
  // selects setting 0.
  if (!argument.empty() && ToUpperCase(argument[0]) == 'V') {
    const std::optional<uint16_t> units = TagNumber(argument.subspan(1));
    if (units && *units <= 255) SetSpacing(ed, static_cast<uint8_t>(*units));
    return true;
  }
  const uint8_t d = argument.empty() ? 0 : argument[0];
  SetLinesPerInch(ed, d >= '0' && d <= '9' ? static_cast<uint8_t>(d - '0') : 0);
  return true;
}

// the page body follows the footer, and what is left of the page with it
void FooterChanged(FilesContext& ed) {
  PrintState& p = Print(ed);
  // The lines already printed stay used, so units_left moves by the same amount as the body: if
  // the body shrinks from 2000 to 1928, 500 units left become 428. The sum is signed because a
  // larger footer can take more than is left; it then stops at 0.
  const int32_t before = p.page_body;
  ComputePageBody(ed);
  const int32_t left = p.units_left + (p.page_body - before);
  p.units_left = static_cast<uint16_t>(std::clamp<int32_t>(left, 0, 0xFFFF));
}

void DefineTitleLine(FilesContext& ed, RunningTitle& title, int n, TagText text) {
  const PrintState& p = Print(ed);
  TitleLine& line = title.lines[n];
  // Starting from an empty line drops the number field and text of an earlier definition.
  line = TitleLine{};
  line.length = static_cast<uint16_t>(std::min<size_t>(text.size(), kTitleColumns));
  for (uint16_t i = 0; i < line.length; ++i) {
    // a title is sent as it stands: tabs go as blanks
    line.text[i] = BlankLike(text[i]) ? kBlank : text[i];
  }
  // The first run of "#" becomes the page-number field, its bytes zeroed to hold the place. "Page
  // ##" gives position 5 and width 2; in a run of six the last "#" stays as text.
  const auto hash = std::find(line.text.begin(), line.text.begin() + line.length, '#');
  line.number_position = static_cast<uint16_t>(hash - line.text.begin());
  while (line.number_width < kMaxNumberWidth &&
         line.number_position + line.number_width < line.length &&
         line.text[line.number_position + line.number_width] == '#') {
    line.text[line.number_position + line.number_width] = 0;
    ++line.number_width;
  }
  // With no "#" the search ends at the line's length, which is no field position, so it goes back
  // to 0.
  if (line.number_width == 0) line.number_position = 0;
  // The title keeps the character modes in force at its tag, but takes its line height from the
  // defaults, so L tags in the text don't change it.
  line.modes = p.current;
  line.modes.lines_per_inch = p.defaults.lines_per_inch;
  line.modes.spacing = p.defaults.spacing;
  title.flags |= n == 0 ? RunningTitle::kLine1 : RunningTitle::kLine2;
}

// H1, H2, HM, H+, H- and the same for F
template <bool Footer>
bool TitleTag(FilesContext& ed, TagText argument) {
  PrintState& p = Print(ed);
  RunningTitle& title = Footer ? p.footer : p.header;
  if (argument.empty()) return TagError(ed, argument);
  switch (ToUpperCase(argument[0])) {
    case '1':
    case '2': DefineTitleLine(ed, title, argument[0] - '1', argument.subspan(1)); return true;
    case 'M': {
      const std::optional<uint16_t> margin = TagNumber(argument.subspan(1));
      if (margin && *margin <= kMaxTitleMargin) title.margin = static_cast<uint8_t>(*margin);
      break;
    }
    case '+':
      // A title can be switched on only once at least one of its lines is defined; otherwise the
      // tag does nothing.
      if (title.Has(RunningTitle::kLine1 | RunningTitle::kLine2))
        title.flags |= RunningTitle::kActive;
      break;
    case '-': title.flags &= static_cast<uint8_t>(~RunningTitle::kActive); break;
    default: return TagError(ed, argument);
  }
  if (Footer) FooterChanged(ed);
  return true;
}

// P: a new page now; P n: unless n line advances are left; PN n: the page
// number
bool PageTag(FilesContext& ed, TagText argument) {
  PrintState& p = Print(ed);
  if (!argument.empty() && ToUpperCase(argument[0]) == 'N') {
    if (const std::optional<uint16_t> n = TagNumber(argument.subspan(1))) p.page_number = *n;
    return true;
  }
  const std::optional<uint16_t> n = TagNumber(argument);
  // With 100 units left and an advance of 36, "P 2" needs 72 and stays on the page, while "P 3"
  // needs 108 and ends it. An argument that is no number acts like a plain P. Only the low byte of
  // n counts.
  if (!n || uint32_t{p.units_left} < uint32_t{*n % 256u} * p.line_advance) EndPage(ed);
  return true;
}

// K: the prompt on the command line's row, the data typed on the message
// row and printed
bool DataTag(FilesContext& ed, TagText prompt) {
  PrintState& p = Print(ed);
  SetCursor(ed, CommandLineRow(ed), 1);
  ClearRow(ed);
  PutTemplate(ed, kEnterData);
  const size_t shown = std::min<size_t>(prompt.size(), kPromptColumns);
  for (size_t i = 0; i < shown; ++i)
    PutCell(ed, BlankLike(prompt[i]) ? kBlank : prompt[i], attr::kNormal);
  SetCursor(ed, MessageRow(ed), 1);
  ClearRow(ed);
  PutCell(ed, kDataMark, attr::kBright);
  LineRecord& field = p.data_field;
  // The field lives in PrintState, so it is emptied here or the data of the previous K tag would
  // still be in it.
  field = LineRecord{};
  field.capacity = kDataColumns;
  field.screen_column = kDataScreenColumn;
  field.kind = Bits(RecordKind::Fixed) | Bits(RecordKind::Plain);
  LineColumn column{1};
  bool fresh = true;
  for (;;) {
    // Only Enter ends the input. Any other ending returns to the field at the column where it
    // stopped, with a tone unless the field was just erased.
    const EditResult r = EditField(ed, field, MessageRow(ed), column, fresh);
    fresh = field.Has(RecordFlag::Erased);
    if (!r.ending.IsCharacter() && r.ending.code == KeyCode::KeyEnter) break;
    if (!fresh) ShortLowTone(ed);
    column = r.column;
  }
  int length = 0;
  // The data ends at a line feed, a zero byte or the full field width, whichever comes first; none
  // of these terminators is printed.
  while (length < kDataColumns && field.data[length] != kLineFeed && field.data[length] != 0) {
    ++length;
  }
  // The prompt and the field covered these two rows, so both are restored before the data is sent.
  DrawRows(ed, ScreenRow{CommandLineRow(ed)}, 1);
  RestoreRow25(ed);
  return SendText(ed, {field.data.data(), static_cast<size_t>(length)});
}

bool OverprintTag(FilesContext& ed, TagText text) {
  return Overprint(ed, text.data(), static_cast<uint16_t>(text.size()));
}

bool BlanksTag(FilesContext& ed, TagText) {
  static constexpr uint8_t kThree[] = {kBlank, kBlank, kBlank};
  return SendText(ed, kThree);
}

bool GraphicTag(FilesContext& ed, TagText) { return ToggleGraphicPrinting(ed); }

struct TagRow {
  uint8_t letter;
  TagHandler handler;
};

// Letters are stored in upper case, as HandlerOf raises the letter before comparing. The NoEffect
// rows matter: without them those tags would print the error text. Q and R share type 6, so either
// one switches off what the other switched on.
constexpr std::array<TagRow, 28> kTagTable = {{
    {'A', ModeTag<printer_mode::kAltCharSet>},
    {'B', ModeTag<printer_mode::kBoldFace>},
    {'D', ModeTag<printer_mode::kDoubleStrike>},
    {'U', ModeTag<printer_mode::kUnderline>},
    {'S', ModeTag<printer_mode::kSuperscript>},
    {'T', ModeTag<printer_mode::kSubscript>},
    {'V', ModeTag<printer_mode::kUnidirect>},
    {'C', TypeTag<1>},
    {'M', TypeTag<2>},
    {'W', TypeTag<3>},
    {'E', TypeTag<4>},
    {'N', TypeTag<5>},
    {'Q', TypeTag<6>},
    {'R', TypeTag<6>},
    {'L', LinesTag},
    {'H', TitleTag<false>},
    {'F', TitleTag<true>},
    {'P', PageTag},
    {'K', DataTag},
    {'O', OverprintTag},
    {'?', BlanksTag},
    {'G', GraphicTag},
    // the format tags and tags of no meaning in printing
    {'I', NoEffect},
    {'X', NoEffect},
    {'*', NoEffect},
    {'{', NoEffect},
    {'}', NoEffect},
    {0x14, NoEffect},
}};

TagHandler HandlerOf(uint8_t letter) {
  letter = ToUpperCase(letter);
  for (const TagRow& row : kTagTable) {
    if (row.letter == letter) return row.handler;
  }
  return TagError;
}

}  // namespace

TagRun RunTag(FilesContext& ed, std::span<const uint8_t> line) {
  // The search starts after the opening 0x18. For 0x18, "P", "5", 0x19 close is 3, four bytes are
  // consumed and the argument is "5". Without a closing byte the tag takes the rest of the line.
  size_t close = 1;
  while (close < line.size() && line[close] != kTagClose) ++close;
  TagRun run;
  run.consumed = static_cast<int>(close < line.size() ? close + 1 : close);
  // A tag without a letter must stop here, since close - 2 below would wrap around.
  if (close <= 1) {
    run.sent = TagError(ed, {});
    return run;
  }
  const TagText argument = line.subspan(2, close - 2);
  run.sent = HandlerOf(line[1])(ed, argument);
  return run;
}

}  // namespace scrivon
