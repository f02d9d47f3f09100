#include "screen/keyboard.h"

#include <array>
#include <optional>
#include <span>

#include "platform/console.h"
#include "platform/letter_case.h"
#include "platform/pc_keys.h"
#include "screen/function_keys.h"
#include "screen/key_label_line.h"
#include "screen/message_texts.h"
#include "screen/messages.h"
#include "screen/pasted_text.h"
#include "screen/screen_context.h"
#include "screen/screen_driver.h"
#include "screen/tones.h"

namespace scrivon {
namespace {

constexpr uint8_t kFirstScan = 0x10;
constexpr uint8_t kLastScan = 0x84;
constexpr int kTableSize = kLastScan - kFirstScan + 1;
// Both ends count: 132 - 16 + 1 = 117.
static_assert(kTableSize == 117);

// raw codes of the tables beyond the editing codes
constexpr uint8_t kRawF1 = 0x29;
constexpr uint8_t kRawF10 = 0x32;
constexpr uint8_t kRawShiftF1 = 0x33;
constexpr uint8_t kRawCtrlF1 = 0x3D;
constexpr uint8_t kRawAltF1 = 0x47;
// Letters take 0x64 to 0x7D and digits 0x7E to 0x87, clear of the Alt-F10 code 0x50.
constexpr uint8_t kRawMacro = 0x64;  // Alt-A; Alt-1 is kRawMacro + 26

constexpr uint8_t Code(KeyCode k) { return static_cast<uint8_t>(k); }

// A 0 in either code column means that the key is refused under that table.
struct TableRow {
  uint8_t scan;
  uint8_t normal;
  uint8_t scroll_lock;
};

// the keys that differ between the two tables, and those that only the
// normal one knows
constexpr std::array<TableRow, 16> kCursorKeys = {{
    {0x47, Code(KeyCode::KeyHome), Code(KeyCode::KeyMark)},
    {0x48, Code(KeyCode::KeyUp), Code(KeyCode::KeyScrollUp)},
    {0x49, Code(KeyCode::KeyScrollUp), Code(KeyCode::KeyTop)},
    {0x4B, Code(KeyCode::KeyLeft), Code(KeyCode::KeyScrollLeft)},
    {0x4D, Code(KeyCode::KeyRight), Code(KeyCode::KeyScrollRight)},
    {0x4F, Code(KeyCode::KeyEnd), Code(KeyCode::KeyToMark)},
    {0x50, Code(KeyCode::KeyDown), Code(KeyCode::KeyScrollDown)},
    {0x51, Code(KeyCode::KeyScrollDown), Code(KeyCode::KeyBottom)},
    {0x52, Code(KeyCode::KeyInsert), 0},
    {0x53, Code(KeyCode::KeyDelete), 0},
    {0x73, Code(KeyCode::KeyCtrlLeft), 0},
    {0x74, Code(KeyCode::KeyCtrlRight), 0},
    {0x75, Code(KeyCode::KeyCtrlEnd), 0},
    {0x76, Code(KeyCode::KeyBottom), Code(KeyCode::KeyBottom)},
    {0x77, Code(KeyCode::KeyCtrlHome), 0},
    {0x84, Code(KeyCode::KeyTop), Code(KeyCode::KeyTop)},
}};

// the Alt-letter scan codes of the PC keyboard, by letter
constexpr std::array<uint8_t, 26> kAltLetterScans = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // A-M
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // N-Z
};
constexpr uint8_t kScanF1 = 0x3B;
constexpr uint8_t kScanShiftF1 = 0x54;
constexpr uint8_t kScanCtrlF1 = 0x5E;
constexpr uint8_t kScanAltF1 = 0x68;
constexpr uint8_t kScanAlt1 = 0x78;  // Alt-1 to Alt-9, then Alt-0

using TranslationTable = std::array<uint8_t, kTableSize>;

// The table starts zeroed, so a scan code that no step sets stays refused. The four function-key
// groups and the Alt digits each fill ten consecutive entries: F3 is scan 0x3D and gets raw code
// 0x2B.
constexpr TranslationTable MakeTable(bool scroll_lock) {
  TranslationTable t{};
  auto set = [&t](uint8_t scan, uint8_t raw) { t[scan - kFirstScan] = raw; };
  for (int i = 0; i < 26; ++i) set(kAltLetterScans[i], static_cast<uint8_t>(kRawMacro + i));
  for (int i = 0; i < 10; ++i) {
    set(static_cast<uint8_t>(kScanAlt1 + i), static_cast<uint8_t>(kRawMacro + 26 + i));
    set(static_cast<uint8_t>(kScanF1 + i), static_cast<uint8_t>(kRawF1 + i));
    set(static_cast<uint8_t>(kScanShiftF1 + i), static_cast<uint8_t>(kRawShiftF1 + i));
    set(static_cast<uint8_t>(kScanCtrlF1 + i), static_cast<uint8_t>(kRawCtrlF1 + i));
    set(static_cast<uint8_t>(kScanAltF1 + i), static_cast<uint8_t>(kRawAltF1 + i));
  }
  for (const TableRow& row : kCursorKeys) set(row.scan, scroll_lock ? row.scroll_lock : row.normal);
  return t;
}

constexpr TranslationTable kNormalTable = MakeTable(false);
constexpr TranslationTable kScrollLockTable = MakeTable(true);
static_assert(kNormalTable[0x3B - kFirstScan] == kRawF1);
static_assert(kNormalTable[0x81 - kFirstScan] == kRawMacro + 35);  // Alt-0
static_assert(kScrollLockTable[0x52 - kFirstScan] == 0);

constexpr uint8_t kCtrlZ = 0x1A;
constexpr uint8_t kCtrlEnter = 0x0A;
constexpr uint8_t kBackspaceCharacter = 0x08;
constexpr uint8_t kExtendedPrefix = 0x00;
constexpr uint8_t kScanEscape = 0x1B;
// After an escape byte the scan code arrives raised by this amount: 0x59 - 0x1E = 0x3B, which is
// F1.
constexpr uint8_t kScanEscapeBias = 0x1E;

ScreenUiState& Ui(ScreenContext& ed) { return ed.ui; }

// one key from standard input while keys are redirected; nothing once its
// end (0x1A, or no more bytes) has handed over to the keyboard
std::optional<KeyPress> ReadRedirected(ScreenContext& ed) {
  // Clearing the flag makes the change to the keyboard lasting. ReadRawKey then falls through to
  // the keyboard in the same call, so its caller still gets a key.
  auto end_of_keys = [&ed]() {
    ed.ui.RedirectedKeys = 0;
    return std::optional<KeyPress>{};
  };
  WatchToggles(ed);
  const std::optional<uint8_t> b = ed.console.ReadStandardInput();
  if (!b || *b == kCtrlZ) return end_of_keys();
  if (*b != kExtendedPrefix && *b != kScanEscape) return KeyPress{*b, 0};
  const std::optional<uint8_t> next = ed.console.ReadStandardInput();
  // Input that ends right after a prefix byte is treated as the end of the keys; the lone prefix
  // is dropped.
  if (!next) return end_of_keys();
  if (*b == kExtendedPrefix) return KeyPress{0, *next};
  return KeyPress{0, static_cast<uint8_t>(*next - kScanEscapeBias)};
}

KeyPress ReadRawKey(ScreenContext& ed) {
  RefreshKeys(ed);
  if (ed.ui.RedirectedKeys != 0) {
    if (std::optional<KeyPress> k = ReadRedirected(ed)) return *k;
  }
  // the toggles are shown as they change while the keyboard waits, so that
  // the field tells Scroll Lock before a cursor key meets it
  WatchToggles(ed);
  FollowConsoleSize(ed);
  while (!ed.console.WaitForKeyOrToggle()) {
    // a resize is laid out before the next key, wherever the key is read
    FollowConsoleSize(ed);
    WatchToggles(ed);
  }
  return ed.console.ReadKey();
}

std::optional<Key> TranslateCharacter(ScreenContext& ed, uint8_t c) {
  // a redirected 0x1A never comes here: it ends the redirected keys
  if (c == kCtrlZ) return Key::Code(KeyCode::KeyUndo);
  if (c == kCtrlEnter || c == 0xFF) return std::nullopt;
  if (c == kBackspaceCharacter) return Key::Code(KeyCode::KeyBackspace);
  const Profile& profile = ed.profile;
  if (c >= 0x80 && !profile.EditOption(edit_option::kExtendAscii)) return std::nullopt;
  // Upper-casing follows the Extend ASCII test, so a byte from 0x80 up is refused or accepted as
  // it was typed.
  if (profile.EditOption(edit_option::kUpperCase)) c = ToUpperCase(c);
  return Key::Character(c);
}

std::optional<Key> TranslateExtended(ScreenContext& ed, uint8_t scan, bool scroll_lock) {
  if (scan < kFirstScan || scan > kLastScan) return std::nullopt;
  const uint8_t t = (scroll_lock ? kScrollLockTable : kNormalTable)[scan - kFirstScan];
  if (t == 0) return std::nullopt;
  // Codes below 0x29 are KeyCode values already. The tests that follow rely on the ascending order
  // of the raw codes: editing keys, F1 to F10, shifted function keys, macros.
  if (t < kRawF1) return Key::Code(static_cast<KeyCode>(t));
  if (t <= kRawF10) {
    // F3 with key set 2 current gives 0x2B - 0x28 + 20 = 23. Set 0 gives keys 1 to 10, so the same
    // ten physical keys reach all sixty slots.
    const int key_number =
        t - static_cast<int>(KeyCode::FunctionKeyBase) + 10 * Ui(ed).CurrentKeySet;
    if (!KeyEnabled(ed, key_number)) return std::nullopt;
    return Key::Function(key_number);
  }
  if (t < kRawMacro) return std::nullopt;  // Shift-, Ctrl- and Alt-F1 to F10
  const Profile& profile = ed.profile;
  if (profile.MacroCount() == 0) return std::nullopt;
  // Alt-C gives 0x66 - 0x64 = 2, and Alt-1 gives 26.
  const int index = t - kRawMacro;
  if (index >= kDataMacroCount) return std::nullopt;
  const uint8_t flags = profile.MacroFlags(index);
  if ((flags & data_macro::kDefined) == 0) return std::nullopt;
  // The returned key code tells only the kind of macro, so its index is left here for whoever runs
  // it. It is stored only once the macro is known to be defined.
  Ui(ed).selected_macro = static_cast<uint8_t>(index);
  if ((flags & data_macro::kKindMask) == data_macro::kPhrase) {
    return Key::Code(KeyCode::KeyPhraseMacro);
  }
  return Key::Code(KeyCode::KeyFileMacro);
}

// Replaces whatever was still unread. Bytes beyond the capacity are dropped without notice, so a
// caller that must report them has to check the size first.
void Queue(QueuedCharacters& queue, std::span<const uint8_t> bytes, bool from_paste) {
  queue.next = 0;
  queue.count = 0;
  queue.from_paste = from_paste;
  for (uint8_t b : bytes) {
    if (queue.count < QueuedCharacters::kCapacity) queue.bytes[queue.count++] = b;
  }
}

// a typed character that code page 437 has no byte for: its UTF-8 bytes,
// one key each, in a UTF-8 text with Extend ASCII on; false (refused)
// otherwise
bool TakeTypedText(ScreenContext& ed) {
  PastedTextReader reader(ed, ed.console.KeyText().View());
  const PastedPiece piece = reader.Next();
  if (piece.kind == PastedPiece::Kind::Unkept) ErrorMessage(ed, kUnkeptCharacterMessage);
  if (piece.kind != PastedPiece::Kind::Bytes || reader.Next().kind != PastedPiece::Kind::End) {
    return false;
  }
  TakeCharacters(ed, reader.Characters());
  Queue(Ui(ed).queued, {piece.bytes.data(), piece.size}, false);
  return true;
}

// a character byte as it comes from the keyboard: a control byte that is
// one of the text's table bytes is refused (Backspace stays Backspace)
std::optional<Key> TranslateTyped(ScreenContext& ed, uint8_t c) {
  const bool control = (c < 0x20 || c == 0x7F) && c != kBackspaceCharacter;
  if (control && !TakeRawBytes(ed, {&c, 1})) return std::nullopt;
  return TranslateCharacter(ed, c);
}

}  // namespace

Key ReadKey(ScreenContext& ed) {
  ScreenUiState& ui = Ui(ed);
  RefreshKeys(ed);
  for (;;) {
    if (!ui.queued.Empty()) {
      const uint8_t c = ui.queued.bytes[ui.queued.next++];
      ui.typing_paste = ui.queued.from_paste;
      ClearMessage(ed);
      WatchToggles(ed);
      // a table byte is its character, never the key its control byte is
      // (0x08 is no Backspace here)
      if (ed.session.table.CharacterOf(c) != 0) return Key::Character(c);
      if (const std::optional<Key> key = TranslateCharacter(ed, c)) return *key;
      ShortLowTone(ed);
      continue;
    }
    ui.typing_paste = false;
    const KeyPress raw = ReadRawKey(ed);
    // the key goes through the table of the Scroll Lock it came with, the
    // one the field showed; a toggle typed after it counts from the next key
    const bool scroll_lock = (ed.console.ShiftState() & shift_state::kScrollLock) != 0;
    ClearMessage(ed);
    WatchToggles(ed);
    if (raw == KeyPress{0, scan::kPastedText}) return Key::Code(KeyCode::KeyPaste);
    if (raw == KeyPress{0, scan::kTypedText}) {
      if (!TakeTypedText(ed)) ShortLowTone(ed);
      continue;
    }
    const std::optional<Key> key = raw.character != 0
                                       ? TranslateTyped(ed, raw.character)
                                       : TranslateExtended(ed, raw.scan, scroll_lock);
    if (key) return *key;
    ShortLowTone(ed);
  }
}

// Bytes already queued are dropped in either case; the redirection test spares only the console's
// own keys.
void DiscardTypeAhead(ScreenContext& ed) {
  QueuedCharacters& queue = Ui(ed).queued;
  queue.next = queue.count;
  if (ed.ui.RedirectedKeys == 0) ed.console.DiscardTypeAhead();
}

void TypePastedLine(ScreenContext& ed) {
  PastedTextReader reader(ed, ed.console.KeyText().View());
  std::array<uint8_t, QueuedCharacters::kCapacity> line{};
  size_t size = 0;
  bool refused = ed.console.KeyText().overflowed;
  bool unkept = false;
  for (PastedPiece piece = reader.Next();
       piece.kind != PastedPiece::Kind::End && piece.kind != PastedPiece::Kind::LineBreak;
       piece = reader.Next()) {
    unkept = unkept || piece.kind == PastedPiece::Kind::Unkept;
    if (piece.kind != PastedPiece::Kind::Bytes || size + piece.size > line.size()) {
      refused = true;
      continue;
    }
    for (uint8_t i = 0; i < piece.size; ++i) line[size++] = piece.bytes[i];
  }
  // what no field can hold, or the text cannot take, is told at once; a
  // character the text cannot keep beside its glyphs refuses the line whole
  if (refused) ShortLowTone(ed);
  if (unkept) {
    ErrorMessage(ed, kUnkeptCharacterMessage);
    return;
  }
  TakeCharacters(ed, reader.Characters());
  Queue(Ui(ed).queued, {line.data(), size}, true);
}

bool TypingPaste(const ScreenContext& ed) { return ed.ui.typing_paste; }

int TakeRestOfCharacter(ScreenContext& ed, uint8_t first, std::span<uint8_t, 3> rest) {
  if (ed.session.charset != Charset::Utf8) return 0;
  int count = 0;
  if (first >= 0xC2 && first <= 0xDF) count = 1;
  if (first >= 0xE0 && first <= 0xEF) count = 2;
  if (first >= 0xF0 && first <= 0xF4) count = 3;
  QueuedCharacters& queue = Ui(ed).queued;
  if (queue.count - queue.next < count) return 0;
  for (int i = 0; i < count; ++i) {
    const uint8_t b = queue.bytes[queue.next + i];
    if ((b & 0xC0) != 0x80) return 0;
    rest[static_cast<size_t>(i)] = b;
  }
  queue.next = static_cast<uint16_t>(queue.next + count);
  // the character goes in as its UTF-8 bytes: the text now tells such
  // sequences apart from the glyphs around them
  if (count > 0) ed.session.keeps_sequences = true;
  return count;
}

bool DropPastedCharacters(ScreenContext& ed) {
  QueuedCharacters& queue = Ui(ed).queued;
  // Bytes queued by TakeTypedText are not marked as pasted and stay, so a typed character is not
  // lost here.
  if (!queue.from_paste || queue.Empty()) return false;
  queue.next = queue.count;
  return true;
}

bool WatchToggles(ScreenContext& ed) {
  const bool waiting = ed.console.KeyAvailable();
  const uint8_t now = ed.console.ShiftState();
  ScreenUiState& ui = Ui(ed);
  if (now != ui.toggles) {
    // The exclusive-or leaves just the bits that differ, so the cursor shape is set only when
    // Insert itself changed, not when Caps Lock did.
    const uint8_t changed = now ^ ui.toggles;
    ui.toggles = now;
    SetKeyboardStateLetters(ed, now);
    if ((changed & shift_state::kInsert) != 0) {
      if ((now & shift_state::kInsert) != 0) {
        InsertShape(ed);
      } else {
        OvertypeShape(ed);
      }
    }
    // The letters were put in the template above and are drawn last, once per change. With
    // unchanged toggles nothing is drawn, which keeps the repeated calls in the wait loop cheap.
    DrawKeyboardState(ed);
  }
  return waiting;
}

void NumAndScrollLockOff(ScreenContext& ed) {
  // Clearing the bits at the console does not touch the copy in the UI state. WatchToggles must
  // follow to update that copy and the letters; if both were off already, it redraws nothing.
  ed.console.ClearShiftBits(shift_state::kNumLock | shift_state::kScrollLock);
  WatchToggles(ed);
}

void InsertOff(ScreenContext& ed) {
  ed.console.ClearShiftBits(shift_state::kInsert);
  // Besides the letters, this brings back the overtype cursor shape and makes InsertOn answer
  // false, as that reads the copy and not the console.
  WatchToggles(ed);
}

bool InsertOn(const ScreenContext& ed) { return (ed.ui.toggles & shift_state::kInsert) != 0; }

}  // namespace scrivon
