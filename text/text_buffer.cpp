#include "text/text_buffer.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "commands/search_change.h"
#include "core/editor.h"

namespace scrivon {

bool OpenGap(Editor& ed, TextPos p, uint16_t n) {
  TextBuffer& buf = ed.text.buffer;
  assert(p <= buf.text_end);
  if (buf.free_space < n || p > buf.text_end) return false;
  std::memmove(buf.bytes.data() + p + n, buf.bytes.data() + p, buf.text_end - p);
  buf.text_end = static_cast<uint16_t>(buf.text_end + n);
  buf.free_space = static_cast<uint16_t>(buf.free_space - n);
  NoteChange(buf);
  ShowFreeSpace(ed);
  return true;
}

void CloseGap(Editor& ed, TextPos p, uint16_t n) {
  TextBuffer& buf = ed.text.buffer;
  assert(n <= p && p <= buf.text_end);
  if (n > p || p > buf.text_end) return;
  std::memmove(buf.bytes.data() + p - n, buf.bytes.data() + p, buf.text_end - p);
  buf.text_end = static_cast<uint16_t>(buf.text_end - n);
  buf.free_space = static_cast<uint16_t>(buf.free_space + n);
  NoteChange(buf);
  ShowFreeSpace(ed);
}

LineSkip SkipLinesForward(const Editor& ed, TextPos p, int n) {
  const TextBuffer& buf = ed.text.buffer;
  const uint8_t* bytes = buf.bytes.data();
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

LineSkip SkipLinesBack(const Editor& ed, TextPos p, int n) {
  const TextBuffer& buf = ed.text.buffer;
  const uint8_t* bytes = buf.bytes.data();
  // the first line feed passed ends the line before p; n + 1 must be passed
  int needed = n + 1;
  for (size_t at = std::min<size_t>(p, buf.text_end); at > kTextStart; --at) {
    if (bytes[at - 1] == kLineFeed && --needed == 0) {
      return {static_cast<TextPos>(at), at == kTextStart};
    }
  }
  return {kTextStart, true};
}

namespace {

bool MatchesAt(const TextBuffer& buf, size_t q, std::span<const uint8_t> s) {
  return q + s.size() <= buf.text_end && std::memcmp(buf.bytes.data() + q, s.data(), s.size()) == 0;
}

}  // namespace

std::optional<TextPos> FindForward(const Editor& ed, TextPos p, std::span<const uint8_t> s) {
  const TextBuffer& buf = ed.text.buffer;
  // a match starting on a line feed is never taken
  if (s.empty() || s[0] == kLineFeed) return std::nullopt;
  const uint8_t* bytes = buf.bytes.data();
  // candidates are the places of the first byte; the last one that leaves
  // room for the rest is text end minus the length
  for (size_t at = p; at + s.size() <= buf.text_end;) {
    const void* hit = std::memchr(bytes + at, s[0], buf.text_end - s.size() + 1 - at);
    if (hit == nullptr) break;
    const size_t q = static_cast<const uint8_t*>(hit) - bytes;
    if (MatchesAt(buf, q, s)) return static_cast<TextPos>(q);
    at = q + 1;
  }
  return std::nullopt;
}

std::optional<TextPos> FindBackward(const Editor& ed, TextPos p, std::span<const uint8_t> s) {
  const TextBuffer& buf = ed.text.buffer;
  if (s.empty() || s[0] == kLineFeed || p == kTextStart || buf.text_end < s.size()) {
    return std::nullopt;
  }
  const size_t last = buf.text_end - s.size();
  for (size_t q = std::min<size_t>(p, last) + 1; q-- > kTextStart;) {
    if (buf.bytes[q] == s[0] && MatchesAt(buf, q, s)) return static_cast<TextPos>(q);
  }
  return std::nullopt;
}

void ShowFreeSpace(Editor& ed) {
  TextState& text = ed.text;
  // the change-function keys follow BelowMinimum here (enabled again only
  // when the search and change state allows them)
  text.buffer.BelowMinimum = text.buffer.free_space <= MinimumFree;
  text.free_space_field.attribute = text.buffer.BelowMinimum ? 7 : 1;
  FormatNumber5(text.buffer.free_space, text.free_space_field.digits);
  UpdateChangeKeys(ed);
}

void FormatNumber5(uint16_t value, std::span<uint8_t, 5> field) {
  for (int i = 4; i >= 0; --i) {
    field[i] = static_cast<uint8_t>('0' + value % 10);
    value = static_cast<uint16_t>(value / 10);
  }
  for (int i = 0; i < 4 && field[i] == '0'; ++i) field[i] = ' ';
}

void FormatNumber5(uint16_t value, std::span<char, 5> field) {
  std::array<uint8_t, 5> digits;
  FormatNumber5(value, digits);
  std::copy(digits.begin(), digits.end(), field.begin());
}

namespace {

void SetReadLimit(TextBuffer& buf, unsigned reserve_kb) {
  const unsigned reserve = reserve_kb * 1024;
  // a reserve larger than a small buffer leaves nothing for reading, rather
  // than wrapping round to a limit near the top
  buf.ReadLimit = reserve < buf.size ? static_cast<uint16_t>(buf.size - reserve) : 0;
}

}  // namespace

uint8_t SetUpTextBuffer(Editor& ed, uint16_t size, uint8_t reserve_kb) {
  TextBuffer& buf = ed.text.buffer;
  buf.size = size;
  buf.text_end = kTextStart;
  buf.free_space = size;
  buf.BelowMinimum = false;
  buf.TextModified = false;
  NoteChange(buf);
  if (reserve_kb < 3) reserve_kb = kDefaultReserveKb;
  SetReadLimit(buf, reserve_kb);
  ShowFreeSpace(ed);
  return reserve_kb;
}

bool SetReserve(Editor& ed, unsigned reserve_kb) {
  TextBuffer& buf = ed.text.buffer;
  const unsigned long reserve = static_cast<unsigned long>(reserve_kb) * 1024;
  if (reserve < MinimumFree || reserve >= buf.size) return false;
  SetReadLimit(buf, reserve_kb);
  return true;
}

}  // namespace scrivon
