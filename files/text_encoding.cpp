#include "files/text_encoding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "files/byte_runs.h"
#include "platform/char_width.h"
#include "platform/utf8.h"
#include "platform/virtual_console.h"
#include "screen/text_bytes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace scrivon {
namespace {

// every glyph of 0x80..0xFE lies below this code point
constexpr char32_t kGlyphLimit = 0x2600;

// the byte from 0x80 to 0xFE for each code point below kGlyphLimit that is
// the glyph of one, else 0; and the UTF-8 form of each byte's glyph
struct GlyphTables {
  std::array<uint8_t, kGlyphLimit> high_byte{};
  std::array<std::array<uint8_t, 4>, 128> utf8{};  // length, then the bytes
  // the glyph of each table byte: a text holding it cannot give the byte
  std::array<char32_t, kTableBytes.size()> table_glyphs{};
  GlyphTables() {
    for (size_t i = 0; i < kTableBytes.size(); ++i)
      table_glyphs[i] = Cp437CodePoint(kTableBytes[i]);
    for (int b = 0x80; b < 0x100; ++b) {
      const char32_t c = Cp437CodePoint(static_cast<uint8_t>(b));
      if (b < 0xFF && c < kGlyphLimit) high_byte[c] = static_cast<uint8_t>(b);
      std::array<uint8_t, 4>& form = utf8[b - 0x80];
      std::array<uint8_t, 4> bytes{};
      form[0] = static_cast<uint8_t>(EncodeUtf8(c, bytes));
      std::copy_n(bytes.begin(), form[0], form.begin() + 1);
    }
  }
};

const GlyphTables& Tables() {
  static const GlyphTables tables;
  return tables;
}

// the byte a character becomes in the text, 0 when it keeps its UTF-8 bytes
uint8_t HighByte(const GlyphTables& tables, char32_t c) {
  return c < kGlyphLimit ? tables.high_byte[c] : 0;
}
uint8_t HighByte(char32_t c) { return HighByte(Tables(), c); }

// a file's characters follow the rules the keys are decoded by
using utf8::CodePoint;
using utf8::Continuation;
using utf8::MayFollow;
using utf8::SequenceLength;
using utf8::ValidSequence;

// a window of 64 bytes looked at as a whole: its front part [0, end) is
// valid UTF-8 holding no 0x1A and ends after a byte below 0x80 other than
// NUL and CR (no sequence and no run of glyphs goes on past it). `suspects`
// are the positions in it where a character begins that could continue a
// glyph before it into another character: the lead byte of one whose code
// page 437 form lies from 0x80 to 0xBF (¢ é ƒ ₧ ░ ┐ ...), right after a
// multi-byte character or after NUL or CR. end 0: the bytes need a look one
// by one.
// `leads` are the positions where a character of more than one byte
// begins, `controls` those of bytes below 0x20 but tab, line feed, CR and
// NUL, and of 0x7F (both only when asked for: the text's table needs them).
struct Window {
  size_t end = 0;
  uint64_t suspects = 0;
  uint64_t leads = 0;
  uint64_t controls = 0;
};

#if defined(__SSE2__)
__m128i Byte(uint8_t b) { return _mm_set1_epi8(static_cast<char>(b)); }

// one bit a byte of the four lanes: those whose lane byte is set in `test`
template <class Test>
uint64_t Bits(const __m128i (&v)[4], Test test) {
  const auto lane = [&](int k) {
    return uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(test(v[k])))};
  };
  return lane(0) | lane(1) << 16 | lane(2) << 32 | lane(3) << 48;
}

__m128i Is(__m128i x, uint8_t b) { return _mm_cmpeq_epi8(x, Byte(b)); }

// bytes below 0x20 (as signed: the bytes from 0x80 up too) other than tab
// and line feed, and 0x7F
inline __m128i Control(__m128i x) {
  const __m128i low =
      _mm_andnot_si128(_mm_or_si128(Is(x, '\t'), Is(x, kLineFeed)), _mm_cmplt_epi8(x, Byte(0x20)));
  return _mm_or_si128(low, Is(x, 0x7F));
}

Window ScanWindow(const uint8_t* p, bool tally) {
  __m128i v[4];
  for (int k = 0; k < 4; ++k) v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
  // signed compares: the bytes from 0x80 up are the negative ones
  const uint64_t high = Bits(v, [](__m128i x) { return x; });
  const uint64_t special = Bits(v, [](__m128i x) {
    return _mm_or_si128(_mm_or_si128(Is(x, 0), Is(x, kCarriageReturn)), Is(x, kEndMark));
  });
  const uint64_t ends = ~high & ~special;
  if (ends == 0) return {};
  const size_t end = 64 - static_cast<size_t>(std::countl_zero(ends));
  const uint64_t window = end == 64 ? ~uint64_t{0} : (uint64_t{1} << end) - 1;
  if ((special & window) != 0 &&
      (Bits(v, [](__m128i x) { return Is(x, kEndMark); }) & window) != 0) {
    return {};
  }
  const uint64_t controls =
      tally ? Bits(v, [](__m128i x) { return Control(x); }) & ~high & ~special & window : 0;
  if ((high & window) == 0) return {end, 0, 0, controls};

  const uint64_t cont = Bits(v, [](__m128i x) { return _mm_cmplt_epi8(x, Byte(0xC0)); });
  const uint64_t lead = Bits(v, [](__m128i x) {
    return _mm_and_si128(_mm_cmpgt_epi8(x, Byte(0xC1)), _mm_cmplt_epi8(x, Byte(0xF5)));
  });
  // no byte is C0, C1 or above F4
  if ((high & ~cont & ~lead & window) != 0) return {};
  const uint64_t three = lead & Bits(v, [](__m128i x) { return _mm_cmpgt_epi8(x, Byte(0xDF)); });
  uint64_t wanted = lead << 1;
  if ((three & window) != 0) {
    const uint64_t four = lead & Bits(v, [](__m128i x) { return _mm_cmpgt_epi8(x, Byte(0xEF)); });
    wanted |= three << 2 | four << 3;
    // no overlong form, no surrogate, nothing above U+10FFFF
    const uint64_t edges = Bits(v, [](__m128i x) {
      return _mm_or_si128(_mm_or_si128(Is(x, 0xE0), Is(x, 0xED)),
                          _mm_or_si128(Is(x, 0xF0), Is(x, 0xF4)));
    });
    if ((edges & window) != 0) {
      const uint64_t below_a0 = Bits(v, [](__m128i x) { return _mm_cmplt_epi8(x, Byte(0xA0)); });
      const uint64_t below_90 = Bits(v, [](__m128i x) { return _mm_cmplt_epi8(x, Byte(0x90)); });
      const uint64_t e0 = Bits(v, [](__m128i x) { return Is(x, 0xE0); });
      const uint64_t ed = Bits(v, [](__m128i x) { return Is(x, 0xED); });
      const uint64_t f0 = Bits(v, [](__m128i x) { return Is(x, 0xF0); });
      const uint64_t f4 = Bits(v, [](__m128i x) { return Is(x, 0xF4); });
      const uint64_t out_of_range = (e0 << 1 & below_a0) | (ed << 1 & cont & ~below_a0) |
                                    (f0 << 1 & below_90) | (f4 << 1 & cont & ~below_90);
      if ((out_of_range & window) != 0) return {};
    }
  }
  // every continuation byte is one that a lead before it asks for
  if (((wanted ^ cont) & window) != 0) return {};
  const uint64_t after_character = lead & (cont | special) << 1 & window;
  if (after_character == 0) return {end, 0, lead & window, controls};
  const uint64_t follower = Bits(v, [](__m128i x) {
    return _mm_or_si128(_mm_or_si128(Is(x, 0xC2), Is(x, 0xC3)),
                        _mm_or_si128(Is(x, 0xC6), Is(x, 0xE2)));
  });
  return {end, follower & after_character, lead & window, controls};
}

// the 64 bytes at p are below 0x80 and none is 0x1A (nor, for the table, a
// control byte but tab, line feed and CR): nothing in them needs a look
bool PlainWindow(const uint8_t* p, bool tally) {
  __m128i any = _mm_setzero_si128();
  __m128i marks = _mm_setzero_si128();
  for (int k = 0; k < 4; ++k) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    any = _mm_or_si128(any, x);
    marks = _mm_or_si128(marks, Is(x, kEndMark));
    if (tally) marks = _mm_or_si128(marks, _mm_andnot_si128(Is(x, kCarriageReturn), Control(x)));
  }
  return _mm_movemask_epi8(_mm_or_si128(any, marks)) == 0;
}
#else
Window ScanWindow(const uint8_t*, bool) { return {}; }
bool PlainWindow(const uint8_t*, bool) { return false; }
#endif

}  // namespace

size_t AsciiRun(const uint8_t* p, size_t n) { return byte_runs::RunOf<byte_runs::Ascii>(p, n); }

FileCharacter ReadFileCharacter(const uint8_t* p, size_t available) {
  const uint8_t length = SequenceLength(p[0]);
  if (length == 0) return {};
  for (uint8_t i = 1; i < length; ++i) {
    if (i == available) return {length, 0, true};
    if (!MayFollow(p, i)) return {};
  }
  return {length, HighByte(CodePoint(p, length)), false};
}

size_t WriteFileText(const uint8_t* text, size_t count, uint8_t* out, const TextForm& form) {
  const GlyphTables& tables = Tables();
  const CharTable* table = form.table != nullptr && !form.table->Empty() ? form.table : nullptr;
  size_t i = 0;
  size_t placed = 0;
  while (i < count) {
    // with a table, its bytes (controls and 0x7F) end the plain runs
    const size_t run = table != nullptr
                           ? byte_runs::RunOf<byte_runs::Printable>(text + i, count - i)
                           : AsciiRun(text + i, count - i);
    std::memcpy(out + placed, text + i, run);
    i += run;
    placed += run;
    if (i == count) break;
    if (text[i] < 0x80) {
      // a table byte is written as its character, any other as itself
      const char32_t c = table != nullptr ? table->CharacterOf(text[i]) : 0;
      if (c == 0) {
        out[placed++] = text[i];
      } else {
        std::array<uint8_t, 4> bytes{};
        const int size = EncodeUtf8(c, bytes);
        std::memcpy(out + placed, bytes.data(), static_cast<size_t>(size));
        placed += static_cast<size_t>(size);
      }
      ++i;
      continue;
    }
    const uint8_t length = form.keeps_sequences ? ValidSequence(text + i, count - i) : 0;
    if (length != 0 && HighByte(tables, CodePoint(text + i, length)) == 0) {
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

uint32_t CharacterTally::Candidate(char32_t c) {
  const std::array<char32_t, kTableBytes.size()>& glyphs = Tables().table_glyphs;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    if (glyphs[i] == c) blocked_ |= 1U << i;
  }
  if (!TakesOneCell(c)) {
    not_one_cell_ = true;
    return kNoCandidate;
  }
  ++one_cell_;
  return order_++;
}

uint32_t CharacterTally::FirstSmall(char32_t c) {
  return HighByte(c) != 0 ? kNoCandidate : Candidate(c);
}

void CharacterTally::CountLarge(char32_t c) {
  size_t at = Home(c);
  while (slots_[at].c != 0) {
    if (slots_[at].c == c) {
      ++slots_[at].count;
      return;
    }
    at = (at + 1) & (kSlots - 1);
  }
  if (distinct_ == kCounted) {
    // still a character the text holds
    const uint32_t before = one_cell_;
    if (Candidate(c) != kNoCandidate) {
      one_cell_ = before;
      uncounted_ = true;
    }
    return;
  }
  ++distinct_;
  slots_[at] = {c, 1, Candidate(c)};
}

bool CharacterTally::KeepsSequences() const {
  if (not_one_cell_ || uncounted_) return true;
  const auto free = static_cast<uint32_t>(kTableBytes.size() - std::popcount(blocked_));
  return one_cell_ > free;
}

CharTable CharacterTally::Table() const {
  CharTable table;
  table.blocked = blocked_;
  // the candidates, most frequent first (ties by first appearance), as far
  // as the free bytes go
  struct Pick {
    char32_t c = 0;
    uint32_t count = 0;
    uint32_t first = 0;
  };
  std::array<Pick, kTableBytes.size()> best{};
  size_t held = 0;
  const auto offer = [&](char32_t c, uint32_t count, uint32_t first) {
    if (first == kNoCandidate) return;
    const auto before = [](const Pick& a, const Pick& b) {
      return a.count > b.count || (a.count == b.count && a.first < b.first);
    };
    const Pick p{c, count, first};
    if (held == best.size() && !before(p, best[held - 1])) return;
    size_t at = held < best.size() ? held++ : held - 1;
    for (; at > 0 && before(p, best[at - 1]); --at) best[at] = best[at - 1];
    best[at] = p;
  };
  for (size_t i = 0; i < kSmall; ++i) {
    const Entry& e = small_[i];
    const size_t c = i < kTwoBytes ? kSmallFirst + i : kSymbolsFirst + (i - kTwoBytes);
    if (e.count != 0) offer(static_cast<char32_t>(c), e.count, e.first);
  }
  for (const Entry& e : slots_) {
    if (e.c != 0) offer(e.c, e.count, e.first);
  }
  size_t next = 0;
  for (size_t i = 0; i < kTableBytes.size() && next < held; ++i) {
    if ((blocked_ & (1U << i)) == 0) table.chars[i] = best[next++].c;
  }
  return table;
}

void Utf8Survey::Spelled() {
  spell_ = true;
  // the text keeps sequences (it only ever comes to keep more): its bytes
  // would not come back
  if (KeepsSequences()) failed_ = true;
}

void Utf8Survey::TallyWindow(const uint8_t* p, uint64_t leads, uint64_t controls) {
  for (; controls != 0; controls &= controls - 1) tally_->RawByte(p[std::countr_zero(controls)]);
  CharacterTally& tally = *tally_;
  const GlyphTables& tables = Tables();
  for (; leads != 0; leads &= leads - 1) {
    const uint8_t* at = p + std::countr_zero(leads);
    if (at[0] < 0xE0) {
      tally.CountSmall(static_cast<char32_t>((at[0] & 0x1F) << 6 | (at[1] & 0x3F)));
      continue;
    }
    if (at[0] == 0xE2 && at[1] < 0xA0) {
      // U+2000 to U+27FF
      tally.CountSmall(static_cast<char32_t>(0x2000 | (at[1] & 0x1F) << 6 | (at[2] & 0x3F)));
      continue;
    }
    const char32_t c = CodePoint(at, SequenceLength(at[0]));
    if (HighByte(tables, c) == 0) tally.CountLarge(c);
  }
}

void Utf8Survey::TextByte(uint8_t byte) {
  if (run_size_ != 0 && Continuation(byte)) {
    run_[run_size_++] = byte;
    if (run_size_ < run_needed_) return;
    // the writer would take these text bytes for one character it keeps
    // and write it, not their glyphs
    if (ValidSequence(run_, run_size_) == run_size_ && HighByte(CodePoint(run_, run_size_)) == 0)
      Spelled();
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
    if (tally_ != nullptr) tally_->Count(CodePoint(p, c.length));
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
    size_t look_to = i + 1;
    if (run_size_ == 0 && count - i >= 64) {
      // plain ASCII goes by in whole windows; it leaves no run pending
      const bool tally = tally_ != nullptr;
      while (count - i >= 64 && PlainWindow(bytes + i, tally)) i += 64;
      if (count - i < 64) continue;
      const Window window = ScanWindow(bytes + i, tally);
      if (window.end != 0 && SuspectsClear(bytes, count, i, window.suspects)) {
        if (tally) TallyWindow(bytes + i, window.leads, window.controls);
        i += window.end;
        continue;
      }
      if (failed_) return false;
      look_to = i + 64;
    }
    while (i < look_to && i < count) {
      if (!Step(bytes, count, i)) return false;
      if (partial_size_ != 0) return true;
    }
  }
  return true;
}

bool Utf8Survey::SuspectsClear(const uint8_t* bytes, size_t count, size_t at, uint64_t suspects) {
  // a run that spells a character has been found already: the suspects
  // could tell no more
  if (spell_) return true;
  for (; suspects != 0; suspects &= suspects - 1) {
    const size_t follower = at + static_cast<size_t>(std::countr_zero(suspects));
    // the character before it, NUL and CR passed over
    size_t start = follower;
    while (start > 0 && (bytes[start - 1] == 0 || bytes[start - 1] == kCarriageReturn)) --start;
    if (start == 0) return false;
    --start;
    if (bytes[start] < 0x80) continue;
    for (int back = 0; back < 3 && start > 0 && Continuation(bytes[start]); ++back) --start;
    const uint8_t length = SequenceLength(bytes[start]);
    if (length == 0) return false;
    // only a glyph that begins a UTF-8 sequence can be the start of a run
    const uint8_t glyph = HighByte(CodePoint(bytes + start, length));
    if (SequenceLength(glyph) == 0) continue;
    // that character and the ones after it until the run of glyphs it
    // begins is over, however many NULs and CRs lie between them; byte by
    // byte, never through the windows again: the look starts before this
    // window, and a window would send it back here
    Utf8Survey look;
    size_t i = start;
    uint8_t taken = 0;
    bool over = false;
    while (!over) {
      while (i < count && (bytes[i] == 0 || bytes[i] == kCarriageReturn)) ++i;
      if (i == count || !look.Step(bytes, count, i) || look.partial_size_ != 0) break;
      // it has ended, or a later glyph has begun another
      over = look.run_size_ != taken + 1;
      taken = look.run_size_;
    }
    if (look.spell_) {
      Spelled();
      return !failed_;
    }
    // bytes further on that are no UTF-8: the look byte by byte finds them
    if (look.failed_) return false;
    // the piece or the text ends first
    if (!over) return false;
  }
  return true;
}

bool Utf8Survey::Step(const uint8_t* bytes, size_t count, size_t& i) {
  if (run_size_ == 0) {
    // bytes below 0x80 other than 0x1A change nothing while no run of text
    // bytes is pending
    if constexpr (std::endian::native == std::endian::little) {
      constexpr uint64_t kOnes = 0x0101010101010101u;
      constexpr uint64_t kHigh = 0x8080808080808080u;
      while (i + 8 <= count) {
        uint64_t w;
        std::memcpy(&w, bytes + i, sizeof w);
        const uint64_t x = w ^ (kOnes * kEndMark);
        uint64_t stop = (w | ((x - kOnes) & ~x)) & kHigh;
        if (tally_ != nullptr) {
          // the bytes a table could give
          const uint64_t d = w ^ (kOnes * 0x7F);
          stop |= byte_runs::Controls(w) | ((d - kOnes) & ~d & kHigh);
        }
        if (stop != 0) break;
        i += 8;
      }
      if (i == count) return true;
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
    if (tally_ != nullptr && (b < 0x20 || b == 0x7F)) tally_->RawByte(b);
    return true;
  }
  size_t used = 0;
  if (!Character(bytes + i, count - i, used)) return false;
  i += used;
  return true;
}

bool Utf8Survey::Finish() {
  if (partial_size_ != 0) failed_ = true;
  if (spell_ && KeepsSequences()) failed_ = true;
  return !failed_;
}

}  // namespace scrivon
