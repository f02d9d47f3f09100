// The bytes that bring a terminal from the screen it shows to the screen
// memory: rows that moved are scrolled by the terminal, changed cells are
// written with an attribute change only where the attribute changes, and
// the whole update goes out in one write. The escape sequences come from the
// terminal's description (terminfo), prepared once.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/char_table.h"
#include "platform/console.h"

namespace scrivon {

// how one PC attribute is shown
struct ShownAttribute {
  std::string full;        // from the normal rendition: reset, modes, colours
  std::string foreground;  // the colour alone, when the modes stay
  std::string background;
  int modes = 0;         // curses attribute bits
  int fg = -1, bg = -1;  // colour numbers; -1: the terminal's default
  bool invisible = false;
};

// the terminfo strings used, by their capability names
struct TerminalCapabilities {
  std::string cup, csr, indn, ind, rin, ri, clear, sgr0;
  int rows = kScreenRows;          // of the terminal, for the full scroll region
  int width = kScreenColumns;      // of the terminal
  bool last_cell_scrolls = false;  // writing the bottom right cell scrolls
};

class TerminalWriter {
 public:
  void Configure(const TerminalCapabilities& caps, const std::array<ShownAttribute, 256>& styles);
  // the terminal shows something else now: the next update clears it and
  // writes every cell
  void Invalidate() { known_ = false; }
  // the rows and columns of screen memory shown, from the top left; a
  // change is shown whole at the next update
  void SetSize(int height, int width);
  // the text's table: its bytes are drawn as its characters from the next
  // update on (a cell shown with a byte that changed meaning is drawn again)
  void SetTable(const CharTable& table);
  // appends to `out` what shows `cells` and puts the cursor at `cursor`
  // (a cell index row * kMaxScreenColumns + column; negative: anywhere)
  void Update(const ScreenMemory& cells, int cursor, std::string& out);

 private:
  void MoveTo(int row, int column, std::string& out);
  void SetAttribute(uint8_t attribute, std::string& out);
  // a run of rows the terminal can move into place: `length` rows from
  // `start`, shown `shift` rows further down, `gain` of them not in place
  struct Shift {
    int shift = 0;
    int start = 0;
    int length = 0;
    int gain = 0;
  };
  void Scroll(const ScreenMemory& cells, std::string& out);
  void MatchRows(const ScreenMemory& cells);
  Shift BestShift() const;
  // the rows top to bottom move up (or down) by n, in the terminal and in
  // the screen it is known to show
  void ShiftUp(int top, int bottom, int n, std::string& out);
  void ShiftDown(int top, int bottom, int n, std::string& out);
  // brings row r of the terminal to the row wanted, changed cells only
  void WriteRow(const ScreenMemory& cells, int r, std::string& out);
  bool RowEquals(const ScreenMemory& cells, int row, int shown_row) const;
  void HashRows(const ScreenMemory& cells);

  // a character's UTF-8 form
  static constexpr size_t kMostGlyphBytes = 4;
  struct Glyph {
    std::array<char, kMostGlyphBytes> bytes{};
    uint8_t size = 0;
  };

  static void SetGlyph(Glyph& glyph, std::string_view bytes);

  TerminalCapabilities caps_;
  std::array<ShownAttribute, 256> styles_{};
  std::array<Glyph, 256> glyphs_{};
  // the table the glyphs of its bytes come from, and which bytes those are
  CharTable table_;
  std::array<bool, 256> table_byte_{};
  int rows_ = kScreenRows;
  int columns_ = kScreenColumns;
  ScreenMemory shown_{};
  std::array<bool, kMaxScreenRows> row_known_{};
  bool known_ = false;
  // row hashes of the screen wanted and the screen shown, for Scroll, and
  // the rows shown that each row wanted equals
  std::array<uint64_t, kMaxScreenRows> want_hash_{};
  std::array<uint64_t, kMaxScreenRows> shown_hash_{};
  std::array<std::bitset<kMaxScreenRows>, kMaxScreenRows> matches_{};
  // cursor addresses made so far (tparm is slow), by cell
  std::array<std::string, kMaxScreenRows * kMaxScreenColumns> moves_{};
  // and scroll regions (by top and bottom row), scrolls up and down (by the
  // rows), the region of the whole terminal
  std::array<std::string, kMaxScreenRows * kMaxScreenRows> regions_{};
  std::array<std::string, 2 * kMaxScreenRows> shifts_{};
  std::string whole_region_;
  int attribute_ = -1;  // -1: not known
  int row_ = -1;
  int column_ = -1;  // -1: not known
};

}  // namespace scrivon
