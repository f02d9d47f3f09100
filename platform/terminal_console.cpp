// The terminal console's set-up and hand-back (a crash included), what it
// shows and its speaker; what it reads is in terminal_input.cpp.

#include "platform/terminal_console.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>

#include "platform/crash_signals.h"
#include "platform/stop_signals.h"
#include "platform/virtual_console.h"

namespace scrivon {
namespace {

// What the signal and terminate handlers need to give the terminal back.
// These are the program's only mutable globals: a handler cannot reach the
// console object.
char g_reset[512];
volatile size_t g_reset_size = 0;
int g_in_fd = -1;
int g_out_fd = -1;
termios g_saved_termios;
volatile bool g_have_termios = false;
std::terminate_handler g_previous_terminate = nullptr;

constexpr const char* kPasteOn = "\x1b[?2004h";
constexpr const char* kPasteOff = "\x1b[?2004l";
constexpr const char* kTooSmallFit =
    "Scrivon needs 80 x 24: enlarge the window (in tmux also: set status off)";
constexpr const char* kTooSmallFixed =
    "Scrivon needs 80 x 25: enlarge the window (in tmux also: set status off)";

// a run with /R shows the adapter's screen, so that its keys do the same in
// any window
bool RedirectedKeys(const ProcessContext& process) {
  const std::string tail = process.CommandTail();
  const auto slash = tail.find('/');
  return slash != std::string::npos && slash + 1 < tail.size() &&
         (tail[slash + 1] == 'R' || tail[slash + 1] == 'r');
}

// PC colour order (blue, green, cyan, red...) to curses colours
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

short CursesColour(int pc_colour) {
  return static_cast<short>(kCursesColour[pc_colour & 7] + ((pc_colour & 8) ? 8 : 0));
}

void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// async-signal-safe
void GiveTerminalBack() {
  if (g_reset_size > 0 && g_out_fd >= 0) {
    const ssize_t ignored = write(g_out_fd, g_reset, g_reset_size);
    (void)ignored;
  }
  if (g_have_termios && g_in_fd >= 0) tcsetattr(g_in_fd, TCSANOW, &g_saved_termios);
}

void OnTerminate() {
  GiveTerminalBack();
  if (g_previous_terminate) g_previous_terminate();
  std::abort();
}

bool ValidString(const char* s) { return s != nullptr && s != reinterpret_cast<char*>(-1); }

std::string Capability(const char* name) {
  char* s = tigetstr(name);
  return ValidString(s) ? std::string(s) : std::string();
}

}  // namespace

TerminalConsole::TerminalConsole(const ProcessContext& process)
    : dump_path_(process.Env("SCRIVON_SCREEN_DUMP")),
      bell_enabled_(process.Env("SCRIVON_BELL") != "off"),
      display_setting_(process.Env("SCRIVON_DISPLAY")),
      fit_(process.Env("SCRIVON_SCREEN") != "80x25" && !RedirectedKeys(process)) {
  for (auto& cell : cells_) cell = Cell{' ', 0x07};
}

TerminalConsole::~TerminalConsole() { TerminalConsole::Shutdown(); }

bool TerminalConsole::Open() {
  if (opened_) return true;
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return false;
  if (isatty(0) && isatty(1)) {
    in_fd_ = 0;
    out_fd_ = 1;
  } else {
    const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    tty_ = fdopen(fd, "r+");
    if (!tty_) {
      ::close(fd);
      return false;
    }
    own_tty_ = true;
    in_fd_ = out_fd_ = fd;
  }
  stdout_is_screen_ = isatty(1);

  // what the terminal can do, before the full screen takes it over
  int error = 0;
  if (setupterm(term, out_fd_, &error) != OK) {
    CloseTty();
    return false;
  }
  const bool addressable = ValidString(tigetstr("cup"));
  const int colours = tigetnum("colors");
  const bool has_colour = colours >= 8 && ValidString(tigetstr("setaf"));
  del_curterm(cur_term);
  if (!addressable) {
    CloseTty();
    return false;
  }

  video_mode_ = has_colour ? video_mode::kColour80 : video_mode::kMonochrome;
  second_adapter_ = false;
  UseDisplaySetting(display_setting_);
  opened_ = true;
  return true;
}

void TerminalConsole::SetUpColours() {
  colours_ = 0;
  colour_pairs_16_ = false;
  if (has_colors() && start_color() == OK) {
    if (COLORS >= 16 && COLOR_PAIRS >= 129) {
      colour_pairs_16_ = true;
      colours_ = 16;
      for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < 16; ++fg)
          init_pair(static_cast<short>(1 + bg * 16 + fg), CursesColour(fg), CursesColour(bg));
    } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
      colours_ = 8;
      // pair 0 is the terminal's white on black, so 0x07 takes it
      for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < 8; ++fg)
          if (const int pair = bg * 8 + (fg ^ 7); pair != 0)
            init_pair(static_cast<short>(pair), CursesColour(fg), CursesColour(bg));
    }
  }
}

void TerminalConsole::PrepareHandBack() {
  // what a crash writes before the terminal is handed back
  std::string reset = Capability("rmcup") + Capability("sgr0") + Capability("cnorm") +
                      Capability("rmkx") + kPasteOff + cursor_reset_cap_;
  if (reset.size() > sizeof g_reset) reset.resize(sizeof g_reset);
  std::memcpy(g_reset, reset.data(), reset.size());
  g_reset_size = reset.size();

  CatchCrashSignals();
  SetCrashRestore(GiveTerminalBack);
  // a waiting key read returns and reports the signal
  CatchStopSignals();
  g_previous_terminate = std::set_terminate(OnTerminate);
}

void TerminalConsole::AskToGrow() {
  // an xterm grows when asked; others ignore it
  char request[32];
  const int rows = fit_ ? kMinScreenRows : kScreenRows;
  std::snprintf(request, sizeof request, "\x1b[8;%d;%dt", LINES < rows ? rows : LINES,
                COLS < kScreenColumns ? kScreenColumns : COLS);
  WriteAll(out_fd_, request, std::strlen(request));
}

void TerminalConsole::StartScreen() {
  if (started_ || !opened_) return;
  std::setlocale(LC_ALL, "");
  // the glyphs need a UTF-8 character set; a terminal without a locale set
  // (a bare container) is nearly always UTF-8 too
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  g_have_termios = tcgetattr(in_fd_, &g_saved_termios) == 0;
  g_in_fd = in_fd_;
  g_out_fd = out_fd_;

  SCREEN* screen = own_tty_ ? newterm(nullptr, tty_, tty_) : newterm(nullptr, stdout, stdin);
  if (!screen) {
    opened_ = false;
    return;
  }
  screen_ = screen;
  set_term(screen);
  started_ = true;
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  // the screen is drawn only when no key is waiting: ncurses need not look
  // for typed keys while it writes, and it then writes each update at once
  // instead of a line at a time
  typeahead(-1);
  set_escdelay(kEscapeDelayMs);

  SetUpColours();
  can_blink_ = ValidString(tigetstr("blink"));
  cursor_style_cap_ = Capability("Ss");
  cursor_reset_cap_ = Capability("Se");

  key_table_ = StandardKeyCodeTable();
  AddTerminalKeys(key_table_);

  PrepareHandBack();

  WriteAll(out_fd_, kPasteOn, std::strlen(kPasteOn));
  CheckSize();
  if (too_small_) AskToGrow();
  // ncurses clears the screen once; after that it leaves it to the writer
  wrefresh(stdscr);
  ComputeStyles();
  repaint_ = true;
}

void TerminalConsole::Shutdown() {
  if (started_) {
    // the normal rendition, and the cursor where ncurses puts it at the end
    const std::string normal = Capability("sgr0");
    WriteAll(out_fd_, normal.data(), normal.size());
    mvcur(-1, -1, LINES - 1, 0);
    if (!cursor_reset_cap_.empty())
      WriteAll(out_fd_, cursor_reset_cap_.data(), cursor_reset_cap_.size());
    WriteAll(out_fd_, kPasteOff, std::strlen(kPasteOff));
    curs_set(1);
    endwin();
    delscreen(static_cast<SCREEN*>(screen_));
    screen_ = nullptr;
    g_reset_size = 0;
    g_have_termios = false;
    SetCrashRestore(nullptr);
    std::set_terminate(g_previous_terminate);
    started_ = false;
  }
  opened_ = false;
  CloseTty();
  if (!dump_path_.empty()) {
    if (FILE* f = std::fopen(dump_path_.c_str(), "w")) {
      const std::string dump = ScreenDump(*this);
      std::fwrite(dump.data(), 1, dump.size(), f);
      std::fclose(f);
    }
    dump_path_.clear();
  }
  if (!deferred_output_.empty()) {
    WriteAll(1, deferred_output_.data(), deferred_output_.size());
    deferred_output_.clear();
  }
}

void TerminalConsole::CloseTty() {
  if (tty_) std::fclose(tty_);
  tty_ = nullptr;
  own_tty_ = false;
}

void TerminalConsole::CheckSize() {
  const bool was_small = too_small_;
  too_small_ = LINES < (fit_ ? kMinScreenRows : kScreenRows) || COLS < kScreenColumns;
  if (was_small != too_small_) repaint_ = true;
  if (fit_ && !too_small_) SetSize(LINES, COLS);
  writer_.SetSize(Rows(), Columns());
}

TerminalConsole::Style TerminalConsole::StyleOf(uint8_t attribute) const {
  const int fg = attribute & 0x0F;
  const int bg = (attribute >> 4) & 0x07;
  const bool blink = attribute & 0x80;
  Style style;
  if (colours_ > 0 && video_mode_ == video_mode::kColour80) {
    if (colour_pairs_16_) {
      style.pair = static_cast<short>(1 + bg * 16 + fg);
    } else {
      style.pair = static_cast<short>(bg * 8 + ((fg & 7) ^ 7));
      if (fg & 8) style.attrs |= A_BOLD;
    }
  } else {
    // the monochrome adapter's rendering: reverse, underline, bright, and
    // black on black shows nothing
    const int fg3 = fg & 7;
    if (fg3 == 0 && bg == 0) {
      style.invisible = true;
    } else if (fg3 == 0 && bg == 7) {
      style.attrs |= A_REVERSE;
    } else if (fg3 == 1 && bg == 0 && video_mode_ == video_mode::kMonochrome) {
      style.attrs |= A_UNDERLINE;
    }
    if (fg & 8) style.attrs |= A_BOLD;
  }
  if (blink) style.attrs |= can_blink_ ? A_BLINK : A_BOLD;
  return style;
}

void TerminalConsole::ComputeStyles() {
  for (int a = 0; a < 256; ++a) styles_[a] = StyleOf(static_cast<uint8_t>(a));
  if (!started_) return;
  const std::string normal = Capability("sgr0");
  const std::string setaf = Capability("setaf");
  const std::string setab = Capability("setab");
  const auto colour = [](const std::string& cap, int c) {
    const char* s = cap.empty() ? nullptr : tiparm(cap.c_str(), c);
    return ValidString(s) ? std::string(s) : std::string();
  };
  std::array<ShownAttribute, 256> shown{};
  for (int a = 0; a < 256; ++a) {
    const Style& style = styles_[a];
    ShownAttribute& to = shown[a];
    to.modes = static_cast<int>(style.attrs);
    to.invisible = style.invisible;
    to.full = normal;
    if (style.attrs & A_BOLD) to.full += Capability("bold");
    if (style.attrs & A_BLINK) to.full += Capability("blink");
    if (style.attrs & A_REVERSE) to.full += Capability("rev");
    if (style.attrs & A_UNDERLINE) to.full += Capability("smul");
    if (style.pair != 0) {
      // the colours the pair was made of
      short fg = 0;
      short bg = 0;
      pair_content(style.pair, &fg, &bg);
      to.fg = fg;
      to.bg = bg;
      to.foreground = colour(setaf, fg);
      to.background = colour(setab, bg);
      to.full += to.foreground + to.background;
    }
  }
  TerminalCapabilities caps;
  caps.cup = Capability("cup");
  caps.csr = Capability("csr");
  caps.indn = Capability("indn");
  caps.ind = Capability("ind");
  caps.rin = Capability("rin");
  caps.ri = Capability("ri");
  caps.clear = Capability("clear");
  caps.sgr0 = normal;
  caps.rows = LINES;
  caps.width = COLS;
  caps.last_cell_scrolls = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
  writer_.Configure(caps, shown);
}

bool TerminalConsole::SetVideoMode(uint8_t mode) {
  if (!Console::SetVideoMode(mode)) return false;
  ComputeStyles();
  repaint_ = true;
  return true;
}

void TerminalConsole::ShowCursorState() {
  const bool hidden = CursorHidden();
  // the insert shape fills the cell from its top; the others are lines
  // near the bottom
  const bool block = cursor_start_ <= CharacterHeight() / 2;
  int visibility = hidden ? 0 : 1;
  if (!hidden && block && cursor_style_cap_.empty()) visibility = 2;
  if (visibility != shown_cursor_visibility_) {
    curs_set(visibility);
    shown_cursor_visibility_ = visibility;
  }
}

void TerminalConsole::Flush() {
  if (!started_) return;
  if (too_small_) {
    if (repaint_) {
      werase(stdscr);
      // what ncurses remembers of the screen is not what it shows
      clearok(curscr, TRUE);
      mvwaddnstr(stdscr, 0, 0, fit_ ? kTooSmallFit : kTooSmallFixed, COLS);
      curs_set(0);
      shown_cursor_visibility_ = 0;
      wrefresh(stdscr);
      repaint_ = false;
    }
    return;
  }
  if (repaint_) {
    writer_.Invalidate();
    repaint_ = false;
  }
  update_.clear();
  const bool hidden = CursorHidden();
  // a full screen on 24 rows shows its row 25 in the place of its row 24
  int cursor_row = CursorRow();
  const ScreenMemory* shown = &cells_;
  if (ShownRow(Rows() - 1) != Rows() - 1) {
    flush_cells_ = cells_;
    std::copy_n(&At(ShownRow(Rows() - 1), 0), kMaxScreenColumns,
                &flush_cells_[static_cast<size_t>(Rows() - 1) * kMaxScreenColumns]);
    shown = &flush_cells_;
    if (cursor_row == ShownRow(Rows() - 1)) cursor_row = Rows() - 1;
  }
  const int cell = std::min(cursor_row, Rows() - 1) * kMaxScreenColumns + CursorColumn();
  writer_.SetTable(Table());
  writer_.Update(*shown, hidden ? -1 : cell, update_);
  if (!update_.empty()) WriteAll(out_fd_, update_.data(), update_.size());
  ShowCursorState();
  if (!cursor_style_cap_.empty() && shown_cursor_visibility_ != 0) {
    // blinking block for insert, blinking underline for overtype
    const int style = cursor_start_ <= CharacterHeight() / 2 ? 1 : 3;
    if (style != shown_cursor_style_) {
      const char* s = tiparm(cursor_style_cap_.c_str(), style);
      if (ValidString(s)) WriteAll(out_fd_, s, std::strlen(s));
      shown_cursor_style_ = style;
    }
  }
}

void TerminalConsole::WriteStandardOutput(std::string_view text) {
  // while the full screen is up, text for the terminal waits until it is
  // given back
  if (started_ && stdout_is_screen_) {
    deferred_output_.append(text);
    return;
  }
  WriteAll(1, text.data(), text.size());
}

void TerminalConsole::Tone(uint16_t, uint8_t) {
  // one bell per key read at most, so a burst of tones rings once
  if (!bell_enabled_ || bell_rung_) return;
  StartScreen();
  if (!started_) return;
  Flush();
  beep();
  bell_rung_ = true;
}

void TerminalConsole::Pause(int milliseconds) {
  StartScreen();
  Flush();
  napms(milliseconds);
}

}  // namespace scrivon
