// The text's own characters: up to nineteen characters beyond code page 437
// that a UTF-8 text shows in one cell each, on the control-glyph bytes that
// no screen template uses. The table belongs to the text (it is made when
// the input is read and grows as characters come in), and the console reads
// it to draw those bytes: because no table byte is one of the screen's own
// glyphs, a cell's byte alone says what to draw.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace scrivon {

// the bytes a table may give, in the order it gives them
inline constexpr std::array<uint8_t, 19> kTableBytes = {0x01, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                                                        0x0B, 0x0E, 0x0F, 0x12, 0x13, 0x15, 0x16,
                                                        0x1C, 0x1D, 0x1E, 0x1F, 0x7F};

// the slot of `byte` in kTableBytes, or none
inline std::optional<size_t> TableSlot(uint8_t byte) {
  for (size_t i = 0; i < kTableBytes.size(); ++i) {
    if (kTableBytes[i] == byte) return i;
  }
  return std::nullopt;
}

struct CharTable {
  // the character of kTableBytes[i]; 0 while the byte is not given
  std::array<char32_t, kTableBytes.size()> chars{};
  // slots whose byte is not free: the text holds the byte itself or its
  // glyph's character (bit i for kTableBytes[i])
  uint32_t blocked = 0;

  // the character drawn for `byte`, or 0 when the byte is none of the table's
  char32_t CharacterOf(uint8_t byte) const {
    const std::optional<size_t> slot = TableSlot(byte);
    return slot ? chars[*slot] : 0;
  }
  // the byte of `c`, or none
  std::optional<uint8_t> ByteOf(char32_t c) const {
    if (c == 0) return std::nullopt;
    for (size_t i = 0; i < chars.size(); ++i) {
      if (chars[i] == c) return kTableBytes[i];
    }
    return std::nullopt;
  }
  // gives `c` the next free byte (a byte never changes meaning); none when
  // every free byte is taken
  std::optional<uint8_t> Add(char32_t c) {
    if (const std::optional<uint8_t> known = ByteOf(c)) return known;
    for (size_t i = 0; i < chars.size(); ++i) {
      if (chars[i] == 0 && (blocked & (1U << i)) == 0) {
        chars[i] = c;
        return kTableBytes[i];
      }
    }
    return std::nullopt;
  }
  bool Empty() const {
    for (const char32_t c : chars) {
      if (c != 0) return false;
    }
    return true;
  }
  void Clear() { *this = CharTable{}; }
};

// whether any of `bytes` is one of the table's bytes (a character of it)
inline bool HoldsTableByte(const CharTable& table, std::span<const uint8_t> bytes) {
  for (const uint8_t b : bytes) {
    if (table.CharacterOf(b) != 0) return true;
  }
  return false;
}

}  // namespace scrivon
