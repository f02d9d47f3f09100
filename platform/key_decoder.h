// Terminal input to the PC keyboard's pairs of character and scan code. The
// decoding is a pure state machine over what curses hands over (characters,
// key codes, and "nothing more is queued"), so it is tested without a
// terminal; only AddTerminalKeys talks to curses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/console.h"
#include "platform/pc_keys.h"

namespace scrivon {

enum class KeyAction : uint8_t {
  Drop,        // a known key without meaning on the PC: swallowed
  Key,         // a key press (Ins also flips Insert)
  Toggle,      // only a flip of shift-state bits (F12: Scroll Lock)
  PasteStart,  // bracketed paste begins
  PasteEnd,
};

struct KeyMeaning {
  KeyAction action = KeyAction::Drop;
  KeyPress key{};
  uint8_t toggle_bits = 0;
};

// curses key codes and what they mean; filled at start-up
class KeyCodeTable {
 public:
  // false when the code is there already or the table is full
  bool Add(int code, KeyMeaning meaning);
  const KeyMeaning* Find(int code) const;
  int size() const { return count_; }

 private:
  struct Entry {
    int code = 0;
    KeyMeaning meaning{};
  };
  std::array<Entry, 224> entries_{};
  int count_ = 0;
};

// the key codes every curses build names: function keys (Shift, Ctrl and Alt
// ones as F13-F22, F25-F34, F49-F58), cursor keys, keypad, Back-Tab...
KeyCodeTable StandardKeyCodeTable();

// an escape sequence of xterm and its relatives
struct KeySequence {
  std::array<char, 12> bytes{};
  uint8_t size = 0;
  KeyMeaning meaning{};
  constexpr std::string_view View() const { return {bytes.data(), size}; }
};

// the sequences the decoder knows itself (and gives to curses where the
// terminal's entry lacks them)
std::span<const KeySequence> KnownSequences();
// the meaning of a whole sequence (starting with ESC); nullptr if unknown
const KeyMeaning* FindSequence(std::string_view bytes);

// own curses key codes for the sequences defined with define_key: this
// plus the sequence's index
inline constexpr int kFirstDefinedKeyCode = 0x4000;

// adds the codes the terminal's entry assigns at run time (kHOM5 and the
// like) and defines the known sequences the entry lacks; needs a curses
// screen
void AddTerminalKeys(KeyCodeTable& table);

// the pair of one character from the terminal (outside any sequence):
// Backspace for DEL, Ctrl-letters with their letter's scan, characters
// beyond ASCII back to code page 437; nullopt for what the PC keyboard
// cannot give
std::optional<KeyPress> KeyForCharacter(char32_t c);

// a unit outside any escape sequence: a key code looked up in the table,
// or a character. nullopt for keys without meaning. ESC is not handled here
// (see KeyDecoder).
std::optional<ScriptKey> DecodeCursesKey(int wch_or_keycode, bool is_key_code,
                                         const KeyCodeTable& table);

// one unit of terminal input as curses gives it
struct TermInput {
  enum class Kind : uint8_t {
    Character,  // a character (value: its code point)
    KeyCode,    // a curses key code
    Nothing,    // no further unit is queued just now
  };
  Kind kind = Kind::Nothing;
  int value = 0;

  static constexpr TermInput Char(int c) { return {Kind::Character, c}; }
  static constexpr TermInput Code(int code) { return {Kind::KeyCode, code}; }
  static constexpr TermInput None() { return {Kind::Nothing, 0}; }
};

// turns units into keys. After an ESC it needs to know whether another unit
// was queued: a character then is Alt with it, nothing is a plain Esc.
// ESC [ and ESC O that curses left undecoded are read to their end and
// looked up; unknown ones are dropped. A character beyond ASCII is its code
// page 437 byte or a scan::kTypedText key (KeyForNonAscii). Between the
// bracketed-paste marks every unit is text: it is gathered in the paste
// text, and the end mark gives one scan::kPastedText key. What a terminal
// sends as a key inside a paste stays in it as an ESC, so that the paste is
// never taken for plain text.
class KeyDecoder {
 public:
  KeyDecoder(const KeyCodeTable& table, ConsoleText& paste) : table_(table), paste_(paste) {}

  // the key (or toggle flip) this unit completes, if any
  std::optional<ScriptKey> Feed(TermInput input);
  // a second key that the last unit completed (Esc and then a key that
  // followed it at once): the reader takes it before reading on
  std::optional<ScriptKey> TakeHeld();
  // a sequence is open: the reader should look for a queued unit and feed
  // Nothing when there is none. Inside a paste a pause ends nothing (the
  // paste ends with its mark, however slowly it comes), so the reader just
  // waits for more.
  bool Pending() const { return state_ != State::Ground && !in_paste_; }
  // after ESC alone: the reader looks without waiting; inside a sequence
  // it may wait the escape delay for the rest
  bool AfterEscape() const { return state_ == State::Escape; }
  bool InPaste() const { return in_paste_; }

 private:
  enum class State : uint8_t { Ground, Escape, Csi, Ss3 };

  std::optional<ScriptKey> Ground(TermInput input);
  std::optional<ScriptKey> Apply(const KeyMeaning* meaning);
  // a unit inside a paste that is not its end mark
  void PasteKeyCode(const KeyMeaning* meaning);
  // after ESC: a sequence begins, or Alt with a key, or the Esc alone
  std::optional<ScriptKey> Escape(TermInput input);
  std::optional<ScriptKey> EscapeKeyCode(int code);
  // the Esc key, or inside a paste its byte
  std::optional<ScriptKey> LoneEscape();
  // inside ESC [ or ESC O: gathers the sequence to its final byte
  std::optional<ScriptKey> Sequence(TermInput input);
  std::optional<ScriptKey> EndSequence();
  // the bytes gathered so far go into the paste as text
  void PasteSequence();
  void Append(char c);

  const KeyCodeTable& table_;
  ConsoleText& paste_;
  State state_ = State::Ground;
  bool in_paste_ = false;
  std::array<char, 16> sequence_{};
  size_t sequence_size_ = 0;
  bool sequence_overflow_ = false;
  std::optional<ScriptKey> held_;
};

}  // namespace scrivon
