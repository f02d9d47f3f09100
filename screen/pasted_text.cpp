#include "screen/pasted_text.h"

#include "platform/letter_case.h"
#include "platform/utf8.h"
#include "platform/virtual_console.h"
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

}  // namespace

PastedTextReader::PastedTextReader(const ScreenContext& ed, std::span<const uint8_t> text)
    : text_(text),
      utf8_text_(ed.session.charset == Charset::Utf8),
      extend_ascii_(ed.profile.EditOption(edit_option::kExtendAscii)),
      upper_case_(ed.profile.EditOption(edit_option::kUpperCase)) {}

PastedPiece PastedTextReader::Next() {
  if (at_ >= text_.size()) return {};
  const uint8_t b = text_[at_];
  if (b == kCarriageReturn || b == kLineFeed) {
    ++at_;
    if (b == kCarriageReturn && at_ < text_.size() && text_[at_] == kLineFeed) ++at_;
    return {PastedPiece::Kind::LineBreak, {}, 0};
  }
  if (b < 0x80) {
    ++at_;
    if (b == kTab) return One(b);
    if (IsKeyControl(b)) return {PastedPiece::Kind::Refused, {}, 0};
    return One(upper_case_ ? ToUpperCase(b) : b);
  }
  const auto c = DecodeUtf8(text_.subspan(at_));
  if (!c) {
    ++at_;
    return {PastedPiece::Kind::Refused, {}, 0};
  }
  at_ += c->size;
  // every byte from 0x80 needs Extend ASCII, as when typed
  if (!extend_ascii_) return {PastedPiece::Kind::Refused, {}, 0};
  if (const auto glyph = Cp437HighByte(c->code)) return One(*glyph);
  if (!utf8_text_) return {PastedPiece::Kind::Refused, {}, 0};
  PastedPiece p{PastedPiece::Kind::Bytes, {}, 0};
  p.size = static_cast<uint8_t>(EncodeUtf8(c->code, p.bytes));
  return p;
}

}  // namespace scrivon
