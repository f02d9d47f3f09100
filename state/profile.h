// The options record: every option, the tab stops, the input mask and the
// 36 data macros, kept as the byte image that a profile file holds.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace scrivon {

inline constexpr uint16_t kProfileSize = 1753;
inline constexpr uint16_t kProfileOptionsSize = 564;
inline constexpr int kDataMacroCount = 36;
inline constexpr int kDataMacroSize = 33;
inline constexpr int kDataMacroDataSize = 30;

// offsets of the fields in the record (and in a profile file)
namespace profile_offset {
inline constexpr uint16_t kFileOptions = 0;
inline constexpr uint16_t kEditOptions = 1;
inline constexpr uint16_t kVtScrollInc = 2;
inline constexpr uint16_t kHzScrollInc = 3;
inline constexpr uint16_t kLeftBound = 4;
inline constexpr uint16_t kRightBound = 5;
inline constexpr uint16_t kReserveKb = 6;      // 2 bytes
inline constexpr uint16_t kTabFillTable = 8;   // 254 bytes
inline constexpr uint16_t kMaskLength = 262;   // 2 bytes
inline constexpr uint16_t kMaskText = 264;     // 254 bytes
inline constexpr uint16_t kUnused518 = 518;    // 4 bytes
inline constexpr uint16_t kPrinterUnit = 522;  // 2 bytes
inline constexpr uint16_t kMacroCount = 526;   // 2 bytes
inline constexpr uint16_t kAudioLevel = 528;
inline constexpr uint16_t kLeftMargin = 529;
inline constexpr uint16_t kRightMargin = 530;
inline constexpr uint16_t kParaIndent = 531;
inline constexpr uint16_t kWriteVerify = 532;
inline constexpr uint16_t kBottomMargin = 533;
inline constexpr uint16_t kTopMargin = 534;
inline constexpr uint16_t kLinesPerPage = 535;
inline constexpr uint16_t kPrinterModes = 536;
inline constexpr uint16_t kPrinterGraphics = 537;
inline constexpr uint16_t kCharType = 538;
inline constexpr uint16_t kLinesPerInch = 539;
inline constexpr uint16_t kGraphicTable = 540;
inline constexpr uint16_t kFormsLength = 541;
inline constexpr uint16_t kFormatMode = 542;
inline constexpr uint16_t kMacros = 565;  // 36 x 33 bytes
}  // namespace profile_offset

// FileOptions bits
namespace file_option {
inline constexpr uint8_t kReadOnly = 0x80;
inline constexpr uint8_t kEditInPlace = 0x40;
inline constexpr uint8_t kBackupFile = 0x20;
inline constexpr uint8_t kReadInput = 0x10;
inline constexpr uint8_t kReCycle = 0x08;
}  // namespace file_option

// EditOptions bits
namespace edit_option {
inline constexpr uint8_t kUpperCase = 0x80;
inline constexpr uint8_t kExtendAscii = 0x40;
inline constexpr uint8_t kAutoIndent = 0x20;
inline constexpr uint8_t kMaskInput = 0x10;
inline constexpr uint8_t kAutoScroll = 0x08;
inline constexpr uint8_t kWordWrapping = 0x04;
inline constexpr uint8_t kDisableColor = 0x02;
inline constexpr uint8_t kAutoFormat = 0x01;
}  // namespace edit_option

// printer mode flags
namespace printer_mode {
inline constexpr uint8_t kDoubleSpace = 0x80;
inline constexpr uint8_t kDoubleStrike = 0x40;
inline constexpr uint8_t kBoldFace = 0x20;
inline constexpr uint8_t kUnidirect = 0x10;
inline constexpr uint8_t kAltCharSet = 0x08;
}  // namespace printer_mode

// Format Mode values
namespace format_mode {
inline constexpr uint8_t kNone = 0x08;
inline constexpr uint8_t kFill = 0x10;
inline constexpr uint8_t kJustify = 0x80;
inline constexpr uint8_t kCentre = 0x40;
}  // namespace format_mode

// DataMacro flags
namespace data_macro {
inline constexpr uint8_t kDefined = 0x80;
inline constexpr uint8_t kKindMask = 0x03;
inline constexpr uint8_t kPhrase = 1;
inline constexpr uint8_t kFileName = 2;
}  // namespace data_macro

// the record with its built-in defaults
std::array<uint8_t, kProfileSize> DefaultProfileImage();

struct Profile {
  std::array<uint8_t, kProfileSize> bytes = DefaultProfileImage();
  // any option, tab stop, mask or macro changed since the profile was read
  // or the option screens were entered
  bool OptionsModified = false;
  // the options part as it was when the option screens were first shown
  // (RESETP puts it back)
  std::array<uint8_t, kProfileOptionsSize> DefaultOptions{};

  uint8_t Byte(uint16_t offset) const { return bytes[offset]; }
  void SetByte(uint16_t offset, uint8_t value) { bytes[offset] = value; }
  uint16_t Word(uint16_t offset) const {
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
  }
  void SetWord(uint16_t offset, uint16_t value) {
    bytes[offset] = static_cast<uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
  }

  uint8_t FileOptions() const { return bytes[profile_offset::kFileOptions]; }
  uint8_t EditOptions() const { return bytes[profile_offset::kEditOptions]; }
  bool FileOption(uint8_t bit) const { return (FileOptions() & bit) != 0; }
  bool EditOption(uint8_t bit) const { return (EditOptions() & bit) != 0; }
  void SetFileOption(uint8_t bit, bool on) { SetBit(profile_offset::kFileOptions, bit, on); }
  void SetEditOption(uint8_t bit, bool on) { SetBit(profile_offset::kEditOptions, bit, on); }
  // the text may be looked at, not changed
  bool ReadOnly() const { return FileOption(file_option::kReadOnly); }

  uint8_t VtScrollInc() const { return bytes[profile_offset::kVtScrollInc]; }
  uint8_t HzScrollInc() const { return bytes[profile_offset::kHzScrollInc]; }
  uint8_t LeftBound() const { return bytes[profile_offset::kLeftBound]; }
  uint8_t RightBound() const { return bytes[profile_offset::kRightBound]; }
  uint16_t ReserveKb() const { return Word(profile_offset::kReserveKb); }
  uint8_t AudioLevel() const { return bytes[profile_offset::kAudioLevel]; }
  uint8_t LeftMargin() const { return bytes[profile_offset::kLeftMargin]; }
  uint8_t RightMargin() const { return bytes[profile_offset::kRightMargin]; }
  uint8_t ParaIndent() const { return bytes[profile_offset::kParaIndent]; }
  uint8_t WriteVerify() const { return bytes[profile_offset::kWriteVerify]; }
  uint16_t PrinterUnit() const { return Word(profile_offset::kPrinterUnit); }
  uint16_t MacroCount() const { return Word(profile_offset::kMacroCount); }
  uint8_t FormatMode() const { return bytes[profile_offset::kFormatMode]; }

  // the tab fill table: for each line column from 0, the fill positions
  // after a tab typed there
  std::span<uint8_t, 254> TabFillTable() {
    return std::span<uint8_t, 254>(bytes.data() + profile_offset::kTabFillTable, 254);
  }
  std::span<const uint8_t, 254> TabFillTable() const {
    return std::span<const uint8_t, 254>(bytes.data() + profile_offset::kTabFillTable, 254);
  }
  uint16_t MaskLength() const { return Word(profile_offset::kMaskLength); }
  std::span<uint8_t, 254> MaskText() {
    return std::span<uint8_t, 254>(bytes.data() + profile_offset::kMaskText, 254);
  }

  // data macro i: 0-25 for A-Z, 26-34 for 1-9, 35 for 0
  uint8_t* Macro(int i) { return bytes.data() + profile_offset::kMacros + i * kDataMacroSize; }
  const uint8_t* Macro(int i) const {
    return bytes.data() + profile_offset::kMacros + i * kDataMacroSize;
  }
  uint8_t MacroFlags(int i) const { return Macro(i)[0]; }
  uint16_t MacroLength(int i) const {
    return static_cast<uint16_t>(Macro(i)[1] | (Macro(i)[2] << 8));
  }
  const uint8_t* MacroData(int i) const { return Macro(i) + 3; }

 private:
  void SetBit(uint16_t offset, uint8_t bit, bool on) {
    bytes[offset] = static_cast<uint8_t>(on ? bytes[offset] | bit : bytes[offset] & ~bit);
  }
};

}  // namespace scrivon
