/*
 * Plays scripted terminal input into a KeyDecoder and compares the complete list of keys that
 * comes out with a list written by hand or built from the table of known sequences. A test row
 * builds its input with Units, Decode feeds that to a fresh decoder one unit at a time, and Taken
 * turns each result into an Out that can be compared and printed. Pasted text does not travel in
 * the key but in one buffer shared by all the tests, so it has to be copied out as soon as its key
 * appears.
 */
#include "platform/key_decoder.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scrivon {
namespace {

// what came out of the decoder: a key pair, or only a toggle flip
// the text of a typed-text or pasted key comes with it
struct Out {
  // Not explicit, so the rows can write an Out as a nested brace list: {{}, false,
  // shift_state::kScrollLock} is a toggle flip with an empty key and no text.
  Out(KeyPress k, bool key = true, uint8_t toggles = 0, std::string utf8 = {})
      : key(k), is_key(key), toggle_bits(toggles), text(std::move(utf8)) {}
  KeyPress key;
  bool is_key = true;
  uint8_t toggle_bits = 0;
  std::string text;
  // Compares all four fields, so a right key with a stray toggle bit or leftover text still fails.
  bool operator==(const Out&) const = default;
};

// gtest finds this through the namespace of Out and uses it for failure messages. The text goes
// out as hex, so escapes and control characters in it cannot act on the terminal showing the log.
std::ostream& operator<<(std::ostream& os, const Out& o) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "{%02x %02x key=%d toggle=%02x", o.key.character, o.key.scan,
                o.is_key, o.toggle_bits);
  os << buf;
  // Unsigned, because a plain char may be negative from 0x80 up: 0xe2 should print as e2, not
  // ffffffe2.
  for (unsigned char c : o.text) {
    std::snprintf(buf, sizeof buf, " %02x", c);
    os << buf;
  }
  return os << "}";
}

Out K(uint8_t character, uint8_t scan_code) { return Out(KeyPress{character, scan_code}); }
// Character 0 marks a key known by its scan code alone, as F1 is {0, 0x3B}.
Out Ext(uint8_t scan_code) { return K(0, scan_code); }
Out Typed(std::string utf8) { return Out({0, scan::kTypedText}, true, 0, std::move(utf8)); }
Out Pasted(std::string text) { return Out({0, scan::kPastedText}, true, 0, std::move(text)); }

// what the decoder gave, with the text a typed-text or pasted key carries
Out Taken(const ScriptKey& k, const ConsoleText& paste) {
  // The result owns its text, so a later paste written into the shared buffer cannot change an Out
  // already collected.
  Out o(k.key, k.is_key, k.toggle_bits);
  // Just the first text_size bytes belong to the key; what lies behind them in the array is left
  // out of the comparison.
  if (k.key == KeyPress{0, scan::kTypedText})
    o.text.assign(k.text.begin(), k.text.begin() + k.text_size);
  if (k.key == KeyPress{0, scan::kPastedText})
    o.text.assign(paste.bytes.begin(), paste.bytes.begin() + static_cast<long>(paste.size));
  return o;
}

ConsoleText& PasteText() {
  static ConsoleText text;
  return text;
}

// units as curses hands them over: bytes come one character each (as when
// curses could not decode a sequence), a pause feeds Nothing
struct Units {
  std::vector<TermInput> list;
  Units& Bytes(std::string_view bytes) {
    // Through uint8_t so that a byte such as 0xC3 arrives as 195 where char is signed, not as a
    // negative number.
    for (char c : bytes) list.push_back(TermInput::Char(static_cast<uint8_t>(c)));
    return *this;
  }
  Units& Char(char32_t c) {
    list.push_back(TermInput::Char(static_cast<int>(c)));
    return *this;
  }
  // Kept apart from Char because the numbers overlap: in ncurses KEY_F(1) is 265, which as a
  // character would be U+0109.
  Units& Code(int code) {
    list.push_back(TermInput::Code(code));
    return *this;
  }
  Units& Pause() {
    list.push_back(TermInput::None());
    return *this;
  }
};

// Each call has its own decoder, so no half-read sequence leaks from one row into the next. Input
// ending in the middle of a sequence is settled by feeding None until Pending is false; a decoder
// that stayed pending would keep this loop running.
std::vector<Out> Decode(const Units& units) {
  static const KeyCodeTable table = StandardKeyCodeTable();
  KeyDecoder decoder(table, PasteText());
  std::vector<Out> out;
  // An empty optional adds nothing, which is how a row with {} as its expected list can pass.
  auto take = [&out](const std::optional<ScriptKey>& k) {
    if (k) out.push_back(Taken(*k, PasteText()));
  };
  for (const auto& u : units.list) {
    // Feed returns at most one key, yet one unit can complete two: ESC followed by KEY_UP must
    // give Esc and then Up. TakeHeld is asked after every Feed so the second key lands right
    // behind the first, ahead of whatever the next unit gives.
    take(decoder.Feed(u));
    take(decoder.TakeHeld());
  }
  // the reader finds nothing more queued
  while (decoder.Pending()) take(decoder.Feed(TermInput::None()));
  return out;
}

struct Case {
  const char* name;
  Units units;
  std::vector<Out> expected;
};

// The KEY_F numbers run in banks of twelve: plain, Shift, Ctrl, Ctrl-Shift, Alt. So KEY_F(34) is
// 34 - 24 = 10 in the Ctrl bank, Ctrl-F10, and its code is 0x5E for Ctrl-F1 plus 9, 0x67. A
// character that is found by its glyph, not its key, has scan code 0.
TEST(KeyDecoder, CharactersAndCursesCodes) {
  const Case cases[] = {
      {"letter", Units().Bytes("a"), {K('a', 0x1E)}},
      {"upper case", Units().Bytes("Q"), {K('Q', 0x10)}},
      {"DEL is Backspace", Units().Char(0x7F), {K(0x08, scan::kBackspace)}},
      {"Ctrl-H is Backspace", Units().Char(0x08), {K(0x08, scan::kBackspace)}},
      {"Enter", Units().Char(0x0D), {K(0x0D, scan::kEnter)}},
      {"Ctrl-J as Ctrl-Enter", Units().Char(0x0A), {K(0x0A, scan::kEnter)}},
      {"Ctrl-A", Units().Char(0x01), {K(0x01, 0x1E)}},
      {"Ctrl-Z reaches the editor", Units().Char(0x1A), {K(0x1A, 0x2C)}},
      {"Tab", Units().Char(0x09), {K(0x09, scan::kTab)}},
      {"NUL gives nothing", Units().Char(0x00), {}},
      {"e acute back to code page 437", Units().Char(U'\u00E9'), {K(0x82, 0)}},
      {"box glyph back to code page 437", Units().Char(U'\u2554'), {K(0xC9, 0)}},
      {"no such glyph: its UTF-8 goes with it", Units().Char(U'\u2603'), {Typed("\xe2\x98\x83")}},
      {"F1", Units().Code(KEY_F(1)), {Ext(0x3B)}},
      {"F10", Units().Code(KEY_F(10)), {Ext(0x44)}},
      {"Shift-F1", Units().Code(KEY_F(13)), {Ext(0x54)}},
      {"Ctrl-F10", Units().Code(KEY_F(34)), {Ext(0x67)}},
      {"Alt-F1", Units().Code(KEY_F(49)), {Ext(0x68)}},
      {"Ctrl-Shift-F1 has no meaning", Units().Code(KEY_F(37)), {}},
      {"F11 has no meaning", Units().Code(KEY_F(11)), {}},
      {"F12 flips Scroll Lock only",
       Units().Code(KEY_F(12)),
       {{{}, false, shift_state::kScrollLock}}},
      {"Ins is a key and flips Insert",
       Units().Code(KEY_IC),
       {{{0, scan::kIns}, true, shift_state::kInsert}}},
      {"Del", Units().Code(KEY_DC), {Ext(scan::kDel)}},
      {"Back-Tab", Units().Code(KEY_BTAB), {Ext(scan::kTab)}},
      {"Shift-Left is Left", Units().Code(KEY_SLEFT), {Ext(scan::kLeft)}},
      {"keypad corner", Units().Code(KEY_C3), {Ext(scan::kPgDn)}},
      {"unknown code", Units().Code(KEY_MOUSE), {}},
  };
  // EXPECT rather than ASSERT, so one bad row does not hide those after it; the name tells which
  // row failed.
  for (const auto& c : cases) EXPECT_EQ(Decode(c.units), c.expected) << c.name;
}

// An ESC byte may be the Esc key, the Alt prefix or the start of a sequence, and what follows
// decides. A pause settles it: ESC alone becomes Esc, ESC O becomes Alt-O, and ESC [ is dropped.
// An Alt pair without a meaning is swallowed whole, so ESC - x leaves just x.
TEST(KeyDecoder, EscapeAndAlt) {
  // Some literals are split because a hex escape takes in every hex digit after it: "\x1ba" would
  // be one escape, 0x1ba. The m in "\x1bm" is no hex digit, so that one can stay whole.
  const Case cases[] = {
      {"Esc alone", Units().Bytes("\x1b").Pause(), {K(0x1B, scan::kEsc)}},
      {"Alt-a",
       Units().Bytes("\x1b"
                     "a"),
       {Ext(0x1E)}},
      {"Alt-Shift-a is Alt-a",
       Units().Bytes("\x1b"
                     "A"),
       {Ext(0x1E)}},
      {"Alt-m", Units().Bytes("\x1bm"), {Ext(0x32)}},
      {"Alt-1",
       Units().Bytes("\x1b"
                     "1"),
       {Ext(0x78)}},
      {"Alt-0",
       Units().Bytes("\x1b"
                     "0"),
       {Ext(0x81)}},
      {"Alt-minus has no meaning", Units().Bytes("\x1b-x"), {K('x', 0x2D)}},
      {"Alt-O, not a sequence", Units().Bytes("\x1bO").Pause(), {Ext(0x18)}},
      {"ESC [ cut short", Units().Bytes("\x1b[").Pause(), {}},
      {"two Escs", Units().Bytes("\x1b\x1b").Pause(), {K(0x1B, 1), K(0x1B, 1)}},
      {"Esc then a decoded F1 is Alt-F1", Units().Bytes("\x1b").Code(KEY_F(1)), {Ext(0x68)}},
      {"Esc then a decoded Up: both",
       Units().Bytes("\x1b").Code(KEY_UP),
       {K(0x1B, 1), Ext(scan::kUp)}},
      {"Esc then Ins: both, Insert flipped",
       Units().Bytes("\x1b").Code(KEY_IC),
       {K(0x1B, 1), {{0, scan::kIns}, true, shift_state::kInsert}}},
      {"Esc then a sequence", Units().Bytes("\x1b\x1b[A"), {K(0x1B, 1), Ext(scan::kUp)}},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.units), c.expected) << c.name;
}

// The number after the semicolon is one plus the modifier bits, Shift 1, Alt 2, Ctrl 4. In ESC
// [15;3~ the 15 names F5 and 3 - 1 = 2 is Alt, giving 0x68 + 4 = 0x6C.
TEST(KeyDecoder, SequencesThatCursesLeftLoose) {
  const Case cases[] = {
      {"Ctrl-Home", Units().Bytes("\x1b[1;5H"), {Ext(0x77)}},
      {"Ctrl-End", Units().Bytes("\x1b[1;5F"), {Ext(0x75)}},
      {"Ctrl-PgUp", Units().Bytes("\x1b[5;5~"), {Ext(0x84)}},
      {"Ctrl-PgDn", Units().Bytes("\x1b[6;5~"), {Ext(0x76)}},
      {"Ctrl-Left", Units().Bytes("\x1b[1;5D"), {Ext(0x73)}},
      {"Ctrl-Right, rxvt", Units().Bytes("\x1bOc"), {Ext(0x74)}},
      {"Home as ESC [1~", Units().Bytes("\x1b[1~"), {Ext(0x47)}},
      {"End as ESC [4~", Units().Bytes("\x1b[4~"), {Ext(0x4F)}},
      {"Up in keypad mode", Units().Bytes("\x1bOA"), {Ext(0x48)}},
      {"F1", Units().Bytes("\x1bOP"), {Ext(0x3B)}},
      {"Shift-F1", Units().Bytes("\x1b[1;2P"), {Ext(0x54)}},
      {"Ctrl-F4", Units().Bytes("\x1b[1;5S"), {Ext(0x61)}},
      {"Alt-F5", Units().Bytes("\x1b[15;3~"), {Ext(0x6C)}},
      {"F10", Units().Bytes("\x1b[21~"), {Ext(0x44)}},
      {"Shift-F10", Units().Bytes("\x1b[21;2~"), {Ext(0x5D)}},
      {"F12", Units().Bytes("\x1b[24~"), {{{}, false, shift_state::kScrollLock}}},
      {"Ins", Units().Bytes("\x1b[2~"), {{{0, scan::kIns}, true, shift_state::kInsert}}},
      {"Ctrl-Enter, extended keys", Units().Bytes("\x1b[13;5u"), {K(0x0A, scan::kEnter)}},
      {"Back-Tab", Units().Bytes("\x1b[Z"), {Ext(scan::kTab)}},
      {"two in a row", Units().Bytes("\x1b[1;5H\x1b[1;5F"), {Ext(0x77), Ext(0x75)}},
      // nothing of an unknown sequence may reach the text
      {"unknown, then a letter", Units().Bytes("\x1b[99;9~x"), {K('x', 0x2D)}},
      {"device attributes answer", Units().Bytes("\x1b[?1;2c"), {}},
      {"focus report", Units().Bytes("\x1b[I"), {}},
      {"unknown SS3", Units().Bytes("\x1bOz"), {}},
      {"Alt-Up has no meaning", Units().Bytes("\x1b[1;3A"), {}},
      {"overlong", Units().Bytes("\x1b[" + std::string(40, '1') + "~a"), {K('a', 0x1E)}},
      {"cut short by a pause", Units().Bytes("\x1b[1;5").Pause().Bytes("b"), {K('b', 0x30)}},
      {"broken by a control character", Units().Bytes("\x1b[1\r"), {K(0x0D, scan::kEnter)}},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.units), c.expected) << c.name;
}

// The z behind each sequence checks where it ends: stopping early would let its tail through as
// keys, stopping late would eat the z. The wanted meaning is read from the same table, so it is
// the literal codes in the other tests that pin the meanings down.
TEST(KeyDecoder, EveryKnownSequenceIsFramedAndDecoded) {
  for (const auto& s : KnownSequences()) {
    const auto got = Decode(Units().Bytes(s.View()).Bytes("z"));
    std::vector<Out> want;
    // A paste start adds nothing here and no z below, since the unfinished paste is not given out.
    // An action that is neither a key, a toggle nor a paste start wants the z alone.
    if (s.meaning.action == KeyAction::Key)
      want.push_back({s.meaning.key, true, s.meaning.toggle_bits});
    if (s.meaning.action == KeyAction::Toggle) want.push_back({{}, false, s.meaning.toggle_bits});
    // the paste start leaves the decoder in a paste, where z is gathered
    if (s.meaning.action != KeyAction::PasteStart) want.push_back(K('z', 0x2C));
    // Drops the leading ESC byte so that the message does not send a live sequence to the
    // terminal.
    EXPECT_EQ(got, want) << "sequence ESC" << s.View().substr(1);
  }
}

// Inside a paste, input is text until the end mark. In the row with keys, KEY_F(1) shrinks to one
// ESC, the Ctrl-Home bytes follow unchanged, and the ESC before the pause also stays text because
// a new ESC, not [201~, comes after it. The same F1 behind the end mark is a key again.
TEST(KeyDecoder, BracketedPasteIsOneText) {
  const Case cases[] = {
      {"text and line ends as they came",
       Units().Bytes("\x1b[200~ab\r\nc\nd\x1b[201~z"),
       {Pasted("ab\r\nc\nd"), K('z', 0x2C)}},
      {"characters beyond ASCII in UTF-8",
       Units().Bytes("\x1b[200~").Char(U'\u00e9').Char(U'\u20ac').Bytes("\x1b[201~"),
       {Pasted("\xc3\xa9\xe2\x82\xac")}},
      {"keys inside stay as escapes, after it they count",
       Units()
           .Bytes("\x1b[200~")
           .Code(KEY_F(1))
           .Bytes("\x1b[1;5Hx\x1b")
           .Pause()
           .Bytes("\x1b[201~")
           .Code(KEY_F(1)),
       {Pasted("\x1b\x1b[1;5Hx\x1b"), Ext(0x3B)}},
      {"control characters and Tab kept",
       Units().Bytes("\x1b[200~\x01\t\x7f\x1b[201~"),
       {Pasted("\x01\t\x7f")}},
      {"an empty paste", Units().Bytes("\x1b[200~\x1b[201~"), {Pasted("")}},
      {"a pause inside the end mark ends nothing",
       Units().Bytes("\x1b[200~ab\x1b").Pause().Bytes("[20").Pause().Bytes("1~c"),
       {Pasted("ab"), K('c', 0x2E)}},
      {"an end mark alone is nothing", Units().Bytes("\x1b[201~a"), {K('a', 0x1E)}},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.units), c.expected) << c.name;

  // curses decodes the marks itself where they are defined as keys
  KeyCodeTable table = StandardKeyCodeTable();
  // Gives the start and end marks a code each, so they arrive as one unit instead of six bytes.
  // The table is a local one because Decode's is const and shared by the other rows.
  table.Add(kFirstDefinedKeyCode, {KeyAction::PasteStart, {}, 0});
  table.Add(kFirstDefinedKeyCode + 1, {KeyAction::PasteEnd, {}, 0});
  KeyDecoder decoder(table, PasteText());
  std::vector<Out> out;
  Units units;
  // KEY_ENTER inside the paste is expected as a carriage return in the text, and F2 after it as an
  // ordinary key.
  units.Code(kFirstDefinedKeyCode).Code(KEY_ENTER).Bytes("y").Code(kFirstDefinedKeyCode + 1);
  units.Code(KEY_F(2));
  for (const auto& u : units.list)
    if (auto k = decoder.Feed(u)) out.push_back(Taken(*k, PasteText()));
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(out, (std::vector<Out>{Pasted("\ry"), Ext(0x3C)}));
}

// A glyph found in code page 437 comes as its byte, é as 0x82. The smiley and the house sit there
// at 0x01 and 0x7F, which as keys would mean Ctrl-A and Backspace, so they must come as text
// instead. The no-break space is expected as text too, although the code page has it at 0xFF.
TEST(KeyDecoder, CharactersBeyondCodePage437AreTypedText) {
  const Case cases[] = {
      {"code page 437 glyphs are their bytes",
       Units().Char(U'\u00e9').Char(U'\u2500').Char(U'\u03b1'),
       {K(0x82, 0), K(0xC4, 0), K(0xE0, 0)}},
      {"others carry their UTF-8",
       Units().Char(U'\u20ac').Char(U'\u65e5').Char(U'\U0001F600').Char(U'\u00a0'),
       {Typed("\xe2\x82\xac"), Typed("\xe6\x97\xa5"), Typed("\xf0\x9f\x98\x80"),
        Typed("\xc2\xa0")}},
      {"glyphs of control bytes are no keys of theirs",
       Units().Char(U'\u263a').Char(U'\u2302'),
       {Typed("\xe2\x98\xba"), Typed("\xe2\x8c\x82")}},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.units), c.expected) << c.name;
}

}  // namespace
}  // namespace scrivon
