// The working copy of one screen line (or of an input field): the bytes as
// displayed, with each tab followed by its tab fill, plus where the line lives
// in the text buffer.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "screen/attributes.h"
#include "screen/text_bytes.h"
#include "text/line_ends.h"
#include "text/units.h"

namespace scrivon {

inline constexpr int kLineColumns = 254;
inline constexpr int kPrefixColumns = 8;
// room for the largest capacity (the scale line's 255) and its extra byte
inline constexpr int kRecordDataBytes = 256;

// a column covered by the tab before it; never stored
inline constexpr uint8_t kTabFill = 0xFF;
inline constexpr uint8_t kTagOpen = 0x18;
inline constexpr uint8_t kTagClose = 0x19;

enum class RecordFlag : uint8_t {
  Modified = 0x80,  // content changed since loaded
  NewLine = 0x40,   // not yet in the text buffer
  Erased = 0x20,    // removed by the next commit
  Relayout = 0x10,  // tab fill must be recomputed
};

enum class RecordKind : uint8_t {
  Static = 0x80,         // pseudo-line in the editor's data: never freed, never stored
  Protected = 0x40,      // cannot be deleted
  StartBar = 0x20,       // the StartOfTextBar
  EndBar = 0x10,         // the EndOfTextBar
  Fixed = 0x08,          // not scrolled horizontally
  MacrosInPlain = 0x04,  // phrase macros allowed although tabs are plain
  UpperCase = 0x02,      // letters forced to upper case
  Plain = 0x01,          // a tab is an ordinary character, not expanded
};

constexpr uint8_t Bits(RecordFlag f) { return static_cast<uint8_t>(f); }
constexpr uint8_t Bits(RecordKind k) { return static_cast<uint8_t>(k); }

// the flags that make CommitWindow store a record
inline constexpr uint8_t kChangeFlags =
    Bits(RecordFlag::Modified) | Bits(RecordFlag::NewLine) | Bits(RecordFlag::Erased);

struct LineRecord {
  uint8_t flags = 0;                  // RecordFlag bits
  uint8_t kind = 0;                   // RecordKind bits
  uint8_t capacity = 0;               // columns of the data field: 254 for a line, 8 for a prefix
  uint8_t screen_column = 0;          // from 1: where the first visible position is drawn
  uint8_t attribute = attr::kNormal;  // display attribute index
  uint16_t next = 0;                  // link in the pool's free list
  TextPos text_position{0};           // offset of the line's first byte
  // bytes in the buffer with the line's end (up to 257); 0 for a NewLine
  uint16_t stored_length = 0;
  // characters (no fill) + 1 for the line's end, whatever bytes it takes
  uint8_t length = 0;
  // how the line ends; the end's bytes are never in the data field
  LineEnd end = LineEnd::Lf;
  // column c is data[c - 1]; the byte after the last column holds the line
  // feed of a line that fills every column
  std::array<uint8_t, kRecordDataBytes> data{};

  bool Has(RecordFlag f) const { return (flags & Bits(f)) != 0; }
  void Set(RecordFlag f) { flags |= Bits(f); }
  void Clear(RecordFlag f) { flags &= static_cast<uint8_t>(~Bits(f)); }
  bool Is(RecordKind k) const { return (kind & Bits(k)) != 0; }
  bool IsStatic() const { return Is(RecordKind::Static); }
  bool IsChanged() const { return (flags & kChangeFlags) != 0; }
  // the data field: the columns plus the extra byte
  int FieldBytes() const { return std::min(capacity + 1, kRecordDataBytes); }
  uint8_t& At(LineColumn c) { return data[c.value() - 1]; }
  uint8_t At(LineColumn c) const { return data[c.value() - 1]; }
};

// a row's record holds a line of the text (not a bar or the scale line)
inline bool IsTextLine(const LineRecord* rec) { return rec != nullptr && !rec->IsStatic(); }

}  // namespace scrivon
