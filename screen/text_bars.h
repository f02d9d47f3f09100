// The bars the screen draws as AttrEscape templates: the two that frame the
// text (START OF TEXT above the first line, END OF TEXT below the last) in
// the 72 text columns, and the full-width bar that sets a panel or the
// critical-error box apart from the rows above it.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "screen/attributes.h"

namespace scrivon {

inline constexpr int kBarColumn = 9;
inline constexpr int kBarCells = 72;

struct BarTemplate {
  std::array<char, 96> bytes{};
  size_t size = 0;
  constexpr std::string_view View() const { return {bytes.data(), size}; }
};

// 0xC6 and `left` double lines in attribute 1, the caption in attribute 5,
// `right` double lines and 0xB5 in attribute 1, then the line feed
constexpr BarTemplate MakeBarTemplate(int left, std::string_view caption, int right) {
  BarTemplate bar;
  auto put = [&bar](char c) { bar.bytes[bar.size++] = c; };
  auto attribute = [&put](uint8_t index) {
    put(kAttrEscape);
    put(static_cast<char>(index));
  };
  attribute(attr::kBright);
  put('\xC6');
  for (int i = 0; i < left; ++i) put('\xCD');
  attribute(attr::kEmphasis);
  for (char c : caption) put(c);
  attribute(attr::kBright);
  for (int i = 0; i < right; ++i) put('\xCD');
  put('\xB5');
  put(kTemplateEnd);
  return bar;
}

inline constexpr BarTemplate kStartOfTextBarBytes = MakeBarTemplate(28, " START OF TEXT ", 27);
inline constexpr BarTemplate kEndOfTextBarBytes = MakeBarTemplate(29, " END OF TEXT ", 28);
// six escape bytes and the line feed besides the cells
static_assert(kStartOfTextBarBytes.size == kBarCells + 7);
static_assert(kEndOfTextBarBytes.size == kBarCells + 7);

inline constexpr std::string_view kStartOfTextBarTemplate = kStartOfTextBarBytes.View();
inline constexpr std::string_view kEndOfTextBarTemplate = kEndOfTextBarBytes.View();

// 0xCC, 78 double lines and 0xB9 in attribute 1, then the line feed (the
// option screens draw theirs in attribute 0: options/option_screen.h)
inline constexpr std::string_view kBrightSeparatorBar =
    "\x1b\x01\xCC"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xB9\n";
static_assert(kBrightSeparatorBar.size() == 2 + 80 + 1);

}  // namespace scrivon
