#include "platform/headless_console.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace scrivon {
namespace {

// the longest a wait for a key goes without a look at the stop signal
constexpr int kStopLookMs = 250;
// how long the end of keys from a pipe waits for a stop signal on its way:
// a pipeline torn down may close the pipe a moment before the signal comes
constexpr int kTeardownMs = 100;

bool FromPipe() {
  struct stat info {};
  return fstat(STDIN_FILENO, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
}

}  // namespace

HeadlessConsole::HeadlessConsole(std::string dump_path, std::string_view display)
    : dump_path_(std::move(dump_path)) {
  UseDisplaySetting(display);
  EndOfKeys();
}

int HeadlessConsole::StopSignal() {
  const int caught = CaughtStopSignal();
  return caught != 0 ? caught : VirtualConsole::StopSignal();
}

KeyPress HeadlessConsole::ReadKey() {
  if (const int stop = StopSignal(); stop != 0) throw TerminalSignalled(stop);
  return VirtualConsole::ReadKey();
}

bool HeadlessConsole::WaitForKeyOrToggle() {
  // the keys have ended: a stop signal that came with their end wins
  if (const int stop = StopSignal(); stop != 0) throw TerminalSignalled(stop);
  return VirtualConsole::WaitForKeyOrToggle();
}

std::optional<uint8_t> HeadlessConsole::ReadStandardInput() {
  if (input_ended_) {
    if (const int stop = StopSignal(); stop != 0) throw TerminalSignalled(stop);
    return std::nullopt;
  }
  uint8_t byte = 0;
  for (;;) {
    if (const int stop = StopSignal(); stop != 0) throw TerminalSignalled(stop);
    if (!WaitReadable(STDIN_FILENO, kStopLookMs)) continue;
    const ssize_t n = read(STDIN_FILENO, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && errno == EINTR) continue;
    input_ended_ = true;
    // a signal that came as the keys ended (or just after: a pipeline torn
    // down) ends the run as the signal, not as keys that ran out
    if (FromPipe()) WaitForStopSignal(kTeardownMs);
    if (const int stop = StopSignal(); stop != 0) throw TerminalSignalled(stop);
    return std::nullopt;
  }
}

void HeadlessConsole::WriteStandardOutput(std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A partial write is continued from where it stopped; on any other failure the rest of the
    // text is dropped.
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void HeadlessConsole::Shutdown() {
  if (dump_path_.empty()) return;
  if (FILE* f = std::fopen(dump_path_.c_str(), "w")) {
    const std::string dump = ScreenDump(*this);
    std::fwrite(dump.data(), 1, dump.size(), f);
    std::fclose(f);
  }
}

}  // namespace scrivon
