// The text buffer: the current segment as lines ended by line feeds, back
// to back from 0, with the free space after them, and its primitives (gaps,
// line skipping, line starts, searching, set-up). Its bytes are read through
// a read-only view and changed only through its few writing operations, so
// that the change count and the modified state cannot be forgotten. It
// knows nothing of the screen: whoever shows the free space or enables keys
// by it reads `changes` and `free_space` afterwards.
#pragma once

#include <algorithm>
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

// whether a change of the bytes is a change of the text the user made
// (TextModified follows it) or one the text does not count: text read from
// or written out to a file, or a step of the undo history, which sets the
// modified state itself
enum class ChangeKind : uint8_t { Edit, File, History };

// one change of the text as those who name lines by position see it: at
// `position`, `removed` bytes gave way to `inserted` ones. With
// lines_before, whole lines went in before the line at position, which moves
// with them.
struct TextChange {
  TextPos position{0};
  uint16_t removed = 0;
  uint16_t inserted = 0;
  bool lines_before = false;

  int delta() const { return inserted - removed; }
  // where a line that started at p starts after the change
  TextPos Moved(TextPos p) const {
    if (p < position || (p == position && !lines_before)) return p;
    return static_cast<TextPos>(std::max<int>(position, p + delta()));
  }
};

class TextBuffer;

// the text's bytes change only through these and the writing members of
// TextBuffer; each moves `changes`, and an edit sets TextModified.
// OpenGap makes n undefined bytes at p by moving p..text end up (they are
// filled through Overwrite); it fails and changes nothing when free space is
// below n. CloseGap removes the n bytes that end at p (p - n to p - 1).
bool OpenGap(TextBuffer& buf, TextPos p, uint16_t n, ChangeKind kind);
void CloseGap(TextBuffer& buf, TextPos p, uint16_t n, ChangeKind kind);

// the current segment as lines ended by line feeds, back to back from 0
class TextBuffer {
 public:
  uint16_t size = kMaxBufferSize;  // fixed after set-up
  TextPos text_end{0};             // just past the last line feed
  uint16_t free_space = kMaxBufferSize;
  // reading stops appending lines once text end lies beyond it
  uint16_t ReadLimit = kMaxBufferSize - kDefaultReserveKb * 1024;
  bool BelowMinimum = false;

  // the bytes, read only: the text is the first text_end of them
  const uint8_t* Data() const { return bytes_.data(); }
  uint8_t At(size_t p) const { return bytes_[p]; }
  std::span<const uint8_t> View() const { return {bytes_.data(), text_end}; }

  bool TextModified() const { return modified_; }
  // moves on with every change to the bytes of the text, so that a reader
  // (the undo history) can tell whether anything changed since it looked
  uint32_t changes() const { return changes_; }

  // the n bytes at p, to be written in place (nothing moves)
  std::span<uint8_t> Overwrite(TextPos p, uint16_t n, ChangeKind kind) {
    Note(kind);
    return {bytes_.data() + p, n};
  }
  void Write(TextPos p, std::span<const uint8_t> from, ChangeKind kind) {
    std::copy(from.begin(), from.end(),
              Overwrite(p, static_cast<uint16_t>(from.size()), kind).begin());
  }
  // the n bytes that follow the text, for a reader to fill before it calls
  // Append; the free space is set by the reader once it is done
  std::span<uint8_t> Tail(uint16_t n) { return {bytes_.data() + text_end, n}; }
  void Append(uint16_t n, ChangeKind kind) {
    text_end = static_cast<TextPos>(text_end + n);
    Note(kind);
  }
  void AppendByte(uint8_t b, ChangeKind kind) {
    bytes_[text_end] = b;
    Append(1, kind);
  }
  // the text ends at p again: what followed is given up
  void TruncateAt(TextPos p, ChangeKind kind) {
    text_end = p;
    Note(kind);
  }

  // for the steps that set or clear the modified state with no byte
  // changed (an empty MERGE, a split on reading, END and QUIT, undo ...)
  void SetTextModified(bool modified) { modified_ = modified; }

 private:
  friend bool OpenGap(TextBuffer& buf, TextPos p, uint16_t n, ChangeKind kind);
  friend void CloseGap(TextBuffer& buf, TextPos p, uint16_t n, ChangeKind kind);
  friend uint8_t SetUpTextBuffer(TextBuffer& buf, uint16_t size, uint8_t reserve_kb);

  void Note(ChangeKind kind) {
    ++changes_;
    if (kind == ChangeKind::Edit) modified_ = true;
  }

  std::array<uint8_t, kMaxBufferSize> bytes_{};
  bool modified_ = false;
  uint32_t changes_ = 0;
};

// the whole text replaced by these bytes, as a file would load it (the
// free space follows)
void LoadText(TextBuffer& buf, std::span<const uint8_t> text);

// a line start found by skipping, and whether the end (forward) or the start
// (back) of the text was reached
struct LineSkip {
  TextPos position{0};
  bool limit_reached = false;
};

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
inline void LoadText(TextBuffer& buf, std::string_view text) { LoadText(buf, Bytes(text)); }
inline std::optional<TextPos> FindForward(const TextBuffer& buf, TextPos p, std::string_view s) {
  return FindForward(buf, p, Bytes(s));
}
inline std::optional<TextPos> FindBackward(const TextBuffer& buf, TextPos p, std::string_view s) {
  return FindBackward(buf, p, Bytes(s));
}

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
