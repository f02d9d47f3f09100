// The console on a real terminal, through ncursesw: shows the screen memory
// (code page 437 glyphs, PC attributes as colours), turns terminal input
// into PC key pairs and keeps the keyboard toggles itself. The full screen
// starts at the first key wait, so that messages written to standard output
// before it stay readable.
#pragma once

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/process_context.h"
#include "platform/terminal_writer.h"

namespace scrivon {

class TerminalConsole : public Console {
 public:
  // reads SCRIVON_DISPLAY, SCRIVON_BELL, SCRIVON_SCREEN and
  // SCRIVON_SCREEN_DUMP
  explicit TerminalConsole(const ProcessContext& process);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  // finds the terminal (standard input and output, or /dev/tty when either
  // is redirected) and its display kind; false when there is none that can
  // show a full screen (then the caller uses the virtual console)
  bool Open();
  // starts the full screen now rather than at the first key wait
  void StartScreen();

  bool SetVideoMode(uint8_t mode) override;
  bool KeyAvailable() override;
  KeyPress ReadKey() override;
  bool WaitForKeyOrToggle() override;
  void DiscardTypeAhead() override;
  // reads file descriptor 0, which with /R is not the terminal
  std::optional<uint8_t> ReadStandardInput() override;
  void WriteStandardOutput(std::string_view text) override;
  void Tone(uint16_t divisor, uint8_t units) override;
  void Pause(int milliseconds) override;
  void Shutdown() override;
  int StopSignal() override;

  // shows the changed cells and the cursor
  void Flush();

 private:
  // how long a lone ESC waits for the rest of its sequence
  static constexpr int kEscapeDelayMs = 25;

  struct Style {
    unsigned attrs = 0;  // curses attr_t
    short pair = 0;
    bool invisible = false;
  };

  // the colour pairs the terminal offers: sixteen colours, eight, or none
  void SetUpColours();
  // what a crash, a stop signal or std::terminate writes and restores to
  // give the terminal back, and their handlers
  void PrepareHandBack();
  // asks a terminal smaller than the screen to grow
  void AskToGrow();
  void ComputeStyles();
  Style StyleOf(uint8_t attribute) const;
  void ShowCursorState();
  void CheckSize();
  // while the terminal is too small: waits a while for it to grow, with
  // the keys typed meanwhile left unread
  void WaitForLargerTerminal();
  void CloseTty();
  // the next key, or nullopt when none is queued and `wait` is false, or
  // when `until_toggle` and a toggle changed first
  std::optional<ScriptKey> Poll(bool wait, bool until_toggle = false);
  // the key goes to the editor, with its text
  KeyPress HandOver(const ScriptKey& key);
  void ThrowIfSignalled();
  // the terminal's input has hung up or failed
  bool InputGone();

  std::string dump_path_;
  bool bell_enabled_ = true;
  std::string display_setting_;
  // the screen takes the terminal's size; otherwise it is the adapter's
  // 80 x 25
  bool fit_ = true;

  bool opened_ = false;
  bool started_ = false;
  bool own_tty_ = false;  // the screen is on /dev/tty
  FILE* tty_ = nullptr;
  int in_fd_ = 0;
  int out_fd_ = 1;
  void* screen_ = nullptr;  // curses SCREEN*
  bool stdout_is_screen_ = false;
  std::string deferred_output_;

  int colours_ = 0;  // colours of the terminal; 0: none
  bool colour_pairs_16_ = false;
  bool can_blink_ = true;
  std::string cursor_style_cap_;  // DECSCUSR-like Ss, if any
  std::string cursor_reset_cap_;  // Se
  Style styles_[256]{};

  KeyCodeTable key_table_;
  // a paste as the decoder gathers it; handed over with its key, so that
  // the text of the key the editor holds never changes under it
  ConsoleText paste_;
  KeyDecoder decoder_{key_table_, paste_};
  std::optional<ScriptKey> pending_;
  bool bell_rung_ = false;
  // the signal that ended the key reads (SIGHUP when the terminal went
  // away); once set, every key read throws
  int ended_signal_ = 0;
  int failed_reads_ = 0;

  // ncurses sets the terminal up, reads the keys and gives the terminal
  // back; the screen itself is written by writer_
  TerminalWriter writer_;
  std::string update_;
  bool repaint_ = true;
  bool too_small_ = false;
  // the cells shown when a full screen is on 24 rows
  ScreenMemory flush_cells_{};
  int shown_cursor_visibility_ = -1;
  int shown_cursor_style_ = -1;
};

}  // namespace scrivon
