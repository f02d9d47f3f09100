// UTF-8 characters one at a time: the strict form (shortest encoding, no
// surrogates, nothing beyond U+10FFFF), as terminals send it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace scrivon {

struct Utf8Char {
  char32_t code = 0;
  uint8_t size = 0;  // its bytes, 1 to 4
};

// the character at the start of `bytes`; nullopt when they do not start
// with a whole, well-formed one
constexpr std::optional<Utf8Char> DecodeUtf8(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  const uint8_t lead = bytes[0];
  if (lead < 0x80) return Utf8Char{lead, 1};
  int size = 0;
  char32_t code = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
    code = lead & 0x1F;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    code = lead & 0x0F;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    code = lead & 0x07;
    least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (bytes.size() < static_cast<size_t>(size)) return std::nullopt;
  for (int i = 1; i < size; ++i) {
    const uint8_t b = bytes[static_cast<size_t>(i)];
    if ((b & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (b & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  return Utf8Char{code, static_cast<uint8_t>(size)};
}

// writes the UTF-8 form of c (at most U+10FFFF) to out; its size
constexpr int EncodeUtf8(char32_t c, std::span<uint8_t, 4> out) {
  if (c < 0x80) {
    out[0] = static_cast<uint8_t>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
    out[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
    out[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<uint8_t>(0xF0 | ((c >> 18) & 0x07));
  out[1] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<uint8_t>(0x80 | (c & 0x3F));
  return 4;
}

}  // namespace scrivon
