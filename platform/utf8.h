// UTF-8 characters one at a time: the strict form (shortest encoding, no
// surrogates, nothing beyond U+10FFFF), as terminals send it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace scrivon {

struct Utf8Char {
  char32_t code = 0;
  uint8_t size = 0;  // its bytes, 1 to 4
};

// the rules of a well-formed sequence, byte by byte, for the decoders of
// keys and of files alike
namespace utf8 {

// the length of the sequence a byte begins, 0 when it begins none
constexpr uint8_t SequenceLength(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

constexpr bool Continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// whether p[i] may follow p[0..i) in a valid sequence (no overlong form, no
// surrogate, nothing above U+10FFFF)
constexpr bool MayFollow(const uint8_t* p, size_t i) {
  const uint8_t b = p[i];
  if (i == 1) {
    switch (p[0]) {
      case 0xE0: return b >= 0xA0 && b <= 0xBF;
      case 0xED: return b >= 0x80 && b <= 0x9F;
      case 0xF0: return b >= 0x90 && b <= 0xBF;
      case 0xF4: return b >= 0x80 && b <= 0x8F;
      default: break;
    }
  }
  return Continuation(b);
}

// the code point of the valid sequence of `length` bytes at p
constexpr char32_t CodePoint(const uint8_t* p, uint8_t length) {
  char32_t c = p[0] & (0x7F >> length);
  for (uint8_t i = 1; i < length; ++i) c = c << 6 | (p[i] & 0x3F);
  return c;
}

// the length of the valid sequence at p[0..available), 0 when there is none
constexpr uint8_t ValidSequence(const uint8_t* p, size_t available) {
  const uint8_t length = SequenceLength(p[0]);
  if (length == 0 || length > available) return 0;
  for (uint8_t i = 1; i < length; ++i) {
    if (!MayFollow(p, i)) return 0;
  }
  return length;
}

}  // namespace utf8

// the character at the start of `bytes`; nullopt when they do not start
// with a whole, well-formed one
constexpr std::optional<Utf8Char> DecodeUtf8(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  const uint8_t lead = bytes[0];
  if (lead < 0x80) return Utf8Char{lead, 1};
  const uint8_t size = utf8::ValidSequence(bytes.data(), bytes.size());
  if (size == 0) return std::nullopt;
  return Utf8Char{utf8::CodePoint(bytes.data(), size), size};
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
