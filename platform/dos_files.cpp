// The files of Dos and their control blocks: the names and host spellings
// a block carries, the table of open files behind the blocks, and open,
// create, close, commit and the size of a named file.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/crash_signals.h"
#include "platform/dos.h"
#include "platform/dos_internal.h"

namespace scrivon {

using dos_detail::Clamp32;
using dos_detail::DirectoryErrorCode;
using dos_detail::DosDateTime;
using dos_detail::FdGuard;
using dos_detail::FoldedEqual;
using dos_detail::IsDiskFull;
using dos_detail::kOpenFlags;

namespace {

// These errors mean the host will not have the file written, though it may still let it be read.
// Open tries once more with O_RDONLY on them, while other errors, such as ENOENT, go to its
// ordinary error handling.
bool RefusesWriting(int error) {
  return error == EACCES || error == EROFS || error == EPERM || error == ETXTBSY;
}

// A host name longer than kMaxHostName is cut to fit, and then `found` stays false whatever the
// caller passed, because Open looks a found spelling up directly and a cut one could lead to
// another file.
void SetSpelling(HostSpelling& spelling, const DosName& name, std::string_view host, bool found) {
  spelling.name = name;
  const size_t n = std::min(host.size(), kMaxHostName);
  std::memcpy(spelling.host, host.data(), n);
  spelling.host[n] = '\0';
  spelling.found = found && n == host.size();
}

// a block's name fields (8 and 3 characters) as one DOS name, and back
DosName JoinedName(const char (&stem)[8], const char (&extension)[3]) {
  // The fields have a fixed width and no terminator: a stem of "LETTER" with two blanks and the
  // extension "TXT" give the 11 characters "LETTER  TXT".
  DosName n;
  std::memcpy(n.data(), stem, 8);
  std::memcpy(n.data() + 8, extension, 3);
  return n;
}

void SplitName(const DosName& n, char (&stem)[8], char (&extension)[3]) {
  std::memcpy(stem, n.data(), 8);
  std::memcpy(extension, n.data() + 8, 3);
}

}  // namespace

DosName FileControlBlock::Name() const { return JoinedName(name, extension); }

void FileControlBlock::SetName(const DosName& n) { SplitName(n, name, extension); }

DosName FileControlBlock::NewName() const { return JoinedName(new_name, new_extension); }

void FileControlBlock::SetNewName(const DosName& n) { SplitName(n, new_name, new_extension); }

// The names, the spelling, the drive and the handle stay as they are. With a record size of 1,
// `random_record` is a byte position, which is how the block transfers use it.
void FileControlBlock::ResetTransfer() {
  current_block = 0;
  record_size = 1;
  file_size = 0;
  date = 0;
  time = 0;
  current_record = 0;
  random_record = 0;
}

void UseTypedSpelling(FileControlBlock& fcb, std::string_view typed) {
  const DosName name = fcb.Name();
  // What was typed is kept only if it is the block's DOS name apart from upper and lower case. It
  // is not marked found, so Open still searches the directory, while CreateFile offers it to
  // NewHostName for the new file.
  if (FoldedEqual(typed, DosNameText(name)) && typed.size() <= kMaxHostName) {
    SetSpelling(fcb.spelling, name, typed, false);
  } else {
    fcb.spelling = HostSpelling{};
  }
}

void DeriveSpelling(FileControlBlock& fcb, const FileControlBlock& source) {
  fcb.spelling = source.spelling;
}

// The handle is an index into `files_`, and the serial tells whether the slot still belongs to
// this block. If slot 3 is released with serial 7 and filled again with serial 8, a copied block
// that still says 7 gets null, not the newer file. Parked files are found here too.
Dos::OpenFile* Dos::HeldOf(const FileControlBlock& fcb) {
  if (fcb.handle < 0 || fcb.handle >= static_cast<int>(files_.size())) return nullptr;
  OpenFile& file = files_[static_cast<size_t>(fcb.handle)];
  return file.fd >= 0 && file.serial == fcb.handle_serial ? &file : nullptr;
}

// A parked file still has its descriptor but counts as closed for reads, writes and Close. Code
// that must reach it nevertheless, such as Lock and Open, goes through HeldOf.
Dos::OpenFile* Dos::FileOf(const FileControlBlock& fcb) {
  OpenFile* file = HeldOf(fcb);
  return file != nullptr && !file->parked ? file : nullptr;
}

const Dos::OpenFile* Dos::FileOf(const FileControlBlock& fcb) const {
  return const_cast<Dos*>(this)->FileOf(fcb);
}

bool Dos::IsOpen(const FileControlBlock& fcb) const { return FileOf(fcb) != nullptr; }

Dos::OpenFile* Dos::FreeFile() {
  for (OpenFile& file : files_) {
    if (file.fd < 0) return &file;
  }
  return nullptr;
}

// Gathered blocks go out and the reservation is given back while the descriptor is still open,
// since both need it. Close sets `fd` to -1 beforehand when it has finished the transfers itself,
// and these steps are then skipped.
void Dos::Release(OpenFile& file, FileControlBlock& fcb) {
  BlockTransfer& transfer = TransferOf(file);
  if (file.fd >= 0) {
    transfer.Flush(file.fd);
    transfer.ReleaseReserve(file.fd);
    close(file.fd);
  }
  // ReopenForWriting leaves the first descriptor open here because the session's lock hangs on it,
  // so closing it belongs to the end of the slot's use.
  if (file.first_fd >= 0) close(file.first_fd);
  transfer.Reset();
  // The slot is emptied before NoteSharedFiles compares the open slots, or the file just closed
  // would still count as sharing its identity with another.
  file = OpenFile{};
  NoteSharedFiles();
  fcb.handle = -1;
  fcb.handle_serial = 0;
}

// Binds a free slot and a block to each other and takes over `fd`, which Release or Close closes
// later. `known` carries a stat the caller already has; without it the descriptor is asked.
void Dos::Fill(FileControlBlock& fcb, OpenFile& file, int fd, uint8_t drive, const DosName& name,
               std::string_view host, const struct stat* known) {
  file.fd = fd;
  file.serial = next_serial_++;
  file.drive = drive;
  fcb.handle = static_cast<int16_t>(&file - files_.data());
  fcb.handle_serial = file.serial;
  fcb.drive = drive;
  fcb.current_block = 0;
  fcb.record_size = 1;
  TransferOf(file).Reset();
  struct stat info {};
  if (known != nullptr) info = *known;
  if (known != nullptr || fstat(fd, &info) == 0) {
    file.identity =
        FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
    if (kept_reserve_fd_ >= 0 && kept_reserve_identity_ == file.identity) {
      // the file closed last is open again: its reservation goes on, unless
      // the open emptied it (which gave the space back)
      if (info.st_size != 0) TransferOf(file).AdoptReserve(kept_reserve_);
      // Open may pass the kept descriptor itself as `fd`. It then belongs to the slot and must
      // stay open; any other kept descriptor is a duplicate no longer needed.
      if (kept_reserve_fd_ != fd) close(kept_reserve_fd_);
      kept_reserve_fd_ = -1;
      kept_reserve_.Reset();
    }
    // A file of 5 GiB shows as 4294967295 bytes, the largest value the field holds.
    fcb.file_size = Clamp32(info.st_size);
    // The time is packed into two 16-bit fields: 15 March 2024, 13:45:30 local time gives the date
    // 44 << 9 | 3 << 5 | 15 = 22639 and the time 13 << 11 | 45 << 5 | 15 = 28079, with seconds
    // counted in twos.
    DosDateTime(info.st_mtime, fcb.date, fcb.time);
  }
  NoteSharedFiles();
  SetSpelling(fcb.spelling, name, host, true);
}

// The drive and the name are checked before the block's old file is released, so a refused request
// leaves that file open. The free slot is looked for after the release, so a block can reuse its
// own slot when the table is full.
DosResult Dos::BeginFileRequest(FileControlBlock& fcb, uint8_t& drive, DosName& name,
                                OpenFile*& file) {
  last_device_error_ = 0;
  drive = RealDrive(fcb.drive);
  if (drive == 0) return DosResult::InvalidDrive;
  name = fcb.Name();
  if (!IsValidDosName(name, false)) return DosResult::InvalidName;
  if (OpenFile* old = HeldOf(fcb)) Release(*old, fcb);
  file = FreeFile();
  return file == nullptr ? DosResult::TooManyOpen : DosResult::Ok;
}

// the same file again, as long as its name is still there
DosResult Dos::ReopenHeld(OpenFile& held, FileControlBlock& fcb) {
  last_device_error_ = 0;
  // Each round lists the directory anew, and the guard closes that round's descriptor on
  // `continue` as well as on return.
  for (;;) {
    int dir_fd = -1;
    FdGuard guard{dir_fd};
    const DosResult loaded = LoadDirectory(held.drive, false, &fcb, dir_fd, false);
    if (loaded != DosResult::Ok) return loaded;
    const int error = faults_.Check(FaultOp::Open, held.drive);
    if (error == 0) break;
    if (AskRetry(DeviceErrorCode(error, false), false, DiskArea::Directory, held.drive, &fcb)) {
      continue;
    }
    return DosResult::DeviceError;
  }
  if (lookup_->Find(fcb.Name()) == nullptr) return DosResult::NotFound;
  // Clearing the mark is enough: the descriptor, the identity and any lock stayed in the slot
  // while the file was parked. If the name is gone, the file remains parked.
  held.parked = false;
  fcb.drive = held.drive;
  return DosResult::Ok;
}

DosResult Dos::Open(FileControlBlock& fcb) {
  // This comes before BeginFileRequest, which would release the parked file and with it the
  // session's lock.
  if (OpenFile* held = HeldOf(fcb); held != nullptr && held->parked) return ReopenHeld(*held, fcb);
  uint8_t drive = 0;
  DosName name = kBlankDosName;
  OpenFile* file = nullptr;
  if (const DosResult begun = BeginFileRequest(fcb, drive, name, file); begun != DosResult::Ok)
    return begun;
  for (;;) {
    int dir_fd = -1;
    FdGuard guard{dir_fd};
    std::string host;
    struct stat found {};
    bool kept = false;
    // a file opened before is opened again by the host name it had, while
    // that is still a file there; the file closed last, still open
    // underneath, is that file again when the name still leads to it
    if (fcb.spelling.found && fcb.spelling.name == name) {
      const DosResult opened =
          OpenDirectory(drive, current_directories_[drive], false, &fcb, dir_fd);
      if (opened != DosResult::Ok) return opened;
      // Flags of 0 follow a symbolic link, so the type and the identity are those of the file it
      // leads to, as openat would open it.
      if (fstatat(dir_fd, fcb.spelling.host, &found, 0) == 0 && S_ISREG(found.st_mode)) {
        host = fcb.spelling.host;
        kept = kept_reserve_fd_ >= 0 &&
               kept_reserve_identity_ == FileIdentity{static_cast<uint64_t>(found.st_dev),
                                                      static_cast<uint64_t>(found.st_ino)};
      }
    }
    if (host.empty()) {
      // LoadDirectory stores a new descriptor in the same variable, so the one from the attempt
      // above is closed by hand; the guard would see only the new one.
      if (dir_fd >= 0) close(dir_fd);
      dir_fd = -1;
      const DosResult loaded = LoadDirectory(drive, false, &fcb, dir_fd, false);
      if (loaded != DosResult::Ok) return loaded;
      const ListedName* entry = directories_.Find(*lookup_, name);
      if (entry == nullptr) return DosResult::NotFound;
      host = entry->host;
    }
    int error = faults_.Check(FaultOp::Open, drive);
    int fd = -1;
    bool read_only = false;
    if (error == 0 && kept) {
      // opened for writing when it was written
      Fill(fcb, *file, kept_reserve_fd_, drive, name, host, &found);
      return DosResult::Ok;
    }
    if (error == 0) {
      fd = openat(dir_fd, host.c_str(), O_RDWR | kOpenFlags);
      if (fd < 0 && RefusesWriting(errno)) {
        // RandomBlockWrite uses this mark to report a refused write as write protection, and to
        // try a writable descriptor when the user chooses to retry.
        read_only = true;
        fd = openat(dir_fd, host.c_str(), O_RDONLY | kOpenFlags);
      }
      if (fd < 0) error = errno;
    }
    if (fd < 0) {
      // The file can vanish between the listing and the open; that is a missing name, not a device
      // failure to ask about.
      if (error == ENOENT) return DosResult::NotFound;
      if (error == EINTR ||
          AskRetry(DeviceErrorCode(error, false), false, DiskArea::Directory, drive, &fcb)) {
        continue;
      }
      return DosResult::DeviceError;
    }
    Fill(fcb, *file, fd, drive, name, host);
    file->read_only = read_only;
    return DosResult::Ok;
  }
}

DosResult Dos::Create(FileControlBlock& fcb) { return CreateFile(fcb, true); }

DosResult Dos::CreateNew(FileControlBlock& fcb) { return CreateFile(fcb, false); }

// Only a file that CreateFile newly made is watched. One that existed and was emptied has `made`
// false and is passed over, as is a block that is not open.
void Dos::WatchWhileEmpty(const FileControlBlock& created) {
  const OpenFile* file = FileOf(created);
  if (file != nullptr && file->made) WatchEmptyFile(file->fd);
}

void Dos::Unwatch() { ForgetEmptyFile(); }

// Works for a parked file too, and asks the descriptor afresh instead of using the identity stored
// by Fill.
std::optional<FileIdentity> Dos::Identity(const FileControlBlock& fcb) {
  const OpenFile* file = HeldOf(fcb);
  struct stat info {};
  if (file == nullptr || fstat(file->fd, &info) != 0) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

DosResult Dos::CreateFile(FileControlBlock& fcb, bool replace) {
  uint8_t drive = 0;
  DosName name = kBlankDosName;
  OpenFile* file = nullptr;
  if (const DosResult begun = BeginFileRequest(fcb, drive, name, file); begun != DosResult::Ok)
    return begun;
  for (;;) {
    int dir_fd = -1;
    FdGuard guard{dir_fd};
    const DosResult loaded = LoadDirectory(drive, true, &fcb, dir_fd, false);
    if (loaded != DosResult::Ok) return loaded;
    const ListedName* entry = directories_.Find(*lookup_, name);
    if (entry != nullptr && !replace) return DosResult::AlreadyExists;
    // A replaced file keeps its host name. A new one gets its name from NewHostName, which is also
    // given the spelling the block carries.
    const std::string host = entry != nullptr ? std::string(entry->host)
                                              : NewHostName(dir_fd, *lookup_, name,
                                                            fcb.spelling.name, fcb.spelling.host);
    int error = faults_.Check(FaultOp::Create, drive);
    int fd = -1;
    if (error == 0) {
      // With O_EXCL a file that appeared after the listing makes the call fail with EEXIST, so it
      // is reported as existing and not emptied.
      const int flags = entry != nullptr ? O_RDWR | O_TRUNC : O_RDWR | O_CREAT | O_EXCL;
      fd = openat(dir_fd, host.c_str(), flags | kOpenFlags, 0666);
      if (fd < 0) error = errno;
    }
    if (fd < 0) {
      if (IsDiskFull(error)) return DosResult::DirectoryFull;
      if (error == EEXIST) return DosResult::AlreadyExists;
      // ENOENT for a listed name means the file has gone since; the next round lists again and
      // makes it new. For an unlisted name the directory itself is missing, which
      // DirectoryErrorCode reports as a drive not ready.
      if (error == EINTR || (error == ENOENT && entry != nullptr) ||
          AskRetry(DirectoryErrorCode(error, true), true, DiskArea::Directory, drive, &fcb)) {
        continue;
      }
      return DosResult::DeviceError;
    }
    RecordHostName(*lookup_, host, name);
    if (entry == nullptr) directories_.Added(dir_fd, host, name);
    Fill(fcb, *file, fd, drive, name, host);
    // Set even though no byte was written, so that with `verify_` on, Close also syncs a file left
    // empty.
    file->written = true;
    file->made = entry == nullptr;
    return DosResult::Ok;
  }
}

DosResult Dos::Close(FileControlBlock& fcb) {
  last_device_error_ = 0;
  OpenFile* file = FileOf(fcb);
  if (file == nullptr) return DosResult::NotOpen;
  // The gathered blocks must be out before the sync below can cover them. If they cannot be
  // written, the slot is released all the same and the block is no longer open.
  if (!FinishTransfers(*file, &fcb)) {
    Release(*file, fcb);
    return DosResult::DeviceError;
  }
  for (;;) {
    int error = faults_.Check(FaultOp::Close, file->drive);
    if (error == 0 && file->written && verify_ && fdatasync(file->fd) != 0) error = errno;
    if (error == 0) break;
    if (error == EINTR || AskRetry(DeviceErrorCode(error, file->written), file->written,
                                   DiskArea::Directory, file->drive, &fcb)) {
      continue;
    }
    Release(*file, fcb);
    return DosResult::DeviceError;
  }
  // A held file keeps its descriptor, and the block keeps its handle and serial, so that the next
  // Open finds it through HeldOf and resumes it.
  if (file->held) {
    file->parked = true;
    return DosResult::Ok;
  }
  const int fd = file->fd;
  // Taking the descriptor out of the slot keeps Release from closing it, so the result of the
  // host's close can be returned.
  file->fd = -1;
  Release(*file, fcb);
  return close(fd) == 0 ? DosResult::Ok : DosResult::Failed;
}

// Hands the gathered blocks to the host without syncing them to the disk; with nothing gathered no
// host call is made.
DosResult Dos::Commit(FileControlBlock& fcb) {
  last_device_error_ = 0;
  OpenFile* file = FileOf(fcb);
  if (file == nullptr) return DosResult::NotOpen;
  if (!TransferOf(*file).Pending()) return DosResult::Ok;
  return FlushGathered(*file, &fcb) ? DosResult::Ok : DosResult::DeviceError;
}

// The block need not be open. The size is returned in `random_record`, in bytes, and `file_size`
// is left alone. Giving up the kept descriptor first means a later Open opens the file by name.
DosResult Dos::FileSize(FileControlBlock& fcb) {
  last_device_error_ = 0;
  ReleaseKeptReserve();
  const uint8_t drive = RealDrive(fcb.drive);
  if (drive == 0) return DosResult::InvalidDrive;
  const DosName name = fcb.Name();
  if (!IsValidDosName(name, false)) return DosResult::InvalidName;
  for (;;) {
    int dir_fd = -1;
    FdGuard guard{dir_fd};
    const DosResult loaded = LoadDirectory(drive, false, &fcb, dir_fd, false);
    if (loaded != DosResult::Ok) return loaded;
    const ListedName* entry = directories_.Find(*lookup_, name);
    if (entry == nullptr) return DosResult::NotFound;
    // Blocks still gathered for this file, through whichever control block, are written first, or
    // the size below would lack them.
    if (!FlushGatheredOf(dir_fd, std::string(entry->host), &fcb)) return DosResult::DeviceError;
    struct stat info {};
    int error = faults_.Check(FaultOp::Open, drive);
    if (error == 0 && fstatat(dir_fd, std::string(entry->host).c_str(), &info, 0) != 0) {
      error = errno;
    }
    if (error == 0) {
      fcb.random_record = Clamp32(info.st_size);
      return DosResult::Ok;
    }
    if (error == ENOENT) return DosResult::NotFound;
    if (AskRetry(DeviceErrorCode(error, false), false, DiskArea::Directory, drive, &fcb)) {
      continue;
    }
    return DosResult::DeviceError;
  }
}

}  // namespace scrivon
