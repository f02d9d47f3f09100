// The printer table: the control sequences of the printer (the built-in one
// for a common dot-matrix printer, or $PRINTER.PRF from the table drive),
// and the printer modes that tags and options switch through it.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace scrivon {

struct FilesContext;
struct FilesState;
struct PrinterModes;

inline constexpr uint16_t kPrinterTableSize = 616;
using PrinterTable = std::array<uint8_t, kPrinterTableSize>;

// offsets into the table; a slot is a length byte followed by its bytes
namespace printer_table {
inline constexpr uint16_t kSignature = 0;   // "$PRTTBL$"
inline constexpr uint16_t kName = 8;        // 8 characters
inline constexpr uint16_t kLength = 16;     // 16 bits
inline constexpr uint16_t kTranslate = 18;  // 16 bits: non-zero translates 0x80-0xFF
inline constexpr uint16_t kLinesPerInch = 20;
inline constexpr uint16_t kUnused21 = 21;
inline constexpr uint16_t kFormLength = 22;  // inches
inline constexpr uint16_t kUnitsPerInch = 23;
inline constexpr uint16_t kBoxAdvance = 24;  // 16 bits
inline constexpr uint16_t kBoxFirst = 26;    // 0 = no box-drawing range
inline constexpr uint16_t kBoxEnd = 27;      // the first byte after the range
inline constexpr uint16_t kBackspace = 28;   // 0 = cannot backspace
inline constexpr uint16_t kNewLine = 29;
inline constexpr uint16_t kCarriageReturn = 37;
inline constexpr uint16_t kFormFeed = 45;
inline constexpr uint16_t kGraphicLine = 53;  // 16 bits: characters per graphic line
inline constexpr uint16_t kUnused55 = 55;
inline constexpr uint16_t kFormsLength = 64;
inline constexpr uint16_t kFormsLengthValue = 68;
inline constexpr uint16_t kFormsReady = 73;
inline constexpr uint16_t kInitialise = 82;  // up to 20 bytes
inline constexpr uint16_t kBitImageNormal = 103;
inline constexpr uint16_t kBitImageDouble = 111;
inline constexpr uint16_t kBitImageCount = 3;  // from the slot: the dot count, low byte first
inline constexpr uint16_t kLineSpacing = 119;
inline constexpr uint16_t kLineSpacingValue = 122;
inline constexpr uint16_t kDoubleStrikeOn = 128;
inline constexpr uint16_t kDoubleStrikeOff = 136;
inline constexpr uint16_t kBoldFaceOn = 144;
inline constexpr uint16_t kBoldFaceOff = 152;
inline constexpr uint16_t kUnidirectOn = 160;
inline constexpr uint16_t kUnidirectOff = 168;
inline constexpr uint16_t kAltCharSetOn = 176;
inline constexpr uint16_t kAltCharSetOff = 184;
inline constexpr uint16_t kUnderlineOn = 192;
inline constexpr uint16_t kUnderlineOff = 200;
inline constexpr uint16_t kSuperscriptOn = 208;
inline constexpr uint16_t kSuperscriptOff = 216;
inline constexpr uint16_t kSubscriptOn = 224;
inline constexpr uint16_t kSubscriptOff = 232;
inline constexpr uint16_t kUnused240 = 240;          // 4 slots
inline constexpr uint16_t kCharTypeOn = 272;         // + 16 t, t = 0 to 7
inline constexpr uint16_t kCharTypeOff = 280;        // + 16 t
inline constexpr uint16_t kLinesPerInchSlots = 400;  // + 8 i, i = 0 to 10
inline constexpr uint16_t kTranslation = 488;        // 128 bytes for 0x80 to 0xFF
}  // namespace printer_table

inline constexpr std::string_view kPrinterTableSignature = "$PRTTBL$";
// character types with sequences in the table; 8 and 9 pass the option
// check but have none, so they send nothing
inline constexpr uint8_t kCharTypesWithSlots = 8;
inline constexpr uint8_t kLinesPerInchSettings = 11;

// mode flags besides those the options set (options/profile.h)
namespace printer_mode {
inline constexpr uint8_t kUnderline = 0x04;
inline constexpr uint8_t kSuperscript = 0x02;
inline constexpr uint8_t kSubscript = 0x01;
}  // namespace printer_mode
// graphic flags of a modes record
inline constexpr uint8_t kGraphicPrinting = 0x80;

namespace table_detail {

struct Writer {
  PrinterTable& t;
  constexpr void Bytes(uint16_t at, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) t[at++] = b;
  }
  constexpr void Slot(uint16_t at, std::initializer_list<uint8_t> bytes) {
    t[at] = static_cast<uint8_t>(bytes.size());
    Bytes(static_cast<uint16_t>(at + 1), bytes);
  }
  constexpr void Text(uint16_t at, std::string_view s) {
    for (char c : s) t[at++] = static_cast<uint8_t>(c);
  }
  constexpr void Word(uint16_t at, uint16_t value) {
    t[at] = static_cast<uint8_t>(value & 0xFF);
    t[at + 1] = static_cast<uint8_t>(value >> 8);
  }
};

}  // namespace table_detail

// the built-in table: the common dot-matrix escape sequences
constexpr PrinterTable MakeBuiltInPrinterTable() {
  using namespace printer_table;
  PrinterTable t{};
  table_detail::Writer w{t};
  w.Text(kSignature, kPrinterTableSignature);
  w.Text(kName, "FELDRANE");
  w.Word(kLength, kPrinterTableSize);
  w.Word(kTranslate, 0);
  w.Bytes(kLinesPerInch, {6, 66, 11, 216});
  w.Word(kBoxAdvance, 36);
  w.Bytes(kBoxFirst, {0xB0, 0xE0, 0});
  w.Slot(kNewLine, {0x0D, 0x0A});
  w.Slot(printer_table::kCarriageReturn, {0x0D});
  w.Slot(kFormFeed, {0x0C});
  w.Word(kGraphicLine, 80);
  w.Slot(kUnused55, {0x1B, 0x43, 0x42});
  w.Slot(kFormsLength, {0x1B, 0x43, 0x00, 0x0B});
  w.Slot(kFormsReady, {0x07});
  w.Slot(kInitialise, {0x1B, 0x33, 0x24, 0x12, 0x1B, 0x57, 0x00, 0x1B, 0x48, 0x1B, 0x46, 0x1B, 0x2D,
                       0x00, 0x1B, 0x54, 0x1B, 0x36});
  w.Slot(kBitImageNormal, {0x1B, 0x4B, 0x00, 0x00});
  w.Slot(kBitImageDouble, {0x1B, 0x4C, 0x00, 0x00});
  w.Slot(kLineSpacing, {0x1B, 0x33, 0x24});
  w.Slot(kDoubleStrikeOn, {0x1B, 0x47});
  w.Slot(kDoubleStrikeOff, {0x1B, 0x48});
  w.Slot(kBoldFaceOn, {0x1B, 0x45});
  w.Slot(kBoldFaceOff, {0x1B, 0x46});
  w.Slot(kUnidirectOn, {0x1B, 0x55, 0x01});
  w.Slot(kUnidirectOff, {0x1B, 0x55, 0x00});
  w.Slot(kAltCharSetOn, {0x1B, 0x34});
  w.Slot(kAltCharSetOff, {0x1B, 0x35});
  w.Slot(kUnderlineOn, {0x1B, 0x2D, 0x01});
  w.Slot(kUnderlineOff, {0x1B, 0x2D, 0x00});
  w.Slot(kSuperscriptOn, {0x1B, 0x53, 0x00});
  w.Slot(kSuperscriptOff, {0x1B, 0x54});
  w.Slot(kSubscriptOn, {0x1B, 0x53, 0x01});
  w.Slot(kSubscriptOff, {0x1B, 0x54});
  w.Slot(kUnused240, {0x1B, 0x4E, 0x02});
  w.Slot(kUnused240 + 8, {0x1B, 0x4F});
  w.Slot(kUnused240 + 16, {0x1B, 0x38});
  w.Slot(kUnused240 + 24, {0x1B, 0x39});
  // character types: 0 normal, 1 condensed, 2 condensed double width,
  // 3 double width; 4 to 7 empty
  w.Slot(kCharTypeOn + 0 * 16, {0x12, 0x1B, 0x57, 0x00});
  w.Slot(kCharTypeOn + 1 * 16, {0x0F});
  w.Slot(kCharTypeOff + 1 * 16, {0x12});
  w.Slot(kCharTypeOn + 2 * 16, {0x0F, 0x1B, 0x57, 0x01});
  w.Slot(kCharTypeOff + 2 * 16, {0x12, 0x1B, 0x57, 0x00});
  w.Slot(kCharTypeOn + 3 * 16, {0x1B, 0x57, 0x01});
  w.Slot(kCharTypeOff + 3 * 16, {0x1B, 0x57, 0x00});
  w.Slot(kLinesPerInchSlots + 0 * 8, {0x1B, 0x33, 0x24});
  w.Slot(kLinesPerInchSlots + 1 * 8, {0x1B, 0x33, 0xD8});
  w.Slot(kLinesPerInchSlots + 2 * 8, {0x1B, 0x33, 0x6C});
  w.Slot(kLinesPerInchSlots + 3 * 8, {0x1B, 0x33, 0x48});
  w.Slot(kLinesPerInchSlots + 4 * 8, {0x1B, 0x33, 0x36});
  w.Slot(kLinesPerInchSlots + 5 * 8, {0x1B, 0x33, 0x2B});
  w.Slot(kLinesPerInchSlots + 6 * 8, {0x1B, 0x33, 0x24});
  w.Slot(kLinesPerInchSlots + 7 * 8, {0x1B, 0x33, 0x1F});
  w.Slot(kLinesPerInchSlots + 8 * 8, {0x1B, 0x30});
  w.Slot(kLinesPerInchSlots + 9 * 8, {0x1B, 0x33, 0x18});
  w.Slot(kLinesPerInchSlots + 10 * 8, {0x1B, 0x33, 0x16});
  for (uint16_t i = 0; i < 128; ++i) t[kTranslation + i] = ' ';
  return t;
}

inline constexpr PrinterTable kBuiltInPrinterTable = MakeBuiltInPrinterTable();
static_assert(kBuiltInPrinterTable[printer_table::kFormsLengthValue] == 11);
static_assert(kBuiltInPrinterTable[printer_table::kLineSpacingValue] == 0x24);
static_assert(kBuiltInPrinterTable[printer_table::kInitialise] == 18);
static_assert(kBuiltInPrinterTable[kPrinterTableSize - 1] == ' ');

// ---------------------------------------------------------------------------

// at program start: $PRINTER.PRF in the root of the table drive replaces the
// built-in table when its signature and length are right; "Printer Table is
// INVALID, default used. Press any key." when they are not; nothing when
// there is no such file
void LoadPrinterTable(FilesContext& ed);
// the 8-character printer name of the table in force
std::string_view PrinterName(const FilesState& files);

// the modes record of the PRINTER MODES options
PrinterModes OptionModes(const FilesContext& ed);
// sends what puts the printer into the modes: the character type pair, the
// lines-per-inch or line-spacing sequence, and every mode on or off; the
// current modes become them
void ApplyModes(FilesContext& ed, const PrinterModes& modes);
// the current modes kept aside, then the defaults applied
void SaveAndApplyDefaultModes(FilesContext& ed);
void RestoreSavedModes(FilesContext& ed);
void ApplyDefaultModes(FilesContext& ed);
// one mode bit flipped, with its on or off sequence
void ToggleMode(FilesContext& ed, uint8_t bit);
// the type (1 to 6) switched on, or off again when it is the current one
void SetCharacterType(FilesContext& ed, uint8_t type);
// a lines-per-inch setting (0 to 10), spacing cleared
void SetLinesPerInch(FilesContext& ed, uint8_t index);
// a line spacing in printer units, lines-per-inch setting 0
void SetSpacing(FilesContext& ed, uint8_t units);

}  // namespace scrivon
