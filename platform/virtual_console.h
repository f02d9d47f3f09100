// The console with nothing behind it: keys come from a queue that a test (or
// a headless run) fills, tones are recorded, pauses are instant. The key read
// tells a waiting observer when the program blocks on an empty queue, so a
// test can look at the screen exactly when a person would.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/pc_keys.h"

namespace scrivon {

struct ToneRecord {
  uint16_t divisor;
  uint8_t units;
  bool operator==(const ToneRecord&) const = default;
};

class VirtualConsole : public Console {
 public:
  VirtualConsole();

  // test side -------------------------------------------------------------
  void PushKeys(const std::vector<ScriptKey>& keys);
  // a bracketed paste of this UTF-8 text, after the keys pushed so far
  void PushPaste(std::string_view text);
  // bytes that the program reads as DOS standard input; after them comes its
  // end, unless more are pushed first
  void PushStandardInput(std::string_view bytes);
  void CloseStandardInput();
  void SetSecondAdapter(bool present) { second_adapter_ = present; }
  void SetInitialVideoMode(uint8_t mode) { video_mode_ = mode; }
  // the screen's size before the program starts (80 x 25 unless set)
  void SetInitialSize(int height, int width) { SetSize(height, width); }
  // the terminal takes this size after the keys pushed so far, as a resize
  // does; below 80 x 24 the screen cannot be shown and the keys after it
  // wait, unread, until a later resize makes it large enough again
  void PushResize(int height, int width);
  // whether the last resize left the screen too small to show
  bool TooSmall();
  // no more keys will come: a read on the empty queue ends the run
  void EndOfKeys();
  // the terminal went away with this signal: the waiting key read and every
  // later one throw TerminalSignalled (keys still queued are not read)
  void HangUp(int signal_number);
  // the same signal arriving while work is under way: after `checks` more
  // looks at StopSignal (the long transfers look between lines)
  void HangUpAfterChecks(int signal_number, int checks);
  // waits until the program blocks for a key on an empty queue, or ends;
  // false when it did not within the time limit
  bool WaitUntilIdle(int timeout_ms);
  void MarkFinished();
  bool Finished();
  std::vector<ToneRecord> TakeTones();
  std::string StandardOutput();
  // how many key reads found the queue empty so far
  int IdleCount();
  // how many times the program asked to drop type-ahead (the script stays)
  int DiscardRequests();

  // program side ------------------------------------------------------------
  bool KeyAvailable() override;
  KeyPress ReadKey() override;
  bool WaitForKeyOrToggle() override;
  void DiscardTypeAhead() override;
  std::optional<uint8_t> ReadStandardInput() override;
  void WriteStandardOutput(std::string_view text) override;
  void Tone(uint16_t divisor, uint8_t units) override;
  void Pause(int) override {}
  // the signal of HangUp, or 0
  int StopSignal() override;

 private:
  // applies toggle flips and resizes at the front of the queue (while the
  // screen is too small, the next resize first); the lock is held
  void TakeToggles();
  // the resize entry at that place in the queue
  void ApplyResize(std::ptrdiff_t at);
  // marks the program idle and waits until `woken`, the end of the keys or
  // a hang-up (thrown); the mutex held through `lock`
  template <class Woken>
  void WaitIdle(std::unique_lock<std::mutex>& lock, Woken woken);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<ScriptKey> keys_;
  // the texts of the paste keys queued, in order
  std::deque<std::string> pastes_;
  // the sizes of the resizes queued, in order
  std::deque<std::pair<int, int>> resizes_;
  bool too_small_ = false;
  std::string stdin_;
  size_t stdin_read_ = 0;
  bool stdin_closed_ = false;
  bool end_of_keys_ = false;
  // atomic so that StopSignal, asked between every two lines of a long
  // transfer, need not take the lock while no hang-up is due
  std::atomic<int> hang_up_signal_ = 0;
  int later_signal_ = 0;
  std::atomic<int> checks_before_signal_ = 0;
  bool waiting_ = false;
  bool finished_ = false;
  int idle_count_ = 0;
  int discard_requests_ = 0;
  std::vector<ToneRecord> tones_;
  std::string stdout_;
};

// writes the screen in the dump format: a line of glyphs (UTF-8; a byte of
// the text's table as its character) for each row, as many as the screen has columns (25 lines of
// 80 on the adapter's screen), an empty line, the rows' attribute bytes in hexadecimal, and the
// cursor
std::string ScreenDump(const Console& console);
// the UTF-8 glyph of a code page 437 byte as the PC shows it (0x00 and 0xFF
// are blanks)
std::string_view Cp437Glyph(uint8_t byte);
char32_t Cp437CodePoint(uint8_t byte);
// the byte from 0x80 to 0xFE whose glyph is c, if there is one
std::optional<uint8_t> Cp437HighByte(char32_t c);
// the size of the UTF-8 sequence at the front of `bytes` when it spells a
// character that no byte from 0x80 to 0xFE is the glyph of (where a text
// keeps UTF-8 sequences, such a run of glyphs is taken for that
// character); 0 when they spell none
uint8_t SpelledCharacter(std::span<const uint8_t> bytes);
// whether a run of glyphs anywhere in `bytes` spells such a character
bool SpellsCharacters(std::span<const uint8_t> bytes);

// glyph bytes as they come one after another: whether a run of them spells
// such a character
class GlyphRunWatch {
 public:
  // a glyph byte from 0x80 up
  void Glyph(uint8_t b);
  // anything else ends the run
  void Break() { count_ = 0; }
  bool Spelled() const { return spelled_; }

 private:
  std::array<uint8_t, 4> run_{};
  uint8_t count_ = 0;
  bool spelled_ = false;
};

}  // namespace scrivon
