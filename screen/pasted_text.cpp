#include "screen/pasted_text.h"

#include "platform/char_width.h"
#include "platform/letter_case.h"
#include "platform/utf8.h"
#include "platform/virtual_console.h"
#include "screen/program_calls.h"
#include "screen/screen_context.h"
#include "screen/text_bytes.h"

namespace scrivon {
namespace {

// control characters that are keys rather than text (NUL, Backspace, the
// end mark, Esc, DEL); the others are stored as Ctrl with a letter types
// them
bool IsKeyControl(uint8_t c) {
  return c == 0x00 || c == 0x08 || c == 0x1A || c == 0x1B || c == 0x7F;
}

PastedPiece One(uint8_t b) {
  PastedPiece p{PastedPiece::Kind::Bytes, {}, 1};
  p.bytes[0] = b;
  return p;
}

constexpr PastedPiece kRefused{PastedPiece::Kind::Refused, {}, 0};

}  // namespace

PastedTextReader::PastedTextReader(const ScreenContext& ed, std::span<const uint8_t> text)
    : text_(text),
      utf8_text_(ed.session.charset == Charset::Utf8),
      extend_ascii_(ed.profile.EditOption(edit_option::kExtendAscii)),
      upper_case_(ed.profile.EditOption(edit_option::kUpperCase)),
      characters_{ed.session.table, ed.session.keeps_sequences},
      ed_(ed) {}

PastedPiece PastedTextReader::Next() {
  if (at_ >= text_.size()) {
    // glyphs of the paste that spell a character once the text keeps
    // sequences, which it came to keep while read: the paste is not taken
    if (!told_ && glyphs_.Spelled() && characters_.keeps_sequences &&
        !ed_.session.keeps_sequences) {
      told_ = true;
      return {PastedPiece::Kind::Unkept, {}, 0};
    }
    return {};
  }
  const uint8_t b = text_[at_];
  if (b < 0x80) glyphs_.Break();
  if (b == kCarriageReturn || b == kLineFeed) {
    ++at_;
    if (b == kCarriageReturn && at_ < text_.size() && text_[at_] == kLineFeed) ++at_;
    return {PastedPiece::Kind::LineBreak, {}, 0};
  }
  if (b < 0x80) {
    ++at_;
    if (b == kTab) return One(b);
    if (IsKeyControl(b)) return kRefused;
    if (utf8_text_ && !TakeRawByte(characters_.table, b)) return kRefused;
    return One(upper_case_ ? ToUpperCase(b) : b);
  }
  const auto c = DecodeUtf8(text_.subspan(at_));
  if (!c) {
    ++at_;
    glyphs_.Break();
    return kRefused;
  }
  at_ += c->size;
  // every byte from 0x80 needs Extend ASCII, as when typed
  if (!extend_ascii_) return kRefused;
  if (const auto glyph = Cp437HighByte(c->code)) {
    glyphs_.Glyph(*glyph);
    return One(*glyph);
  }
  glyphs_.Break();
  if (!utf8_text_) return kRefused;
  return Character(c->code);
}

std::optional<uint8_t> TableByteFor(TextCharacters& characters, char32_t c) {
  CharTable& table = characters.table;
  if (const std::optional<uint8_t> own = table.ByteOf(c)) return own;
  if (TakesOneCell(c)) {
    if (const std::optional<uint8_t> given = table.Add(c)) return given;
  }
  characters.keeps_sequences = true;
  return std::nullopt;
}

bool TakeRawByte(CharTable& table, uint8_t byte) {
  const std::optional<size_t> slot = TableSlot(byte);
  if (!slot) return true;
  if (table.chars[*slot] != 0) return false;
  table.blocked |= 1U << *slot;
  return true;
}

PastedPiece PastedTextReader::Character(char32_t c) {
  const bool kept = characters_.keeps_sequences;
  if (const std::optional<uint8_t> own = TableByteFor(characters_, c)) return One(*own);
  // no byte left for it: its UTF-8 bytes, in a text that keeps sequences or
  // may start to
  if (!kept) {
    if (text_spells_ < 0) {
      const bool spells = ed_.session.glyph_runs_spell ||
                          (ed_.program != nullptr && ed_.program->TextSpellsCharacters());
      text_spells_ = spells ? 1 : 0;
    }
    if (text_spells_ != 0) {
      characters_.keeps_sequences = false;
      return {PastedPiece::Kind::Unkept, {}, 0};
    }
  }
  PastedPiece p{PastedPiece::Kind::Bytes, {}, 0};
  p.size = static_cast<uint8_t>(EncodeUtf8(c, p.bytes));
  return p;
}

void TakeCharacters(ScreenContext& ed, const TextCharacters& characters) {
  if (ed.session.charset != Charset::Utf8) return;
  ed.session.table = characters.table;
  ed.session.keeps_sequences = characters.keeps_sequences;
}

bool TakeRawBytes(ScreenContext& ed, std::span<const uint8_t> bytes) {
  if (ed.session.charset != Charset::Utf8) return true;
  CharTable& table = ed.session.table;
  if (HoldsTableByte(table, bytes)) return false;
  for (const uint8_t b : bytes) TakeRawByte(table, b);
  return true;
}

}  // namespace scrivon
