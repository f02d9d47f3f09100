/*
 * Keeps the printer's modes and the table of sequences that switch them. The setters turn a mode,
 * character type or spacing into a slot offset for SendSlot, which takes the bytes from the table
 * in force. The current modes record is updated along with what is sent, and toggles and
 * ApplyModes read it to know what to switch off. LoadPrinterTable can replace the table as a
 * whole.
 */
#include "files/printer_table.h"

#include <array>
#include <cstring>

#include "files/files_context.h"
#include "files/graphic_table.h"
#include "files/print_state.h"
#include "files/printer_output.h"
#include "platform/dos.h"
#include "screen/messages.h"

namespace scrivon {
namespace {

using namespace std::literals;
namespace pt = printer_table;

constexpr Template kInvalidTable = "Printer Table is INVALID, default used. Press any key.\n"sv;
constexpr uint16_t kHeaderBytes = 18;

// the modes in the order they are sent, each with its on and off slot
struct ModeRow {
  uint8_t bit;
  uint16_t on;
  uint16_t off;
};
constexpr std::array<ModeRow, 7> kModeRows = {{
    {printer_mode::kBoldFace, pt::kBoldFaceOn, pt::kBoldFaceOff},
    {printer_mode::kUnidirect, pt::kUnidirectOn, pt::kUnidirectOff},
    {printer_mode::kAltCharSet, pt::kAltCharSetOn, pt::kAltCharSetOff},
    {printer_mode::kUnderline, pt::kUnderlineOn, pt::kUnderlineOff},
    {printer_mode::kSuperscript, pt::kSuperscriptOn, pt::kSuperscriptOff},
    {printer_mode::kSubscript, pt::kSubscriptOn, pt::kSubscriptOff},
    {printer_mode::kDoubleStrike, pt::kDoubleStrikeOn, pt::kDoubleStrikeOff},
}};

// Underline, superscript and subscript are left out, so a record made from the options has them
// off. kDoubleSpace has no row in kModeRows and sends no sequence.
constexpr uint8_t kOptionModeFlags = printer_mode::kDoubleSpace | printer_mode::kDoubleStrike |
                                     printer_mode::kBoldFace | printer_mode::kUnidirect |
                                     printer_mode::kAltCharSet;

PrintState& Print(FilesContext& ed) { return ed.files.print; }

void SendCharTypeOn(FilesContext& ed, uint8_t type) {
  // On and off slots alternate every 8 bytes, hence the stride of 16: type 2 goes on with the slot
  // at 272 + 32 = 304 and off with the one at 312.
  if (type < kCharTypesWithSlots) SendSlot(ed, static_cast<uint16_t>(pt::kCharTypeOn + 16 * type));
}

void SendCharTypeOff(FilesContext& ed, uint8_t type) {
  if (type < kCharTypesWithSlots) {
    SendSlot(ed, static_cast<uint16_t>(pt::kCharTypeOff + 16 * type));
  }
}

void SendLinesPerInch(FilesContext& ed, uint8_t index) {
  if (index < kLinesPerInchSettings) {
    SendSlot(ed, static_cast<uint16_t>(pt::kLinesPerInchSlots + 8 * index));
  }
}

void SendSpacing(FilesContext& ed, uint8_t units) {
  // The value lies inside the slot at 119, so it is put into the table before the slot is sent: 30
  // units with the built-in table go out as 0x1B 0x33 0x1E.
  Print(ed).table[pt::kLineSpacingValue] = units;
  SendSlot(ed, pt::kLineSpacing);
}

bool ValidHeader(const uint8_t* head) {
  // The length is stored low byte first, so 616 must stand there as 0x68 0x02.
  return std::memcmp(head, kPrinterTableSignature.data(), kPrinterTableSignature.size()) == 0 &&
         (head[pt::kLength] | head[pt::kLength + 1] << 8) == kPrinterTableSize;
}

}  // namespace

void LoadPrinterTable(FilesContext& ed) {
  if (!OpenTableInRoot(ed, "$PRINTER")) return;
  FileControlBlock& fcb = ed.files.Auxiliary().fcb;
  // read aside: only a whole table replaces the one in force
  PrinterTable image{};
  BlockRead read = ed.dos.RandomBlockRead(fcb, image.data(), kHeaderBytes);
  bool valid = read.count == kHeaderBytes && ValidHeader(image.data());
  if (valid) {
    // The header read moved the position on; the table is read again from its start so that image
    // holds all 616 bytes.
    fcb.random_record = 0;
    read = ed.dos.RandomBlockRead(fcb, image.data(), kPrinterTableSize);
    valid = read.count == kPrinterTableSize && ValidHeader(image.data());
  }
  CloseTableInRoot(ed);
  if (valid) {
    Print(ed).table = image;
  } else {
    AskReply(ed, kInvalidTable);
  }
}

std::string_view PrinterName(const FilesState& files) {
  const PrinterTable& t = files.print.table;
  return {reinterpret_cast<const char*>(t.data() + pt::kName), 8};
}

PrinterModes OptionModes(const FilesContext& ed) {
  const Profile& profile = ed.profile;
  PrinterModes modes;
  modes.flags = profile.Byte(profile_offset::kPrinterModes) & kOptionModeFlags;
  modes.graphic = profile.Byte(profile_offset::kPrinterGraphics);
  const uint8_t type = profile.Byte(profile_offset::kCharType);
  modes.char_type = type <= 9 ? type : 0;
  const uint8_t lines = profile.Byte(profile_offset::kLinesPerInch);
  modes.lines_per_inch = lines < kLinesPerInchSettings ? lines : 0;
  // Zero spacing makes ApplyModes send the lines-per-inch setting instead of a spacing.
  modes.spacing = 0;
  return modes;
}

void ApplyModes(FilesContext& ed, const PrinterModes& modes) {
  PrintState& p = Print(ed);
  // the target may be one of the records this changes
  const PrinterModes target = modes;
  // The old type goes off before the new one goes on. In the built-in table the other order would
  // undo it: from type 2 to 1, the off sequence starts with 0x12, which ends the condensed print
  // that 0x0F had just begun.
  SendCharTypeOff(ed, p.current.char_type);
  SendCharTypeOn(ed, target.char_type);
  p.current.char_type = target.char_type;
  if (target.spacing == 0) {
    SendLinesPerInch(ed, target.lines_per_inch);
  } else {
    SendSpacing(ed, target.spacing);
  }
  p.current.lines_per_inch = target.lines_per_inch;
  p.current.spacing = target.spacing;
  p.current.graphic = target.graphic;
  for (const ModeRow& row : kModeRows)
    SendSlot(ed, (target.flags & row.bit) != 0 ? row.on : row.off);
  p.current.flags = target.flags;
  // Comes last because it works from the current modes, which are complete only now.
  RecomputeLineAdvance(ed);
}

void SaveAndApplyDefaultModes(FilesContext& ed) {
  PrintState& p = Print(ed);
  // There is one saved record, so a second call before RestoreSavedModes overwrites the first.
  p.saved = p.current;
  ApplyModes(ed, p.defaults);
}

void RestoreSavedModes(FilesContext& ed) { ApplyModes(ed, Print(ed).saved); }

void ApplyDefaultModes(FilesContext& ed) { ApplyModes(ed, Print(ed).defaults); }

void ToggleMode(FilesContext& ed, uint8_t bit) {
  PrintState& p = Print(ed);
  for (const ModeRow& row : kModeRows) {
    // A bit without a row neither flips in the flags nor sends anything.
    if (row.bit != bit) continue;
    const bool on = (p.current.flags & bit) == 0;
    p.current.flags = static_cast<uint8_t>(on ? p.current.flags | bit : p.current.flags & ~bit);
    SendSlot(ed, on ? row.on : row.off);
  }
}

void SetCharacterType(FilesContext& ed, uint8_t type) {
  PrintState& p = Print(ed);
  if (p.current.char_type == type) {
    p.current.char_type = 0;
    SendCharTypeOff(ed, type);
  } else {
    p.current.char_type = type;
    SendCharTypeOn(ed, type);
  }
}

void SetLinesPerInch(FilesContext& ed, uint8_t index) {
  PrintState& p = Print(ed);
  if (index >= kLinesPerInchSettings) index = 0;
  p.current.lines_per_inch = index;
  // Cleared so that a later ApplyModes of this record, perhaps from the saved copy, picks the
  // lines-per-inch setting.
  p.current.spacing = 0;
  SendLinesPerInch(ed, index);
  RecomputeLineAdvance(ed);
}

void SetSpacing(FilesContext& ed, uint8_t units) {
  PrintState& p = Print(ed);
  p.current.spacing = units;
  p.current.lines_per_inch = 0;
  SendSpacing(ed, units);
  RecomputeLineAdvance(ed);
}

}  // namespace scrivon
