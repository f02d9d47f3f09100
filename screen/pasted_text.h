// Pasted text read as the text takes it: each character by the rule of
// typed characters (a code page 437 glyph is its byte; in a UTF-8 text any
// other character beyond ASCII takes its byte of the text's table, or the
// next free one, or else its UTF-8 bytes; refused in a code page 437 text or
// with Extend ASCII off), and CR, LF and CR LF as line breaks. A control
// byte that is one of the table's bytes is refused.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/char_table.h"
#include "platform/virtual_console.h"

namespace scrivon {

struct ScreenContext;

struct PastedPiece {
  enum class Kind : uint8_t {
    Bytes,      // bytes for the text (one character)
    LineBreak,  // CR, LF or CR LF
    Refused,    // a character the text cannot take
    // a character that would need its UTF-8 bytes in a text that keeps none
    // and whose glyphs would spell characters once it did
    Unkept,
    End,
  };
  Kind kind = Kind::End;
  std::array<uint8_t, 4> bytes{};
  uint8_t size = 0;
};

// what the characters read make of the text's: its table, grown by the
// characters that took a byte, and whether it keeps UTF-8 sequences
struct TextCharacters {
  CharTable table;
  bool keeps_sequences = false;
};

class PastedTextReader {
 public:
  // reads `text` (UTF-8) for the text the editor holds, with its options
  PastedTextReader(const ScreenContext& ed, std::span<const uint8_t> text);
  PastedPiece Next();
  // the text's characters with those read so far; they become the text's
  // with TakeCharacters once what was read goes in
  const TextCharacters& Characters() const { return characters_; }

 private:
  PastedPiece Character(char32_t c);
  std::span<const uint8_t> text_;
  size_t at_ = 0;
  bool utf8_text_ = false;
  bool extend_ascii_ = false;
  bool upper_case_ = false;
  TextCharacters characters_;
  // the text's glyphs would spell characters (-1: not looked at yet)
  int text_spells_ = -1;
  const ScreenContext& ed_;
  // the glyphs read one after another
  GlyphRunWatch glyphs_;
  bool told_ = false;
};

// the byte of the table that c (a character the reading keeps as UTF-8
// bytes) takes: its own, or the next free one when it takes one cell; none
// when it keeps its bytes (and the text keeps sequences from then on)
std::optional<uint8_t> TableByteFor(TextCharacters& characters, char32_t c);
// a byte the text holds as itself: false when it is a table byte; a table
// byte not given yet is no longer free
bool TakeRawByte(CharTable& table, uint8_t byte);

// the characters a reader read become the text's: its table grows and it
// may start to keep UTF-8 sequences
void TakeCharacters(ScreenContext& ed, const TextCharacters& characters);

// whether `bytes`, bytes for the text themselves (a typed control byte, a
// data macro's, a merged file's), may come into the UTF-8 text: not when
// one of them is one of its table's bytes. A table byte not given yet is
// no longer free once the text holds it.
bool TakeRawBytes(ScreenContext& ed, std::span<const uint8_t> bytes);

}  // namespace scrivon
