/*
 * Runs a console in memory: one side queues keys, pastes, resizes and standard input and reads
 * back tones and output, while the program, on another thread, uses the Console calls. Both share
 * the queues under one mutex and wake each other through one condition variable. A flag set while
 * the program waits lets the other side tell when the keys it queued are used up. The rest
 * converts between code page 437 bytes and Unicode, finds UTF-8 sequences among bytes, and prints
 * a screen as text.
 */
#include "platform/virtual_console.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>

#include "platform/utf8.h"

namespace scrivon {

VirtualConsole::VirtualConsole() {
  for (auto& cell : cells_) cell = Cell{' ', 0x07};
}

// Clearing the flag keeps WaitUntilIdle from taking a wait that began before this push for one
// that came after the keys.
void VirtualConsole::PushKeys(const std::vector<ScriptKey>& keys) {
  std::lock_guard lock(mutex_);
  keys_.insert(keys_.end(), keys.begin(), keys.end());
  waiting_ = false;
  changed_.notify_all();
}

// The key entry and its text go into separate queues under one lock. ReadKey takes the oldest text
// for a paste entry, so both queues must keep the same order.
void VirtualConsole::PushPaste(std::string_view text) {
  std::lock_guard lock(mutex_);
  keys_.push_back(ScriptKey{{0, scan::kPastedText}});
  pastes_.emplace_back(text);
  waiting_ = false;
  changed_.notify_all();
}

namespace {

// the queue entry that stands for a resize
constexpr KeyPress kResizeEntry{0, 0xFE};

bool IsResize(const ScriptKey& k) { return !k.is_key && k.key == kResizeEntry; }

bool ShowableSize(int height, int width) {
  return height >= kMinScreenRows && width >= kScreenColumns;
}

}  // namespace

// The size has a queue of its own; the entry among the keys marks when it takes effect.
void VirtualConsole::PushResize(int height, int width) {
  std::lock_guard lock(mutex_);
  ScriptKey entry{kResizeEntry};
  entry.is_key = false;
  keys_.push_back(entry);
  resizes_.emplace_back(height, width);
  waiting_ = false;
  changed_.notify_all();
}

bool VirtualConsole::TooSmall() {
  std::lock_guard lock(mutex_);
  return too_small_;
}

// The caller holds the mutex and gives the position of a resize entry. The resize entries before
// it tell which size is its own: in key, resize, key, resize, position 3 has one before it and
// takes the second size.
void VirtualConsole::ApplyResize(std::ptrdiff_t at) {
  // the resizes keep the order of their entries
  const auto index = std::count_if(keys_.begin(), keys_.begin() + at, IsResize);
  const auto [height, width] = resizes_[static_cast<size_t>(index)];
  resizes_.erase(resizes_.begin() + index);
  keys_.erase(keys_.begin() + at);
  too_small_ = !ShowableSize(height, width);
  // A size too small to show leaves the old one in place, and keys are held back until a later
  // resize clears the flag.
  if (!too_small_) SetSize(height, width);
}

void VirtualConsole::PushStandardInput(std::string_view bytes) {
  std::lock_guard lock(mutex_);
  stdin_.append(bytes);
  changed_.notify_all();
}

void VirtualConsole::CloseStandardInput() {
  std::lock_guard lock(mutex_);
  stdin_closed_ = true;
  changed_.notify_all();
}

// Keys already queued can still be read; KeysRanOut is thrown once a read finds none. Standard
// input ends too, so a read blocked there wakes.
void VirtualConsole::EndOfKeys() {
  std::lock_guard lock(mutex_);
  end_of_keys_ = true;
  stdin_closed_ = true;
  changed_.notify_all();
}

void VirtualConsole::HangUp(int signal_number) {
  std::lock_guard lock(mutex_);
  hang_up_signal_ = signal_number;
  changed_.notify_all();
}

// With checks at 3, two calls of StopSignal still see nothing new and the third returns the
// signal. Nothing is woken here, as the signal arrives only inside such a call.
void VirtualConsole::HangUpAfterChecks(int signal_number, int checks) {
  std::lock_guard lock(mutex_);
  later_signal_ = signal_number;
  checks_before_signal_ = checks;
}

int VirtualConsole::StopSignal() {
  // With no countdown running, the answer needs no lock. The count is tested again under the lock,
  // as another call may have used it up in between.
  if (checks_before_signal_.load() == 0) return hang_up_signal_.load();
  std::lock_guard lock(mutex_);
  if (checks_before_signal_ > 0 && --checks_before_signal_ == 0) hang_up_signal_ = later_signal_;
  return hang_up_signal_;
}

bool VirtualConsole::WaitUntilIdle(int timeout_ms) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
    // Keys left over do not matter while the screen is too small, since the program cannot read
    // them then. The result is false when the time runs out first.
    return finished_ || (waiting_ && (keys_.empty() || too_small_));
  });
}

void VirtualConsole::MarkFinished() {
  std::lock_guard lock(mutex_);
  finished_ = true;
  changed_.notify_all();
}

bool VirtualConsole::Finished() {
  std::lock_guard lock(mutex_);
  return finished_;
}

std::vector<ToneRecord> VirtualConsole::TakeTones() {
  std::lock_guard lock(mutex_);
  auto tones = std::move(tones_);
  tones_.clear();
  return tones;
}

std::string VirtualConsole::StandardOutput() {
  std::lock_guard lock(mutex_);
  return stdout_;
}

int VirtualConsole::IdleCount() {
  std::lock_guard lock(mutex_);
  return idle_count_;
}

// Applies what stands before the next real key, with the mutex held by the caller. From toggle,
// resize, key it flips the toggle, sets the size and leaves the key in front.
void VirtualConsole::TakeToggles() {
  for (;;) {
    if (too_small_) {
      // keys wait for the screen to come back
      const auto next = std::find_if(keys_.begin(), keys_.end(), IsResize);
      if (next == keys_.end()) return;
      ApplyResize(next - keys_.begin());
      continue;
    }
    if (keys_.empty() || keys_.front().is_key) return;
    if (keys_.front().key == kResizeEntry) {
      ApplyResize(0);
      continue;
    }
    ToggleShiftBits(keys_.front().toggle_bits);
    keys_.pop_front();
  }
}

// The lock is released while sleeping. The end of the keys ends the wait as well, so callers must
// test their own condition again afterwards.
template <class Woken>
void VirtualConsole::WaitIdle(std::unique_lock<std::mutex>& lock, Woken woken) {
  waiting_ = true;
  ++idle_count_;
  changed_.notify_all();
  // The test runs before the first sleep and at each wake, and it changes state: TakeToggles
  // applies the toggles and resizes that came meanwhile.
  changed_.wait(lock, [&] {
    TakeToggles();
    const bool go = woken() || end_of_keys_ || hang_up_signal_ != 0;
    if (!go && !waiting_) {
      // what came was no key for the program (a resize to a screen too
      // small): it waits on
      waiting_ = true;
      changed_.notify_all();
    }
    return go;
  });
  // The flag is cleared before the throw, so that a signal does not leave the console looking
  // idle.
  waiting_ = false;
  if (hang_up_signal_ != 0) throw TerminalSignalled(hang_up_signal_);
}

bool VirtualConsole::KeyAvailable() {
  std::lock_guard lock(mutex_);
  TakeToggles();
  return !keys_.empty() && !too_small_;
}

KeyPress VirtualConsole::ReadKey() {
  std::unique_lock lock(mutex_);
  if (hang_up_signal_ != 0) throw TerminalSignalled(hang_up_signal_);
  TakeToggles();
  if (keys_.empty()) {
    if (end_of_keys_) throw KeysRanOut();
    WaitIdle(lock, [&] { return !keys_.empty(); });
    if (keys_.empty()) throw KeysRanOut();
  }
  if (too_small_) {
    WaitIdle(lock, [&] { return !too_small_; });
    if (too_small_ || keys_.empty()) throw KeysRanOut();
  }
  ScriptKey k = keys_.front();
  keys_.pop_front();
  // the keyboard flips its own toggles (Ins) whatever the program does
  ToggleShiftBits(k.toggle_bits);
  if (k.key == KeyPress{0, scan::kTypedText}) {
    key_text_.Clear();
    key_text_.Append(std::span<const uint8_t>(k.text.data(), k.text_size));
  } else if (k.key == KeyPress{0, scan::kPastedText} && !pastes_.empty()) {
    key_text_.Clear();
    const std::string& text = pastes_.front();
    key_text_.Append(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    pastes_.pop_front();
  }
  return k.key;
}

// A key is left in the queue for ReadKey. False means that a toggle or the size changed, and that
// wins over a key that is there too.
bool VirtualConsole::WaitForKeyOrToggle() {
  std::unique_lock lock(mutex_);
  if (hang_up_signal_ != 0) throw TerminalSignalled(hang_up_signal_);
  const uint8_t before = shift_state_;
  const uint32_t size_before = SizeChanges();
  // The states are compared with those from before TakeToggles, so entries already queued count as
  // changes. A toggle state that is back at its old value does not, and the wait goes on.
  const auto changed = [&] { return shift_state_ != before || SizeChanges() != size_before; };
  TakeToggles();
  if ((keys_.empty() || too_small_) && !changed()) {
    if (end_of_keys_) throw KeysRanOut();
    WaitIdle(lock, [&] { return (!keys_.empty() && !too_small_) || changed(); });
  }
  if (changed()) return false;
  if (!keys_.empty() && !too_small_) return true;
  throw KeysRanOut();
}

void VirtualConsole::DiscardTypeAhead() {
  std::lock_guard lock(mutex_);
  ++discard_requests_;
  // type-ahead in a test is the script itself, which must not be lost; a
  // person's keys pressed before a prompt are what this drops, and a test
  // has none of those
}

int VirtualConsole::DiscardRequests() {
  std::lock_guard lock(mutex_);
  return discard_requests_;
}

// Bytes left over are delivered before a closed input gives nullopt. On an open input with none
// left the read waits, and is counted like a wait for keys.
std::optional<uint8_t> VirtualConsole::ReadStandardInput() {
  std::unique_lock lock(mutex_);
  if (stdin_read_ >= stdin_.size() && !stdin_closed_) {
    waiting_ = true;
    ++idle_count_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return stdin_read_ < stdin_.size() || stdin_closed_; });
    waiting_ = false;
  }
  if (stdin_read_ < stdin_.size()) return static_cast<uint8_t>(stdin_[stdin_read_++]);
  return std::nullopt;
}

void VirtualConsole::WriteStandardOutput(std::string_view text) {
  std::lock_guard lock(mutex_);
  stdout_.append(text);
}

void VirtualConsole::Tone(uint16_t divisor, uint8_t units) {
  std::lock_guard lock(mutex_);
  tones_.push_back({divisor, units});
}

namespace {

// code page 437 as the PC displays it, control range included
constexpr char32_t kCp437[256] = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    U' ',      U'!',      U'"',      U'#',      U'$',      U'%',      U'&',      U'\'',
    U'(',      U')',      U'*',      U'+',      U',',      U'-',      U'.',      U'/',
    U'0',      U'1',      U'2',      U'3',      U'4',      U'5',      U'6',      U'7',
    U'8',      U'9',      U':',      U';',      U'<',      U'=',      U'>',      U'?',
    U'@',      U'A',      U'B',      U'C',      U'D',      U'E',      U'F',      U'G',
    U'H',      U'I',      U'J',      U'K',      U'L',      U'M',      U'N',      U'O',
    U'P',      U'Q',      U'R',      U'S',      U'T',      U'U',      U'V',      U'W',
    U'X',      U'Y',      U'Z',      U'[',      U'\\',     U']',      U'^',      U'_',
    U'`',      U'a',      U'b',      U'c',      U'd',      U'e',      U'f',      U'g',
    U'h',      U'i',      U'j',      U'k',      U'l',      U'm',      U'n',      U'o',
    U'p',      U'q',      U'r',      U's',      U't',      U'u',      U'v',      U'w',
    U'x',      U'y',      U'z',      U'{',      U'|',      U'}',      U'~',      U'\u2302',
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U' ',
};

std::string Utf8(char32_t c) {
  std::array<uint8_t, 4> bytes{};
  const int size = EncodeUtf8(c, bytes);
  return std::string(reinterpret_cast<const char*>(bytes.data()), static_cast<size_t>(size));
}

// The strings are made once and kept, since Cp437Glyph hands out views into them.
struct GlyphTable {
  std::string glyphs[256];
  GlyphTable() {
    for (int i = 0; i < 256; ++i) glyphs[i] = Utf8(kCp437[i]);
  }
};

const GlyphTable& Glyphs() {
  static const GlyphTable table;
  return table;
}

// the glyphs of 0x80..0xFE in code point order, for the reverse lookup
struct HighByteIndex {
  std::array<std::pair<char32_t, uint8_t>, 0x7F> entries{};
  HighByteIndex() {
    // 0xFF stays out, as its glyph is a plain space, which byte 0x20 already gives. That leaves
    // 0x7F entries.
    for (int b = 0x80; b < 0xFF; ++b) entries[b - 0x80] = {kCp437[b], static_cast<uint8_t>(b)};
    std::sort(entries.begin(), entries.end());
  }
};

const HighByteIndex& HighBytes() {
  static const HighByteIndex index;
  return index;
}

}  // namespace

char32_t Cp437CodePoint(uint8_t byte) { return kCp437[byte]; }

std::string_view Cp437Glyph(uint8_t byte) { return Glyphs().glyphs[byte]; }

std::optional<uint8_t> Cp437HighByte(char32_t c) {
  const auto& e = HighBytes().entries;
  // Pairs sort by code point first and byte second, so a search with byte 0 lands on the entry of
  // c if there is one. U+00E9 gives 0x82; a plain letter gives nullopt.
  auto it = std::lower_bound(e.begin(), e.end(), std::pair<char32_t, uint8_t>{c, 0});
  if (it == e.end() || it->first != c) return std::nullopt;
  return it->second;
}

// Gives the length of a leading character for which code page 437 has no high byte, else 0. E2 82
// AC, which is U+20AC, gives 3; C3 A9, which is U+00E9, gives 0, as byte 0x82 shows it.
uint8_t SpelledCharacter(std::span<const uint8_t> bytes) {
  if (bytes.empty() || bytes[0] < 0x80) return 0;
  const std::optional<Utf8Char> c = DecodeUtf8(bytes);
  if (!c || Cp437HighByte(c->code)) return 0;
  return c->size;
}

bool SpellsCharacters(std::span<const uint8_t> bytes) {
  for (size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] >= 0xC2 && SpelledCharacter(bytes.subspan(i)) != 0) return true;
  }
  return false;
}

void GlyphRunWatch::Glyph(uint8_t b) {
  // the last three glyphs before this one and it: a sequence ends here
  if (count_ == run_.size()) {
    std::copy(run_.begin() + 1, run_.end(), run_.begin());
    --count_;
  }
  run_[count_++] = b;
  // Each ending of two or more glyphs is tried, and only a sequence that fills it exactly counts:
  // after E2 82 the byte AC completes three. Once set, the flag is not cleared here.
  for (uint8_t from = 0; from + 1 < count_; ++from) {
    const auto size = static_cast<uint8_t>(count_ - from);
    if (SpelledCharacter({run_.data() + from, size}) == size) spelled_ = true;
  }
}

// Prints the characters, an empty line, the attributes as two hex digits a cell, and last the
// cursor's row and column counted from 1.
std::string ScreenDump(const Console& console) {
  std::string out;
  const CharTable& table = console.Table();
  for (int r = 0; r < console.Rows(); ++r) {
    for (int c = 0; c < console.Columns(); ++c) {
      const uint8_t byte = console.At(console.ShownRow(r), c).character;
      if (const char32_t own = table.CharacterOf(byte); own != 0) {
        out += Utf8(own);
      } else {
        out += Cp437Glyph(byte);
      }
    }
    out += '\n';
  }
  out += '\n';
  char hex[3];
  for (int r = 0; r < console.Rows(); ++r) {
    for (int c = 0; c < console.Columns(); ++c) {
      std::snprintf(hex, sizeof hex, "%02x", console.At(console.ShownRow(r), c).attribute);
      out += hex;
    }
    out += '\n';
  }
  if (console.CursorHidden()) {
    out += "cursor hidden\n";
  } else {
    // A cursor row below the screen is held at the last one: with 25 rows, a row index of 25 or
    // more prints as 25.
    const int row = std::min(console.CursorRow(), console.Rows() - 1);
    out += "cursor " + std::to_string(row + 1) + " " + std::to_string(console.CursorColumn() + 1) +
           "\n";
  }
  return out;
}

}  // namespace scrivon
