// The terminal key decoder over any stream of what curses hands over:
// characters (any code point), key codes, and "nothing more queued". Every
// key it gives must be one the PC keyboard could give.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/key_decoder.h"

using namespace scrivon;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const KeyCodeTable table = StandardKeyCodeTable();
  static ConsoleText paste;
  KeyDecoder decoder(table, paste);
  size_t i = 0;
  auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
  while (i < size) {
    const uint8_t head = next();
    TermInput input = TermInput::None();
    switch (head % 4) {
      case 0:  // a byte of an escape sequence or text
        input = TermInput::Char(next());
        break;
      case 1: {  // any code point
        const int c = next() | next() << 8 | (next() & 0x1F) << 16;
        input = TermInput::Char(c);
        break;
      }
      case 2: {  // a curses key code, or one of the defined ones
        const int code = (next() | next() << 8) % 0x4200;
        input = TermInput::Code(code);
        break;
      }
      default: break;
    }
    for (auto key = decoder.Feed(input); key; key = decoder.TakeHeld()) {
      if (key->is_key && key->key.character != 0 && key->key.scan > 0x84) __builtin_trap();
      if (key->key == KeyPress{0, scan::kTypedText} && (key->text_size < 2 || key->text_size > 4))
        __builtin_trap();
    }
  }
  // a sequence left open is closed by the delay
  for (int n = 0; n < 20 && decoder.Pending(); ++n) decoder.Feed(TermInput::None());
  if (decoder.Pending()) __builtin_trap();
  // the look-ups on their own
  FindSequence(std::string_view(reinterpret_cast<const char*>(data), size));
  if (size >= 3) KeyForCharacter(static_cast<char32_t>(data[0] | data[1] << 8 | data[2] << 16));
  return 0;
}
