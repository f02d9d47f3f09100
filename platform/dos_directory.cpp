// The directory of a drive as Dos sees it: its listing (kept for the run
// by platform/directory_cache.h), the host names that new DOS names are
// given and the aliases recorded for them, search first / next over the
// directory as it was at the first, and the deletes and renames of the
// names in it.

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_internal.h"

namespace scrivon {

using dos_detail::Clamp32;
using dos_detail::DirectoryErrorCode;
using dos_detail::DosDateTime;
using dos_detail::FdGuard;
using dos_detail::kOpenFlags;

// Leaves an open descriptor in fd on Ok, and the caller closes it. The root is read again on each
// round, so a drive that gets its root while the question is up is picked up by the retry.
DosResult Dos::OpenDirectory(uint8_t drive, const std::string& below, bool writing,
                             const FileControlBlock* fcb, int& fd) {
  for (;;) {
    const std::string& root = drives_.Root(drive);
    if (root.empty()) {
      if (AskRetry(device_error::kDriveNotReady, writing, DiskArea::Directory, drive, fcb)) {
        continue;
      }
      return DosResult::DeviceError;
    }
    const std::string path = below.empty() ? root : root + "/" + below;
    fd = OpenDirectoryPath(drive, path);
    if (fd >= 0) return DosResult::Ok;
    const int error = errno;
    // An interrupted open is tried again without a question, as it says nothing about the drive.
    if (error == EINTR) continue;
    if (AskRetry(DirectoryErrorCode(error, writing), writing, DiskArea::Directory, drive, fcb)) {
      continue;
    }
    return DosResult::DeviceError;
  }
}

namespace {

// the directory a path or a descriptor leads to: its file and its mount (a
// mount over a directory leaves the same file under a different mount)
bool DirectoryIdentity(int at, const char* path, int flags, FileIdentity& identity,
                       uint64_t& mount) {
  struct statx info {};
  if (statx(at, path, flags, STATX_TYPE | STATX_INO | STATX_MNT_ID, &info) != 0) return false;
  if ((info.stx_mask & STATX_MNT_ID) == 0 || !S_ISDIR(info.stx_mode)) return false;
  identity = FileIdentity{makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino};
  mount = info.stx_mnt_id;
  return true;
}

}  // namespace

// The descriptors handed out are second descriptors of one open directory:
// they share its position, so whoever reads the directory rewinds it first.
int Dos::OpenDirectoryPath(uint8_t drive, const std::string& path) const {
  KeptDirectory& kept = kept_directories_[drive];
  if (kept.fd >= 0 && kept.path == path) {
    // the directory opened before, while the path still leads to it (a look
    // at the path, then a second descriptor, costs less than opening it:
    // no new open file and no last close)
    FileIdentity identity;
    uint64_t mount = 0;
    if (DirectoryIdentity(AT_FDCWD, path.c_str(), 0, identity, mount) &&
        identity == kept.identity && mount == kept.mount) {
      // The duplicate can be closed by the caller while the kept descriptor stays open. If
      // duplicating fails, control falls through to a fresh open.
      const int fd = fcntl(kept.fd, F_DUPFD_CLOEXEC, 0);
      if (fd >= 0) return fd;
    }
  }
  // Closing comes before the open so that, on failure, errno is still that of open when
  // OpenDirectory reads it. The slot is then empty, not stale.
  if (kept.fd >= 0) close(kept.fd);
  kept = KeptDirectory{};
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | kOpenFlags);
  if (fd < 0) return fd;
  // The identity is taken from the descriptor, not the path, so it belongs to the directory really
  // opened even if the path is changed in between.
  if (DirectoryIdentity(fd, "", AT_EMPTY_PATH, kept.identity, kept.mount)) {
    kept.fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    kept.path = path;
  }
  return fd;
}

// On Ok, fd is open and lookup_ points to the listing read through it. The writing flag goes with
// the open alone: a failure to read the listing is asked about as a read, even for a delete or
// rename.
DosResult Dos::LoadDirectory(uint8_t drive, bool writing, const FileControlBlock* fcb, int& fd,
                             bool search) {
  for (;;) {
    const DosResult opened = OpenDirectory(drive, current_directories_[drive], writing, fcb, fd);
    if (opened != DosResult::Ok) return opened;
    int error = search ? faults_.Check(FaultOp::Search, drive) : 0;
    if (error == 0) lookup_ = directories_.Listing(fd, error);
    if (error == 0 && lookup_ != nullptr) return DosResult::Ok;
    // After a failed fault check lookup_ may still point to the listing of an earlier call, so it
    // is cleared. The descriptor goes too, and a retry starts again from the open.
    lookup_ = nullptr;
    close(fd);
    fd = -1;
    if (AskRetry(DirectoryErrorCode(error, false), false, DiskArea::Directory, drive, fcb)) {
      continue;
    }
    return DosResult::DeviceError;
  }
}

// Tries three spellings in turn: the one recorded for the name, one modelled on model_name and
// model_host, then one from a blank model. The last is returned unchecked, so a caller must be
// ready to find it taken, as RenameFile is.
std::string Dos::NewHostName(int dir_fd, const DirectoryListing& listing, const DosName& name,
                             const DosName& model_name, std::string_view model_host) {
  const auto exists = [&](const std::string& host) {
    struct stat info {};
    // Links are not followed, so a link whose target is missing still counts as a taken name.
    return fstatat(dir_fd, host.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
  };
  const auto usable = [&](const std::string& host) {
    if (host.empty() || host.size() > kMaxHostName || host == "." || host == "..") return false;
    if (host.find('/') != std::string::npos || host.find('\0') != std::string::npos) {
      return false;
    }
    DosName own;
    // A host name that reads as a DOS name by itself must read as the one wanted, or the file
    // would be listed under another. Any other host name must have no alias yet, or this same one.
    if (HostNameAsDosName(host, own)) return own == name && !exists(host);
    const DosName* recorded = directories_.Aliases().Find(listing.id, host);
    return (recorded == nullptr || *recorded == name) && !exists(host);
  };
  // a name the run has handed out before keeps its host name
  std::string recorded(directories_.Aliases().HostFor(listing.id, name));
  if (usable(recorded)) return recorded;
  std::string spelled = SpellNewName(name, model_name, model_host);
  if (usable(spelled)) return spelled;
  return SpellNewName(name, kBlankDosName, {});
}

// A host name that already reads back as the DOS name needs no alias; the rest are recorded, so
// that later listings can give the file this name.
void Dos::RecordHostName(const DirectoryListing& listing, const std::string& host,
                         const DosName& name) {
  DosName own;
  if (!(HostNameAsDosName(host, own) && own == name)) {
    directories_.Aliases().Add(listing.id, host, name);
  }
}

// The former search is dropped before the pattern is checked, so a call that fails on its drive or
// name ends that search as well.
DosResult Dos::SearchFirst(const FileControlBlock& pattern, DirectoryEntry& found) {
  last_device_error_ = 0;
  ReleaseKeptReserve();
  if (search_fd_ >= 0) close(search_fd_);
  search_fd_ = -1;
  search_active_ = false;
  const uint8_t drive = RealDrive(pattern.drive);
  if (drive == 0) return DosResult::InvalidDrive;
  if (!IsValidDosName(pattern.Name(), true)) return DosResult::InvalidName;
  search_pattern_ = pattern;
  // The drive is settled here once, and SearchNext and NextMatch go on with it.
  search_pattern_.drive = drive;
  // the sizes found are those of every block written so far
  for (OpenFile& file : files_) {
    if (file.fd >= 0 && TransferOf(file).Pending() && !FlushGathered(file, &pattern)) {
      return DosResult::DeviceError;
    }
  }
  const DosResult loaded = LoadDirectory(drive, false, &pattern, search_fd_, true);
  if (loaded != DosResult::Ok) return loaded;
  // Aliases are completed before the copy is made, so that the copy has them. The search then
  // walks its own copy, and later deletes or renames do not shift search_index_.
  directories_.CompleteAliases(*lookup_, search_pattern_.Name());
  lookup_->CopyTo(search_listing_, search_pattern_.Name());
  search_active_ = true;
  search_index_ = 0;
  return NextMatch(found);
}

DosResult Dos::SearchNext(DirectoryEntry& found) {
  last_device_error_ = 0;
  if (!search_active_) return DosResult::NotFound;
  for (;;) {
    const int error = faults_.Check(FaultOp::Search, search_pattern_.drive);
    // The fault check for the first entry was made in LoadDirectory, so SearchFirst calls
    // NextMatch directly.
    if (error == 0) return NextMatch(found);
    if (AskRetry(DirectoryErrorCode(error, false), false, DiskArea::Directory,
                 search_pattern_.drive, &search_pattern_)) {
      continue;
    }
    return DosResult::DeviceError;
  }
}

// The index moves past an entry when it does not match, has vanished or is returned. After a
// DeviceError it stays, so the next SearchNext tries the same entry again.
DosResult Dos::NextMatch(DirectoryEntry& found) {
  const DosName pattern = search_pattern_.Name();
  while (search_index_ < search_listing_.entries.size()) {
    const ListedName& entry = search_listing_.entries[search_index_];
    if (!MatchesPattern(entry.dos, pattern)) {
      ++search_index_;
      continue;
    }
    struct stat info {};
    // Links are followed here, so size and date are those of the target; a link without one gives
    // ENOENT and is skipped.
    if (fstatat(search_fd_, std::string(entry.host).c_str(), &info, 0) != 0) {
      const int error = errno;
      if (error == ENOENT) {
        ++search_index_;
        continue;
      }
      if (AskRetry(DeviceErrorCode(error, false), false, DiskArea::Directory, search_pattern_.drive,
                   &search_pattern_)) {
        continue;
      }
      return DosResult::DeviceError;
    }
    ++search_index_;
    found = DirectoryEntry{};
    found.drive = search_pattern_.drive;
    // The eleven characters are split 8 and 3: "REPORT  TXT" gives the name "REPORT  " and the
    // extension "TXT".
    std::memcpy(found.name, entry.dos.data(), 8);
    std::memcpy(found.extension, entry.dos.data() + 8, 3);
    found.size = Clamp32(info.st_size);
    DosDateTime(info.st_mtime, found.date, found.time);
    return DosResult::Ok;
  }
  // With the search inactive, further SearchNext calls return NotFound without touching the closed
  // descriptor.
  search_active_ = false;
  close(search_fd_);
  search_fd_ = -1;
  return DosResult::NotFound;
}

// Deletes the matches one by one and stops at the first refused retry. With three matches and the
// second refused, the first is gone, the third is untouched and the result is DeviceError.
DosResult Dos::Delete(FileControlBlock& fcb) {
  last_device_error_ = 0;
  ReleaseKeptReserve();
  const uint8_t drive = RealDrive(fcb.drive);
  if (drive == 0) return DosResult::InvalidDrive;
  const DosName pattern = fcb.Name();
  if (!IsValidDosName(pattern, true)) return DosResult::InvalidName;
  int dir_fd = -1;
  FdGuard guard{dir_fd};
  const DosResult loaded = LoadDirectory(drive, true, &fcb, dir_fd, false);
  if (loaded != DosResult::Ok) return loaded;
  directories_.CompleteAliases(*lookup_, pattern);
  // The host names are copied out first, because Removed updates the directory's listing while the
  // deletes go on.
  std::vector<std::string> matching;
  for (const ListedName& entry : lookup_->entries) {
    if (MatchesPattern(entry.dos, pattern)) matching.emplace_back(entry.host);
  }
  bool any = false;
  for (const std::string& host : matching) {
    for (;;) {
      // Once stopped, nothing more is unlinked, yet the name still counts as matched and Delete
      // returns Ok.
      if (faults_.Stopped()) break;
      int error = faults_.Check(FaultOp::Delete, drive);
      if (error == 0 && unlinkat(dir_fd, host.c_str(), 0) != 0) error = errno;
      // A file already gone is as good as deleted, and its name must leave the listing too.
      if (error == 0 || error == ENOENT) {
        directories_.Removed(dir_fd, host);
        break;
      }
      if (error == EINTR ||
          AskRetry(DeviceErrorCode(error, true), true, DiskArea::Directory, drive, &fcb)) {
        continue;
      }
      return DosResult::DeviceError;
    }
    any = true;
  }
  return any ? DosResult::Ok : DosResult::NotFound;
}

DosResult Dos::Rename(FileControlBlock& fcb) { return RenameFile(fcb, false); }

DosResult Dos::SyncAndRenameIntoPlace(FileControlBlock& fcb) { return RenameFile(fcb, true); }

// With durable set, the file is synced before the rename and the directory after it, so that after
// a crash the new name does not lead to contents that were still unwritten.
DosResult Dos::RenameFile(FileControlBlock& fcb, bool durable) {
  last_device_error_ = 0;
  ReleaseKeptReserve();
  const uint8_t drive = RealDrive(fcb.drive);
  if (drive == 0) return DosResult::InvalidDrive;
  const DosName from = fcb.Name();
  const DosName to = fcb.NewName();
  if (!IsValidDosName(from, false) || !IsValidDosName(to, false)) return DosResult::InvalidName;
  // A retry starts over with a newly opened directory, and both names are looked up again; the
  // guard closes the descriptor of the round before.
  for (;;) {
    int dir_fd = -1;
    FdGuard guard{dir_fd};
    const DosResult loaded = LoadDirectory(drive, true, &fcb, dir_fd, false);
    if (loaded != DosResult::Ok) return loaded;
    const ListedName* source = directories_.Find(*lookup_, from);
    if (source == nullptr) return DosResult::NotFound;
    // A missing source is answered first, so renaming a name to itself gives AlreadyExists if the
    // file is there and NotFound if not.
    if (from == to || directories_.Find(*lookup_, to) != nullptr) return DosResult::AlreadyExists;
    const std::string old_host(source->host);
    // Gathered blocks must reach the file before the sync below, which covers just what has been
    // written.
    if (!FlushGatheredOf(dir_fd, old_host, &fcb)) return DosResult::DeviceError;
    const std::string new_host = NewHostName(dir_fd, *lookup_, to, from, old_host);
    if (faults_.Stopped()) return DosResult::Ok;
    int error = 0;
    if (durable) {
      const int fd = openat(dir_fd, old_host.c_str(), O_RDONLY | kOpenFlags);
      // The error is saved before close, which may change errno.
      if (fd < 0 || fsync(fd) != 0) error = errno;
      if (fd >= 0) close(fd);
      if (error != 0) {
        if (error == EINTR ||
            AskRetry(DeviceErrorCode(error, true), true, DiskArea::Data, drive, &fcb)) {
          continue;
        }
        return DosResult::DeviceError;
      }
    }
    error = faults_.Check(FaultOp::Rename, drive);
    // A plain rename would silently replace a file that has the new name; with the flag it fails
    // with EEXIST instead.
    if (error == 0 &&
        renameat2(dir_fd, old_host.c_str(), dir_fd, new_host.c_str(), RENAME_NOREPLACE) != 0) {
      error = errno;
      if (error == EINVAL || error == ENOSYS) {
        // a file system without the no-replace flag: check, then rename
        struct stat info {};
        error = fstatat(dir_fd, new_host.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 ? EEXIST : 0;
        if (error == 0 && renameat(dir_fd, old_host.c_str(), dir_fd, new_host.c_str()) != 0) {
          error = errno;
        }
      }
    }
    if (error != 0) {
      // These two are answers about the names, not disk trouble, so no retry is offered.
      if (error == EEXIST) return DosResult::AlreadyExists;
      if (error == ENOENT) return DosResult::NotFound;
      if (error == EINTR ||
          AskRetry(DeviceErrorCode(error, true), true, DiskArea::Directory, drive, &fcb)) {
        continue;
      }
      return DosResult::DeviceError;
    }
    RecordHostName(*lookup_, new_host, to);
    directories_.Removed(dir_fd, old_host);
    directories_.Added(dir_fd, new_host, to);
    // Just the sync is repeated here. The rename is done, and going round the outer loop would no
    // longer find the old name. A refusal returns DeviceError with the file already under its new
    // name.
    while (durable && fsync(dir_fd) != 0) {
      error = errno;
      if (error == EINTR ||
          AskRetry(DeviceErrorCode(error, true), true, DiskArea::Directory, drive, &fcb)) {
        continue;
      }
      return DosResult::DeviceError;
    }
    return DosResult::Ok;
  }
}

}  // namespace scrivon
