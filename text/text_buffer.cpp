/*
 * Keeps the text as one unbroken run of bytes from 0 to text_end and moves, searches or replaces
 * it in place. OpenGap and CloseGap shift everything behind a position and adjust text_end,
 * free_space and BelowMinimum together. LoadText fills the buffer through Tail and Append, which
 * leave free_space alone, so SetFreeSpace has to follow them. The line skips and searches only
 * read, and stay below text_end.
 */
#include "text/text_buffer.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace scrivon {
namespace {

// The length test comes first, so memcmp never compares bytes beyond the text that an earlier,
// longer text may have left.
bool MatchesAt(const TextBuffer& buf, size_t q, std::span<const uint8_t> s) {
  return q + s.size() <= buf.text_end && std::memcmp(buf.Data() + q, s.data(), s.size()) == 0;
}

// With a size of 65535 and a reserve of 4 KB the limit becomes 65535 - 4096 = 61439.
void SetReadLimit(TextBuffer& buf, unsigned reserve_kb) {
  const unsigned reserve = reserve_kb * 1024;
  // a reserve larger than a small buffer leaves nothing for reading, rather
  // than wrapping round to a limit near the top
  buf.ReadLimit = reserve < buf.size ? static_cast<uint16_t>(buf.size - reserve) : 0;
}

}  // namespace

// With text_end 10, p 4 and n 3, bytes 4 to 9 move to 7 to 12 and text_end becomes 13; bytes 4 to
// 6 keep stale values until they are overwritten.
bool OpenGap(TextBuffer& buf, TextPos p, uint16_t n, ChangeKind kind) {
  assert(p <= buf.text_end);
  // The assert vanishes under NDEBUG, so the range is tested again before anything moves.
  if (buf.free_space < n || p > buf.text_end) return false;
  std::memmove(buf.bytes_.data() + p + n, buf.bytes_.data() + p, buf.text_end - p);
  buf.text_end = static_cast<TextPos>(buf.text_end + n);
  buf.free_space = static_cast<uint16_t>(buf.free_space - n);
  buf.BelowMinimum = buf.free_space <= MinimumFree;
  buf.Note(kind);
  return true;
}

// The reverse of OpenGap: with text_end 13, p 7 and n 3, bytes 7 to 12 move down to 4 and text_end
// becomes 10.
void CloseGap(TextBuffer& buf, TextPos p, uint16_t n, ChangeKind kind) {
  assert(n <= p && p <= buf.text_end);
  if (n > p || p > buf.text_end) return;
  std::memmove(buf.bytes_.data() + p - n, buf.bytes_.data() + p, buf.text_end - p);
  buf.text_end = static_cast<TextPos>(buf.text_end - n);
  buf.free_space = static_cast<uint16_t>(buf.free_space + n);
  buf.BelowMinimum = buf.free_space <= MinimumFree;
  buf.Note(kind);
}

// In "ab\ncd\n" one line from 0 gives 3, while two give 6, the text end, with limit_reached set.
// With n 0 the result is p itself, cut to the text end.
LineSkip SkipLinesForward(const TextBuffer& buf, TextPos p, int n) {
  const uint8_t* bytes = buf.Data();
  size_t at = std::min<size_t>(p, buf.text_end);
  for (; n > 0 && at < buf.text_end; --n) {
    const void* lf = std::memchr(bytes + at, kLineFeed, buf.text_end - at);
    if (lf == nullptr) {
      at = buf.text_end;
      break;
    }
    at = static_cast<const uint8_t*>(lf) - bytes + 1;
  }
  if (at >= buf.text_end) return {buf.text_end, true};
  return {static_cast<TextPos>(at), false};
}

LineSkip SkipLinesBack(const TextBuffer& buf, TextPos p, int n) {
  const uint8_t* bytes = buf.Data();
  // the first line feed passed ends the line before p; n + 1 must be passed
  int needed = n + 1;
  for (size_t at = std::min<size_t>(p, buf.text_end); at > kTextStart; --at) {
    if (bytes[at - 1] == kLineFeed && --needed == 0) {
      return {static_cast<TextPos>(at), at == kTextStart};
    }
  }
  return {kTextStart, true};
}

TextPos LineStartOf(const TextBuffer& buf, TextPos p) {
  while (p > kTextStart && buf.At(p - 1) != kLineFeed) --p;
  return p;
}

std::optional<TextPos> FindForward(const TextBuffer& buf, TextPos p, std::span<const uint8_t> s) {
  // a match starting on a line feed is never taken
  if (s.empty() || s[0] == kLineFeed) return std::nullopt;
  const uint8_t* bytes = buf.Data();
  // candidates are the places of the first byte; the last one that leaves
  // room for the rest is text end minus the length
  for (size_t at = p; at + s.size() <= buf.text_end;) {
    // The count covers only starts that leave room for s: with text_end 10, length 3 and at 5 it
    // is 3, for places 5, 6 and 7. The loop condition keeps it at 1 or more.
    const void* hit = std::memchr(bytes + at, s[0], buf.text_end - s.size() + 1 - at);
    if (hit == nullptr) break;
    const size_t q = static_cast<const uint8_t*>(hit) - bytes;
    if (MatchesAt(buf, q, s)) return static_cast<TextPos>(q);
    at = q + 1;
  }
  return std::nullopt;
}

std::optional<TextPos> FindBackward(const TextBuffer& buf, TextPos p, std::span<const uint8_t> s) {
  if (s.empty() || s[0] == kLineFeed || p == kTextStart || buf.text_end < s.size()) {
    return std::nullopt;
  }
  // Cannot wrap, because a text shorter than s has already returned.
  const size_t last = buf.text_end - s.size();
  // Starts one too high because q-- compares before it lowers q; this way position 0 is still
  // tried and the unsigned q ends the loop there.
  for (size_t q = std::min<size_t>(p, last) + 1; q-- > kTextStart;) {
    if (buf.At(q) == s[0] && MatchesAt(buf, q, s)) return static_cast<TextPos>(q);
  }
  return std::nullopt;
}

void LoadText(TextBuffer& buf, std::span<const uint8_t> text) {
  assert(text.size() <= buf.size);
  // Truncating first makes Tail begin at byte 0. ChangeKind::File leaves the modified state as it
  // was.
  buf.TruncateAt(kTextStart, ChangeKind::File);
  std::copy(text.begin(), text.end(), buf.Tail(static_cast<uint16_t>(text.size())).begin());
  buf.Append(static_cast<uint16_t>(text.size()), ChangeKind::File);
  SetFreeSpace(buf, static_cast<uint16_t>(buf.size - text.size()));
}

void SetFreeSpace(TextBuffer& buf, uint16_t free_space) {
  buf.free_space = free_space;
  buf.BelowMinimum = free_space <= MinimumFree;
}

uint8_t SetUpTextBuffer(TextBuffer& buf, uint16_t size, uint8_t reserve_kb) {
  buf.size = size;
  buf.text_end = kTextStart;
  SetFreeSpace(buf, size);
  buf.modified_ = false;
  // The count moves on instead of restarting, so a reader holding an older count notices that the
  // text was emptied.
  ++buf.changes_;
  if (reserve_kb < 3) reserve_kb = kDefaultReserveKb;
  SetReadLimit(buf, reserve_kb);
  return reserve_kb;
}

bool SetReserve(TextBuffer& buf, unsigned reserve_kb) {
  const unsigned long reserve = static_cast<unsigned long>(reserve_kb) * 1024;
  // With a size of 65535, 2 to 63 KB are accepted; 1 KB falls below MinimumFree and 64 KB is
  // 65536, beyond the buffer.
  if (reserve < MinimumFree || reserve >= buf.size) return false;
  SetReadLimit(buf, reserve_kb);
  return true;
}

}  // namespace scrivon
