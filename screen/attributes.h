// The attribute indices that cells and templates name (the current display's
// attribute table turns them into attribute bytes), and the two bytes that
// shape an AttrEscape template.
#pragma once

#include <cstdint>

namespace scrivon {

// inside a template, this byte and an attribute index (0 to 7) switch the
// attribute; a line feed ends the template
inline constexpr char kAttrEscape = 0x1B;
inline constexpr char kTemplateEnd = 0x0A;

// indices into the attribute table
namespace attr {
inline constexpr uint8_t kNormal = 0;
inline constexpr uint8_t kBright = 1;
inline constexpr uint8_t kTag = 2;  // also option-screen titles
inline constexpr uint8_t kMacroField = 3;
inline constexpr uint8_t kMarginMarker = 4;
inline constexpr uint8_t kEmphasis = 5;
inline constexpr uint8_t kUnused = 6;
inline constexpr uint8_t kBlink = 7;
}  // namespace attr

}  // namespace scrivon
