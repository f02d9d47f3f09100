#include "platform/stop_signals.h"

#include <poll.h>
#include <signal.h>

#include <iterator>

namespace scrivon {
namespace {

// set by the handler, which cannot reach any object of the program
volatile sig_atomic_t g_stop_signal = 0;

constexpr int kStopSignals[] = {SIGTERM, SIGHUP, SIGINT};

void OnStopSignal(int signal_number) {
  if (g_stop_signal == 0) g_stop_signal = signal_number;
}

}  // namespace

void CatchStopSignals() {
  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  sigemptyset(&stop.sa_mask);
  for (int s : kStopSignals) sigaction(s, &stop, nullptr);
}

int CaughtStopSignal() { return g_stop_signal; }

bool WaitReadable(int fd, int timeout_ms) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, timeout_ms) > 0;
}

}  // namespace scrivon
