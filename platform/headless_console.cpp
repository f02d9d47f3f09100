/*
 * Joins the virtual screen to the process's own standard input and output. Key reads and byte
 * reads both look for a stop signal first and leave by throwing TerminalSignalled, so callers have
 * to expect it. Shutdown saves a dump of the last screen if a path was given.
 */
#include "platform/headless_console.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace scrivon {
namespace {

// the longest a wait for a key goes without a look at the stop signal
constexpr int kStopLookMs = 250;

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

std::optional<uint8_t> HeadlessConsole::ReadStandardInput() {
  // Standard input is not read again once it has ended, but the signal check remains, so a caller
  // that keeps asking can still be stopped.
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
    // End of file and any read error other than EINTR both end the input for good.
    input_ended_ = true;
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
