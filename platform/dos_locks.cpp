// One edit session a file: the exclusive lock (flock) a session takes on
// the file it edits, held on that file's one descriptor for the whole
// session, and the test of a file named as an output for another
// session's lock.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos.h"
#include "platform/dos_internal.h"

namespace scrivon {

using dos_detail::FdGuard;
using dos_detail::kOpenFlags;

namespace {

FileLock LockResultOf(int error) {
  if (error == 0) return FileLock::Held;
  // anything but another holder (ENOLCK, EOPNOTSUPP, EINVAL on a file
  // system without locks) leaves the file unlocked, and the session goes on
  return error == EWOULDBLOCK ? FileLock::Busy : FileLock::Unsupported;
}

}  // namespace

int Dos::TryLock(int fd, int operation, uint8_t drive) {
  for (;;) {
    int error = faults_.Check(FaultOp::Lock, drive);
    if (error == 0 && flock(fd, operation | LOCK_NB) != 0) error = errno;
    if (error != EINTR) return error;
  }
}

FileLock Dos::Lock(const FileControlBlock& fcb) {
  OpenFile* file = HeldOf(fcb);
  if (file == nullptr || !file->held) return FileLock::Unsupported;
  if (file->locked) return FileLock::Held;
  const FileLock result = LockResultOf(TryLock(file->fd, LOCK_EX, file->drive));
  file->locked = result == FileLock::Held;
  return result;
}

const Dos::OpenFile* Dos::HeldFile(const FileIdentity& identity) const {
  for (const OpenFile& file : files_) {
    if (file.fd >= 0 && file.held && file.identity == identity) return &file;
  }
  return nullptr;
}

FileLock Dos::LockOf(const FileControlBlock& fcb) {
  last_device_error_ = 0;
  const uint8_t drive = RealDrive(fcb.drive);
  if (drive == 0) return FileLock::Unsupported;
  int dir_fd = ListQuietly(drive);
  FdGuard dir_guard{dir_fd};
  if (dir_fd < 0) return FileLock::Unsupported;
  const ListedName* entry = directories_.Find(*lookup_, fcb.Name());
  if (entry == nullptr) return FileLock::Free;
  const std::string host(entry->host);
  // a file this run holds is not looked at through a second descriptor:
  // on some file systems closing that one would give the lock up
  const std::optional<FileIdentity> named = NameIdentity(dir_fd, host);
  if (!named) return FileLock::Free;
  if (const OpenFile* held = HeldFile(*named); held != nullptr && held->locked) {
    return FileLock::Held;
  }
  int fd = openat(dir_fd, host.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | kOpenFlags);
  FdGuard guard{fd};
  if (fd < 0) return FileLock::Unsupported;
  // a shared lock is refused only where a session holds its exclusive one
  const int error = TryLock(fd, LOCK_SH, drive);
  if (error == 0) {
    flock(fd, LOCK_UN);
    return FileLock::Free;
  }
  return LockResultOf(error);
}

}  // namespace scrivon
