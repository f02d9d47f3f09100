// Runs of bytes of one class at the front of a piece of memory, looked at
// sixteen bytes at a time where the machine has SSE2 and eight at a time
// otherwise: the plain stretches that reading and writing a file copy
// across at once.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace scrivon::byte_runs {

inline constexpr uint64_t kOnes = 0x0101010101010101u;
inline constexpr uint64_t kHigh = 0x8080808080808080u;

// the high bit of each byte of w below 0x20 (exact up to the first one)
constexpr uint64_t Controls(uint64_t w) { return (w - 0x20 * kOnes) & ~w & kHigh; }

// each class names the bytes outside it: a bit a byte of sixteen (SSE2), the
// high bit of each byte of eight, and one byte
struct Ascii {  // below 0x80
#if defined(__SSE2__)
  static unsigned Others(__m128i v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }
#endif
  static uint64_t Others(uint64_t w) { return w & kHigh; }
  static bool In(uint8_t b) { return b < 0x80; }
};

struct AsciiText {  // 0x20 to 0x7F
#if defined(__SSE2__)
  static unsigned Others(__m128i v) {
    // 0x20 to 0x7F are the bytes above 0x1F taken as signed
    const __m128i in = _mm_cmpgt_epi8(v, _mm_set1_epi8(0x1F));
    return ~static_cast<unsigned>(_mm_movemask_epi8(in)) & 0xFFFFu;
  }
#endif
  static uint64_t Others(uint64_t w) { return Controls(w) | (w & kHigh); }
  static bool In(uint8_t b) { return b >= 0x20 && b < 0x80; }
};

struct Printable {  // 0x20 to 0x7E
#if defined(__SSE2__)
  static unsigned Others(__m128i v) {
    const __m128i in = _mm_andnot_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)),
                                        _mm_cmpgt_epi8(v, _mm_set1_epi8(0x1F)));
    return ~static_cast<unsigned>(_mm_movemask_epi8(in)) & 0xFFFFu;
  }
#endif
  static uint64_t Others(uint64_t w) {
    const uint64_t d = w ^ (0x7F * kOnes);
    return Controls(w) | (w & kHigh) | ((d - kOnes) & ~d & kHigh);
  }
  static bool In(uint8_t b) { return b >= 0x20 && b < 0x7F; }
};

struct Cp437Text {  // 0x20 to 0xFE
#if defined(__SSE2__)
  static unsigned Others(__m128i v) {
    // 0x20 to 0xFE are the bytes whose distance above 0x20 is at most 0xDE
    const __m128i above = _mm_sub_epi8(v, _mm_set1_epi8(0x20));
    const __m128i in =
        _mm_cmpeq_epi8(_mm_min_epu8(above, _mm_set1_epi8(static_cast<char>(0xDE))), above);
    return ~static_cast<unsigned>(_mm_movemask_epi8(in)) & 0xFFFFu;
  }
#endif
  static uint64_t Others(uint64_t w) { return Controls(w) | ((~w - kOnes) & w & kHigh); }
  static bool In(uint8_t b) { return b >= 0x20 && b != 0xFF; }
};

// every byte but NUL, CR, 0x1A and 0xFF: the bytes that reading and writing
// give back as themselves wherever they stand
struct Unchanged {
#if defined(__SSE2__)
  static unsigned Others(__m128i v) {
    const __m128i hits =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()),
                                  _mm_cmpeq_epi8(v, _mm_set1_epi8(0x0D))),
                     _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x1A)),
                                  _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xFF)))));
    return static_cast<unsigned>(_mm_movemask_epi8(hits));
  }
#endif
  // the high bit of each byte of w that is `b` (exact up to the first one)
  static constexpr uint64_t Is(uint64_t w, uint8_t b) {
    const uint64_t x = w ^ (b * kOnes);
    return (x - kOnes) & ~x & kHigh;
  }
  static uint64_t Others(uint64_t w) {
    return Is(w, 0x00) | Is(w, 0x0D) | Is(w, 0x1A) | Is(w, 0xFF);
  }
  static bool In(uint8_t b) { return b != 0x00 && b != 0x0D && b != 0x1A && b != 0xFF; }
};

// the length of the run of bytes of the class at the front of p[0..n)
template <class Class>
size_t RunOf(const uint8_t* p, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  if (n >= 16) {
    const auto others = [p](size_t at) {
      return Class::Others(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)));
    };
    for (; i + 16 <= n; i += 16) {
      if (const unsigned o = others(i); o != 0) return i + std::countr_zero(o);
    }
    if (i == n) return n;
    // the last sixteen bytes, overlapping ones already looked at
    const unsigned o = others(n - 16);
    return o != 0 ? n - 16 + std::countr_zero(o) : n;
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= n; i += 8) {
      uint64_t w;
      std::memcpy(&w, p + i, sizeof w);
      if (const uint64_t o = Class::Others(w); o != 0) return i + std::countr_zero(o) / 8;
    }
  }
  while (i < n && Class::In(p[i])) ++i;
  return i;
}

}  // namespace scrivon::byte_runs
