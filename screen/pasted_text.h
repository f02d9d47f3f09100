// Pasted text read as the text takes it: each character by the rule of
// typed characters (a code page 437 glyph is its byte; any other character
// beyond ASCII keeps its UTF-8 bytes in a UTF-8 text and is refused in a
// code page 437 one or with Extend ASCII off), and CR, LF and CR LF as line
// breaks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace scrivon {

struct ScreenContext;

struct PastedPiece {
  enum class Kind : uint8_t {
    Bytes,      // bytes for the text (one character)
    LineBreak,  // CR, LF or CR LF
    Refused,    // a character the text cannot take
    End,
  };
  Kind kind = Kind::End;
  std::array<uint8_t, 4> bytes{};
  uint8_t size = 0;
};

class PastedTextReader {
 public:
  // reads `text` (UTF-8) for the text the editor holds, with its options
  PastedTextReader(const ScreenContext& ed, std::span<const uint8_t> text);
  PastedPiece Next();

 private:
  std::span<const uint8_t> text_;
  size_t at_ = 0;
  bool utf8_text_ = false;
  bool extend_ascii_ = false;
  bool upper_case_ = false;
};

}  // namespace scrivon
