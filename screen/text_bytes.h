// The bytes that shape text: the line feed that ends a line in the buffer,
// the carriage return a file may put before it, the tab, the blank, and the
// end mark that closes a file in the DOS format.
#pragma once

#include <cstdint>

namespace scrivon {

inline constexpr uint8_t kLineFeed = 0x0A;
inline constexpr uint8_t kCarriageReturn = 0x0D;
inline constexpr uint8_t kTab = 0x09;
inline constexpr uint8_t kBlank = 0x20;
inline constexpr uint8_t kEndMark = 0x1A;

}  // namespace scrivon
