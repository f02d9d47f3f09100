// The console: screen memory, cursor, keyboard, speaker and DOS standard
// input and output, as the editor's code sees them. Back ends (the terminal
// and the virtual console) only show and feed what this interface holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>

#include "platform/char_table.h"
#include "platform/stop_signals.h"

namespace scrivon {

// the adapter's own screen: 80 columns by 25 rows
inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
// the smallest screen the editor runs on (the 80 x 25 one without its last
// text row) and the largest it takes; a larger terminal shows the rest blank
inline constexpr int kMinScreenRows = 24;
inline constexpr int kMaxScreenRows = 100;
inline constexpr int kMaxScreenColumns = 262;

// one character cell of the adapter's screen memory
struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
  bool operator==(const Cell&) const = default;
};

// the cells of the largest screen, a row every kMaxScreenColumns cells
// whatever the size in use, so that a resize moves no cell
using ScreenMemory = std::array<Cell, kMaxScreenRows * kMaxScreenColumns>;

// what the BIOS keyboard service returns: character code (0 for extended
// keys) and scan code
struct KeyPress {
  uint8_t character = 0;
  uint8_t scan = 0;
  bool operator==(const KeyPress&) const = default;
};

// text that the keyboard hands over whole, in UTF-8: one typed character
// that code page 437 has no byte for, or a pasted block. It holds twice the
// largest text buffer, since no character or line end takes less than half
// its UTF-8 bytes in the text: more than that can never fit, and only
// `overflowed` is kept of it.
struct ConsoleText {
  static constexpr size_t kCapacity = 2 * 65536;
  std::array<uint8_t, kCapacity> bytes{};
  size_t size = 0;
  bool overflowed = false;

  void Clear() {
    size = 0;
    overflowed = false;
  }
  void Append(uint8_t b) {
    if (size < kCapacity) {
      bytes[size++] = b;
    } else {
      overflowed = true;
    }
  }
  void Append(std::span<const uint8_t> more) {
    for (uint8_t b : more) Append(b);
  }
  // appends the UTF-8 form of a code point
  void AppendCodePoint(char32_t c);
  std::span<const uint8_t> View() const { return {bytes.data(), size}; }
};

// bits of the keyboard's shift-state byte
namespace shift_state {
inline constexpr uint8_t kInsert = 0x80;
inline constexpr uint8_t kCapsLock = 0x40;
inline constexpr uint8_t kNumLock = 0x20;
inline constexpr uint8_t kScrollLock = 0x10;
}  // namespace shift_state

// BIOS video modes the editor knows
namespace video_mode {
inline constexpr uint8_t kMonochrome = 7;
inline constexpr uint8_t kBlackAndWhite80 = 2;
inline constexpr uint8_t kColour80 = 3;
}  // namespace video_mode

// thrown out of a key read when no key can ever come (headless keys ran out,
// or the harness shut the program down); program entry catches it and ends
// the run with exit status 3
struct KeysRanOut : std::runtime_error {
  KeysRanOut() : std::runtime_error("keys ran out") {}
};

// thrown out of a key read after SIGTERM, SIGHUP or SIGINT, or when the
// terminal has gone away (its read failed: reported as SIGHUP); every later
// key read throws it again. It is a KeysRanOut, so a caller that does not
// look for it still ends the run and gives the terminal back
struct TerminalSignalled : KeysRanOut {
  explicit TerminalSignalled(int signal) : signal_number(signal) {}
  int signal_number;
};

class Console {
 public:
  virtual ~Console() = default;

  // video: the BIOS mode and column count in use; a mode switch changes what
  // the adapter shows but never the cells already written
  virtual uint8_t VideoMode() const { return video_mode_; }
  virtual int ColumnsPerRow() const { return columns_; }
  // the screen in use, rows by columns (at most the largest taken); the
  // count of size changes tells the editor when to lay its screen out again
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  uint32_t SizeChanges() const { return size_changes_; }
  // a full screen keeps the 25-row layout at the top left; on a 24-row
  // screen its row 25 is shown on row 24 and its row 24 not at all
  void SetFullScreen(bool full) { full_screen_ = full; }
  bool FullScreen() const { return full_screen_; }
  // the row of screen memory shown on screen row row0 (both from 0)
  int ShownRow(int row0) const {
    return full_screen_ && rows_ < kScreenRows && row0 == rows_ - 1 ? kScreenRows - 1 : row0;
  }
  virtual bool SetVideoMode(uint8_t mode);
  // whether the memory of the other adapter answers (a second display)
  virtual bool AdapterPresent(bool monochrome) const;
  // SCRIVON_DISPLAY: mono, bw and color force the adapter and mode, dual
  // adds the second adapter; any other value keeps the display as it is
  void UseDisplaySetting(std::string_view setting);
  uint16_t EquipmentWord() const { return equipment_word_; }
  void SetEquipmentWord(uint16_t word) { equipment_word_ = word; }

  ScreenMemory& Cells() { return cells_; }
  const ScreenMemory& Cells() const { return cells_; }
  Cell& At(int row0, int column0) { return cells_[row0 * kMaxScreenColumns + column0]; }
  const Cell& At(int row0, int column0) const { return cells_[row0 * kMaxScreenColumns + column0]; }

  // hardware cursor: row and column (0-based), or as a cell index row *
  // Columns() + column, and the scan lines of its shape; a start line beyond
  // the character height hides it
  void SetCursorAt(int row0, int column0) {
    cursor_row_ = row0;
    cursor_column_ = column0;
  }
  void SetCursorPosition(int cell_index) {
    SetCursorAt(cell_index / columns_, cell_index % columns_);
  }
  int CursorPosition() const { return cursor_row_ * columns_ + cursor_column_; }
  int CursorRow() const { return cursor_row_; }
  int CursorColumn() const { return cursor_column_; }
  void SetCursorShape(uint8_t start, uint8_t end) {
    cursor_start_ = start;
    cursor_end_ = end;
  }
  uint8_t CursorStart() const { return cursor_start_; }
  uint8_t CursorEnd() const { return cursor_end_; }
  // the character height of the current mode: 14 scan lines on monochrome,
  // 8 on colour
  int CharacterHeight() const { return video_mode_ == video_mode::kMonochrome ? 14 : 8; }
  bool CursorHidden() const { return cursor_start_ >= CharacterHeight(); }

  // keyboard: ReadKey waits (and shows the screen first); KeyAvailable never
  // waits
  virtual bool KeyAvailable() = 0;
  virtual KeyPress ReadKey() = 0;
  // waits until a key is waiting (true) or the toggles have changed without
  // one (false), so that the keyboard layer can show them while it waits
  virtual bool WaitForKeyOrToggle() = 0;
  // drops every key waiting at the keyboard
  virtual void DiscardTypeAhead() = 0;
  uint8_t ShiftState() const { return shift_state_; }
  // the text of the last key read with the scan code scan::kTypedText or
  // scan::kPastedText; valid until the next key is read
  const ConsoleText& KeyText() const { return key_text_; }
  void ClearShiftBits(uint8_t bits) { shift_state_ &= static_cast<uint8_t>(~bits); }

  // DOS standard input: the next byte, waiting for it; nullopt at its end
  virtual std::optional<uint8_t> ReadStandardInput() = 0;
  // DOS standard output (sign-on and fatal messages)
  virtual void WriteStandardOutput(std::string_view text) = 0;

  // speaker: 1,193,182 Hz / divisor for units of about 58 ms
  virtual void Tone(uint16_t divisor, uint8_t units) = 0;
  virtual void Pause(int milliseconds) = 0;

  // the program is about to leave: give the terminal back
  virtual void Shutdown() {}

  // the stop asked for by SIGTERM, SIGHUP or SIGINT (or SIGHUP for a
  // terminal that went away), or 0; the long transfers look at it between
  // lines, the key reads throw TerminalSignalled for it
  virtual int StopSignal() { return CaughtStopSignal(); }

  // the text's table, which the back ends draw its bytes from (as the
  // characters it gives them) while the editor runs; nullptr when the
  // editor goes, which keeps a copy of the last one for a look at the screen
  // it left
  void ShowTable(const CharTable* table) {
    if (table == nullptr && table_ != nullptr) kept_table_ = *table_;
    table_ = table;
  }
  const CharTable& Table() const { return table_ != nullptr ? *table_ : kept_table_; }

 protected:
  // the back ends' keyboard flips these as the PC keyboard did
  void ToggleShiftBits(uint8_t bits) { shift_state_ ^= bits; }
  // the back end's screen took this size (clamped to the smallest and the
  // largest screen)
  void SetSize(int height, int width);

  ScreenMemory cells_{};
  ConsoleText key_text_;
  uint8_t video_mode_ = video_mode::kColour80;
  bool second_adapter_ = false;
  uint16_t equipment_word_ = 0x0020;
  int rows_ = kScreenRows;
  int columns_ = kScreenColumns;
  uint32_t size_changes_ = 0;
  bool full_screen_ = false;
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  uint8_t cursor_start_ = 6;
  uint8_t cursor_end_ = 7;
  uint8_t shift_state_ = 0;
  const CharTable* table_ = nullptr;
  CharTable kept_table_;
};

}  // namespace scrivon
