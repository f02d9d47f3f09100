// Words of a command line or of search and change arguments.
#pragma once

#include <cstdint>
#include <string_view>

namespace scrivon {

inline constexpr int kMaxWords = 8;

struct Word {
  uint8_t* start = nullptr;
  uint16_t length = 0;
  std::string_view view() const {
    return {reinterpret_cast<const char*>(start), static_cast<size_t>(length)};
  }
};

struct ParamList {
  uint16_t count = 0;
  Word words[kMaxWords] = {};
  // word i from 1 (the verb is word 1)
  const Word& operator[](int i) const { return words[i - 1]; }
};

}  // namespace scrivon
