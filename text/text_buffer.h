// The text buffer: the current segment as lines ended by line feeds, back
// to back from 0, with the free space after them, and its primitives (gaps,
// line skipping, line starts, searching, set-up). It knows nothing of the
// screen: whoever shows the free space or enables keys by it reads
// `changes` and `free_space` afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "text/line_record.h"

namespace scrivon {

inline constexpr uint16_t kMaxBufferSize = 65535;
inline constexpr TextPos kTextStart{0};
// at or below this many free bytes no more changes are taken
inline constexpr uint16_t MinimumFree = 2048;
inline constexpr uint8_t kDefaultReserveKb = 4;

// the current segment as lines ended by line feeds, back to back from 0
struct TextBuffer {
  std::array<uint8_t, kMaxBufferSize> bytes{};
  uint16_t size = kMaxBufferSize;  // fixed after set-up
  TextPos text_end{0};             // just past the last line feed
  uint16_t free_space = kMaxBufferSize;
  // reading stops appending lines once text end lies beyond it
  uint16_t ReadLimit = kMaxBufferSize - kDefaultReserveKb * 1024;
  bool BelowMinimum = false;
  bool TextModified = false;
  // moves on with every change to the bytes of the text, so that a reader
  // (the undo history) can tell whether anything changed since it looked
  uint32_t changes = 0;
};

// a line start found by skipping, and whether the end (forward) or the start
// (back) of the text was reached
struct LineSkip {
  TextPos position{0};
  bool limit_reached = false;
};

// makes n undefined bytes at p by moving p..text end up; fails and changes
// nothing when free space is below n
bool OpenGap(TextBuffer& buf, TextPos p, uint16_t n);
// removes the n bytes that end at p (p - n to p - 1)
void CloseGap(TextBuffer& buf, TextPos p, uint16_t n);

// the start of the line n lines after line start p; text end with
// limit_reached when that line does not exist
LineSkip SkipLinesForward(const TextBuffer& buf, TextPos p, int n);
// the start of the line n lines before line start p (or text end); text
// start with limit_reached when fewer than n lines precede p or the result is
// the first line
LineSkip SkipLinesBack(const TextBuffer& buf, TextPos p, int n);
// the start of the line that holds p (p itself when a line starts there)
TextPos LineStartOf(const TextBuffer& buf, TextPos p);

// first q, p <= q < text end, where s matches at q; a line feed is never
// tried as q. An empty s is never found.
std::optional<TextPos> FindForward(const TextBuffer& buf, TextPos p, std::span<const uint8_t> s);
// tries p, p - 1, ... down to text start under the same rule; nothing is
// tried when p is text start
std::optional<TextPos> FindBackward(const TextBuffer& buf, TextPos p, std::span<const uint8_t> s);

inline std::span<const uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}
inline std::optional<TextPos> FindForward(const TextBuffer& buf, TextPos p, std::string_view s) {
  return FindForward(buf, p, Bytes(s));
}
inline std::optional<TextPos> FindBackward(const TextBuffer& buf, TextPos p, std::string_view s) {
  return FindBackward(buf, p, Bytes(s));
}

// every change to the text's bytes moves its count: the gaps and the
// commit do it themselves, a change made in place calls this
inline void NoteChange(TextBuffer& buf) { ++buf.changes; }

// sets the free space (after reading into the buffer) and BelowMinimum by it
void SetFreeSpace(TextBuffer& buf, uint16_t free_space);

// empties a buffer of size bytes (at most 65,535) and sets ReadLimit from the
// reserve; a reserve below 3 KB becomes 4. Returns the reserve in effect,
// which the caller keeps in the options.
uint8_t SetUpTextBuffer(TextBuffer& buf, uint16_t size, uint8_t reserve_kb);
// a reserve is taken when reserve_kb * 1024 is at least MinimumFree and below
// the buffer size; then ReadLimit follows it. The caller reports a refusal.
bool SetReserve(TextBuffer& buf, unsigned reserve_kb);

}  // namespace scrivon
