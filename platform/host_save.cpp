// What a Linux file keeps through a save, and the file held for a whole
// session: END's replacement of a file by its new text (old or new under
// the name at every moment; permission bits, owner, symbolic links and
// hard links kept), the facts start-up looks at before it creates
// anything, and the change checks of a held input.

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dos.h"

namespace scrivon {
namespace {

constexpr int kOpenFlags = O_CLOEXEC;

struct Descriptor {
  int fd = -1;
  Descriptor() = default;
  explicit Descriptor(int f) : fd(f) {}
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
};

int ErrnoOf(int result) { return result == 0 ? 0 : errno; }

DosName WithExtension(DosName name, const char* extension) {
  std::copy_n(extension, 3, name.begin() + 8);
  return name;
}

// a file system that has no second names for a file
bool RefusesLinks(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == EMLINK || error == EXDEV ||
         error == ENOSYS;
}

}  // namespace

Dos::Stamp Dos::StampOf(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return Stamp{};
  return Stamp{static_cast<int64_t>(info.st_size), static_cast<int64_t>(info.st_mtim.tv_sec),
               static_cast<int64_t>(info.st_mtim.tv_nsec)};
}

std::optional<FileIdentity> Dos::NameIdentity(int dir_fd, const std::string& host) {
  struct stat info {};
  if (fstatat(dir_fd, host.c_str(), &info, 0) != 0) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

template <class Call>
int Dos::SaveStep(FaultOp op, uint8_t drive, const FileControlBlock* fcb,
                  std::initializer_list<int> expected, Call call) {
  for (;;) {
    // stopped: as after a kill, nothing happens to the disk any more
    if (faults_.SaveStep()) return 0;
    int error = faults_.Check(op, drive);
    if (error == 0) error = call();
    if (error == 0) return 0;
    if (error == EINTR) continue;
    if (std::find(expected.begin(), expected.end(), error) != expected.end()) return error;
    if (AskRetry(DeviceErrorCode(error, true), true, DiskArea::Data, drive, fcb)) continue;
    return -1;
  }
}

int Dos::CopyFile(int from, int to, uint8_t drive, const FileControlBlock* fcb) {
  uint8_t chunk[16 * 1024];
  off_t at = 0;
  for (;;) {
    const ssize_t got = pread(from, chunk, sizeof chunk, at);
    if (got < 0) {
      if (errno == EINTR) continue;
      if (AskRetry(DeviceErrorCode(errno, false), false, DiskArea::Data, drive, fcb)) continue;
      return -1;
    }
    const off_t end = at + got;
    const int error = SaveStep(FaultOp::Copy, drive, fcb, {ENOSPC, EDQUOT, EFBIG}, [&] {
      for (ssize_t done = 0; done < got;) {
        const ssize_t put = pwrite(to, chunk + done, static_cast<size_t>(got - done), at + done);
        if (put < 0) return errno;
        done += put;
      }
      // the end of the copy: the old text's tail goes
      return got == 0 ? ErrnoOf(ftruncate(to, end)) : 0;
    });
    if (error != 0) return error;
    if (got == 0) return 0;
    at = end;
  }
}

SaveResult Dos::ReplaceBySaved(FileControlBlock& saved, const FileControlBlock& file, bool backup) {
  last_device_error_ = 0;
  const uint8_t drive = RealDrive(saved.drive);
  if (drive == 0) return SaveResult::ReplaceFailed;
  if (OpenFile* open = HeldOf(saved)) Release(*open, saved);
  // the saved file has every block written and no space kept past its end
  // before it reaches the disk
  ReleaseKeptReserve();
  Descriptor dir;
  if (LoadDirectory(drive, true, &saved, dir.fd, false) != DosResult::Ok) {
    return SaveResult::DeviceError;
  }
  const ListedName* tmp_entry = directories_.Find(*lookup_, saved.Name());
  if (tmp_entry == nullptr) return SaveResult::ReplaceFailed;
  const std::string tmp_host(tmp_entry->host);
  const DosName name = file.Name();
  const ListedName* old_entry = directories_.Find(*lookup_, name);
  const std::string old_host = old_entry != nullptr
                                   ? std::string(old_entry->host)
                                   : NewHostName(dir.fd, *lookup_, name, saved.Name(), tmp_host);
  const DosName bak = WithExtension(name, "BAK");
  const ListedName* bak_entry = directories_.Find(*lookup_, bak);
  const std::string bak_host = bak_entry != nullptr
                                   ? std::string(bak_entry->host)
                                   : NewHostName(dir.fd, *lookup_, bak, name, old_host);

  Descriptor tmp(openat(dir.fd, tmp_host.c_str(), O_RDWR | kOpenFlags));
  if (tmp.fd < 0) return SaveResult::ReplaceFailed;
  struct stat old {};
  const bool have_old = fstatat(dir.fd, old_host.c_str(), &old, 0) == 0 && S_ISREG(old.st_mode);
  // the old file held for the session is read and rewritten through its
  // own descriptor: on some file systems closing another one would give up
  // the session's lock on it
  const OpenFile* held = have_old ? HeldFile(FileIdentity{static_cast<uint64_t>(old.st_dev),
                                                          static_cast<uint64_t>(old.st_ino)})
                                  : nullptr;
  // a descriptor of the old file for `flags`: the held one, or one opened
  // into `opened`
  const auto old_file = [&](Descriptor& opened, int flags) {
    if (held != nullptr && (flags == O_RDONLY || !held->read_only)) return held->fd;
    opened.fd = openat(dir.fd, old_host.c_str(), flags | kOpenFlags);
    return opened.fd;
  };

  // the new text is the same file to the rest of the system: owner and
  // group first (a change of owner may clear set-id bits), then the bits
  if (have_old) {
    struct stat now {};
    if (fstat(tmp.fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
      const int error = SaveStep(FaultOp::Chown, drive, &saved, {EPERM, EINVAL}, [&] {
        if (fchown(tmp.fd, old.st_uid, old.st_gid) == 0) return 0;
        if (errno != EPERM) return errno;
        // not the owner's to give: the group at least, where it is one of
        // the user's own
        return ErrnoOf(fchown(tmp.fd, static_cast<uid_t>(-1), old.st_gid));
      });
      if (error < 0) return SaveResult::DeviceError;
    }
    const int error = SaveStep(FaultOp::Chmod, drive, &saved, {EPERM},
                               [&] { return ErrnoOf(fchmod(tmp.fd, old.st_mode & 07777)); });
    if (error < 0) return SaveResult::DeviceError;
  }
  if (SaveStep(FaultOp::Fsync, drive, &saved, {}, [&] { return ErrnoOf(fsync(tmp.fd)); }) != 0) {
    return SaveResult::DeviceError;
  }

  // the old text as NAME.BAK in a file of its own; an old BAK goes first
  // (it may even be a second name of the file itself)
  const auto copy_to_backup = [&]() -> int {
    int error = SaveStep(FaultOp::Unlink, drive, &saved, {ENOENT},
                         [&] { return ErrnoOf(unlinkat(dir.fd, bak_host.c_str(), 0)); });
    if (error < 0) return error;
    Descriptor opened;
    const int from = old_file(opened, O_RDONLY);
    if (from < 0) return errno;
    Descriptor to;
    error = SaveStep(FaultOp::Copy, drive, &saved, {ENOSPC, EDQUOT, EEXIST}, [&] {
      to.fd = openat(dir.fd, bak_host.c_str(), O_WRONLY | O_CREAT | O_EXCL | kOpenFlags, 0600);
      return to.fd < 0 ? errno : 0;
    });
    if (error != 0 || to.fd < 0) return error;
    error = CopyFile(from, to.fd, drive, &saved);
    if (error == 0) {
      // the owner where the user may give it; a refusal leaves the BAK the
      // user's own
      error = SaveStep(FaultOp::Chown, drive, &saved, {EPERM, EINVAL},
                       [&] { return ErrnoOf(fchown(to.fd, old.st_uid, old.st_gid)); });
      if (error > 0) error = 0;
    }
    if (error == 0) {
      error = SaveStep(FaultOp::Chmod, drive, &saved, {EPERM},
                       [&] { return ErrnoOf(fchmod(to.fd, old.st_mode & 07777)); });
    }
    if (error == 0) {
      error = SaveStep(FaultOp::Fsync, drive, &saved, {}, [&] { return ErrnoOf(fsync(to.fd)); });
    }
    if (error > 0) {
      // a part of the old text is no backup
      SaveStep(FaultOp::Unlink, drive, &saved, {ENOENT},
               [&] { return ErrnoOf(unlinkat(dir.fd, bak_host.c_str(), 0)); });
    }
    return error;
  };

  if (have_old && old.st_nlink > 1) {
    // every name of the file sees the new text: it is written over the old
    // one, from the complete TMP, which goes only afterwards
    if (backup) {
      const int error = copy_to_backup();
      if (error < 0) return SaveResult::DeviceError;
      if (error > 0) return SaveResult::BackupFailed;
    }
    Descriptor opened;
    const int target = old_file(opened, O_WRONLY);
    if (target < 0) return SaveResult::ReplaceFailed;
    int error = CopyFile(tmp.fd, target, drive, &saved);
    if (error == 0) {
      error = SaveStep(FaultOp::Fsync, drive, &saved, {}, [&] { return ErrnoOf(fsync(target)); });
    }
    if (error < 0) return SaveResult::DeviceError;
    if (error > 0) return SaveResult::ReplaceFailed;
    error = SaveStep(FaultOp::Unlink, drive, &saved, {ENOENT},
                     [&] { return ErrnoOf(unlinkat(dir.fd, tmp_host.c_str(), 0)); });
    if (error < 0) return SaveResult::DeviceError;
  } else {
    if (backup && have_old) {
      int error = SaveStep(FaultOp::Unlink, drive, &saved, {ENOENT},
                           [&] { return ErrnoOf(unlinkat(dir.fd, bak_host.c_str(), 0)); });
      if (error < 0) return SaveResult::DeviceError;
      error = SaveStep(
          FaultOp::Link, drive, &saved, {EPERM, EOPNOTSUPP, EMLINK, EXDEV, ENOSYS},
          [&] { return ErrnoOf(linkat(dir.fd, old_host.c_str(), dir.fd, bak_host.c_str(), 0)); });
      if (error < 0) return SaveResult::DeviceError;
      if (error > 0 && RefusesLinks(error)) error = copy_to_backup();
      if (error < 0) return SaveResult::DeviceError;
      if (error > 0) return SaveResult::BackupFailed;
    }
    const int error = SaveStep(FaultOp::RenameOver, drive, &saved, {ENOENT, EISDIR}, [&] {
      return ErrnoOf(renameat(dir.fd, tmp_host.c_str(), dir.fd, old_host.c_str()));
    });
    if (error < 0) return SaveResult::DeviceError;
    if (error > 0) return SaveResult::ReplaceFailed;
  }
  if (SaveStep(FaultOp::Fsync, drive, &saved, {}, [&] { return ErrnoOf(fsync(dir.fd)); }) != 0) {
    return SaveResult::DeviceError;
  }
  RecordHostName(*lookup_, old_host, name);
  if (backup && have_old) RecordHostName(*lookup_, bak_host, bak);
  // the kept listing follows: the TMP is gone, the file and its BAK are there
  directories_.Removed(dir.fd, tmp_host);
  directories_.Added(dir.fd, old_host, name);
  if (backup && have_old) directories_.Added(dir.fd, bak_host, bak);
  return SaveResult::Saved;
}

DosResult Dos::Examine(const FileControlBlock& fcb, HostFacts& facts) {
  last_device_error_ = 0;
  facts = HostFacts{};
  const uint8_t drive = RealDrive(fcb.drive);
  if (drive == 0) return DosResult::InvalidDrive;
  const DosName name = fcb.Name();
  if (!IsValidDosName(name, false)) return DosResult::InvalidName;
  Descriptor dir;
  const DosResult loaded = LoadDirectory(drive, false, &fcb, dir.fd, false);
  if (loaded != DosResult::Ok) return loaded;
  const ListedName* entry = directories_.Find(*lookup_, name);
  if (entry == nullptr) {
    // not a regular file: a directory, a FIFO or a device of that name?
    const int copy = fcntl(dir.fd, F_DUPFD_CLOEXEC, 0);
    DIR* listing = copy >= 0 ? fdopendir(copy) : nullptr;
    if (listing == nullptr) {
      if (copy >= 0) close(copy);
      return DosResult::NotFound;
    }
    // the descriptors of a kept directory share one position
    rewinddir(listing);
    while (const dirent* item = readdir(listing)) {
      DosName own;
      if (!HostNameAsDosName(item->d_name, own) || own != name) continue;
      struct stat info {};
      if (fstatat(dir.fd, item->d_name, &info, 0) == 0 && !S_ISREG(info.st_mode)) {
        facts.kind = HostFacts::Kind::Other;
        break;
      }
    }
    closedir(listing);
    return DosResult::NotFound;
  }
  const std::string host(entry->host);
  struct stat info {};
  struct stat self {};
  if (fstatat(dir.fd, host.c_str(), &info, 0) != 0) return DosResult::NotFound;
  facts.kind = S_ISREG(info.st_mode) ? HostFacts::Kind::Regular : HostFacts::Kind::Other;
  facts.size = static_cast<uint64_t>(info.st_size);
  facts.identity =
      FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
  facts.link =
      fstatat(dir.fd, host.c_str(), &self, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(self.st_mode);
  facts.writable = faccessat(dir.fd, host.c_str(), W_OK, AT_EACCESS) == 0;
  if (facts.link) {
    // TMP and BAK are made beside the file the link leads to
    const std::string below = current_directories_[drive];
    const std::string path = drives_.Root(drive) + (below.empty() ? "" : "/" + below) + "/" + host;
    char* real = realpath(path.c_str(), nullptr);
    if (real != nullptr) {
      std::string target(real);
      free(real);
      const size_t slash = target.rfind('/');
      const std::string parent = slash == 0 ? "/" : target.substr(0, slash);
      facts.directory_writable = faccessat(AT_FDCWD, parent.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
    }
  } else {
    facts.directory_writable = faccessat(dir.fd, ".", W_OK | X_OK, AT_EACCESS) == 0;
  }
  return DosResult::Ok;
}

bool Dos::LinkTarget(const FileControlBlock& fcb, FileControlBlock& target) {
  const uint8_t drive = RealDrive(fcb.drive);
  if (drive == 0) return false;
  Descriptor dir;
  if (LoadDirectory(drive, false, &fcb, dir.fd, false) != DosResult::Ok) return false;
  const ListedName* entry = directories_.Find(*lookup_, fcb.Name());
  if (entry == nullptr) return false;
  const std::string host(entry->host);
  struct stat self {};
  if (fstatat(dir.fd, host.c_str(), &self, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(self.st_mode)) {
    return false;
  }
  const std::string below = current_directories_[drive];
  const std::string path = drives_.Root(drive) + (below.empty() ? "" : "/" + below) + "/" + host;
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return false;
  const std::string resolved(real);
  free(real);
  const size_t slash = resolved.rfind('/');
  const std::string parent = slash == 0 ? "/" : resolved.substr(0, slash);
  const std::string base = resolved.substr(slash + 1);
  const uint8_t target_drive = drives_.DriveForDirectory(parent);
  if (target_drive == 0) return false;
  // the target's directory must be the one its drive reaches now
  const std::string target_below = current_directories_[target_drive];
  const std::string reached =
      drives_.Root(target_drive) + (target_below.empty() ? "" : "/" + target_below);
  if (reached != parent) return false;
  DosName name;
  if (!HostNameAsDosName(base, name)) {
    const std::string alias = AliasFor(parent, base);
    FileControlBlock parsed;
    if (alias.empty()) return false;
    ParseFileName(alias, parsed);
    name = parsed.Name();
  }
  target = FileControlBlock{};
  target.drive = target_drive;
  target.SetName(name);
  target.spelling.name = name;
  const size_t n = std::min(base.size(), kMaxHostName);
  std::memcpy(target.spelling.host, base.data(), n);
  target.spelling.host[n] = '\0';
  return true;
}

void Dos::ShareModeOf(const FileControlBlock& created, const FileControlBlock& model) {
  OpenFile* file = FileOf(created);
  const uint8_t drive = RealDrive(model.drive);
  if (file == nullptr || drive == 0 || faults_.Stopped()) return;
  Descriptor dir(ListQuietly(drive));
  if (dir.fd < 0) return;
  const ListedName* entry = directories_.Find(*lookup_, model.Name());
  struct stat info {};
  if (entry == nullptr || fstatat(dir.fd, std::string(entry->host).c_str(), &info, 0) != 0) return;
  fchmod(file->fd, info.st_mode & 0777);
}

void Dos::Hold(const FileControlBlock& fcb) {
  OpenFile* file = FileOf(fcb);
  // held already: it is compared with what was seen or accepted before
  if (file == nullptr || file->held) return;
  file->held = true;
  file->stamp = StampOf(file->fd);
  struct stat info {};
  if (fstat(file->fd, &info) == 0) {
    file->name_identity =
        FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
  }
}

void Dos::Forget(FileControlBlock& fcb) {
  if (OpenFile* file = HeldOf(fcb)) Release(*file, fcb);
}

int Dos::ListQuietly(uint8_t drive) {
  const int fd = DirectoryQuietly(drive);
  int error = 0;
  if (fd >= 0) lookup_ = directories_.Listing(fd, error);
  if (fd >= 0 && lookup_ != nullptr) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

int Dos::DirectoryQuietly(uint8_t drive) const {
  const std::string& root = drives_.Root(drive);
  if (root.empty()) return -1;
  const std::string& below = current_directories_[drive];
  return OpenDirectoryPath(drive, below.empty() ? root : root + "/" + below);
}

// a held file's block carries the host name it was opened by, so the name
// is looked at directly, without listing the directory
FileChange Dos::ChangeOf(const FileControlBlock& fcb) {
  OpenFile* file = HeldOf(fcb);
  if (file == nullptr || !file->held) return FileChange::None;
  // the open that follows meets any trouble with the directory and says so
  Descriptor dir(DirectoryQuietly(file->drive));
  if (dir.fd < 0) return FileChange::None;
  const std::optional<FileIdentity> named = NameIdentity(dir.fd, fcb.spelling.host);
  if (!named) return FileChange::Gone;
  if (*named != file->name_identity) return FileChange::Replaced;
  if (StampOf(file->fd) != file->stamp) return FileChange::Changed;
  return FileChange::None;
}

void Dos::AcceptChange(const FileControlBlock& fcb) {
  OpenFile* file = HeldOf(fcb);
  if (file == nullptr || !file->held) return;
  file->stamp = StampOf(file->fd);
  Descriptor dir(DirectoryQuietly(file->drive));
  if (dir.fd < 0) return;
  if (const auto named = NameIdentity(dir.fd, fcb.spelling.host)) file->name_identity = *named;
}

}  // namespace scrivon
