// A plain account of how a file reads as UTF-8, apart from the editor's own
// code, for the tests and the fuzz target that hold the conversion to it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "files/text_encoding.h"
#include "platform/char_table.h"
#include "platform/char_width.h"
#include "platform/virtual_console.h"

namespace scrivon::model {

// the length of the valid sequence at s[i], 0 when none begins there, and
// its code point
inline size_t DecodeUtf8(const std::string& s, size_t i, char32_t& c) {
  const auto b = static_cast<uint8_t>(s[i]);
  const size_t length = b >= 0xC2 && b <= 0xDF   ? 2
                        : b >= 0xE0 && b <= 0xEF ? 3
                        : b >= 0xF0 && b <= 0xF4 ? 4
                                                 : 0;
  if (length == 0 || i + length > s.size()) return 0;
  c = b & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto n = static_cast<uint8_t>(s[i + k]);
    if ((n & 0xC0) != 0x80) return 0;
    c = c << 6 | (n & 0x3F);
  }
  const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

// the file up to its first 0x1A without NUL and CR, when it reads as UTF-8:
// valid there, and the text it reads as is written back as those bytes
inline std::optional<std::string> Utf8Reading(const std::string& file) {
  const std::string upto = file.substr(0, file.find('\x1a'));
  std::string text;
  std::string kept;
  for (size_t i = 0; i < upto.size();) {
    const auto b = static_cast<uint8_t>(upto[i]);
    if (b < 0x80) {
      if (b != 0 && b != '\r') {
        text += upto[i];
        kept += upto[i];
      }
      ++i;
      continue;
    }
    char32_t c = 0;
    const size_t length = DecodeUtf8(upto, i, c);
    if (length == 0) return std::nullopt;
    const std::optional<uint8_t> high = Cp437HighByte(c);
    text += high ? std::string(1, static_cast<char>(*high)) : upto.substr(i, length);
    kept += upto.substr(i, length);
    i += length;
  }
  std::string written(text.size() * kMostFileBytesPerTextByte, '\0');
  written.resize(WriteFileText(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                               reinterpret_cast<uint8_t*>(written.data())));
  if (written != kept) return std::nullopt;
  return kept;
}

// how a UTF-8 file reads with the text's own table
struct TableReading {
  std::string kept;  // the file's bytes that come back (NUL, CR and all from a 0x1A left out)
  CharTable table;
  bool keeps_sequences = false;
};

// the table a file's characters make: the characters that reading would
// keep, of one cell, the most frequent (ties by first appearance) on the
// bytes the file leaves free; of the characters without a count of their
// own only the first CharacterTally::kCounted distinct ones are counted
inline CharTable TableOf(const std::string& upto, bool& keeps_sequences) {
  struct Seen {
    char32_t c;
    size_t count;
    bool one_cell;
  };
  std::vector<Seen> seen;
  std::map<char32_t, size_t> where;
  uint32_t blocked = 0;
  bool uncounted = false;
  bool not_one_cell = false;
  size_t large = 0;  // distinct characters without a count of their own
  const auto block = [&](char32_t c) {
    for (size_t i = 0; i < kTableBytes.size(); ++i) {
      if (Cp437CodePoint(kTableBytes[i]) == c) blocked |= 1U << i;
    }
  };
  for (size_t i = 0; i < upto.size();) {
    const auto b = static_cast<uint8_t>(upto[i]);
    if (b < 0x80) {
      if (const std::optional<size_t> slot = TableSlot(b)) blocked |= 1U << *slot;
      ++i;
      continue;
    }
    char32_t c = 0;
    const size_t length = DecodeUtf8(upto, i, c);
    i += length;
    if (Cp437HighByte(c)) continue;
    block(c);
    if (!TakesOneCell(c)) not_one_cell = true;
    if (const auto it = where.find(c); it != where.end()) {
      ++seen[it->second].count;
    } else if (!CharacterTally::Small(c) && large == CharacterTally::kCounted) {
      if (TakesOneCell(c)) uncounted = true;
    } else {
      if (!CharacterTally::Small(c)) ++large;
      where[c] = seen.size();
      seen.push_back({c, 1, TakesOneCell(c)});
    }
  }
  std::vector<Seen> ranked;
  for (const Seen& s : seen) {
    if (s.one_cell) ranked.push_back(s);
  }
  // stable: ties keep the order of first appearance
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const Seen& a, const Seen& b) { return a.count > b.count; });
  CharTable table;
  table.blocked = blocked;
  size_t next = 0;
  size_t free = 0;
  for (size_t i = 0; i < kTableBytes.size(); ++i) {
    if ((blocked & (1U << i)) != 0) continue;
    ++free;
    if (next < ranked.size()) table.chars[i] = ranked[next++].c;
  }
  keeps_sequences = not_one_cell || uncounted || ranked.size() > free;
  return table;
}

// the file read as UTF-8 with its table, when it reads so: valid up to its
// first 0x1A, and the text it reads as, written back with the table, is
// those bytes without NUL and CR
inline std::optional<TableReading> Utf8ReadingWithTable(const std::string& file) {
  const std::string upto = file.substr(0, file.find('\x1a'));
  for (size_t i = 0; i < upto.size();) {
    char32_t c = 0;
    const size_t length = static_cast<uint8_t>(upto[i]) < 0x80 ? 1 : DecodeUtf8(upto, i, c);
    if (length == 0) return std::nullopt;
    i += length;
  }
  TableReading reading;
  reading.table = TableOf(upto, reading.keeps_sequences);
  std::string text;
  for (size_t i = 0; i < upto.size();) {
    const auto b = static_cast<uint8_t>(upto[i]);
    if (b < 0x80) {
      if (b != 0 && b != '\r') {
        text += upto[i];
        reading.kept += upto[i];
      }
      ++i;
      continue;
    }
    char32_t c = 0;
    const size_t length = DecodeUtf8(upto, i, c);
    std::optional<uint8_t> byte = Cp437HighByte(c);
    if (!byte) byte = reading.table.ByteOf(c);
    text += byte ? std::string(1, static_cast<char>(*byte)) : upto.substr(i, length);
    reading.kept += upto.substr(i, length);
    i += length;
  }
  std::string written(text.size() * kMostFileBytesPerTextByte, '\0');
  written.resize(WriteFileText(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                               reinterpret_cast<uint8_t*>(written.data()),
                               {&reading.table, reading.keeps_sequences}));
  if (written != reading.kept) return std::nullopt;
  return reading;
}

}  // namespace scrivon::model
