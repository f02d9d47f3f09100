/*
 * Decodes terminal input into PC character and scan code pairs with a state machine that takes one
 * unit at a time. Feed dispatches on the state: bytes after ESC [ or ESC O gather in a buffer up
 * to a final byte, are looked up among sequences built at compile time, and the meaning found goes
 * through Apply. Key codes from curses are looked up in a KeyCodeTable, which StandardKeyCodeTable
 * starts and AddTerminalKeys extends. The paste flag cuts across the states and turns input into
 * text until the end mark.
 */
#include "platform/key_decoder.h"

#include <curses.h>
#include <term.h>

#include "platform/virtual_console.h"

namespace scrivon {
namespace {

// Character 0 marks a key that types nothing, so its scan code alone tells it apart.
constexpr KeyMeaning Extended(uint8_t scan) { return {KeyAction::Key, {0, scan}, 0}; }
constexpr KeyMeaning kDrop{};
constexpr KeyMeaning kIns{KeyAction::Key, {0, scan::kIns}, shift_state::kInsert};
constexpr KeyMeaning kScrollLockToggle{KeyAction::Toggle, {}, shift_state::kScrollLock};
// Shares its scan with Tab; the character tells them apart, 0 here and 0x09 for Tab.
constexpr KeyMeaning kBackTab = Extended(scan::kTab);
constexpr KeyMeaning kEnterKey{KeyAction::Key, {0x0D, scan::kEnter}, 0};
constexpr KeyMeaning kCtrlEnter{KeyAction::Key, {0x0A, scan::kEnter}, 0};
constexpr KeyMeaning kBackspaceKey{KeyAction::Key, {0x08, scan::kBackspace}, 0};

// PC scan codes of the function key rows; index 0 is F1
constexpr uint8_t FunctionScan(uint8_t base, int index) {
  return static_cast<uint8_t>(base + index);
}

// xterm's modifier parameter: 2 Shift, 3 Alt, 5 Ctrl
constexpr int kShiftModifier = 2;
// The parameter is one plus a sum of bits (Shift 1, Alt 2, Ctrl 4), so 3 is Alt alone and 5 is
// Ctrl alone.
constexpr int kAltModifier = 3;
constexpr int kCtrlModifier = 5;

// Filled during constant evaluation, where an index past the 128 rows or past a row's 12 bytes
// stops the build, so neither adder tests for room. Only the first count rows are meaningful.
struct SequenceList {
  std::array<KeySequence, 128> rows{};
  size_t count = 0;

  constexpr void Add(std::string_view bytes, KeyMeaning meaning) {
    KeySequence& s = rows[count++];
    for (char c : bytes) s.bytes[s.size++] = c;
    s.meaning = meaning;
  }
  // ESC [ number ; modifier final (number 1 with a letter final)
  constexpr void AddModified(int number, int modifier, char final_byte, KeyMeaning meaning) {
    // For example, number 1, modifier 5 and final 'C' give ESC [ 1 ; 5 C, and number 15, modifier
    // 2 and final '~' give ESC [ 1 5 ; 2 ~. Numbers must stay below 100, as at most two digits are
    // written.
    KeySequence& s = rows[count++];
    auto put = [&s](char c) { s.bytes[s.size++] = c; };
    auto put_number = [&put](int n) {
      if (n >= 10) put(static_cast<char>('0' + n / 10));
      put(static_cast<char>('0' + n % 10));
    };
    put('\x1b');
    put('[');
    put_number(number);
    put(';');
    put_number(modifier);
    put(final_byte);
    s.meaning = meaning;
  }
};

// the cursor keys of xterm: final byte and PC scan (ESC [ X, ESC O X, and
// ESC [ 1 ; m X with modifiers)
struct CursorKey {
  char final_byte;
  uint8_t scan;
  uint8_t ctrl_scan;  // 0: Ctrl with it has no meaning
};
constexpr CursorKey kCursorKeys[] = {
    {'A', scan::kUp, 0},
    {'B', scan::kDown, 0},
    {'C', scan::kRight, scan::kCtrlRight},
    {'D', scan::kLeft, scan::kCtrlLeft},
    {'H', scan::kHome, scan::kCtrlHome},
    {'F', scan::kEnd, scan::kCtrlEnd},
};

// keys of the form ESC [ n ~
struct TildeKey {
  // A single digit: BuildSequences writes it as one character after ESC [.
  int number;
  KeyMeaning plain;
  // kDrop in this field or in ctrl means that no row is built for that combination, so
  // FindSequence does not know it.
  KeyMeaning shifted;
  KeyMeaning ctrl;
};
constexpr TildeKey kTildeKeys[] = {
    {1, Extended(scan::kHome), Extended(scan::kHome), Extended(scan::kCtrlHome)},
    {2, kIns, kDrop, kDrop},
    {3, Extended(scan::kDel), kDrop, kDrop},
    {4, Extended(scan::kEnd), Extended(scan::kEnd), Extended(scan::kCtrlEnd)},
    {5, Extended(scan::kPgUp), Extended(scan::kPgUp), Extended(scan::kCtrlPgUp)},
    {6, Extended(scan::kPgDn), Extended(scan::kPgDn), Extended(scan::kCtrlPgDn)},
    {7, Extended(scan::kHome), kDrop, kDrop},  // rxvt
    {8, Extended(scan::kEnd), kDrop, kDrop},   // rxvt
};

// F1..F10 as ESC [ n ~ (F1..F4 also as ESC O P..S and ESC [ 1 ; m P..S)
constexpr int kFunctionNumbers[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21};

// The order of the rows matters beyond the lookup: AddTerminalKeys derives a curses key code from
// each row's index.
constexpr SequenceList BuildSequences() {
  SequenceList list;
  char csi[] = "\x1b[?";
  char ss3[] = "\x1bO?";
  for (const auto& k : kCursorKeys) {
    // The '?' is a slot overwritten on each pass. One buffer can serve all keys because Add copies
    // the bytes out before the next pass changes them.
    csi[2] = ss3[2] = k.final_byte;
    list.Add(csi, Extended(k.scan));
    list.Add(ss3, Extended(k.scan));
    list.AddModified(1, kShiftModifier, k.final_byte, Extended(k.scan));
    if (k.ctrl_scan) list.AddModified(1, kCtrlModifier, k.final_byte, Extended(k.ctrl_scan));
  }
  char tilde[] = "\x1b[?~";
  for (const auto& k : kTildeKeys) {
    tilde[2] = static_cast<char>('0' + k.number);
    list.Add(tilde, k.plain);
    if (k.shifted.action != KeyAction::Drop)
      list.AddModified(k.number, kShiftModifier, '~', k.shifted);
    if (k.ctrl.action != KeyAction::Drop) list.AddModified(k.number, kCtrlModifier, '~', k.ctrl);
  }
  list.Add("\x1b[Z", kBackTab);
  // rxvt's Ctrl-cursor keys
  list.Add("\x1bOd", Extended(scan::kCtrlLeft));
  list.Add("\x1bOc", Extended(scan::kCtrlRight));
  list.Add("\x1b[7^", Extended(scan::kCtrlHome));
  list.Add("\x1b[8^", Extended(scan::kCtrlEnd));
  list.Add("\x1b[5^", Extended(scan::kCtrlPgUp));
  list.Add("\x1b[6^", Extended(scan::kCtrlPgDn));
  for (int i = 0; i < 10; ++i) {
    const KeyMeaning plain = Extended(FunctionScan(scan::kF1, i));
    const KeyMeaning shifted = Extended(FunctionScan(scan::kShiftF1, i));
    const KeyMeaning ctrl = Extended(FunctionScan(scan::kCtrlF1, i));
    const KeyMeaning alt = Extended(FunctionScan(scan::kAltF1, i));
    // The numbers are not consecutive, hence the table: index 4 (F5) gives 15 but index 5 (F6)
    // gives 17.
    const int n = kFunctionNumbers[i];
    char f[] = "\x1b[??~";
    f[2] = static_cast<char>('0' + n / 10);
    f[3] = static_cast<char>('0' + n % 10);
    list.Add(f, plain);
    if (i < 4) {
      // Index 2 (F3) gives 'R', so plain F3 is ESC O R and Ctrl-F3 is ESC [ 1 ; 5 R, besides the
      // ESC [ 1 3 ~ added above.
      const char letter = static_cast<char>('P' + i);
      ss3[2] = letter;
      list.Add(ss3, plain);
      list.AddModified(1, kShiftModifier, letter, shifted);
      list.AddModified(1, kCtrlModifier, letter, ctrl);
      list.AddModified(1, kAltModifier, letter, alt);
    } else {
      list.AddModified(n, kShiftModifier, '~', shifted);
      list.AddModified(n, kCtrlModifier, '~', ctrl);
      list.AddModified(n, kAltModifier, '~', alt);
    }
  }
  list.Add("\x1b[24~", kScrollLockToggle);  // F12
  list.Add("\x1b[200~", {KeyAction::PasteStart, {}, 0});
  list.Add("\x1b[201~", {KeyAction::PasteEnd, {}, 0});
  // Ctrl-Enter where the terminal reports it (tmux extended keys, xterm's
  // modifyOtherKeys)
  list.Add("\x1b[13;5u", kCtrlEnter);
  list.Add("\x1b[27;5;13~", kCtrlEnter);
  return list;
}

constexpr SequenceList kSequences = BuildSequences();

// the PC scans of Ctrl with \ ] 6 -
constexpr uint8_t ControlPunctuationScan(char32_t c) {
  switch (c) {
    case 0x1C: return 0x2B;
    case 0x1D: return 0x1B;
    case 0x1E: return 0x07;
    case 0x1F: return 0x0C;
    default: return 0;
  }
}

// The second field tells a real key press (true) from a mere flip of shift-state bits (false).
// Dropped keys and the paste marks yield no key here; Apply deals with the marks before it gets
// this far.
std::optional<ScriptKey> AsScriptKey(const KeyMeaning& m) {
  switch (m.action) {
    case KeyAction::Key: return ScriptKey{m.key, true, m.toggle_bits};
    case KeyAction::Toggle: return ScriptKey{{}, false, m.toggle_bits};
    default: return std::nullopt;
  }
}

// True for plain F1 to F10, the range that EscapeKeyCode can shift to the Alt scans. The character
// must be 0, because a typed character can carry any scan.
bool IsAltFunctionKey(const KeyMeaning* m) {
  return m && m->action == KeyAction::Key && m->key.character == 0 && m->key.scan >= scan::kF1 &&
         m->key.scan < scan::kF1 + 10;
}

constexpr int kEsc = 0x1B;

}  // namespace

bool KeyCodeTable::Add(int code, KeyMeaning meaning) {
  // The first meaning given to a code wins. AddTerminalKeys relies on this: it can offer a code
  // again without disturbing the standard entries.
  if (Find(code) || count_ >= static_cast<int>(entries_.size())) return false;
  entries_[count_++] = Entry{code, meaning};
  return true;
}

// The pointer refers to an entry inside this table, so it must not outlive the table.
const KeyMeaning* KeyCodeTable::Find(int code) const {
  for (int i = 0; i < count_; ++i)
    if (entries_[i].code == code) return &entries_[i].meaning;
  return nullptr;
}

KeyCodeTable StandardKeyCodeTable() {
  KeyCodeTable t;
  // Curses numbers the modified function keys in blocks of twelve, of which ten are used. For
  // index 2 the codes are F3, F15, F27 and F51: plain, Shift, Ctrl and Alt with F3.
  for (int i = 0; i < 10; ++i) {
    t.Add(KEY_F(1 + i), Extended(FunctionScan(scan::kF1, i)));
    t.Add(KEY_F(13 + i), Extended(FunctionScan(scan::kShiftF1, i)));
    t.Add(KEY_F(25 + i), Extended(FunctionScan(scan::kCtrlF1, i)));
    t.Add(KEY_F(49 + i), Extended(FunctionScan(scan::kAltF1, i)));
  }
  t.Add(KEY_F(12), kScrollLockToggle);
  struct Row {
    int code;
    KeyMeaning meaning;
  };
  const Row rows[] = {
      {KEY_HOME, Extended(scan::kHome)},
      {KEY_END, Extended(scan::kEnd)},
      {KEY_PPAGE, Extended(scan::kPgUp)},
      {KEY_NPAGE, Extended(scan::kPgDn)},
      {KEY_UP, Extended(scan::kUp)},
      {KEY_DOWN, Extended(scan::kDown)},
      {KEY_LEFT, Extended(scan::kLeft)},
      {KEY_RIGHT, Extended(scan::kRight)},
      {KEY_IC, kIns},
      {KEY_DC, Extended(scan::kDel)},
      {KEY_FIND, Extended(scan::kHome)},
      {KEY_SELECT, Extended(scan::kEnd)},
      // the keypad's corners
      {KEY_A1, Extended(scan::kHome)},
      {KEY_A3, Extended(scan::kPgUp)},
      {KEY_C1, Extended(scan::kEnd)},
      {KEY_C3, Extended(scan::kPgDn)},
      // Shift with a cursor key is the key itself, as on the PC with Num Lock on
      {KEY_SHOME, Extended(scan::kHome)},
      {KEY_SEND, Extended(scan::kEnd)},
      {KEY_SPREVIOUS, Extended(scan::kPgUp)},
      {KEY_SNEXT, Extended(scan::kPgDn)},
      {KEY_SR, Extended(scan::kUp)},
      {KEY_SF, Extended(scan::kDown)},
      {KEY_SLEFT, Extended(scan::kLeft)},
      {KEY_SRIGHT, Extended(scan::kRight)},
      {KEY_BTAB, kBackTab},
      {KEY_BACKSPACE, kBackspaceKey},
      {KEY_ENTER, kEnterKey},
  };
  for (const auto& r : rows) t.Add(r.code, r.meaning);
  return t;
}

std::span<const KeySequence> KnownSequences() { return {kSequences.rows.data(), kSequences.count}; }

// Matches whole sequences only; a prefix such as ESC [ 1 finds nothing. The pointer returned
// refers to static data and stays valid.
const KeyMeaning* FindSequence(std::string_view bytes) {
  for (const auto& s : KnownSequences())
    if (s.View() == bytes) return &s.meaning;
  return nullptr;
}

void AddTerminalKeys(KeyCodeTable& table) {
  // the Ctrl-cursor keys have no fixed curses codes: the entry's extended
  // capabilities get theirs at run time
  struct Capability {
    const char* name;
    uint8_t scan;
  };
  const Capability capabilities[] = {
      {"kHOM5", scan::kCtrlHome}, {"kEND5", scan::kCtrlEnd},  {"kPRV5", scan::kCtrlPgUp},
      {"kNXT5", scan::kCtrlPgDn}, {"kLFT5", scan::kCtrlLeft}, {"kRIT5", scan::kCtrlRight},
  };
  for (const auto& cap : capabilities) {
    const char* s = tigetstr(cap.name);
    // tigetstr gives null for a capability that is absent and -1 for a name that is not a string
    // capability; neither may reach key_defined.
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) continue;
    const int code = key_defined(s);
    if (code > 0) table.Add(code, Extended(cap.scan));
  }
  const auto sequences = KnownSequences();
  for (size_t i = 0; i < sequences.size(); ++i) {
    // key_defined and define_key take a C string. The zeroed 16 bytes keep a terminator after a
    // sequence of at most 12.
    char bytes[16] = {};
    const auto view = sequences[i].View();
    view.copy(bytes, view.size());
    // A positive result is the code already bound to the string, and 0 means that none is. A
    // negative one means that it conflicts with a longer bound string; such a sequence is left
    // alone, and KeyDecoder can still recognise it from its bytes.
    const int code = key_defined(bytes);
    if (code > 0) {
      // the entry knows it: its code means this, unless already taken
      table.Add(code, sequences[i].meaning);
    } else if (code == 0) {
      const int own = kFirstDefinedKeyCode + static_cast<int>(i);
      // Row 2 (ESC [ 1 ; 2 A), for example, gets code 0x4002 and means Up. The code enters the
      // table only if curses accepted the definition, so the table holds no code that curses would
      // not send.
      if (define_key(bytes, own) == OK) table.Add(own, sequences[i].meaning);
    }
  }
}

std::optional<KeyPress> KeyForCharacter(char32_t c) {
  // These control codes must be taken before the ranges below, or they would count as Ctrl with a
  // letter: 0x08 would get the scan of H and 0x09 that of I. Ctrl-J therefore gives the same pair
  // as kCtrlEnter.
  switch (c) {
    case 0x7F:
    case 0x08: return KeyPress{0x08, scan::kBackspace};
    case 0x0D: return KeyPress{0x0D, scan::kEnter};
    case 0x0A: return KeyPress{0x0A, scan::kEnter};
    case 0x09: return KeyPress{0x09, scan::kTab};
    case 0x1B: return KeyPress{0x1B, scan::kEsc};
    case 0x00: return std::nullopt;
    default: break;
  }
  // Code 1 maps to 'a' and 3 to 'c', so Ctrl-C gives character 0x03 with the scan of C. Zero has
  // returned above, so the subtraction cannot go below 'a'.
  if (c <= 0x1A) return KeyPress{static_cast<uint8_t>(c), AltScan(static_cast<char>('a' + c - 1))};
  if (c < 0x20) return KeyPress{static_cast<uint8_t>(c), ControlPunctuationScan(c)};
  if (c < 0x7F) {
    const auto b = static_cast<uint8_t>(c);
    return KeyPress{b, CharacterScan(b)};
  }
  if (auto b = Cp437HighByte(c)) return KeyPress{*b, 0};
  return std::nullopt;
}

std::optional<ScriptKey> DecodeCursesKey(int wch_or_keycode, bool is_key_code,
                                         const KeyCodeTable& table) {
  if (is_key_code) {
    const KeyMeaning* m = table.Find(wch_or_keycode);
    return m ? AsScriptKey(*m) : std::nullopt;
  }
  // Must precede the cast, which would turn a negative value into a huge code point.
  if (wch_or_keycode < 0) return std::nullopt;
  const auto c = static_cast<char32_t>(wch_or_keycode);
  // a character beyond what code page 437 shows is still typed: its UTF-8
  // bytes go with it, and the editor decides
  if (c >= 0x80 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF)) return KeyForNonAscii(c);
  if (auto k = KeyForCharacter(c)) return ScriptKey{*k};
  return std::nullopt;
}

std::optional<ScriptKey> KeyDecoder::Apply(const KeyMeaning* meaning) {
  // Inside a paste nothing but the end mark may act as a key; even a second start mark becomes
  // text, so it cannot clear what was gathered.
  if (in_paste_ && !(meaning && meaning->action == KeyAction::PasteEnd)) {
    PasteKeyCode(meaning);
    return std::nullopt;
  }
  if (!meaning) return std::nullopt;
  switch (meaning->action) {
    case KeyAction::PasteStart:
      in_paste_ = true;
      // Cleared at the start rather than at the end, so the text is still there when the reader
      // receives the kPastedText key.
      paste_.Clear();
      return std::nullopt;
    case KeyAction::PasteEnd:
      // An end mark without a start is swallowed, so no paste key appears without a paste.
      if (!in_paste_) return std::nullopt;
      in_paste_ = false;
      return ScriptKey{{0, scan::kPastedText}};
    default: return AsScriptKey(*meaning);
  }
}

void KeyDecoder::PasteKeyCode(const KeyMeaning* meaning) {
  // Enter and the like are the characters they stand for; a key that is no
  // character is kept as an escape
  if (meaning && meaning->action == KeyAction::Key && meaning->key.character != 0) {
    paste_.Append(meaning->key.character);
  } else {
    paste_.Append(static_cast<uint8_t>(kEsc));
  }
}

std::optional<ScriptKey> KeyDecoder::Ground(TermInput input) {
  switch (input.kind) {
    case TermInput::Kind::Nothing: return std::nullopt;
    case TermInput::Kind::KeyCode: return Apply(table_.Find(input.value));
    case TermInput::Kind::Character:
      // ESC is tested before the paste flag because the end mark itself begins with ESC; taken as
      // text here, it would never close the paste.
      if (input.value == kEsc) {
        state_ = State::Escape;
        return std::nullopt;
      }
      if (in_paste_) {
        if (input.value >= 0) paste_.AppendCodePoint(static_cast<char32_t>(input.value));
        return std::nullopt;
      }
      return DecodeCursesKey(input.value, false, table_);
  }
  return std::nullopt;
}

void KeyDecoder::Append(char c) {
  if (sequence_size_ < sequence_.size()) {
    sequence_[sequence_size_++] = c;
  } else {
    // Further bytes are not stored but are still consumed up to the final byte, so the tail of an
    // overlong sequence is not typed as characters. EndSequence then treats it as unknown.
    sequence_overflow_ = true;
  }
}

void KeyDecoder::PasteSequence() {
  for (size_t i = 0; i < sequence_size_; ++i) paste_.Append(static_cast<uint8_t>(sequence_[i]));
}

std::optional<ScriptKey> KeyDecoder::EndSequence() {
  state_ = State::Ground;
  const std::string_view bytes{sequence_.data(), sequence_size_};
  const KeyMeaning* meaning = sequence_overflow_ ? nullptr : FindSequence(bytes);
  // Tested here although Apply has a similar test: Apply would add one byte for the whole key,
  // while here all the gathered bytes go in.
  if (in_paste_ && !(meaning && meaning->action == KeyAction::PasteEnd)) {
    // a sequence inside a paste is pasted text like the rest
    PasteSequence();
    return std::nullopt;
  }
  return Apply(meaning);
}

// Empties the slot as it reads it, so a held key is delivered once.
std::optional<ScriptKey> KeyDecoder::TakeHeld() {
  auto held = held_;
  held_.reset();
  return held;
}

std::optional<ScriptKey> KeyDecoder::LoneEscape() {
  if (in_paste_) {
    paste_.Append(static_cast<uint8_t>(kEsc));
    return std::nullopt;
  }
  return ScriptKey{{0x1B, scan::kEsc}};
}

std::optional<ScriptKey> KeyDecoder::EscapeKeyCode(int code) {
  // ESC before a key curses decoded: Alt with that key
  state_ = State::Ground;
  const KeyMeaning* m = table_.Find(code);
  // The ESC was withheld while the state was Escape, so it has to go into the text before the key
  // that followed it.
  if (in_paste_) paste_.Append(static_cast<uint8_t>(kEsc));
  if (in_paste_ || (m && (m->action == KeyAction::PasteStart || m->action == KeyAction::PasteEnd)))
    return Apply(m);
  if (IsAltFunctionKey(m))
    return ScriptKey{{0, static_cast<uint8_t>(m->key.scan - scan::kF1 + scan::kAltF1)}};
  // no Alt form: the Esc, then the key
  held_ = Apply(m);
  return ScriptKey{{0x1B, scan::kEsc}};
}

std::optional<ScriptKey> KeyDecoder::Escape(TermInput input) {
  const int c = input.value;
  if (input.kind == TermInput::Kind::Nothing) {
    state_ = State::Ground;
    return LoneEscape();
  }
  if (input.kind == TermInput::Kind::KeyCode) return EscapeKeyCode(c);
  if (c == '[' || c == 'O') {
    state_ = c == '[' ? State::Csi : State::Ss3;
    sequence_size_ = 0;
    sequence_overflow_ = false;
    // The buffer starts with both introducer bytes because FindSequence compares whole sequences,
    // and so that a paste can take them back as text.
    Append('\x1b');
    Append(static_cast<char>(c));
    return std::nullopt;
  }
  // the first of two Escs stands alone; the second may start a sequence
  if (c == kEsc) return LoneEscape();
  state_ = State::Ground;
  if (in_paste_) {
    paste_.Append(static_cast<uint8_t>(kEsc));
    if (c >= 0) paste_.AppendCodePoint(static_cast<char32_t>(c));
    return std::nullopt;
  }
  if (c >= 0x80) return std::nullopt;
  if (const uint8_t s = AltScan(static_cast<char>(c)); s != 0) return ScriptKey{{0, s}};
  return std::nullopt;  // Alt with a key that gives nothing on the PC
}

std::optional<ScriptKey> KeyDecoder::Sequence(TermInput input) {
  const bool is_char = input.kind == TermInput::Kind::Character;
  const int c = input.value;
  if (input.kind == TermInput::Kind::Nothing) {
    // cut short: ESC O alone is Alt-O; anything else is dropped
    const bool alt_o = state_ == State::Ss3 && sequence_size_ == 2;
    state_ = State::Ground;
    if (in_paste_) {
      PasteSequence();
      return std::nullopt;
    }
    if (alt_o) return ScriptKey{{0, AltScan('o')}};
    return std::nullopt;
  }
  // Parameter bytes such as digits and ';' fall in this range and the final byte in the next. In
  // ESC [ 1 ; 5 C the bytes 1 ; 5 are gathered and C ends the sequence as Ctrl-Right.
  if (is_char && c >= 0x20 && c <= 0x3F) {
    Append(static_cast<char>(c));
    return std::nullopt;
  }
  if (is_char && c >= 0x40 && c <= 0x7E) {
    Append(static_cast<char>(c));
    return EndSequence();
  }
  // not part of a sequence: drop what was gathered (in a paste it is
  // text) and take the unit afresh
  state_ = State::Ground;
  if (in_paste_) PasteSequence();
  // Ground may itself set the state to Escape, as when an ESC interrupts a sequence, so the reset
  // above must come before this call.
  return Ground(input);
}

std::optional<ScriptKey> KeyDecoder::Feed(TermInput input) {
  // A pause must leave the state untouched here: an end mark that arrives in two pieces, ESC [ 2
  // and then 0 1 ~, is still recognised.
  if (in_paste_ && input.kind == TermInput::Kind::Nothing) return std::nullopt;
  switch (state_) {
    case State::Ground: return Ground(input);
    case State::Escape: return Escape(input);
    case State::Csi:
    case State::Ss3: return Sequence(input);
  }
  return std::nullopt;
}

}  // namespace scrivon
