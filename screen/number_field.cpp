/*
 * Writes a 16-bit number right-aligned into five cells, which 65535 just fills.
 */
#include "screen/number_field.h"

#include <algorithm>
#include <array>

namespace scrivon {

void FormatNumber5(uint16_t value, std::span<uint8_t, 5> field) {
  for (int i = 4; i >= 0; --i) {
    field[i] = static_cast<uint8_t>('0' + value % 10);
    value = static_cast<uint16_t>(value / 10);
  }
  // The last digit is never blanked, so 0 shows as four blanks and a 0.
  for (int i = 0; i < 4 && field[i] == '0'; ++i) field[i] = ' ';
}

void FormatNumber5(uint16_t value, std::span<char, 5> field) {
  std::array<uint8_t, 5> digits;
  FormatNumber5(value, digits);
  std::copy(digits.begin(), digits.end(), field.begin());
}

}  // namespace scrivon
