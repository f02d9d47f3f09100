#include "platform/background_close.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace scrivon {
namespace {

bool Closed(int fd) { return fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

// a file of `size` bytes (sparse), open, its name removed when `unlinked`
int MakeFile(const std::string& path, off_t size, bool unlinked) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(ftruncate(fd, size), 0);
  if (unlinked) {
    EXPECT_EQ(unlink(path.c_str()), 0);
  }
  return fd;
}

TEST(CloseFreeingInBackground, ClosesHereWhateverTheFile) {
  char dir[] = "/tmp/scrivon-close-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string base = dir;
  struct Case {
    off_t size;
    bool unlinked;
  };
  for (const Case c : {Case{1 << 20, true}, Case{64 << 20, false}, Case{64 << 20, true}}) {
    const int fd = MakeFile(base + "/f", c.size, c.unlinked);
    EXPECT_EQ(CloseFreeingInBackground(fd), 0);
    EXPECT_TRUE(Closed(fd)) << c.size << " " << c.unlinked;
    // the helper is nobody's child here: nothing is left to reap
    EXPECT_LE(waitpid(-1, nullptr, WNOHANG), 0);
  }
  unlink((base + "/f").c_str());
  rmdir(dir);
}

TEST(CloseFreeingInBackground, TheHelperLetsTheFileGo) {
  char dir[] = "/tmp/scrivon-close-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/big";
  const int fd = MakeFile(path, 64 << 20, false);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  // a second opening of the same file: its lock is refused while any
  // descriptor of the first (the helper's among them) is open
  const int other = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(unlink(path.c_str()), 0);
  ASSERT_EQ(CloseFreeingInBackground(fd), 0);
  bool free = false;
  for (int i = 0; i < 1000 && !free; ++i) {
    free = flock(other, LOCK_EX | LOCK_NB) == 0;
    if (!free) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(free);
  close(other);
  rmdir(dir);
}

}  // namespace
}  // namespace scrivon
