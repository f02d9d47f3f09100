// What printing keeps for the run: the printer table in force, the printer
// modes, the page geometry and position of a print run, the running
// headers and footers, the page-start snapshot and the graphic table.
#pragma once

#include <array>
#include <cstdint>

#include "files/printer_table.h"
#include "text/line_record.h"

namespace scrivon {

inline constexpr uint16_t kGraphicTableSize = 3200;
inline constexpr int kTitleColumns = 80;

// the printer-mode record: mode flags, graphic flags, character type (0-9),
// lines-per-inch setting (0-10) and line spacing in units (0 = none)
struct PrinterModes {
  uint8_t flags = 0;
  uint8_t graphic = 0;
  uint8_t char_type = 0;
  uint8_t lines_per_inch = 0;
  uint8_t spacing = 0;
  bool operator==(const PrinterModes&) const = default;
};

// one line of a running header or footer
struct TitleLine {
  uint16_t length = 0;
  // the page-number field: index of its first "#" and its width (0 to 5)
  uint16_t number_position = 0;
  uint16_t number_width = 0;
  std::array<uint8_t, kTitleColumns> text{};
  PrinterModes modes;
};

struct RunningTitle {
  static constexpr uint8_t kLine1 = 0x80;
  static constexpr uint8_t kLine2 = 0x40;
  static constexpr uint8_t kActive = 0x20;
  uint8_t flags = 0;
  // blank lines after the header or before the footer (0-10)
  uint8_t margin = 0;
  std::array<TitleLine, 2> lines{};

  bool Has(uint8_t flag) const { return (flags & flag) != 0; }
  bool Active() const { return Has(kActive); }
};

// what RESET goes back to
struct PageSnapshot {
  TextPos page_start_line{0};
  PrinterModes modes;
  RunningTitle header;
  RunningTitle footer;
};

// bits of PrintState::flags
namespace print_flag {
inline constexpr uint8_t kBoxLine = 0x01;           // a box-drawing character on this line
inline constexpr uint8_t kPageStartPending = 0x02;  // the first page is not begun yet
inline constexpr uint8_t kTagOnlyLine = 0x04;       // the line holds only tags and blanks
inline constexpr uint8_t kSkipping = 0x08;          // pages before the start page
inline constexpr uint8_t kFormsReady = 0x10;        // forms confirmed at the top of a page
inline constexpr uint8_t kPrinterReady = 0x20;      // the printer has been initialised
}  // namespace print_flag

enum class PrintControl : uint8_t { Running = 0, Stopped = 1, Cancelled = 2 };

// the characters collected by the G tag, printed as dot patterns
struct GraphicCollection {
  std::array<uint8_t, 256> bytes{};
  uint16_t count = 0;
  // line column of the first character collected
  uint16_t first_column = 0;
};

struct PrintState {
  PrinterTable table = kBuiltInPrinterTable;

  uint8_t copies_left = 1;
  uint16_t start_page = 0;
  uint16_t end_page = 65535;
  // the page being printed; 0 before the first page
  uint16_t page_number = 0;
  TextPos next_line{0};
  TextPos current_line{0};
  // bytes sent (or suppressed) for the current line so far
  uint16_t column_count = 0;
  // vertical positions in printer units
  uint16_t page_body = 0;
  uint16_t units_left = 0;
  uint16_t line_advance = 36;
  uint8_t flags = 0;
  PrintControl control = PrintControl::Running;
  uint8_t saved_key_set = 0;
  // tags take effect (set only while PRINT runs)
  bool printing_with_tags = false;
  // a page is being ended and begun: the margin and header lines it counts
  // never end a page of their own
  bool changing_page = false;
  // the line feed of the line just printed is being counted
  bool line_finished = false;

  RunningTitle header;
  RunningTitle footer;
  PageSnapshot snapshot;
  // the page number as digits from the front, zero bytes after them
  std::array<uint8_t, 5> page_number_text{};

  PrinterModes current;
  PrinterModes saved;
  PrinterModes defaults;

  std::array<uint8_t, kGraphicTableSize> GraphicTable{};
  // the identifying character of the table in the area; 0 = none
  uint8_t graphic_table_loaded = 0;
  GraphicCollection graphic;

  // the field the K tag's data is typed into
  LineRecord data_field;

  bool Has(uint8_t flag) const { return (flags & flag) != 0; }
  void Set(uint8_t flag) { flags = static_cast<uint8_t>(flags | flag); }
  void Clear(uint8_t flag) { flags = static_cast<uint8_t>(flags & ~flag); }
};

}  // namespace scrivon
