// Reading keys: the translation of PC key pairs into characters and editor
// key codes, the toggles, data-macro keys, and keys redirected from standard
// input.
#pragma once

#include <cstdint>
#include <span>

namespace scrivon {

struct ScreenContext;

// the editor's key codes, returned with character 0
enum class KeyCode : uint8_t {
  KeyEnter = 0x00,
  KeyLeft = 0x01,
  KeyRight = 0x02,
  KeyUp = 0x03,
  KeyDown = 0x04,
  KeyHome = 0x05,
  KeyCtrlHome = 0x06,
  KeyCtrlLeft = 0x07,
  KeyCtrlRight = 0x08,
  KeyScrollLeft = 0x0B,
  KeyScrollRight = 0x0C,
  KeyScrollUp = 0x0D,
  KeyScrollDown = 0x0E,
  KeyTop = 0x0F,
  KeyBottom = 0x10,
  KeyMark = 0x11,
  KeyToMark = 0x12,
  KeyInsert = 0x13,
  KeyDelete = 0x14,
  KeyEnd = 0x15,
  KeyCtrlEnd = 0x17,
  KeyBackspace = 0x18,
  KeyPhraseMacro = 0x19,
  KeyFileMacro = 0x1A,
  // Ctrl-Z from the keyboard
  KeyUndo = 0x1B,
  // a bracketed paste: its text waits at the console (Console::KeyText)
  KeyPaste = 0x1C,
  // function keys: 0x28 + key number (1 to 60)
  FunctionKeyBase = 0x28,
};

inline constexpr uint8_t kFirstFunctionCode = 0x29;

// what read key gives: a character (character != 0, or the NUL character
// never occurs: the keyboard does not deliver it) or a key code
struct Key {
  uint8_t character = 0;
  KeyCode code = KeyCode::KeyEnter;
  bool IsCharacter() const { return character != 0; }
  bool IsFunctionKey() const {
    return character == 0 && static_cast<uint8_t>(code) >= kFirstFunctionCode;
  }
  // 1 to 60 for a function key
  int KeyNumber() const { return static_cast<uint8_t>(code) - 0x28; }
  static Key Character(uint8_t c) { return Key{c, KeyCode::KeyEnter}; }
  static Key Code(KeyCode k) { return Key{0, k}; }
  static Key Function(int key_number) { return Key{0, static_cast<KeyCode>(0x28 + key_number)}; }
};

// waits for the next key that has a meaning now; refused keys sound the
// short low tone and are never returned
Key ReadKey(ScreenContext& ed);
// drops the keys typed ahead (not while keys come from standard input)
void DiscardTypeAhead(ScreenContext& ed);
// the first line of the paste just read becomes typed characters, read
// key by key before the keyboard; what the text cannot take sounds the
// short low tone
void TypePastedLine(ScreenContext& ed);
// the character read last came from a paste
bool TypingPaste(const ScreenContext& ed);
// drops the pasted characters not read yet; whether there were any
bool DropPastedCharacters(ScreenContext& ed);
// after the first byte of a UTF-8 character kept as its bytes: takes the
// rest of its bytes, which the keyboard holds back, so that the line editor
// can take the character whole or not at all; their count (0 for any other
// byte)
int TakeRestOfCharacter(ScreenContext& ed, uint8_t first, std::span<uint8_t, 3> rest);
// refreshes the keyboard-state letters and cursor shape; whether a key waits
bool WatchToggles(ScreenContext& ed);
void NumAndScrollLockOff(ScreenContext& ed);
void InsertOff(ScreenContext& ed);
// the Insert toggle as last seen
bool InsertOn(const ScreenContext& ed);

}  // namespace scrivon
