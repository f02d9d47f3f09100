// Whether a character takes one terminal cell by itself: not a control, not
// East Asian wide or full-width, not combining, not a format character. The
// ranges are coarse on purpose: a script whose letters mix with combining
// marks (the Indic ones, Thai, Tibetan, the right-to-left ones) and every
// character beyond the Basic Multilingual Plane count as not one cell, so a
// character is taken for one cell only where a terminal surely draws it so.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace scrivon {

namespace char_width {

struct Range {
  char32_t first;
  char32_t last;
};

// the characters of the Basic Multilingual Plane from U+0080 up that are
// not one cell, in order
inline constexpr std::array<Range, 62> kNotOneCell = {{
    {0x0080, 0x009F},  // C1 controls
    {0x00AD, 0x00AD},  // soft hyphen
    {0x0300, 0x036F},  // combining diacritical marks
    {0x0483, 0x0489},  // combining Cyrillic
    {0x0590, 0x08FF},  // Hebrew, Arabic, Syriac, Thaana, NKo and the like
    {0x0900, 0x0DFF},  // the Indic scripts
    {0x0E00, 0x0FFF},  // Thai, Lao, Tibetan
    {0x1000, 0x109F},  // Myanmar
    {0x1100, 0x11FF},  // Hangul Jamo
    {0x135D, 0x135F},  // Ethiopic combining marks
    {0x1700, 0x18AF},  // Philippine scripts, Khmer, Mongolian
    {0x1900, 0x1AFF},  // Limbu to the combining marks extended
    {0x1B00, 0x1CFF},  // Balinese to Vedic
    {0x1DC0, 0x1DFF},  // combining diacritical marks supplement
    {0x200B, 0x200F},  // zero-width and direction marks
    {0x2028, 0x202E},  // separators and embeddings
    {0x2060, 0x206F},  // invisible operators and isolates
    {0x20D0, 0x20FF},  // combining marks for symbols
    {0x231A, 0x231B},  // wide emoji among the symbols
    {0x2329, 0x232A}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0}, {0x23F3, 0x23F3}, {0x25FD, 0x25FE},
    {0x2614, 0x2615}, {0x2648, 0x2653}, {0x267F, 0x267F}, {0x2693, 0x2693}, {0x26A1, 0x26A1},
    {0x26AA, 0x26AB}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5}, {0x26CE, 0x26CE}, {0x26D4, 0x26D4},
    {0x26EA, 0x26EA}, {0x26F2, 0x26F3}, {0x26F5, 0x26F5}, {0x26FA, 0x26FA}, {0x26FD, 0x26FD},
    {0x2705, 0x2705}, {0x270A, 0x270B}, {0x2728, 0x2728}, {0x274C, 0x274C}, {0x274E, 0x274E},
    {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55}, {0x2CEF, 0x2CF1},  // combining Coptic
    {0x2D7F, 0x2D7F}, {0x2DE0, 0x2DFF},  // combining Cyrillic extended
    {0x2E80, 0xA4CF},                    // CJK, kana, Hangul compatibility, Yi
    {0xA66F, 0xA67F},                    // combining Cyrillic extended
    {0xA69E, 0xA6F1},                    // combining marks, Bamum
    {0xA800, 0xABFF},                    // Syloti Nagri to Meetei Mayek
    {0xAC00, 0xDFFF},                    // Hangul syllables and Jamo, surrogates
    {0xF900, 0xFAFF},                    // CJK compatibility ideographs
    {0xFB1D, 0xFFFF},                    // presentation forms, variation selectors, half and
                                         // full widths, specials
}};

}  // namespace char_width

// whether c (a character from U+0080 up) takes one terminal cell by itself
constexpr bool TakesOneCell(char32_t c) {
  if (c < 0x80) return c >= 0x20 && c != 0x7F;
  if (c > 0xFFFF) return false;
  size_t low = 0;
  size_t high = char_width::kNotOneCell.size();
  while (low < high) {
    const size_t mid = (low + high) / 2;
    if (char_width::kNotOneCell[mid].last < c) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low == char_width::kNotOneCell.size() || c < char_width::kNotOneCell[low].first;
}

}  // namespace scrivon
