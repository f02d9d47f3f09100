/*
 * Builds the bytes that change a terminal from the cells last sent to the cells now wanted,
 * keeping a copy of what was sent to compare with. An update sends at most a cursor move when
 * nothing differs; it clears a screen it does not know, and else may let the terminal scroll rows
 * that only moved before each row writes its remaining differences. Cursor, attribute and rows are
 * tracked as the terminal is believed to have them and are marked unknown where that is in doubt.
 * Configure has to come before the first update, as it loads the glyphs and sequences.
 */
#include "platform/terminal_writer.h"

#include <curses.h>
#include <term.h>

#include <algorithm>
#include <cstring>

#include "platform/utf8.h"
#include "platform/virtual_console.h"

namespace scrivon {
namespace {

// a move costs this many bytes, so a gap of unchanged cells shorter than it
// is written over rather than jumped
constexpr int kJump = 8;

void AppendParam(const std::string& cap, int a, int b, std::string& out) {
  if (cap.empty()) return;
  // tiparm answers from a buffer of its own that a later call overwrites, so the result is copied
  // at once; null adds nothing.
  if (const char* s = tiparm(cap.c_str(), a, b)) out += s;
}

// the same through `made`, which keeps the string once made (tparm is slow)
void AppendCached(std::string& made, const std::string& cap, int a, int b, std::string& out) {
  if (made.empty()) AppendParam(cap, a, b, made);
  out += made;
}

}  // namespace

void TerminalWriter::SetGlyph(Glyph& glyph, std::string_view bytes) {
  glyph.size = static_cast<uint8_t>(std::min(bytes.size(), glyph.bytes.size()));
  std::memcpy(glyph.bytes.data(), bytes.data(), glyph.size);
}

// New capabilities or styles put everything sent or cached in doubt: the next update redraws the
// whole screen, and the stored sequences are made again from the new strings.
void TerminalWriter::Configure(const TerminalCapabilities& caps,
                               const std::array<ShownAttribute, 256>& styles) {
  caps_ = caps;
  styles_ = styles;
  for (int c = 0; c < 256; ++c) {
    SetGlyph(glyphs_[c], Cp437Glyph(static_cast<uint8_t>(c)));
  }
  // the table's bytes take their characters again
  const CharTable table = table_;
  // SetTable skips slots equal to the table it holds. Emptying that one first makes it put back
  // the glyphs the loop above has just overwritten.
  table_ = CharTable{};
  table_byte_.fill(false);
  SetTable(table);
  known_ = false;
  for (std::string& move : moves_) move.clear();
  for (std::string& region : regions_) region.clear();
  for (std::string& shift : shifts_) shift.clear();
  whole_region_.clear();
}

void TerminalWriter::SetTable(const CharTable& table) {
  if (table.chars == table_.chars) return;
  for (size_t slot = 0; slot < kTableBytes.size(); ++slot) {
    if (table.chars[slot] == table_.chars[slot]) continue;
    const uint8_t byte = kTableBytes[slot];
    if (table.chars[slot] != 0) {
      std::array<uint8_t, kMostGlyphBytes> bytes{};
      const int size = EncodeUtf8(table.chars[slot], bytes);
      SetGlyph(glyphs_[byte],
               {reinterpret_cast<const char*>(bytes.data()), static_cast<size_t>(size)});
    } else {
      SetGlyph(glyphs_[byte], Cp437Glyph(byte));
    }
    table_byte_[byte] = table.chars[slot] != 0;
    // the rows showing the byte show it again
    for (int r = 0; r < rows_; ++r) {
      // Cells are compared by byte, so a row would look unchanged although a glyph in it is new.
      // Forgetting the row makes WriteRow send it whole, and one hit ends the scan.
      for (int c = 0; c < columns_ && row_known_[r]; ++c) {
        if (shown_[r * kMaxScreenColumns + c].character == byte) row_known_[r] = false;
      }
    }
  }
  table_ = table;
}

void TerminalWriter::SetSize(int height, int width) {
  height = std::clamp(height, 1, kMaxScreenRows);
  width = std::clamp(width, 1, kMaxScreenColumns);
  if (height == rows_ && width == columns_) return;
  rows_ = height;
  columns_ = width;
  known_ = false;
}

// Costs nothing when the cursor is already there. No cell matches a position of -1, so setting
// that forces the next move to be sent.
void TerminalWriter::MoveTo(int row, int column, std::string& out) {
  if (row == row_ && column == column_) return;
  std::string& move = moves_[row * kMaxScreenColumns + column];
  if (move.empty()) AppendParam(caps_.cup, row, column, move);
  out += move;
  row_ = row;
  column_ = column;
}

void TerminalWriter::SetAttribute(uint8_t attribute, std::string& out) {
  if (attribute == attribute_) return;
  const ShownAttribute& to = styles_[attribute];
  if (attribute_ >= 0) {
    const ShownAttribute& from = styles_[attribute_];
    // The short form needs equal modes and four explicit colours; a default colour (-1) is left to
    // the full string, which begins with a reset. Going from colours 7 on 4 to 3 on 4 sends the
    // foreground alone.
    if (from.modes == to.modes && from.fg >= 0 && from.bg >= 0 && to.fg >= 0 && to.bg >= 0) {
      if (from.fg != to.fg) out += to.foreground;
      if (from.bg != to.bg) out += to.background;
      attribute_ = attribute;
      return;
    }
  }
  out += to.full;
  attribute_ = attribute;
}

void TerminalWriter::HashRows(const ScreenMemory& cells) {
  // eight bytes of the row at a time: equal hashes are confirmed by the
  // cells themselves
  static_assert(sizeof(Cell) * 4 == sizeof(uint64_t));
  const size_t row_bytes = static_cast<size_t>(columns_) * sizeof(Cell);
  const auto hash = [row_bytes](const Cell* row) {
    uint64_t h = 1469598103934665603u;
    const auto* bytes = reinterpret_cast<const unsigned char*>(row);
    size_t at = 0;
    for (; at + sizeof(uint64_t) <= row_bytes; at += sizeof(uint64_t)) {
      uint64_t word;
      std::memcpy(&word, bytes + at, sizeof word);
      h = (h ^ word) * 1099511628211u;
      h ^= h >> 29;
    }
    for (; at < row_bytes; ++at) h = (h ^ bytes[at]) * 1099511628211u;
    return h;
  };
  for (int r = 0; r < rows_; ++r) {
    want_hash_[r] = hash(&cells[r * kMaxScreenColumns]);
    shown_hash_[r] = hash(&shown_[r * kMaxScreenColumns]);
  }
}

bool TerminalWriter::RowEquals(const ScreenMemory& cells, int row, int shown_row) const {
  // A row of unknown contents matches nothing. Unequal hashes settle the rest cheaply, and equal
  // ones are checked byte by byte, so a collision cannot scroll a wrong row in.
  return row_known_[shown_row] && want_hash_[row] == shown_hash_[shown_row] &&
         std::memcmp(&cells[row * kMaxScreenColumns], &shown_[shown_row * kMaxScreenColumns],
                     static_cast<size_t>(columns_) * sizeof(Cell)) == 0;
}

void TerminalWriter::MatchRows(const ScreenMemory& cells) {
  HashRows(cells);
  // the rows shown that each row wanted equals, a bit for each
  for (int r = 0; r < rows_; ++r) {
    matches_[r].reset();
    for (int from = 0; from < rows_; ++from) {
      if (RowEquals(cells, r, from)) matches_[r].set(static_cast<size_t>(from));
    }
  }
}

// A positive shift means that wanted row r is now shown at r + shift, so the contents have to move
// up. If the rows wanted at 0 to 22 are shown at 1 to 23 and none is in place, the result is shift
// 1, start 0, length 23, gain 23.
TerminalWriter::Shift TerminalWriter::BestShift() const {
  const auto equals = [this](int r, int from) {
    return matches_[r].test(static_cast<size_t>(from));
  };
  std::array<bool, kMaxScreenRows> in_place{};
  for (int r = 0; r < rows_; ++r) in_place[r] = equals(r, r);
  // the shift that puts the most rows in place that are not in place yet,
  // over one run of rows
  Shift best;
  for (int shift = -(rows_ - 1); shift < rows_; ++shift) {
    if (shift == 0) continue;
    if (shift > 0 ? caps_.indn.empty() && caps_.ind.empty()
                  : caps_.rin.empty() && caps_.ri.empty()) {
      continue;
    }
    int start = 0;
    int length = 0;
    int gain = 0;
    // The step past the last row is never the same, which closes a run that reaches the bottom.
    for (int r = 0; r <= rows_; ++r) {
      const int from = r + shift;
      const bool same = r < rows_ && from >= 0 && from < rows_ && equals(r, from);
      if (same) {
        if (length == 0) start = r;
        ++length;
        // A row that is right already, such as a blank one among blanks, keeps the run going but
        // earns nothing.
        if (!in_place[r]) ++gain;
        continue;
      }
      if (gain > best.gain) best = {shift, start, length, gain};
      length = 0;
      gain = 0;
    }
  }
  return best;
}

void TerminalWriter::ShiftUp(int top, int bottom, int n, std::string& out) {
  // The ind sequence scrolls the region only from its bottom row.
  MoveTo(bottom, 0, out);
  if (!caps_.indn.empty() && n > 1) {
    AppendCached(shifts_[n], caps_.indn, n, 0, out);
  } else {
    for (int i = 0; i < n; ++i) out += caps_.ind;
  }
  for (int r = top; r <= bottom - n; ++r) {
    std::memcpy(&shown_[r * kMaxScreenColumns], &shown_[(r + n) * kMaxScreenColumns],
                static_cast<size_t>(columns_) * sizeof(Cell));
    row_known_[r] = row_known_[r + n];
  }
  for (int r = bottom - n + 1; r <= bottom; ++r) row_known_[r] = false;
}

void TerminalWriter::ShiftDown(int top, int bottom, int n, std::string& out) {
  MoveTo(top, 0, out);
  if (!caps_.rin.empty() && n > 1) {
    // Scrolls down use the second half of the cache: n stays below kMaxScreenRows, so the two
    // directions cannot meet.
    AppendCached(shifts_[kMaxScreenRows + n], caps_.rin, n, 0, out);
  } else {
    for (int i = 0; i < n; ++i) out += caps_.ri;
  }
  // Rows move to higher numbers here, so the copy runs from the bottom up; otherwise a source row
  // would be overwritten before it is read.
  for (int r = bottom; r >= top + n; --r) {
    std::memcpy(&shown_[r * kMaxScreenColumns], &shown_[(r - n) * kMaxScreenColumns],
                static_cast<size_t>(columns_) * sizeof(Cell));
    row_known_[r] = row_known_[r - n];
  }
  for (int r = top; r < top + n; ++r) row_known_[r] = false;
}

void TerminalWriter::Scroll(const ScreenMemory& cells, std::string& out) {
  if (caps_.csr.empty()) return;
  MatchRows(cells);
  const Shift best = BestShift();
  if (best.gain < 3) return;
  const int n = best.shift > 0 ? best.shift : -best.shift;
  // the rows the terminal moves: the run and the rows it comes from
  const int top = best.shift > 0 ? best.start : best.start + best.shift;
  // With shift 2, start 3 and length 10 the region is rows 3 to 14. Shift -2 with start 5 gives
  // the same region, as the source rows then lie above the run.
  const int bottom =
      best.shift > 0 ? best.start + best.length - 1 + best.shift : best.start + best.length - 1;
  // Many terminals fill the rows a scroll opens with the current background, so the normal
  // rendition comes first.
  out += caps_.sgr0;
  attribute_ = -1;
  AppendCached(regions_[top * kMaxScreenRows + bottom], caps_.csr, top, bottom, out);
  // Setting a scroll region moves the cursor on common terminals, so its position is forgotten and
  // the next move is really sent.
  row_ = column_ = -1;
  if (best.shift > 0) {
    ShiftUp(top, bottom, n, out);
  } else {
    ShiftDown(top, bottom, n, out);
  }
  AppendCached(whole_region_, caps_.csr, 0, caps_.rows - 1, out);
  row_ = column_ = -1;
}

void TerminalWriter::WriteRow(const ScreenMemory& cells, int r, std::string& out) {
  const size_t row_bytes = static_cast<size_t>(columns_) * sizeof(Cell);
  const Cell* want = &cells[r * kMaxScreenColumns];
  Cell* have = &shown_[r * kMaxScreenColumns];
  const bool known = row_known_[r];
  int c = 0;
  int last = columns_ - 1;
  if (known) {
    if (std::memcmp(want, have, row_bytes) == 0) return;
    while (want[c] == have[c]) ++c;
    while (want[last] == have[last]) --last;
  }
  if (caps_.last_cell_scrolls && r == rows_ - 1 && last == columns_ - 1 && caps_.rows == rows_ &&
      caps_.width == columns_) {
    --last;
  }
  // the glyphs of cells written one after another in one attribute, sent
  // on in one piece
  char run[kMaxScreenColumns * kMostGlyphBytes];
  size_t run_size = 0;
  while (c <= last) {
    if (known && want[c] == have[c]) {
      // a gap of unchanged cells: jumped when that is shorter
      int gap = c;
      while (gap <= last && want[gap] == have[gap]) ++gap;
      // Five unchanged cells are sent again, ten are jumped. With the cursor elsewhere or unknown
      // a move is due anyway, so even a short gap is jumped.
      if (gap - c >= kJump || column_ < 0 || row_ != r) {
        c = gap;
        continue;
      }
    }
    const Cell cell = want[c];
    if (row_ != r || column_ != c || cell.attribute != attribute_) {
      out.append(run, run_size);
      run_size = 0;
      MoveTo(r, c, out);
      SetAttribute(cell.attribute, out);
    }
    const Glyph& glyph = styles_[cell.attribute].invisible ? glyphs_[' '] : glyphs_[cell.character];
    // all the glyph's room goes across; the size counts what is sent
    std::memcpy(run + run_size, glyph.bytes.data(), kMostGlyphBytes);
    run_size += glyph.size;
    have[c] = cell;
    ++c;
    // past the last column the terminal's cursor is where it wraps; after a
    // table character, which a terminal may take for a wide one, the next
    // cell is placed by a move
    column_ = c < caps_.width && !table_byte_[cell.character] ? column_ + 1 : -1;
  }
  out.append(run, run_size);
  row_known_[r] = true;
}

void TerminalWriter::Update(const ScreenMemory& cells, int cursor, std::string& out) {
  const size_t row_bytes = static_cast<size_t>(columns_) * sizeof(Cell);
  const auto row_same = [&](int r) {
    return std::memcmp(&cells[r * kMaxScreenColumns], &shown_[r * kMaxScreenColumns], row_bytes) ==
           0;
  };
  const auto move_cursor = [&] {
    if (cursor >= 0)
      MoveTo(std::min(cursor / kMaxScreenColumns, rows_ - 1),
             std::min(cursor % kMaxScreenColumns, columns_ - 1), out);
  };
  bool all_same = known_;
  for (int r = 0; r < rows_ && all_same; ++r) all_same = row_known_[r] && row_same(r);
  if (all_same) {
    // nothing new: at most the cursor moves
    move_cursor();
    return;
  }
  // The reset goes before the clear, since many terminals clear to the current background. With
  // attribute, cursor and rows all unknown, each WriteRow below works without comparing.
  if (!known_) {
    out += caps_.sgr0;
    out += caps_.clear;
    attribute_ = -1;
    row_ = column_ = -1;
    row_known_.fill(false);
    known_ = true;
  } else {
    // a scroll pays only where several rows changed
    int changed = 0;
    // The count stops at three because Scroll wants a gain of three, and only rows not in place
    // add to a gain.
    for (int r = 0; r < rows_ && changed < 3; ++r) {
      if (!row_known_[r] || !row_same(r)) ++changed;
    }
    if (changed >= 3) Scroll(cells, out);
  }
  // Rows the scroll put in place compare equal here and send nothing.
  for (int r = 0; r < rows_; ++r) WriteRow(cells, r, out);
  move_cursor();
}

}  // namespace scrivon
