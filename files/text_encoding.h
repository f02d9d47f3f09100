// How the bytes of a UTF-8 file meet the code page 437 bytes of the text.
// Reading, a character whose code page 437 form is a byte from 0x80 to 0xFE
// becomes that byte; every other character keeps its UTF-8 bytes. Writing,
// a valid UTF-8 sequence of a character that reading keeps is written as it
// is, and every other byte from 0x80 up as the UTF-8 form of its glyph.
// Bytes below 0x80 are themselves both ways. The text's own table gives
// characters that reading would keep a control-glyph byte each: reading
// makes them that byte, writing gives the byte's character back; and a text
// that keeps no sequence at all writes every byte as its character. A file
// is read this way only when the survey finds it valid from end to end and
// its reading would come back exactly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/char_table.h"

namespace scrivon {

// the most bytes a buffer byte becomes in a UTF-8 file (a table byte's
// character may lie beyond the Basic Multilingual Plane)
inline constexpr size_t kMostFileBytesPerTextByte = 4;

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

// how a UTF-8 text's bytes go to its files
struct TextForm {
  // the text's own characters; none when nullptr
  const CharTable* table = nullptr;
  // the text holds characters kept as their UTF-8 bytes: such a sequence is
  // written as it is and the other bytes from 0x80 up as their glyphs.
  // Without any, every byte is written as its character.
  bool keeps_sequences = true;
};

// the file bytes of text[0..count) (no line feed among them) into out,
// which has room for count * kMostFileBytesPerTextByte; returns the bytes
// placed
size_t WriteFileText(const uint8_t* text, size_t count, uint8_t* out, const TextForm& form = {});

// the characters of a file that reading would keep as UTF-8 bytes, counted
// for the text's table, and the table bytes that are not free because the
// file holds the byte itself or its glyph's character. The counts are fixed
// tables: every character of two bytes (below U+0800) and of the
// punctuation and symbols from U+2000 to U+27FF has its own count; of the
// others the first kCounted distinct ones are counted, later new ones are
// not (a file with that many keeps sequences anyway).
class CharacterTally {
 public:
  static constexpr size_t kCounted = 1024;
  // the characters of two bytes, and the punctuation and symbols of three
  static constexpr char32_t kSmallFirst = 0x80;
  static constexpr char32_t kSmallEnd = 0x800;
  static constexpr char32_t kSymbolsFirst = 0x2000;
  static constexpr char32_t kSymbolsEnd = 0x2800;

  void Clear() { *this = CharacterTally{}; }
  // whether c has a count of its own (it is of two bytes, or of the
  // punctuation and symbols from U+2000 to U+27FF)
  static constexpr bool Small(char32_t c) {
    return (c >= kSmallFirst && c < kSmallEnd) || (c >= kSymbolsFirst && c < kSymbolsEnd);
  }
  // a character with a count of its own, whether reading keeps it or not
  void CountSmall(char32_t c) {
    const size_t i = c < kSmallEnd ? c - kSmallFirst : c - kSymbolsFirst + kTwoBytes;
    Entry& e = small_[i];
    if (e.count++ == 0) e.first = FirstSmall(c);
  }
  // any other character that reading keeps
  void CountLarge(char32_t c);
  // a character reading keeps as its UTF-8 bytes
  void Count(char32_t c) {
    if (Small(c)) {
      CountSmall(c);
    } else {
      CountLarge(c);
    }
  }
  // a byte below 0x20, or 0x7F, that reading takes as itself
  void RawByte(uint8_t byte) {
    if (const std::optional<size_t> slot = TableSlot(byte)) blocked_ |= 1U << *slot;
  }
  // whether the text will keep sequences: a character counted (or not) that
  // gets no byte of the table, or one that is not of one cell
  bool KeepsSequences() const;
  // the table: the most frequent characters (ties by first appearance) on
  // the free bytes, in order, as far as they go
  CharTable Table() const;

 private:
  // the first appearance of a character that is no candidate for the table
  // (one reading does not keep, or not of one cell)
  static constexpr uint32_t kNoCandidate = UINT32_MAX;
  static constexpr size_t kTwoBytes = kSmallEnd - kSmallFirst;
  static constexpr size_t kSmall = kTwoBytes + (kSymbolsEnd - kSymbolsFirst);
  struct Entry {
    char32_t c = 0;  // 0: the slot is empty (unused for the small ones)
    uint32_t count = 0;
    uint32_t first = 0;  // the order of its first appearance
  };
  static constexpr size_t kSlots = 2 * kCounted;
  static size_t Home(char32_t c) { return (c * 2654435761U) >> 21 & (kSlots - 1); }
  uint32_t FirstSmall(char32_t c);
  // the order of a new kept character's first appearance, or kNoCandidate
  uint32_t Candidate(char32_t c);

  std::array<Entry, kSmall> small_{};
  std::array<Entry, kSlots> slots_{};
  uint32_t order_ = 0;     // characters seen first so far
  uint32_t distinct_ = 0;  // slots taken
  uint32_t one_cell_ = 0;  // candidates
  uint32_t blocked_ = 0;
  bool not_one_cell_ = false;  // a character wide, combining or a format one
  bool uncounted_ = false;     // a new character after the first kCounted
};

// one pass over a file's bytes, in pieces: whether the file is valid UTF-8
// up to its end (or up to a 0x1A, past which reading never goes) and whether
// the text its reading gives is written back as the same bytes. Line ends,
// NUL bytes and CRs are taken as reading takes them. With a tally, the
// characters are counted for the text's table, and the glyph runs that would
// spell a character make the answer no only when the text keeps sequences;
// without one, the text is taken to keep them.
class Utf8Survey {
 public:
  explicit Utf8Survey(CharacterTally* tally = nullptr) : tally_(tally) {}
  // the next `count` bytes; false once the answer is no (more bytes change
  // nothing) or a 0x1A has ended the text
  bool Take(const uint8_t* bytes, size_t count);
  // after the last piece: true when the file may be read as UTF-8
  bool Finish();
  // runs of glyphs in the text would spell a character that reading keeps
  bool GlyphRunsSpell() const { return spell_; }

 private:
  // one character, or one byte below 0x80, at bytes[i]; false once the
  // answer is no or the text has ended
  bool Step(const uint8_t* bytes, size_t count, size_t& i);
  bool Character(const uint8_t* p, size_t available, size_t& used);
  void TextByte(uint8_t byte);
  // a run of glyphs spells a character
  void Spelled();
  bool KeepsSequences() const { return tally_ == nullptr || tally_->KeepsSequences(); }
  // the characters and raw bytes of a window that needs no look byte by byte
  void TallyWindow(const uint8_t* p, uint64_t leads, uint64_t controls);
  // the characters before the suspects of a window (positions from `at`)
  // make no run of glyphs that spells another; false when one does
  // (failed_) or when a look byte by byte must tell
  bool SuspectsClear(const uint8_t* bytes, size_t count, size_t at, uint64_t suspects);

  CharacterTally* tally_;
  bool failed_ = false;
  bool ended_ = false;
  bool spell_ = false;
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
