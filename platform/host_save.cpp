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

// the directory, the three names and the new text of one save
struct Dos::SaveFiles {
  uint8_t drive = 0;
  const FileControlBlock* fcb = nullptr;
  Descriptor dir;
  Descriptor tmp;
  std::string tmp_host;
  std::string old_host;
  std::string bak_host;
  DosName name = kBlankDosName;
  DosName bak = kBlankDosName;
  // the old file as it is now, at END: its bits, owner and group are the
  // ones the new text takes, whatever they were when the session began
  bool have_old = false;
  struct stat old {};
  const OpenFile* held = nullptr;
};

template <class Call>
Dos::Step Dos::SaveStep(FaultOp op, uint8_t drive, const FileControlBlock* fcb,
                        std::initializer_list<int> expected, Call call) {
  for (;;) {
    // stopped: as after a kill, nothing happens to the disk any more
    if (faults_.SaveStep()) return Step::Done;
    int error = faults_.Check(op, drive);
    if (error == 0) error = call();
    if (error == 0) return Step::Done;
    if (error == EINTR) continue;
    if (std::find(expected.begin(), expected.end(), error) != expected.end()) return Step::Refused;
    if (AskRetry(DeviceErrorCode(error, true), true, DiskArea::Data, drive, fcb)) continue;
    return Step::GivenUp;
  }
}

Dos::Step Dos::CopyFile(int from, int to, uint8_t drive, const FileControlBlock* fcb) {
  uint8_t chunk[16 * 1024];
  off_t at = 0;
  for (;;) {
    const ssize_t got = pread(from, chunk, sizeof chunk, at);
    if (got < 0) {
      if (errno == EINTR) continue;
      if (AskRetry(DeviceErrorCode(errno, false), false, DiskArea::Data, drive, fcb)) continue;
      return Step::GivenUp;
    }
    const off_t end = at + got;
    const Step step = SaveStep(FaultOp::Copy, drive, fcb, {ENOSPC, EDQUOT, EFBIG}, [&] {
      for (ssize_t done = 0; done < got;) {
        const ssize_t put = pwrite(to, chunk + done, static_cast<size_t>(got - done), at + done);
        if (put < 0) return errno;
        done += put;
      }
      // the end of the copy: the old text's tail goes
      return got == 0 ? ErrnoOf(ftruncate(to, end)) : 0;
    });
    if (step != Step::Done || got == 0) return step;
    at = end;
  }
}

std::optional<SaveResult> Dos::FindSaveFiles(SaveFiles& files, FileControlBlock& saved,
                                             const FileControlBlock& file) {
  files.drive = RealDrive(saved.drive);
  files.fcb = &saved;
  if (files.drive == 0) return SaveResult::ReplaceFailed;
  if (OpenFile* open = HeldOf(saved)) Release(*open, saved);
  // the saved file has every block written and no space kept past its end
  // before it reaches the disk
  ReleaseKeptReserve();
  if (LoadDirectory(files.drive, true, &saved, files.dir.fd, false) != DosResult::Ok) {
    return SaveResult::DeviceError;
  }
  const int dir = files.dir.fd;
  const ListedName* tmp_entry = directories_.Find(*lookup_, saved.Name());
  if (tmp_entry == nullptr) return SaveResult::ReplaceFailed;
  files.tmp_host = tmp_entry->host;
  files.name = file.Name();
  const ListedName* old_entry = directories_.Find(*lookup_, files.name);
  files.old_host = old_entry != nullptr
                       ? std::string(old_entry->host)
                       : NewHostName(dir, *lookup_, files.name, saved.Name(), files.tmp_host);
  files.bak = WithExtension(files.name, "BAK");
  const ListedName* bak_entry = directories_.Find(*lookup_, files.bak);
  files.bak_host = bak_entry != nullptr
                       ? std::string(bak_entry->host)
                       : NewHostName(dir, *lookup_, files.bak, files.name, files.old_host);
  files.tmp.fd = openat(dir, files.tmp_host.c_str(), O_RDWR | kOpenFlags);
  if (files.tmp.fd < 0) return SaveResult::ReplaceFailed;
  files.have_old =
      fstatat(dir, files.old_host.c_str(), &files.old, 0) == 0 && S_ISREG(files.old.st_mode);
  // the old file held for the session is read and rewritten through its
  // own descriptor: on some file systems closing another one would give up
  // the session's lock on it
  if (files.have_old) {
    files.held = HeldFile(FileIdentity{static_cast<uint64_t>(files.old.st_dev),
                                       static_cast<uint64_t>(files.old.st_ino)});
  }
  return std::nullopt;
}

int Dos::OldFile(const SaveFiles& files, int& opened, int flags) {
  if (files.held != nullptr && (flags == O_RDONLY || !files.held->read_only)) {
    return files.held->fd;
  }
  opened = openat(files.dir.fd, files.old_host.c_str(), flags | kOpenFlags);
  return opened;
}

Dos::Step Dos::GiveOwnerAndMode(int fd, const SaveFiles& files) {
  const struct stat& old = files.old;
  struct stat now {};
  // owner and group first: a change of owner may clear set-id bits
  if (fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
    const Step step = SaveStep(FaultOp::Chown, files.drive, files.fcb, {EPERM, EINVAL}, [&] {
      if (fchown(fd, old.st_uid, old.st_gid) == 0) return 0;
      if (errno != EPERM) return errno;
      // not the owner's to give: the group at least, where it is one of
      // the user's own
      return ErrnoOf(fchown(fd, static_cast<uid_t>(-1), old.st_gid));
    });
    // a refusal leaves the file the user's own
    if (step == Step::GivenUp) return step;
  }
  return SaveStep(FaultOp::Chmod, files.drive, files.fcb, {EPERM},
                  [&] { return ErrnoOf(fchmod(fd, old.st_mode & 07777)); });
}

Dos::Step Dos::RemoveName(const SaveFiles& files, const std::string& host) {
  return SaveStep(FaultOp::Unlink, files.drive, files.fcb, {ENOENT},
                  [&] { return ErrnoOf(unlinkat(files.dir.fd, host.c_str(), 0)); });
}

Dos::Step Dos::SyncToDisk(const SaveFiles& files, int fd) {
  return SaveStep(FaultOp::Fsync, files.drive, files.fcb, {}, [&] { return ErrnoOf(fsync(fd)); });
}

// the old text as NAME.BAK in a file of its own; an old BAK goes first (it
// may even be a second name of the file itself)
Dos::Step Dos::BackupByCopy(const SaveFiles& files) {
  if (RemoveName(files, files.bak_host) == Step::GivenUp) return Step::GivenUp;
  Descriptor opened;
  const int from = OldFile(files, opened.fd, O_RDONLY);
  if (from < 0) return Step::Refused;
  Descriptor to;
  Step step = SaveStep(FaultOp::Copy, files.drive, files.fcb, {ENOSPC, EDQUOT, EEXIST}, [&] {
    to.fd = openat(files.dir.fd, files.bak_host.c_str(), O_WRONLY | O_CREAT | O_EXCL | kOpenFlags,
                   0600);
    return to.fd < 0 ? errno : 0;
  });
  // refused, or stopped before the open: there is no BAK to go on with
  if (step != Step::Done || to.fd < 0) return step;
  step = CopyFile(from, to.fd, files.drive, files.fcb);
  if (step == Step::Done) step = GiveOwnerAndMode(to.fd, files);
  if (step == Step::Done) step = SyncToDisk(files, to.fd);
  // a part of the old text is no backup
  if (step == Step::Refused) RemoveName(files, files.bak_host);
  return step;
}

// the old file keeps its name and takes NAME.BAK as a second one; a copy
// where the file system has no second names for a file
Dos::Step Dos::BackupByLink(const SaveFiles& files) {
  if (RemoveName(files, files.bak_host) == Step::GivenUp) return Step::GivenUp;
  const Step linked = SaveStep(
      FaultOp::Link, files.drive, files.fcb, {EPERM, EOPNOTSUPP, EMLINK, EXDEV, ENOSYS}, [&] {
        return ErrnoOf(
            linkat(files.dir.fd, files.old_host.c_str(), files.dir.fd, files.bak_host.c_str(), 0));
      });
  return linked == Step::Refused ? BackupByCopy(files) : linked;
}

// every name of the file sees the new text: it is written over the old one,
// from the complete TMP, which goes only afterwards
Dos::Step Dos::RewriteInPlace(const SaveFiles& files) {
  Descriptor opened;
  const int target = OldFile(files, opened.fd, O_WRONLY);
  if (target < 0) return Step::Refused;
  Step step = CopyFile(files.tmp.fd, target, files.drive, files.fcb);
  if (step == Step::Done) step = SyncToDisk(files, target);
  if (step != Step::Done) return step;
  return RemoveName(files, files.tmp_host) == Step::GivenUp ? Step::GivenUp : Step::Done;
}

// the new text takes the name in one rename: old or new under it at every
// moment
Dos::Step Dos::RenameOver(const SaveFiles& files) {
  return SaveStep(FaultOp::RenameOver, files.drive, files.fcb, {ENOENT, EISDIR}, [&] {
    return ErrnoOf(
        renameat(files.dir.fd, files.tmp_host.c_str(), files.dir.fd, files.old_host.c_str()));
  });
}

SaveResult Dos::ReplaceBySaved(FileControlBlock& saved, const FileControlBlock& file, bool backup) {
  last_device_error_ = 0;
  SaveFiles files;
  if (const std::optional<SaveResult> failed = FindSaveFiles(files, saved, file)) return *failed;
  // the new text is the same file to the rest of the system, and on the
  // disk, before anything happens to the old one; a refused chmod leaves
  // the new text the user's own
  if (files.have_old && GiveOwnerAndMode(files.tmp.fd, files) == Step::GivenUp) {
    return SaveResult::DeviceError;
  }
  if (SyncToDisk(files, files.tmp.fd) != Step::Done) return SaveResult::DeviceError;
  const bool in_place = files.have_old && files.old.st_nlink > 1;
  const bool backed_up = backup && files.have_old;
  if (backed_up) {
    const Step made = in_place ? BackupByCopy(files) : BackupByLink(files);
    if (made == Step::GivenUp) return SaveResult::DeviceError;
    if (made == Step::Refused) return SaveResult::BackupFailed;
  }
  const Step replaced = in_place ? RewriteInPlace(files) : RenameOver(files);
  if (replaced == Step::GivenUp) return SaveResult::DeviceError;
  if (replaced == Step::Refused) return SaveResult::ReplaceFailed;
  if (SyncToDisk(files, files.dir.fd) != Step::Done) return SaveResult::DeviceError;
  RecordHostName(*lookup_, files.old_host, files.name);
  if (backed_up) RecordHostName(*lookup_, files.bak_host, files.bak);
  // the kept listing follows: the TMP is gone, the file and its BAK are there
  directories_.Removed(files.dir.fd, files.tmp_host);
  directories_.Added(files.dir.fd, files.old_host, files.name);
  if (backed_up) directories_.Added(files.dir.fd, files.bak_host, files.bak);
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
