#include "platform/terminal_writer.h"

#include <curses.h>
#include <term.h>

#include <algorithm>
#include <cstring>

#include "platform/virtual_console.h"

namespace scrivon {
namespace {

// a move costs this many bytes, so a gap of unchanged cells shorter than it
// is written over rather than jumped
constexpr int kJump = 8;

void AppendParam(const std::string& cap, int a, int b, std::string& out) {
  if (cap.empty()) return;
  if (const char* s = tiparm(cap.c_str(), a, b)) out += s;
}

}  // namespace

void TerminalWriter::Configure(const TerminalCapabilities& caps,
                               const std::array<ShownAttribute, 256>& styles) {
  caps_ = caps;
  styles_ = styles;
  for (int c = 0; c < 256; ++c) {
    glyphs_[c] = Cp437Glyph(static_cast<uint8_t>(c));
  }
  known_ = false;
  for (std::string& move : moves_) move.clear();
}

void TerminalWriter::MoveTo(int row, int column, std::string& out) {
  if (row == row_ && column == column_) return;
  std::string& move = moves_[row * kScreenColumns + column];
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
  const auto hash = [](const Cell* row) {
    uint64_t h = 1469598103934665603u;
    for (int c = 0; c < kScreenColumns; ++c) {
      h = (h ^ (static_cast<uint64_t>(row[c].character) << 8 | row[c].attribute)) * 1099511628211u;
    }
    return h;
  };
  for (int r = 0; r < kScreenRows; ++r) {
    want_hash_[r] = hash(&cells[r * kScreenColumns]);
    shown_hash_[r] = hash(&shown_[r * kScreenColumns]);
  }
}

bool TerminalWriter::RowEquals(const ScreenMemory& cells, int row, int shown_row) const {
  return row_known_[shown_row] && want_hash_[row] == shown_hash_[shown_row] &&
         std::memcmp(&cells[row * kScreenColumns], &shown_[shown_row * kScreenColumns],
                     kScreenColumns * sizeof(Cell)) == 0;
}

void TerminalWriter::Scroll(const ScreenMemory& cells, std::string& out) {
  if (caps_.csr.empty()) return;
  HashRows(cells);
  std::array<bool, kScreenRows> in_place{};
  for (int r = 0; r < kScreenRows; ++r) in_place[r] = RowEquals(cells, r, r);
  // the shift that puts the most rows in place that are not in place yet,
  // over one run of rows
  int best_shift = 0;
  int best_start = 0;
  int best_length = 0;
  int best_gain = 0;
  for (int shift = -(kScreenRows - 1); shift < kScreenRows; ++shift) {
    if (shift == 0) continue;
    if (shift > 0 ? caps_.indn.empty() && caps_.ind.empty()
                  : caps_.rin.empty() && caps_.ri.empty()) {
      continue;
    }
    int start = 0;
    int length = 0;
    int gain = 0;
    for (int r = 0; r <= kScreenRows; ++r) {
      const int from = r + shift;
      const bool same =
          r < kScreenRows && from >= 0 && from < kScreenRows && RowEquals(cells, r, from);
      if (same) {
        if (length == 0) start = r;
        ++length;
        if (!in_place[r]) ++gain;
        continue;
      }
      if (gain > best_gain) {
        best_gain = gain;
        best_shift = shift;
        best_start = start;
        best_length = length;
      }
      length = 0;
      gain = 0;
    }
  }
  if (best_gain < 3) return;
  const int n = best_shift > 0 ? best_shift : -best_shift;
  // the rows the terminal moves: the run and the rows it comes from
  const int top = best_shift > 0 ? best_start : best_start + best_shift;
  const int bottom =
      best_shift > 0 ? best_start + best_length - 1 + best_shift : best_start + best_length - 1;
  out += caps_.sgr0;
  attribute_ = -1;
  AppendParam(caps_.csr, top, bottom, out);
  row_ = column_ = -1;
  if (best_shift > 0) {
    MoveTo(bottom, 0, out);
    if (!caps_.indn.empty() && n > 1) {
      AppendParam(caps_.indn, n, 0, out);
    } else {
      for (int i = 0; i < n; ++i) out += caps_.ind;
    }
    for (int r = top; r <= bottom - n; ++r) {
      std::memcpy(&shown_[r * kScreenColumns], &shown_[(r + n) * kScreenColumns],
                  kScreenColumns * sizeof(Cell));
      row_known_[r] = row_known_[r + n];
    }
    for (int r = bottom - n + 1; r <= bottom; ++r) row_known_[r] = false;
  } else {
    MoveTo(top, 0, out);
    if (!caps_.rin.empty() && n > 1) {
      AppendParam(caps_.rin, n, 0, out);
    } else {
      for (int i = 0; i < n; ++i) out += caps_.ri;
    }
    for (int r = bottom; r >= top + n; --r) {
      std::memcpy(&shown_[r * kScreenColumns], &shown_[(r - n) * kScreenColumns],
                  kScreenColumns * sizeof(Cell));
      row_known_[r] = row_known_[r - n];
    }
    for (int r = top; r < top + n; ++r) row_known_[r] = false;
  }
  AppendParam(caps_.csr, 0, caps_.rows - 1, out);
  row_ = column_ = -1;
}

void TerminalWriter::Update(const ScreenMemory& cells, int cursor, std::string& out) {
  const bool all_known =
      known_ && std::find(row_known_.begin(), row_known_.end(), false) == row_known_.end();
  if (all_known && std::memcmp(cells.data(), shown_.data(), sizeof cells) == 0) {
    // nothing new: at most the cursor moves
    if (cursor >= 0) MoveTo(cursor / kScreenColumns, cursor % kScreenColumns, out);
    return;
  }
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
    for (int r = 0; r < kScreenRows && changed < 3; ++r) {
      if (!row_known_[r] || std::memcmp(&cells[r * kScreenColumns], &shown_[r * kScreenColumns],
                                        kScreenColumns * sizeof(Cell)) != 0) {
        ++changed;
      }
    }
    if (changed >= 3) Scroll(cells, out);
  }
  for (int r = 0; r < kScreenRows; ++r) {
    const Cell* want = &cells[r * kScreenColumns];
    Cell* have = &shown_[r * kScreenColumns];
    const bool known = row_known_[r];
    int c = 0;
    int last = kScreenColumns - 1;
    if (known) {
      while (c < kScreenColumns && want[c] == have[c]) ++c;
      if (c == kScreenColumns) continue;
      while (want[last] == have[last]) --last;
    }
    if (caps_.last_cell_scrolls && r == kScreenRows - 1 && last == kScreenColumns - 1 &&
        caps_.rows == kScreenRows) {
      --last;
    }
    while (c <= last) {
      if (known && want[c] == have[c]) {
        // a gap of unchanged cells: jumped when that is shorter
        int gap = c;
        while (gap <= last && want[gap] == have[gap]) ++gap;
        if (gap - c >= kJump || column_ < 0 || row_ != r) {
          c = gap;
          continue;
        }
      }
      MoveTo(r, c, out);
      const Cell cell = want[c];
      SetAttribute(cell.attribute, out);
      out += styles_[cell.attribute].invisible ? std::string_view(" ")
                                               : std::string_view(glyphs_[cell.character]);
      have[c] = cell;
      ++c;
      // past the last column the terminal's cursor is where it wraps
      column_ = c < kScreenColumns ? column_ + 1 : -1;
    }
    row_known_[r] = true;
  }
  if (cursor >= 0) MoveTo(cursor / kScreenColumns, cursor % kScreenColumns, out);
}

}  // namespace scrivon
