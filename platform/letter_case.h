// The case of the letters A to Z, byte by byte: DOS names, commands and the
// text fold only these, whatever the host's locale says of other bytes.
#pragma once

#include <cstdint>

namespace scrivon {

constexpr uint8_t ToUpperCase(uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}
constexpr uint8_t ToLowerCase(uint8_t c) {
  return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c - 'A' + 'a') : c;
}
constexpr char ToUpperCase(char c) {
  return static_cast<char>(ToUpperCase(static_cast<uint8_t>(c)));
}
constexpr char ToLowerCase(char c) {
  return static_cast<char>(ToLowerCase(static_cast<uint8_t>(c)));
}

constexpr void UpperCaseRange(uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i) bytes[i] = ToUpperCase(bytes[i]);
}
constexpr void LowerCaseRange(uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i) bytes[i] = ToLowerCase(bytes[i]);
}

}  // namespace scrivon
