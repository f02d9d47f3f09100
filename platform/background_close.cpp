#include "platform/background_close.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace scrivon {
namespace {

// below this, freeing the file costs less than making the helper
constexpr off_t kFreedInBackground = off_t{8} << 20;

bool FreesMuchAtLastClose(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 0 &&
         info.st_size >= kFreedInBackground;
}

// every descriptor but a and b closed
void KeepOnly(int a, int b) {
  const int low = std::min(a, b);
  const int high = std::max(a, b);
  if (low > 0) close_range(0, static_cast<unsigned>(low - 1), 0);
  if (high > low + 1) close_range(static_cast<unsigned>(low + 1), static_cast<unsigned>(high - 1), 0);
  close_range(static_cast<unsigned>(high + 1), ~0u, 0);
}

[[noreturn]] void CloseWhenReleased(int fd, int gate) {
  // what ps shows for it
  prctl(PR_SET_NAME, "scrivon-free", 0, 0, 0);
  setsid();
  KeepOnly(fd, gate);
  // the gate's other end closes once the editor's own descriptor is closed:
  // this close is then the last one
  char byte = 0;
  while (read(gate, &byte, 1) < 0 && errno == EINTR) {
  }
  close(fd);
  _exit(0);
}

}  // namespace

int CloseFreeingInBackground(int fd) {
  if (fd < 0 || !FreesMuchAtLastClose(fd)) return close(fd);
  int gate[2];
  if (pipe2(gate, O_CLOEXEC) != 0) return close(fd);
  const pid_t child = fork();
  if (child == 0) {
    // the child hands over to a grandchild and ends, so that nobody has to
    // wait for the helper; the grandchild is nobody's to reap
    close(gate[1]);
    if (fork() == 0) CloseWhenReleased(fd, gate[0]);
    _exit(0);
  }
  close(gate[0]);
  if (child > 0) {
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  const int closed = close(fd);
  close(gate[1]);
  return closed;
}

}  // namespace scrivon
