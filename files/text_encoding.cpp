#include "files/text_encoding.h"

#include <array>
#include <bit>
#include <cstring>

#include "platform/virtual_console.h"

namespace scrivon {
namespace {

constexpr uint8_t kEndMark = 0x1A;
constexpr uint8_t kCarriageReturn = 0x0D;
// every glyph of 0x80..0xFE lies below this code point
constexpr char32_t kGlyphLimit = 0x2600;

// the byte from 0x80 to 0xFE for each code point below kGlyphLimit that is
// the glyph of one, else 0; and the UTF-8 form of each byte's glyph
struct GlyphTables {
  std::array<uint8_t, kGlyphLimit> high_byte{};
  std::array<std::array<uint8_t, 4>, 128> utf8{};  // length, then the bytes
  GlyphTables() {
    for (int b = 0x80; b < 0x100; ++b) {
      const char32_t c = Cp437CodePoint(static_cast<uint8_t>(b));
      if (b < 0xFF && c < kGlyphLimit) high_byte[c] = static_cast<uint8_t>(b);
      std::array<uint8_t, 4>& form = utf8[b - 0x80];
      if (c < 0x80) {
        form = {1, static_cast<uint8_t>(c), 0, 0};
      } else if (c < 0x800) {
        form = {2, static_cast<uint8_t>(0xC0 | c >> 6), static_cast<uint8_t>(0x80 | (c & 0x3F)), 0};
      } else {
        form = {3, static_cast<uint8_t>(0xE0 | c >> 12),
                static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F)),
                static_cast<uint8_t>(0x80 | (c & 0x3F))};
      }
    }
  }
};

const GlyphTables& Tables() {
  static const GlyphTables tables;
  return tables;
}

// the byte a character becomes in the text, 0 when it keeps its UTF-8 bytes
uint8_t HighByte(char32_t c) { return c < kGlyphLimit ? Tables().high_byte[c] : 0; }

// the length of the sequence a byte begins, 0 when it begins none
uint8_t SequenceLength(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool Continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// whether p[i] may follow p[0..i) in a valid sequence (no overlong form, no
// surrogate, nothing above U+10FFFF)
bool MayFollow(const uint8_t* p, size_t i) {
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

char32_t CodePoint(const uint8_t* p, uint8_t length) {
  char32_t c = p[0] & (0x7F >> length);
  for (uint8_t i = 1; i < length; ++i) c = c << 6 | (p[i] & 0x3F);
  return c;
}

// the length of the valid sequence at p[0..available), 0 when there is none
uint8_t ValidSequence(const uint8_t* p, size_t available) {
  const uint8_t length = SequenceLength(p[0]);
  if (length == 0 || length > available) return 0;
  for (uint8_t i = 1; i < length; ++i) {
    if (!MayFollow(p, i)) return 0;
  }
  return length;
}

// the length of the run of bytes below 0x80 at the front of p[0..n)
size_t AsciiRun(const uint8_t* p, size_t n) {
  size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= n; i += 8) {
      uint64_t w;
      std::memcpy(&w, p + i, sizeof w);
      const uint64_t high = w & 0x8080808080808080u;
      if (high != 0) return i + std::countr_zero(high) / 8;
    }
  }
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

}  // namespace

FileCharacter ReadFileCharacter(const uint8_t* p, size_t available) {
  const uint8_t length = SequenceLength(p[0]);
  if (length == 0) return {};
  for (uint8_t i = 1; i < length; ++i) {
    if (i == available) return {length, 0, true};
    if (!MayFollow(p, i)) return {};
  }
  return {length, HighByte(CodePoint(p, length)), false};
}

size_t WriteFileText(const uint8_t* text, size_t count, uint8_t* out) {
  const GlyphTables& tables = Tables();
  size_t i = 0;
  size_t placed = 0;
  while (i < count) {
    const size_t run = AsciiRun(text + i, count - i);
    std::memcpy(out + placed, text + i, run);
    i += run;
    placed += run;
    if (i == count) break;
    const uint8_t length = ValidSequence(text + i, count - i);
    if (length != 0 && HighByte(CodePoint(text + i, length)) == 0) {
      // a character that reading keeps as its UTF-8 bytes
      std::memcpy(out + placed, text + i, length);
      i += length;
      placed += length;
      continue;
    }
    const std::array<uint8_t, 4>& form = tables.utf8[text[i] - 0x80];
    std::memcpy(out + placed, form.data() + 1, form[0]);
    placed += form[0];
    ++i;
  }
  return placed;
}

void Utf8Survey::TextByte(uint8_t byte) {
  if (run_size_ != 0 && Continuation(byte)) {
    run_[run_size_++] = byte;
    if (run_size_ < run_needed_) return;
    // the writer would take these text bytes for one character it keeps
    // and write it, not their glyphs
    if (ValidSequence(run_, run_size_) == run_size_ && HighByte(CodePoint(run_, run_size_)) == 0)
      failed_ = true;
    run_size_ = 0;
    return;
  }
  run_size_ = 0;
  const uint8_t length = byte >= 0x80 ? SequenceLength(byte) : 0;
  if (length == 0) return;
  run_[0] = byte;
  run_size_ = 1;
  run_needed_ = length;
}

bool Utf8Survey::Character(const uint8_t* p, size_t available, size_t& used) {
  const FileCharacter c = ReadFileCharacter(p, available);
  if (c.cut) {
    used = available;
    std::memcpy(partial_, p, available);
    partial_size_ = static_cast<uint8_t>(available);
    return true;
  }
  if (c.byte == 0) {
    if (SequenceLength(p[0]) == 0 || c.length == 1) {
      failed_ = true;
      return false;
    }
    // kept as its bytes: a lead byte that no text byte before it continues
    run_size_ = 0;
  } else {
    TextByte(c.byte);
    if (failed_) return false;
  }
  used = c.length;
  return true;
}

bool Utf8Survey::Take(const uint8_t* bytes, size_t count) {
  if (failed_ || ended_) return false;
  size_t i = 0;
  if (partial_size_ != 0) {
    // the sequence cut by the end of the last piece, completed from this one
    uint8_t joined[8];
    const size_t before = partial_size_;
    const size_t more = count < 4 ? count : 4;
    std::memcpy(joined, partial_, before);
    std::memcpy(joined + before, bytes, more);
    partial_size_ = 0;
    size_t used = 0;
    if (!Character(joined, before + more, used)) return false;
    if (partial_size_ != 0) return true;  // still cut: this piece was tiny
    i = used - before;
  }
  while (i < count) {
    if (run_size_ == 0) {
      // bytes below 0x80 other than 0x1A change nothing while no run of
      // text bytes is pending
      if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t kOnes = 0x0101010101010101u;
        constexpr uint64_t kHigh = 0x8080808080808080u;
        while (i + 8 <= count) {
          uint64_t w;
          std::memcpy(&w, bytes + i, sizeof w);
          const uint64_t x = w ^ (kOnes * kEndMark);
          if (((w | ((x - kOnes) & ~x)) & kHigh) != 0) break;
          i += 8;
        }
        if (i == count) break;
      }
    }
    const uint8_t b = bytes[i];
    if (b < 0x80) {
      ++i;
      if (b == kEndMark) {
        ended_ = true;
        return false;
      }
      // NUL and CR never reach the text
      if (b != 0 && b != kCarriageReturn) run_size_ = 0;
      continue;
    }
    size_t used = 0;
    if (!Character(bytes + i, count - i, used)) return false;
    i += used;
  }
  return true;
}

bool Utf8Survey::Finish() {
  if (partial_size_ != 0) failed_ = true;
  return !failed_;
}

}  // namespace scrivon
