// What a printer gets for a character of the text's table: a code page 437
// printer has none of them, so each goes as its nearest plain form (’ as ',
// “ and ” as ", — and – as -, … as ..., © as (c), ą as a), and one with no
// such form as "?".
#pragma once

#include <cstdint>
#include <string_view>

namespace scrivon {

// the bytes printed for c, a character beyond code page 437; one to three
// code page 437 bytes, the first of which alone stands for it where a
// column takes one byte
std::string_view PrintedForm(char32_t c);

}  // namespace scrivon
