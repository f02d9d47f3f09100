// File bytes to text lines: line ends (LF, CR LF; a lone CR and NUL
// dropped), the end mark, 0xFF as a blank, in a UTF-8 text each character
// with a code page 437 form or a byte of the text's table as that byte, and
// what becomes of a line too long for the text: with plain line ends it is
// split for good, otherwise it is read as continued pieces, and with the
// lines' own ends each line keeps its CR LF or LF and a last line without an
// end is marked so (the buffer forms are in text/line_ends.h). It knows no
// file, block or buffer: the reader hands it runs of bytes and room to put
// the text in, and stops it at every line end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/char_table.h"
#include "text/line_ends.h"

namespace scrivon {

// the most bytes a line takes in the text, its line feed included, with
// plain line ends; a marked end takes up to two bytes more
inline constexpr int kMostLineBytes = 255;
inline constexpr int kMostMarkedLineBytes =
    kMostLineBytes - 1 + static_cast<int>(kMostLineEndBytes);

// the most bytes a line of the text takes under `marks`, its end included
inline constexpr int MostLineBytes(LineMarks marks) {
  return marks == LineMarks::Plain ? kMostLineBytes : kMostMarkedLineBytes;
}

class LineDecoder {
 public:
  enum class Stop : uint8_t {
    NeedBytes,  // the bytes are used up, or end in a character cut short
    LineEnd,    // a line feed was put: the caller may stop there
    EndMark     // a 0x1A: the text ends, whatever follows it
  };
  struct Step {
    size_t used = 0;  // bytes taken, the end mark included
    size_t made = 0;  // text bytes put
    Stop stop = Stop::NeedBytes;
    bool split = false;  // (LineEnd) the line was cut for its length
    bool piece = false;  // (LineEnd) a continued piece ended: the line goes on
  };
  struct Counts {
    uint32_t lines = 0;    // line feeds put, the splits' and pieces' included
    uint32_t splits = 0;   // lines cut for their length
    uint32_t pieces = 0;   // continued pieces ended
    uint32_t dropped = 0;  // NUL bytes and CRs that ended no line
    bool cr = false;       // a CR was seen: the file has DOS line ends
    bool ended = false;    // a line has ended (not a piece): `first_end` is its end
    LineEnd first_end = LineEnd::Lf;
  };

  // `cr_pending`: the bytes before ended in a CR not yet judged
  explicit LineDecoder(bool utf8, bool cr_pending = false, LineMarks marks = LineMarks::Plain)
      : utf8_(utf8), cr_pending_(cr_pending), marks_(marks) {}

  // in a UTF-8 text, the characters of `table` become its bytes (nullptr:
  // none); the table outlives the decoder
  void UseTable(const CharTable* table) {
    table_ = table != nullptr && !table->Empty() ? table : nullptr;
  }

  // decodes in[0..n) into out up to the first line end or end mark. `out`
  // has room for the rest of the line (MostLineBytes at a line's start).
  // Unless `more_follow`, a character cut short by n is taken as its bytes.
  Step Feed(const uint8_t* in, size_t n, bool more_follow, uint8_t* out);
  // text bytes already decoded (a line given back after a failed read) go
  // in again as they were, counted in the line; returns the bytes taken
  size_t Resume(const uint8_t* in, size_t n, uint8_t* out);
  // the end of the file: a CR still pending ended no line, and a last line
  // without its line feed gets one (with the lines' own ends, the end of a
  // line that had none); returns the bytes put (0 to 3)
  size_t Finish(uint8_t* out);

  const Counts& counts() const { return counts_; }
  bool cr_pending() const { return cr_pending_; }
  // text bytes of the line not yet ended
  size_t line_bytes() const { return static_cast<size_t>(kMostLineBytes - left_); }

 private:
  // what the bytes at the front of a run stand for
  struct Unit {
    enum class Kind : uint8_t {
      Byte,  // one text byte (`value`) for `length` file bytes
      Kept,  // a UTF-8 character kept as its `length` bytes
      Cut    // the bytes end inside a character: more are needed
    };
    Kind kind = Kind::Byte;
    uint8_t value = 0;
    uint8_t length = 1;
  };
  Unit Next(const uint8_t* p, size_t available, bool more_follow) const;
  // the split rule: the text bytes the line may still take, room for its
  // line feed kept; a character that does not fit begins the next line
  size_t Room() const { return static_cast<size_t>(left_ - 1); }
  void Put(uint8_t* out, size_t& made, const uint8_t* bytes, size_t count);
  // the end `end` after the line's text; the line counted as ended
  void PutEnd(uint8_t* out, size_t& made, LineEnd end);
  // the text byte `byte` for the `taken` file bytes before in[i] (0: a line
  // feed in front of a character that does not fit): put, dropped, or
  // held as a CR; false when the step ends with it
  bool Take(uint8_t byte, size_t taken, size_t& i, uint8_t* out, Step& step);

  bool utf8_;
  bool cr_pending_;
  LineMarks marks_;
  const CharTable* table_ = nullptr;
  // bytes the line may still take, its line feed included
  int left_ = kMostLineBytes;
  Counts counts_;
};

}  // namespace scrivon
