#include "platform/crash_signals.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <iterator>

namespace scrivon {
namespace {

// What the handler needs, where it can reach it: a handler cannot reach any
// object of the program.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_previous[std::size(kCrashSignals)];
volatile sig_atomic_t g_installed = 0;

// the handler's own stack: the program's may be the very thing that ran out
alignas(16) char g_stack[64 * 1024];

void (*volatile g_restore)() = nullptr;

// the watched file: its path and identity, valid while g_watching is set
char g_path[4096];
dev_t g_device = 0;
ino_t g_inode = 0;
volatile sig_atomic_t g_watching = 0;

// async-signal-safe: lstat and unlink
void RemoveWatchedIfEmpty() {
  if (g_watching == 0) return;
  struct stat info {};
  if (lstat(g_path, &info) != 0) return;
  if (!S_ISREG(info.st_mode) || info.st_dev != g_device || info.st_ino != g_inode) return;
  if (info.st_size != 0) return;
  unlink(g_path);
}

void OnCrash(int signal_number) {
  if (void (*restore)() = g_restore) restore();
  RemoveWatchedIfEmpty();
  g_watching = 0;
  // whatever handled the signal before (the default: the process ends) has
  // it next: raised again for an abort, met again for a fault
  for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
    if (kCrashSignals[i] == signal_number) sigaction(signal_number, &g_previous[i], nullptr);
  }
  raise(signal_number);
}

}  // namespace

void CatchCrashSignals() {
  if (g_installed != 0) return;
  g_installed = 1;
  stack_t stack{};
  stack.ss_sp = g_stack;
  stack.ss_size = sizeof g_stack;
  sigaltstack(&stack, nullptr);
  struct sigaction crash {};
  crash.sa_handler = OnCrash;
  crash.sa_flags = SA_ONSTACK;
  sigemptyset(&crash.sa_mask);
  for (size_t i = 0; i < std::size(kCrashSignals); ++i)
    sigaction(kCrashSignals[i], &crash, &g_previous[i]);
}

void SetCrashRestore(void (*restore)()) { g_restore = restore; }

void WatchEmptyFile(int fd) {
  g_watching = 0;
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0 || info.st_size != 0) return;
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, g_path, sizeof g_path - 1);
  if (n <= 0 || g_path[0] != '/') return;
  g_path[n] = '\0';
  g_device = info.st_dev;
  g_inode = info.st_ino;
  g_watching = 1;
}

void ForgetEmptyFile() { g_watching = 0; }

}  // namespace scrivon
