// How the bytes of a UTF-8 file meet the code page 437 bytes of the text.
// Reading, a character whose code page 437 form is a byte from 0x80 to 0xFE
// becomes that byte; every other character keeps its UTF-8 bytes. Writing,
// a valid UTF-8 sequence of a character that reading keeps is written as it
// is, and every other byte from 0x80 up as the UTF-8 form of its glyph.
// Bytes below 0x80 are themselves both ways. A file is read this way only
// when the survey finds it valid from end to end and its reading would come
// back exactly.
#pragma once

#include <cstddef>
#include <cstdint>

namespace scrivon {

// the most bytes a buffer byte becomes in a UTF-8 file
inline constexpr size_t kMostFileBytesPerTextByte = 3;

// one character at the front of file bytes
struct FileCharacter {
  uint8_t length = 1;  // file bytes it takes
  // the text byte it becomes; 0 when its bytes are kept as they are (a
  // character with no code page 437 form, or a byte that begins no valid
  // UTF-8 sequence, which is its own text byte)
  uint8_t byte = 0;
  // the bytes end inside what may be a valid sequence: more are needed
  bool cut = false;
};

// the length of the run of bytes below 0x80 at the front of p[0..n)
size_t AsciiRun(const uint8_t* p, size_t n);

// the character at p[0] (a byte from 0x80 up), of the `available` bytes
FileCharacter ReadFileCharacter(const uint8_t* p, size_t available);

// the file bytes of text[0..count) (no line feed among them) into out,
// which has room for count * kMostFileBytesPerTextByte; returns the bytes
// placed
size_t WriteFileText(const uint8_t* text, size_t count, uint8_t* out);

// one pass over a file's bytes, in pieces: whether the file is valid UTF-8
// up to its end (or up to a 0x1A, past which reading never goes) and whether
// the text its reading gives is written back as the same bytes. Line ends,
// NUL bytes and CRs are taken as reading takes them.
class Utf8Survey {
 public:
  // the next `count` bytes; false once the answer is no (more bytes change
  // nothing) or a 0x1A has ended the text
  bool Take(const uint8_t* bytes, size_t count);
  // after the last piece: true when the file may be read as UTF-8
  bool Finish();

 private:
  // one character, or one byte below 0x80, at bytes[i]; false once the
  // answer is no or the text has ended
  bool Step(const uint8_t* bytes, size_t count, size_t& i);
  bool Character(const uint8_t* p, size_t available, size_t& used);
  void TextByte(uint8_t byte);
  // the characters before the suspects of a window (positions from `at`)
  // make no run of glyphs that spells another; false when one does
  // (failed_) or when a look byte by byte must tell
  bool SuspectsClear(const uint8_t* bytes, size_t count, size_t at, uint64_t suspects);

  bool failed_ = false;
  bool ended_ = false;
  // the bytes of a sequence cut by the end of a piece
  uint8_t partial_[4] = {};
  uint8_t partial_size_ = 0;
  // a text byte from reading that begins a UTF-8 sequence, and what follows
  // it so far: the writer would take the run as one character
  uint8_t run_[4] = {};
  uint8_t run_size_ = 0;
  uint8_t run_needed_ = 0;
};

}  // namespace scrivon
