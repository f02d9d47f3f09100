// The text buffer primitives: gaps, line skipping, searching, the free-space
// status, and the buffer's set-up.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "text/line_record.h"
#include "text/text_state.h"

namespace scrivon {

struct Editor;

// a line start found by skipping, and whether the end (forward) or the start
// (back) of the text was reached
struct LineSkip {
  TextPos position = 0;
  bool limit_reached = false;
};

// makes n undefined bytes at p by moving p..text end up; fails and changes
// nothing when free space is below n
bool OpenGap(Editor& ed, TextPos p, uint16_t n);
// removes the n bytes that end at p (p - n to p - 1)
void CloseGap(Editor& ed, TextPos p, uint16_t n);

// the start of the line n lines after line start p; text end with
// limit_reached when that line does not exist
LineSkip SkipLinesForward(const Editor& ed, TextPos p, int n);
// the start of the line n lines before line start p (or text end); text
// start with limit_reached when fewer than n lines precede p or the result is
// the first line
LineSkip SkipLinesBack(const Editor& ed, TextPos p, int n);

// first q, p <= q < text end, where s matches at q; a line feed is never
// tried as q. An empty s is never found.
std::optional<TextPos> FindForward(const Editor& ed, TextPos p, std::span<const uint8_t> s);
// tries p, p - 1, ... down to text start under the same rule; nothing is
// tried when p is text start
std::optional<TextPos> FindBackward(const Editor& ed, TextPos p, std::span<const uint8_t> s);

inline std::span<const uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}
inline std::optional<TextPos> FindForward(const Editor& ed, TextPos p, std::string_view s) {
  return FindForward(ed, p, Bytes(s));
}
inline std::optional<TextPos> FindBackward(const Editor& ed, TextPos p, std::string_view s) {
  return FindBackward(ed, p, Bytes(s));
}

// every change to the text's bytes moves its count: the gaps and the
// commit do it themselves, a change made in place calls this
inline void NoteChange(TextBuffer& buf) { ++buf.changes; }

// refreshes BelowMinimum and the free-space status field
void ShowFreeSpace(Editor& ed);

// five decimal digits, the leading zeros of the first four as blanks
void FormatNumber5(uint16_t value, std::span<uint8_t, 5> field);
void FormatNumber5(uint16_t value, std::span<char, 5> field);

// empties a buffer of size bytes (at most 65,535) and sets ReadLimit from the
// reserve; a reserve below 3 KB becomes 4. Returns the reserve in effect,
// which the caller keeps in the options.
uint8_t SetUpTextBuffer(Editor& ed, uint16_t size, uint8_t reserve_kb);
// a reserve is taken when reserve_kb * 1024 is at least MinimumFree and below
// the buffer size; then ReadLimit follows it. The caller reports a refusal.
bool SetReserve(Editor& ed, unsigned reserve_kb);

}  // namespace scrivon
