// A plain account of how a file reads as UTF-8, apart from the editor's own
// code, for the tests and the fuzz target that hold the conversion to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "files/text_encoding.h"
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

}  // namespace scrivon::model
