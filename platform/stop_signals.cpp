/*
 * The handler records a stop signal in one flag that nothing here clears, and the other functions
 * read it or sleep in poll, which signals interrupt.
 */
#include "platform/stop_signals.h"

#include <poll.h>
#include <signal.h>
#include <time.h>

#include <cstdint>

#include <iterator>

namespace scrivon {
namespace {

// set by the handler, which cannot reach any object of the program
volatile sig_atomic_t g_stop_signal = 0;

constexpr int kStopSignals[] = {SIGTERM, SIGHUP, SIGINT};

void OnStopSignal(int signal_number) {
  // SIGINT after SIGTERM still reads as SIGTERM.
  if (g_stop_signal == 0) g_stop_signal = signal_number;
}

}  // namespace

void CatchStopSignals() {
  // The braces zero sa_flags, so SA_RESTART is off.
  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  sigemptyset(&stop.sa_mask);
  for (int s : kStopSignals) sigaction(s, &stop, nullptr);
}

int CaughtStopSignal() { return g_stop_signal; }

int WaitForStopSignal(int timeout_ms) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // A fixed monotonic deadline: after an unrelated signal at 30 of 100 ms, the loop waits only the
  // remaining 70.
  const int64_t until = now.tv_sec * 1000 + now.tv_nsec / 1000000 + timeout_ms;
  while (g_stop_signal == 0) {
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t left = until - (now.tv_sec * 1000 + now.tv_nsec / 1000000);
    if (left <= 0) break;
    // a signal ends the wait early
    poll(nullptr, 0, static_cast<int>(left));
  }
  return g_stop_signal;
}

bool WaitReadable(int fd, int timeout_ms) {
  pollfd p{fd, POLLIN, 0};
  // An interrupted poll gives -1, hence false.
  return poll(&p, 1, timeout_ms) > 0;
}

}  // namespace scrivon
