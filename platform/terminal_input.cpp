// What the terminal console reads: keys through ncurses and the key
// decoder (each with the toggles it flips and its text), the stop signals
// and the hang-up that end the key reads, and DOS standard input.

#include <curses.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <span>

#include "platform/stop_signals.h"
#include "platform/terminal_console.h"

namespace scrivon {
namespace {

// the longest a wait for input goes without a look at the stop signal
constexpr int kStopLookMs = 250;

}  // namespace

int TerminalConsole::StopSignal() {
  return ended_signal_ != 0 ? ended_signal_ : CaughtStopSignal();
}

void TerminalConsole::ThrowIfSignalled() {
  if (ended_signal_ == 0) ended_signal_ = CaughtStopSignal();
  if (ended_signal_ != 0) throw TerminalSignalled(ended_signal_);
}

bool TerminalConsole::InputGone() {
  pollfd p{in_fd_, POLLIN, 0};
  if (poll(&p, 1, 0) < 0) return errno != EINTR;
  if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return true;
  // readable, yet the read that waited for a key came back empty: the end
  // of the terminal's input (a few in a row, so a stray wake-up is no end)
  if ((p.revents & POLLIN) != 0) return ++failed_reads_ >= 3;
  failed_reads_ = 0;
  return false;
}

void TerminalConsole::WaitForLargerTerminal() {
  Flush();
  // the input is not read, so that nothing typed is lost: the size is
  // asked of the terminal itself
  poll(nullptr, 0, kStopLookMs / 5);
  ThrowIfSignalled();
  winsize size{};
  if (ioctl(out_fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      (size.ws_row != LINES || size.ws_col != COLS)) {
    resize_term(size.ws_row, size.ws_col);
    CheckSize();
    wrefresh(stdscr);
    ComputeStyles();
    repaint_ = true;
  }
}

std::optional<ScriptKey> TerminalConsole::Poll(bool wait, bool until_toggle) {
  for (;;) {
    ThrowIfSignalled();
    if (too_small_) {
      if (!wait) return std::nullopt;
      const uint32_t before = SizeChanges();
      WaitForLargerTerminal();
      if (until_toggle && SizeChanges() != before) return std::nullopt;
      continue;
    }
    if (auto held = decoder_.TakeHeld(); held) {
      ToggleShiftBits(held->toggle_bits);
      if (held->is_key) return held;
      if (until_toggle && held->toggle_bits != 0) return std::nullopt;
    }
    int wait_ms = 0;
    if (decoder_.Pending()) {
      wait_ms = decoder_.AfterEscape() ? 0 : kEscapeDelayMs;
    } else if (wait) {
      Flush();
      // a stop signal that came just before the wait is seen after it
      wait_ms = kStopLookMs;
    }
    wtimeout(stdscr, wait_ms);
    wint_t wch = 0;
    const int got = wget_wch(stdscr, &wch);
    std::optional<ScriptKey> key;
    if (got == ERR) {
      ThrowIfSignalled();
      if (decoder_.Pending()) {
        key = decoder_.Feed(TermInput::None());
      } else if (!wait) {
        return std::nullopt;
      } else {
        // a wait for a key that ends without one: the terminal may be gone
        if (InputGone()) {
          ended_signal_ = SIGHUP;
          ThrowIfSignalled();
        }
        continue;
      }
    } else if (got == KEY_CODE_YES) {
      if (wch == KEY_RESIZE) {
        const uint32_t before = SizeChanges();
        CheckSize();
        // ncurses clears the resized screen now, not over the next update
        wrefresh(stdscr);
        ComputeStyles();
        repaint_ = true;
        // the editor lays its screen out again before the next key
        if (until_toggle && SizeChanges() != before) return std::nullopt;
        continue;
      }
      key = decoder_.Feed(TermInput::Code(static_cast<int>(wch)));
    } else {
      key = decoder_.Feed(TermInput::Char(static_cast<int>(wch)));
    }
    failed_reads_ = 0;
    if (!key) continue;
    // the keyboard flips its toggles as the key arrives
    ToggleShiftBits(key->toggle_bits);
    if (key->is_key) return key;
    if (until_toggle && key->toggle_bits != 0) return std::nullopt;
  }
}

KeyPress TerminalConsole::HandOver(const ScriptKey& key) {
  if (key.key == KeyPress{0, scan::kTypedText}) {
    key_text_.Clear();
    key_text_.Append(std::span<const uint8_t>(key.text.data(), key.text_size));
  } else if (key.key == KeyPress{0, scan::kPastedText}) {
    key_text_.Clear();
    key_text_.Append(paste_.View());
    key_text_.overflowed = paste_.overflowed;
  }
  return key.key;
}

bool TerminalConsole::KeyAvailable() {
  StartScreen();
  if (!started_) return false;
  if (pending_) return true;
  pending_ = Poll(false);
  if (!pending_) Flush();
  return pending_.has_value();
}

KeyPress TerminalConsole::ReadKey() {
  StartScreen();
  if (!started_) throw KeysRanOut();
  bell_rung_ = false;
  if (pending_) {
    const ScriptKey key = *pending_;
    pending_.reset();
    return HandOver(key);
  }
  return HandOver(*Poll(true));
}

bool TerminalConsole::WaitForKeyOrToggle() {
  StartScreen();
  // without a screen the read that follows ends the run
  if (!started_) return true;
  if (!pending_) pending_ = Poll(true, true);
  return pending_.has_value();
}

void TerminalConsole::DiscardTypeAhead() {
  StartScreen();
  if (!started_) return;
  // a paste is one deliberate act, not keys typed ahead: it stays
  if (pending_ && pending_->key == KeyPress{0, scan::kPastedText}) return;
  pending_.reset();
  while (auto key = Poll(false)) {
    if (key->key == KeyPress{0, scan::kPastedText}) {
      pending_ = key;
      return;
    }
  }
}

std::optional<uint8_t> TerminalConsole::ReadStandardInput() {
  pollfd p{0, POLLIN, 0};
  if (poll(&p, 1, 0) == 0 && opened_) {
    // about to wait: show the screen meanwhile
    StartScreen();
    Flush();
  }
  for (;;) {
    ThrowIfSignalled();
    if (!WaitReadable(0, kStopLookMs)) continue;
    uint8_t byte = 0;
    const ssize_t n = read(0, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && errno == EINTR) continue;
    return std::nullopt;
  }
}

}  // namespace scrivon
