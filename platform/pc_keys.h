// The PC keyboard's scan codes, and key names for scripts of keys
// ("abc<Enter><F2><C-Home><A-q>") used by tests and test tools.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace scrivon {

namespace scan {
inline constexpr uint8_t kEsc = 0x01;
inline constexpr uint8_t kBackspace = 0x0E;
inline constexpr uint8_t kTab = 0x0F;  // also Shift-Tab, with character 0
inline constexpr uint8_t kEnter = 0x1C;
inline constexpr uint8_t kF1 = 0x3B;       // F1..F10: 0x3B..0x44
inline constexpr uint8_t kShiftF1 = 0x54;  // 0x54..0x5D
inline constexpr uint8_t kCtrlF1 = 0x5E;   // 0x5E..0x67
inline constexpr uint8_t kAltF1 = 0x68;    // 0x68..0x71
inline constexpr uint8_t kHome = 0x47;
inline constexpr uint8_t kUp = 0x48;
inline constexpr uint8_t kPgUp = 0x49;
inline constexpr uint8_t kLeft = 0x4B;
inline constexpr uint8_t kRight = 0x4D;
inline constexpr uint8_t kEnd = 0x4F;
inline constexpr uint8_t kDown = 0x50;
inline constexpr uint8_t kPgDn = 0x51;
inline constexpr uint8_t kIns = 0x52;
inline constexpr uint8_t kDel = 0x53;
inline constexpr uint8_t kCtrlLeft = 0x73;
inline constexpr uint8_t kCtrlRight = 0x74;
inline constexpr uint8_t kCtrlEnd = 0x75;
inline constexpr uint8_t kCtrlPgDn = 0x76;
inline constexpr uint8_t kCtrlHome = 0x77;
inline constexpr uint8_t kAlt1 = 0x78;  // Alt-1..Alt-9, Alt-0: 0x78..0x81
inline constexpr uint8_t kCtrlPgUp = 0x84;
// no PC key has these: the console hands over text (Console::KeyText), one
// typed character that code page 437 lacks, or a pasted block
inline constexpr uint8_t kTypedText = 0xF0;
inline constexpr uint8_t kPastedText = 0xF1;
}  // namespace scan

// the scan code of Alt with a letter (a-z, either case) or digit; 0 if none
uint8_t AltScan(char c);
// the scan code the PC gives with an ordinary character key (for a
// complete pair; the editor itself only looks at the character)
uint8_t CharacterScan(uint8_t c);

// one element of a key script: a key press, or a flip of a toggle that the
// keyboard handles itself (F12 flips Scroll Lock; Ins flips Insert and is
// also a key)
struct ScriptKey {
  KeyPress key;
  bool is_key = true;       // false: only a toggle flip
  uint8_t toggle_bits = 0;  // shift-state bits flipped by this key
  // the UTF-8 bytes of a scan::kTypedText key
  std::array<uint8_t, 4> text{};
  uint8_t text_size = 0;
};

// the key a terminal gives for character c (beyond ASCII): the code page
// 437 byte where there is one from 0x80 to 0xFE, else a scan::kTypedText
// key holding c's UTF-8 bytes
ScriptKey KeyForNonAscii(char32_t c);

// parses a key script; names in angle brackets: Enter Esc Tab BS S-Tab
// F1..F10 S-F1.. C-F1.. A-F1.. Home End PgUp PgDn Up Down Left Right Ins Del
// C-Left C-Right C-Home C-End C-PgUp C-PgDn A-x (letter or digit) C-x
// (control character) C-Enter F12 (Scroll Lock) lt (a literal "<") and
// xHH (the character with that hexadecimal code). Other text beyond ASCII
// is read as UTF-8 and gives the keys a terminal gives for its characters
// (KeyForNonAscii); a byte that is no part of a UTF-8 character is that
// character code. nullopt on a bad name.
std::optional<std::vector<ScriptKey>> ParseKeyScript(std::string_view script);

// a readable name for a key press (the inverse of ParseKeyScript where one
// exists; otherwise "char:HH" or "scan:HH")
std::string KeyName(KeyPress key);

}  // namespace scrivon
