/*
 * Sends everything a print run puts on the printer, one byte at a time through Output, which asks
 * the user to retry or cancel when the printer fails. Text goes through SendCharacter, which
 * translates it and holds it back on skipped pages and tag-only lines; control sequences go
 * through SendBytes, which holds back only on skipped pages. Sequences come from length-prefixed
 * slots in the printer table, some of them patched with a value just before sending. Graphic
 * characters are collected first and flushed as one bit image. False means cancelled and is passed
 * up.
 */
#include "files/printer_output.h"

#include <algorithm>
#include <string_view>

#include "files/files_context.h"
#include "files/print.h"
#include "files/print_state.h"
#include "files/printer_table.h"
#include "platform/printer_port.h"
#include "screen/messages.h"
#include "screen/tones.h"
#include "text/line_record.h"

namespace scrivon {
namespace {

using namespace std::literals;
namespace pt = printer_table;

constexpr Template kOutOfPaper =
    "Printer is OUT of paper. Reply: \x1b\x01R\x1b\x00 to retry or \x1b\x01"
    "C\x1b\x00"
    " to cancel. \x10 \n"sv;
constexpr Template kTimeOut =
    "Printer TIME-OUT. Reply: \x1b\x01R\x1b\x00 to retry or \x1b\x01"
    "C\x1b\x00"
    " to cancel. \x10 \n"sv;
constexpr Template kReadyForms = "Ready forms at top of page and press ENTER. \x10 \n"sv;

constexpr uint8_t kEnter = 0x0D;
constexpr uint8_t kBlankByte = 0x02;

// graphic table fields
constexpr uint16_t kPatternSize = 9;
constexpr uint16_t kListOffset = 13;
constexpr uint16_t kListCount = 15;
constexpr uint16_t kPatternsOffset = 17;
constexpr uint16_t kOtherPattern = 21;
constexpr uint16_t kDoubleDensity = 23;

PrintState& Print(FilesContext& ed) { return ed.files.print; }
const PrintState& Print(const FilesContext& ed) { return ed.files.print; }

// Words are stored low byte first: 0x34 0x12 reads as 0x1234.
uint16_t TableWord(const PrinterTable& t, uint16_t at) {
  return static_cast<uint16_t>(t[at] | t[at + 1] << 8);
}

uint16_t GraphicWord(const PrintState& p, uint16_t at) {
  return static_cast<uint16_t>(p.GraphicTable[at] | p.GraphicTable[at + 1] << 8);
}

int Unit(const FilesContext& ed) { return static_cast<int>(ed.profile.PrinterUnit()); }

bool Failed(uint8_t status) {
  return (status & (printer_status::kTimeOut | printer_status::kOutOfPaper)) != 0;
}

// true to send the byte again
bool AskRetry(FilesContext& ed, uint8_t status) {
  LongLowTone(ed);
  // When both status bits are set, the paper message wins.
  const Template question = (status & printer_status::kOutOfPaper) != 0 ? kOutOfPaper : kTimeOut;
  for (;;) {
    const uint8_t reply = AskReply(ed, question);
    if (reply == 'R') return true;
    if (reply == 'C') return false;
  }
}

// one byte to the printer, through the error dialog
bool Output(FilesContext& ed, uint8_t byte) {
  // A retry sends the same byte again, so a sequence interrupted by an error carries on where it
  // stopped.
  for (;;) {
    const uint8_t status = ed.printers.PrintCharacter(Unit(ed), byte);
    if (!Failed(status)) return true;
    if (!AskRetry(ed, status)) return false;
  }
}

bool Suppressed(const PrintState& p) {
  return p.Has(print_flag::kSkipping) || p.Has(print_flag::kTagOnlyLine);
}

// the pattern bytes of one graphic character, within the area
bool SendPattern(FilesContext& ed, uint8_t character, uint16_t size) {
  const PrintState& p = Print(ed);
  const uint16_t list = GraphicWord(p, kListOffset);
  const uint16_t listed = GraphicWord(p, kListCount);
  // Used when the character is not in the table's list. Otherwise its index picks the pattern:
  // with 12-byte patterns, index 2 starts 24 bytes into the patterns.
  uint32_t at = GraphicWord(p, kOtherPattern);
  for (uint32_t i = 0; i < listed && list + i < kGraphicTableSize; ++i) {
    if (p.GraphicTable[list + i] == character) {
      at = GraphicWord(p, kPatternsOffset) + i * size;
      break;
    }
  }
  // Exactly size bytes must go out, because the flush has already announced the total to the
  // printer. They bypass SendCharacter, whose translation would alter the dots.
  for (uint32_t i = 0; i < size; ++i) {
    // a pattern reaching outside the area prints blank columns
    const uint8_t b = at + i < kGraphicTableSize ? p.GraphicTable[at + i] : 0;
    if (!SendBytes(ed, &b, 1)) return false;
  }
  return true;
}

}  // namespace

bool SendCharacter(FilesContext& ed, uint8_t byte) {
  PrintState& p = Print(ed);
  if (byte == kTab || byte == kTabFill || byte == kBlankByte) byte = kBlank;
  if (Suppressed(p)) return true;
  // The translation table covers only the upper half: byte 0x84 becomes entry 4. The box test
  // below therefore sees the printer's own code, not the one in the text.
  if (TableWord(p.table, pt::kTranslate) != 0 && byte >= 0x80) {
    byte = p.table[pt::kTranslation + (byte - 0x80)];
  }
  const uint8_t first = p.table[pt::kBoxFirst];
  if (first != 0 && byte >= first && byte < p.table[pt::kBoxEnd]) p.Set(print_flag::kBoxLine);
  return Output(ed, byte);
}

bool SendBytes(FilesContext& ed, const uint8_t* bytes, uint16_t count) {
  // A tag-only line is not tested here, so control sequences sent from such a line still reach the
  // printer.
  if (Print(ed).Has(print_flag::kSkipping)) return true;
  for (uint16_t i = 0; i < count; ++i) {
    if (!Output(ed, bytes[i])) return false;
  }
  return true;
}

// The byte at the offset is the count and the sequence follows it; a count of 0 sends nothing.
bool SendSlot(FilesContext& ed, uint16_t offset) {
  const PrinterTable& t = Print(ed).table;
  if (offset >= kPrinterTableSize) return true;
  // a length from a table file never reaches beyond the table
  const auto count =
      static_cast<uint16_t>(std::min<int>(t[offset], kPrinterTableSize - offset - 1));
  return SendBytes(ed, t.data() + offset + 1, count);
}

bool SendNewLine(FilesContext& ed) { return SendSlot(ed, pt::kNewLine); }
bool SendFormFeed(FilesContext& ed) { return SendSlot(ed, pt::kFormFeed); }

uint16_t LineAdvance(const FilesContext& ed, const PrinterModes& modes) {
  const PrinterTable& t = Print(ed).table;
  const uint16_t units = t[pt::kUnitsPerInch];
  // Lines per inch goes before spacing, and the printer table decides when both are 0. With 216
  // units per inch, 6 lines give 36 and 10 give 21, the remainder being dropped.
  if (modes.lines_per_inch != 0) return static_cast<uint16_t>(units / modes.lines_per_inch);
  if (modes.spacing != 0) return modes.spacing;
  return static_cast<uint16_t>(units / std::max<uint8_t>(t[pt::kLinesPerInch], 1));
}

void RecomputeLineAdvance(FilesContext& ed) {
  PrintState& p = Print(ed);
  p.line_advance = LineAdvance(ed, p.current);
}

void MakeReady(FilesContext& ed, bool force) {
  PrintState& p = Print(ed);
  if (force || !p.Has(print_flag::kFormsReady)) {
    SendSlot(ed, pt::kFormsReady);
    while (AskReply(ed, kReadyForms) != kEnter) {
    }
    p.Set(print_flag::kFormsReady);
  }
  // The order matters: the defaults come first, the modes are applied after the initialise
  // sequence so that it cannot undo them, and units_left needs the page body just computed.
  p.defaults = OptionModes(ed);
  ComputePageBody(ed);
  SendSlot(ed, pt::kInitialise);
  const uint8_t forms_length = ed.profile.Byte(profile_offset::kFormsLength);
  if (forms_length != 0) {
    p.table[pt::kFormsLengthValue] = forms_length;
    SendSlot(ed, pt::kFormsLength);
  }
  ApplyDefaultModes(ed);
  p.units_left = p.page_body;
  p.Set(print_flag::kPrinterReady);
}

// Two ways back over the last count columns: backspaces if the printer has them, else a carriage
// return and blanks. At column 20 with 3 characters, 17 blanks lead to the place. Both end at the
// old column, so column_count stays.
bool Overprint(FilesContext& ed, const uint8_t* text, uint16_t count) {
  PrintState& p = Print(ed);
  const uint8_t backspace = p.table[pt::kBackspace];
  if (backspace != 0) {
    for (uint16_t i = 0; i < count; ++i) {
      if (!SendBytes(ed, &backspace, 1)) return false;
    }
  } else {
    // The line has too few columns to go back over, so the text is dropped and printing goes on.
    if (count > p.column_count) return true;
    if (!SendSlot(ed, pt::kCarriageReturn)) return false;
    for (uint16_t i = count; i < p.column_count; ++i) {
      if (!SendCharacter(ed, kBlank)) return false;
    }
  }
  for (uint16_t i = 0; i < count; ++i) {
    if (!SendCharacter(ed, text[i])) return false;
  }
  return true;
}

bool GraphicPrintingAvailable(const FilesContext& ed) {
  const PrintState& p = Print(ed);
  return p.graphic_table_loaded != 0 && TableWord(p.table, pt::kGraphicLine) != 0;
}

bool GraphicPrintingOn(const FilesContext& ed) {
  return (Print(ed).current.graphic & kGraphicPrinting) != 0 && GraphicPrintingAvailable(ed);
}

bool ToggleGraphicPrinting(FilesContext& ed) {
  PrintState& p = Print(ed);
  if (!GraphicPrintingAvailable(ed)) return true;
  if ((p.current.graphic & kGraphicPrinting) == 0) {
    p.current.graphic |= kGraphicPrinting;
    p.graphic.count = 0;
    return true;
  }
  // Flushes while switching off, so characters collected before the closing tag are printed; the
  // mode goes off even if that is cancelled.
  const bool sent = FlushGraphicCharacters(ed);
  p.current.graphic &= static_cast<uint8_t>(~kGraphicPrinting);
  return sent;
}

bool CollectGraphicCharacter(FilesContext& ed, uint8_t byte, uint16_t column) {
  PrintState& p = Print(ed);
  if (Suppressed(p)) return true;
  GraphicCollection& g = p.graphic;
  if (g.count == 0) g.first_column = column;
  g.bytes[g.count++] = byte;
  // Flushes at one more than the table's value: 79 gives 80 characters. The array size is a second
  // limit, so the next index always stays inside it.
  const uint32_t full = TableWord(p.table, pt::kGraphicLine) + 1u;
  if (g.count >= full || g.count == g.bytes.size()) return FlushGraphicCharacters(ed);
  return true;
}

bool FlushGraphicCharacters(FilesContext& ed) {
  PrintState& p = Print(ed);
  GraphicCollection& g = p.graphic;
  if (g.count == 0) return true;
  const uint16_t count = g.count;
  // Emptied before sending, so a cancelled flush leaves nothing behind to be sent again.
  g.count = 0;
  const uint16_t size = GraphicWord(p, kPatternSize);
  const uint16_t slot =
      p.GraphicTable[kDoubleDensity] != 0 ? pt::kBitImageDouble : pt::kBitImageNormal;
  // 80 characters of 12 bytes make 960, or 0x03C0: 0xC0 goes into the slot first, then 0x03.
  // SendSlot reads the table, so both must be stored before it is called.
  const auto dots = static_cast<uint16_t>(std::min<uint32_t>(uint32_t{count} * size, 0xFFFF));
  p.table[slot + pt::kBitImageCount] = static_cast<uint8_t>(dots & 0xFF);
  p.table[slot + pt::kBitImageCount + 1] = static_cast<uint8_t>(dots >> 8);
  if (!SendSlot(ed, slot)) return false;
  for (uint16_t i = 0; i < count; ++i) {
    if (!SendPattern(ed, g.bytes[i], size)) return false;
  }
  // Collected characters count as columns only here, once they have been sent.
  p.column_count = static_cast<uint16_t>(p.column_count + count);
  return true;
}

// Does nothing unless kPrinterReady is set, which MakeReady does as its last step.
void ResetPrinterAtExit(FilesContext& ed) {
  if (Print(ed).Has(print_flag::kPrinterReady)) ed.printers.InitialisePrinter(Unit(ed));
}

}  // namespace scrivon
