// Numbers in the fixed fields of the screen's rows.
#pragma once

#include <cstdint>
#include <span>

namespace scrivon {

// five decimal digits, the leading zeros of the first four as blanks
void FormatNumber5(uint16_t value, std::span<uint8_t, 5> field);
void FormatNumber5(uint16_t value, std::span<char, 5> field);

}  // namespace scrivon
