// A crash removes the empty file the run created, and nothing else, even
// when the crash is a stack overflow; each case runs in a child process.

#include "platform/crash_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "harness/harness.h"

namespace scrivon::testing {
namespace {

volatile int g_depth_limit = 0;

// deeper and deeper until the stack runs out (the limit is never reached)
[[gnu::noinline]] int Deeper(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth == g_depth_limit) return frame[0];
  return Deeper(depth + 1) + frame[0];
}

enum class Crash { StackOverflow, Abort };

struct Case {
  const char* what;
  Crash crash;
  std::string bytes;         // what the file holds at the crash
  bool replaced;             // another file took its name before the crash
  bool forgotten;            // the run said the file is the user's
  bool removed;
};

TEST(CrashSignals, ACrashRemovesTheEmptyFileTheRunCreatedAndNothingElse) {
  const Case cases[] = {
      {"a stack overflow, the file empty", Crash::StackOverflow, "", false, false, true},
      {"an abort, the file empty", Crash::Abort, "", false, false, true},
      {"the file holds text", Crash::StackOverflow, "text\n", false, false, false},
      {"another file has its name", Crash::Abort, "", true, false, false},
      {"the file is the user's", Crash::Abort, "", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.Path("notes.tmp");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      CatchCrashSignals();
      const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
      if (fd < 0) _exit(10);
      WatchEmptyFile(fd);
      if (!c.bytes.empty() && write(fd, c.bytes.data(), c.bytes.size()) < 0) _exit(11);
      if (c.replaced) {
        const std::string other = dir.Path("other");
        close(open(other.c_str(), O_RDWR | O_CREAT, 0644));
        if (rename(other.c_str(), path.c_str()) != 0) _exit(12);
      }
      if (c.forgotten) ForgetEmptyFile();
      if (c.crash == Crash::Abort) {
        abort();
      } else {
        _exit(Deeper(1) == 0 ? 13 : 14);
      }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // the crash ends the process as it would have ended without the handler
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) >= 10) << WEXITSTATUS(status);
    EXPECT_TRUE(WIFSIGNALED(status) || WEXITSTATUS(status) != 0);
    EXPECT_EQ(HostFileExists(path), !c.removed);
  }
}

}  // namespace
}  // namespace scrivon::testing
