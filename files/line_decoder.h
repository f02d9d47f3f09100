// File bytes to text lines: line ends (LF, CR LF; a lone CR and NUL
// dropped), the end mark, 0xFF as a blank, in a UTF-8 text each character
// with a code page 437 form as that byte, and the split of a line too long
// for the text. It knows no file, block or buffer: the reader hands it runs
// of bytes and room to put the text in, and stops it at every line end.
#pragma once

#include <cstddef>
#include <cstdint>

namespace scrivon {

// the most bytes a line takes in the text, its line feed included
inline constexpr int kMostLineBytes = 255;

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
  };
  struct Counts {
    uint32_t lines = 0;    // line feeds put, the splits' included
    uint32_t splits = 0;   // lines cut for their length
    uint32_t dropped = 0;  // NUL bytes and CRs that ended no line
    bool cr = false;       // a CR was seen: the file has DOS line ends
  };

  // `cr_pending`: the bytes before ended in a CR not yet judged
  explicit LineDecoder(bool utf8, bool cr_pending = false) : utf8_(utf8), cr_pending_(cr_pending) {}

  // decodes in[0..n) into out up to the first line end or end mark. `out`
  // has room for the rest of the line (kMostLineBytes at a line's start).
  // Unless `more_follow`, a character cut short by n is taken as its bytes.
  Step Feed(const uint8_t* in, size_t n, bool more_follow, uint8_t* out);
  // text bytes already decoded (a line given back after a failed read) go
  // in again as they were, counted in the line; returns the bytes taken
  size_t Resume(const uint8_t* in, size_t n, uint8_t* out);
  // the end of the file: a CR still pending ended no line, and a last line
  // without its line feed gets one; returns the bytes put (0 or 1)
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
  // the text byte `byte` for the `taken` file bytes before in[i] (0: a line
  // feed in front of a character that does not fit): put, dropped, or
  // held as a CR; false when the step ends with it
  bool Take(uint8_t byte, size_t taken, size_t& i, uint8_t* out, Step& step);

  bool utf8_;
  bool cr_pending_;
  // bytes the line may still take, its line feed included
  int left_ = kMostLineBytes;
  Counts counts_;
};

}  // namespace scrivon
