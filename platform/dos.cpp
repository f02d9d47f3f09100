#include "platform/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dos_internal.h"
#include "platform/process_context.h"

namespace scrivon {

using dos_detail::Clamp32;
using dos_detail::DirectoryErrorCode;
using dos_detail::DosDateTime;
using dos_detail::FdGuard;
using dos_detail::FoldedEqual;
using dos_detail::IsDiskFull;
using dos_detail::kOpenFlags;

namespace {

bool RefusesWriting(int error) {
  return error == EACCES || error == EROFS || error == EPERM || error == ETXTBSY;
}

// the first byte offset a file control block cannot reach
constexpr uint64_t kPositionLimit = uint64_t{1} << 32;

void SetSpelling(HostSpelling& spelling, const DosName& name, std::string_view host, bool found) {
  spelling.name = name;
  const size_t n = std::min(host.size(), kMaxHostName);
  std::memcpy(spelling.host, host.data(), n);
  spelling.host[n] = '\0';
  spelling.found = found && n == host.size();
}

}  // namespace

uint8_t DeviceErrorCode(int error, bool writing) {
  switch (error) {
    case EROFS:
    case EACCES:
    case EPERM: return writing ? device_error::kWriteProtected : device_error::kGeneralFailure;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case ESTALE: return device_error::kDriveNotReady;
    case EIO: return writing ? device_error::kWriteFault : device_error::kReadFault;
    default: return device_error::kGeneralFailure;
  }
}

DosName FileControlBlock::Name() const {
  DosName n;
  std::memcpy(n.data(), name, 8);
  std::memcpy(n.data() + 8, extension, 3);
  return n;
}

void FileControlBlock::SetName(const DosName& n) {
  std::memcpy(name, n.data(), 8);
  std::memcpy(extension, n.data() + 8, 3);
}

DosName FileControlBlock::NewName() const {
  DosName n;
  std::memcpy(n.data(), new_name, 8);
  std::memcpy(n.data() + 8, new_extension, 3);
  return n;
}

void FileControlBlock::SetNewName(const DosName& n) {
  std::memcpy(new_name, n.data(), 8);
  std::memcpy(new_extension, n.data() + 8, 3);
}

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
  if (FoldedEqual(typed, DosNameText(name)) && typed.size() <= kMaxHostName) {
    SetSpelling(fcb.spelling, name, typed, false);
  } else {
    fcb.spelling = HostSpelling{};
  }
}

void DeriveSpelling(FileControlBlock& fcb, const FileControlBlock& source) {
  fcb.spelling = source.spelling;
}

Dos::Dos(const ProcessContext& process)
    : drives_(process.Env("SCRIVON_DRIVES"), process.start_directory, process.Env("HOME")) {
  current_drive_ = drives_.DefaultDrive();
  current_directories_[current_drive_] = drives_.StartSubdirectory();
  MapArguments(process);
}

Dos::~Dos() {
  for (OpenFile& file : files_) {
    if (file.fd < 0) continue;
    TransferOf(file).Flush(file.fd);
    TransferOf(file).ReleaseReserve(file.fd);
    close(file.fd);
  }
  if (search_fd_ >= 0) close(search_fd_);
  ReleaseKeptReserve();
}

void Dos::SetCriticalErrorHandler(CriticalErrorHandler handler, void* context) {
  handler_ = handler;
  handler_context_ = context;
}

bool Dos::AskRetry(uint8_t code, bool writing, DiskArea area, uint8_t drive,
                   const FileControlBlock* fcb) {
  const DeviceError error{writing, area, code, drive, fcb};
  if (handler_ != nullptr && handler_(handler_context_, error) == DeviceAnswer::Retry) {
    return true;
  }
  last_device_error_ = error.Word();
  return false;
}

Dos::OpenFile* Dos::HeldOf(const FileControlBlock& fcb) {
  if (fcb.handle < 0 || fcb.handle >= static_cast<int>(files_.size())) return nullptr;
  OpenFile& file = files_[static_cast<size_t>(fcb.handle)];
  return file.fd >= 0 && file.serial == fcb.handle_serial ? &file : nullptr;
}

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

void Dos::Release(OpenFile& file, FileControlBlock& fcb) {
  BlockTransfer& transfer = TransferOf(file);
  if (file.fd >= 0) {
    transfer.Flush(file.fd);
    transfer.ReleaseReserve(file.fd);
    close(file.fd);
  }
  transfer.Reset();
  file = OpenFile{};
  NoteSharedFiles();
  fcb.handle = -1;
  fcb.handle_serial = 0;
}

void Dos::Fill(FileControlBlock& fcb, OpenFile& file, int fd, uint8_t drive, const DosName& name,
               std::string_view host) {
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
  if (fstat(fd, &info) == 0) {
    file.identity =
        FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
    if (kept_reserve_fd_ >= 0 && kept_reserve_identity_ == file.identity) {
      // the file closed last is open again: its reservation goes on, unless
      // the open emptied it (which gave the space back)
      if (info.st_size != 0) TransferOf(file).AdoptReserve(kept_reserve_);
      close(kept_reserve_fd_);
      kept_reserve_fd_ = -1;
      kept_reserve_.Reset();
    }
    fcb.file_size = Clamp32(info.st_size);
    DosDateTime(info.st_mtime, fcb.date, fcb.time);
  }
  NoteSharedFiles();
  SetSpelling(fcb.spelling, name, host, true);
}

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

DosResult Dos::Open(FileControlBlock& fcb) {
  if (OpenFile* held = HeldOf(fcb); held != nullptr && held->parked) {
    // the same file again, as long as its name is still there
    last_device_error_ = 0;
    for (;;) {
      int dir_fd = -1;
      FdGuard guard{dir_fd};
      const DosResult loaded = LoadDirectory(held->drive, false, &fcb, dir_fd, false);
      if (loaded != DosResult::Ok) return loaded;
      const int error = faults_.Check(FaultOp::Open, held->drive);
      if (error == 0) break;
      if (AskRetry(DeviceErrorCode(error, false), false, DiskArea::Directory, held->drive, &fcb)) {
        continue;
      }
      return DosResult::DeviceError;
    }
    if (lookup_->Find(fcb.Name()) == nullptr) return DosResult::NotFound;
    held->parked = false;
    fcb.drive = held->drive;
    return DosResult::Ok;
  }
  uint8_t drive = 0;
  DosName name = kBlankDosName;
  OpenFile* file = nullptr;
  if (const DosResult begun = BeginFileRequest(fcb, drive, name, file); begun != DosResult::Ok)
    return begun;
  for (;;) {
    int dir_fd = -1;
    FdGuard guard{dir_fd};
    std::string host;
    // a file opened before is opened again by the host name it had, while
    // that is still a file there
    if (fcb.spelling.found && fcb.spelling.name == name) {
      const DosResult opened =
          OpenDirectory(drive, current_directories_[drive], false, &fcb, dir_fd);
      if (opened != DosResult::Ok) return opened;
      struct stat info {};
      if (fstatat(dir_fd, fcb.spelling.host, &info, 0) == 0 && S_ISREG(info.st_mode)) {
        host = fcb.spelling.host;
      }
    }
    if (host.empty()) {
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
    if (error == 0) {
      fd = openat(dir_fd, host.c_str(), O_RDWR | kOpenFlags);
      if (fd < 0 && RefusesWriting(errno)) {
        read_only = true;
        fd = openat(dir_fd, host.c_str(), O_RDONLY | kOpenFlags);
      }
      if (fd < 0) error = errno;
    }
    if (fd < 0) {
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

std::optional<FileIdentity> Dos::Identity(const FileControlBlock& fcb) const {
  const OpenFile* file = FileOf(fcb);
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
    const std::string host = entry != nullptr ? std::string(entry->host)
                                              : NewHostName(dir_fd, *lookup_, name,
                                                            fcb.spelling.name, fcb.spelling.host);
    int error = faults_.Check(FaultOp::Create, drive);
    int fd = -1;
    if (error == 0) {
      const int flags = entry != nullptr ? O_RDWR | O_TRUNC : O_RDWR | O_CREAT | O_EXCL;
      fd = openat(dir_fd, host.c_str(), flags | kOpenFlags, 0666);
      if (fd < 0) error = errno;
    }
    if (fd < 0) {
      if (IsDiskFull(error)) return DosResult::DirectoryFull;
      if (error == EEXIST) return DosResult::AlreadyExists;
      if (error == EINTR || (error == ENOENT && entry != nullptr) ||
          AskRetry(DirectoryErrorCode(error, true), true, DiskArea::Directory, drive, &fcb)) {
        continue;
      }
      return DosResult::DeviceError;
    }
    RecordHostName(*lookup_, host, name);
    if (entry == nullptr) directories_.Added(dir_fd, host, name);
    Fill(fcb, *file, fd, drive, name, host);
    file->written = true;
    return DosResult::Ok;
  }
}

DosResult Dos::Close(FileControlBlock& fcb) {
  last_device_error_ = 0;
  OpenFile* file = FileOf(fcb);
  if (file == nullptr) return DosResult::NotOpen;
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
  if (file->held) {
    file->parked = true;
    return DosResult::Ok;
  }
  const int fd = file->fd;
  file->fd = -1;
  Release(*file, fcb);
  return close(fd) == 0 ? DosResult::Ok : DosResult::Failed;
}

DosResult Dos::Commit(FileControlBlock& fcb) {
  last_device_error_ = 0;
  OpenFile* file = FileOf(fcb);
  if (file == nullptr) return DosResult::NotOpen;
  if (!TransferOf(*file).Pending()) return DosResult::Ok;
  return FlushGathered(*file, &fcb) ? DosResult::Ok : DosResult::DeviceError;
}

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

namespace {

constexpr int64_t kReadAheadPause = 20 * 1000 * 1000;

int64_t MonotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace

bool Dos::FlushGathered(OpenFile& file, const FileControlBlock* fcb) {
  for (;;) {
    const int error = TransferOf(file).Flush(file.fd);
    if (error == 0) {
      // the editor's own writes are no change by another program
      if (file.held) file.stamp = StampOf(file.fd);
      return true;
    }
    // the space was reserved, so even a full disk is a failure of the device
    if (AskRetry(DeviceErrorCode(error, true), true, DiskArea::Data, file.drive, fcb)) continue;
    return false;
  }
}

bool Dos::AnyGathered() const {
  for (const OpenFile& file : files_) {
    if (file.fd >= 0 && transfers_[static_cast<size_t>(&file - files_.data())].Pending()) {
      return true;
    }
  }
  return false;
}

bool Dos::FlushGatheredOf(const FileIdentity& identity, const FileControlBlock* fcb) {
  for (OpenFile& file : files_) {
    if (file.fd < 0 || !(file.identity == identity) || !TransferOf(file).Pending()) continue;
    if (!FlushGathered(file, fcb)) return false;
  }
  return true;
}

bool Dos::FlushGatheredOf(int dir_fd, const std::string& host, const FileControlBlock* fcb) {
  if (!AnyGathered()) return true;
  struct stat info {};
  if (fstatat(dir_fd, host.c_str(), &info, 0) != 0) return true;
  return FlushGatheredOf(
      FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)}, fcb);
}

void Dos::NoteSharedFiles() {
  files_shared_ = false;
  for (size_t i = 0; i < files_.size(); ++i) {
    for (size_t j = i + 1; j < files_.size(); ++j) {
      if (files_[i].fd >= 0 && files_[j].fd >= 0 && files_[i].identity == files_[j].identity) {
        files_shared_ = true;
      }
    }
  }
}

void Dos::ForgetReadAheadOfOthers(const OpenFile& file) {
  if (!files_shared_) return;
  for (OpenFile& other : files_) {
    if (&other != &file && other.fd >= 0 && other.identity == file.identity) {
      TransferOf(other).DropReadAhead();
    }
  }
}

bool Dos::FinishTransfers(OpenFile& file, const FileControlBlock* fcb) {
  BlockTransfer& transfer = TransferOf(file);
  if (transfer.Pending() && !FlushGathered(file, fcb)) return false;
  if (transfer.HoldsReserve() && file.held) {
    // a held file is looked at for changes: its space is given back now
    transfer.ReleaseReserve(file.fd);
    file.stamp = StampOf(file.fd);
  } else if (transfer.HoldsReserve()) {
    ReleaseKeptReserve();
    kept_reserve_fd_ = fcntl(file.fd, F_DUPFD_CLOEXEC, 0);
    if (kept_reserve_fd_ >= 0) {
      kept_reserve_identity_ = file.identity;
      kept_reserve_.AdoptReserve(transfer);
    } else {
      transfer.ReleaseReserve(file.fd);
    }
  }
  transfer.Reset();
  return true;
}

void Dos::ReleaseKeptReserve() {
  if (kept_reserve_fd_ < 0) return;
  kept_reserve_.ReleaseReserve(kept_reserve_fd_);
  close(kept_reserve_fd_);
  kept_reserve_fd_ = -1;
  kept_reserve_.Reset();
}

BlockRead Dos::RandomBlockRead(FileControlBlock& fcb, uint8_t* area, uint16_t count) {
  last_device_error_ = 0;
  OpenFile* file = FileOf(fcb);
  if (file == nullptr) return {ReadResult::Failed, 0};
  const off_t start = fcb.random_record;
  // nothing lies past the 32-bit positions of the control block
  count = static_cast<uint16_t>(std::min<uint64_t>(count, kPositionLimit - start));
  BlockTransfer& transfer = TransferOf(*file);
  // blocks gathered for these bytes (through this block or another one of
  // the same file) reach the file first
  if (transfer.PendingOverlaps(start, count) && !FlushGathered(*file, &fcb)) {
    return {ReadResult::Failed, 0};
  }
  for (OpenFile& other : files_) {
    if (!files_shared_) break;
    if (&other == file || other.fd < 0 || !(other.identity == file->identity)) continue;
    if (TransferOf(other).PendingOverlaps(start, count) && !FlushGathered(other, &fcb)) {
      return {ReadResult::Failed, 0};
    }
  }
  // under a fault plan every block is one host call, as the plan counts
  const bool read_ahead = !faults_.Active();
  const int index = static_cast<int>(file - files_.data());
  const int64_t now = MonotonicNow();
  if (!read_ahead) {
    transfer.DropReadAhead();
  } else if (transfer.HoldsReadAhead() &&
             (last_read_file_ != index || now - last_read_at_ > kReadAheadPause) &&
             !transfer.ReadAheadCurrent(file->fd)) {
    // reading resumes after something else: bytes read ahead are used only
    // while the file is as it was when they were read
    transfer.DropReadAhead();
  }
  last_read_file_ = index;
  last_read_at_ = now;
  uint16_t total = 0;
  ReadResult result = ReadResult::Complete;
  if (count == 0) result = ReadResult::EndOfFile;
  while (total < count) {
    if (read_ahead) {
      const uint32_t taken = transfer.Take(start + total, area + total, count - total);
      if (taken != 0) {
        total = static_cast<uint16_t>(total + taken);
        continue;
      }
    }
    int error = read_ahead ? 0 : faults_.Check(FaultOp::Read, file->drive);
    if (read_ahead && !FlushGatheredOf(file->identity, &fcb)) {
      result = ReadResult::Failed;
      break;
    }
    ssize_t got = -1;
    if (error == 0) {
      got = read_ahead ? transfer.Refill(file->fd, start + total)
                       : pread(file->fd, area + total, count - total, start + total);
      if (got < 0) error = errno;
    }
    if (got < 0) {
      if (error == EINTR ||
          AskRetry(DeviceErrorCode(error, false), false, DiskArea::Data, file->drive, &fcb)) {
        continue;
      }
      result = ReadResult::Failed;
      break;
    }
    if (got == 0) {
      result = total == 0 ? ReadResult::EndOfFile : ReadResult::Partial;
      break;
    }
    if (!read_ahead) total = static_cast<uint16_t>(total + got);
  }
  fcb.random_record += total;
  return {result, total};
}

size_t Dos::Look(const FileControlBlock& fcb, uint64_t offset, uint8_t* area, size_t count) const {
  const OpenFile* file = FileOf(fcb);
  if (file == nullptr) return 0;
  size_t total = 0;
  while (total < count) {
    const ssize_t got =
        pread(file->fd, area + total, count - total, static_cast<off_t>(offset + total));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    total += static_cast<size_t>(got);
  }
  return total;
}

// a block that joins the gathered ones over reserved space; `taken` false
// when it is to go out on its own
BlockWrite Dos::GatheredWrite(OpenFile& file, FileControlBlock& fcb, const uint8_t* area,
                              uint16_t count, bool& taken) {
  taken = false;
  BlockTransfer& transfer = TransferOf(file);
  const off_t start = fcb.random_record;
  if (transfer.Pending() && !transfer.Joins(start, count)) {
    if (!FlushGathered(file, &fcb)) {
      taken = true;
      return {WriteResult::Failed, 0};
    }
  }
  // the space of a run is reserved before its first block is accepted;
  // where the host refuses, blocks go out one by one from now on
  if (!transfer.Pending() && transfer.Reserve(file.fd, start) != 0) {
    transfer.one_by_one = true;
    return {};
  }
  transfer.Gather(start, area, count);
  transfer.Overwrite(start, area, count);
  ForgetReadAheadOfOthers(file);
  taken = true;
  fcb.random_record += count;
  fcb.file_size = std::max(fcb.file_size, fcb.random_record);
  file.written = true;
  return {WriteResult::Complete, count};
}

BlockWrite Dos::RandomBlockWrite(FileControlBlock& fcb, const uint8_t* area, uint16_t count) {
  last_device_error_ = 0;
  OpenFile* file = FileOf(fcb);
  if (file == nullptr) return {WriteResult::Failed, 0};
  const uint8_t drive = file->drive;
  const off_t start = fcb.random_record;
  if (faults_.Stopped()) {
    fcb.random_record += count;
    return {WriteResult::Complete, count};
  }
  // a file may not reach 4 GiB: the block that would cross it meets a
  // full disk
  if (static_cast<uint64_t>(start) + count >= kPositionLimit) return {WriteResult::DiskFull, 0};
  BlockTransfer& transfer = TransferOf(*file);
  if (count != 0 && !faults_.Active() && !transfer.one_by_one) {
    bool taken = false;
    const BlockWrite gathered = GatheredWrite(*file, fcb, area, count, taken);
    if (taken) return gathered;
  }
  // a block on its own, or a new length: what was gathered goes first
  if (transfer.Pending() && !FlushGathered(*file, &fcb)) return {WriteResult::Failed, 0};
  uint16_t total = 0;
  WriteResult result = WriteResult::Complete;
  for (;;) {
    if (count != 0 && total == count) break;
    int error = faults_.Check(FaultOp::Write, drive);
    if (error == 0 && count == 0) {
      if (ftruncate(file->fd, start) != 0) error = errno;
      if (error == 0) break;
    } else if (error == 0) {
      const uint64_t granted = faults_.TakeSpace(drive, count - total);
      if (granted == 0) error = ENOSPC;
      const ssize_t put =
          granted == 0 ? -1 : pwrite(file->fd, area + total, granted, start + total);
      if (put < 0 && error == 0) error = errno;
      if (put == 0) error = ENOSPC;
      faults_.ReturnSpace(drive, granted - static_cast<uint64_t>(put < 0 ? 0 : put));
      if (put > 0) total = static_cast<uint16_t>(total + put);
    }
    if (error == 0) continue;
    if (error == EINTR) continue;
    if (IsDiskFull(error)) {
      result = WriteResult::DiskFull;
      break;
    }
    // a file the host would only open for reading is write protected
    const bool refused = file->read_only && (error == EBADF || error == EINVAL);
    const uint8_t code = refused ? device_error::kWriteProtected : DeviceErrorCode(error, true);
    if (AskRetry(code, true, DiskArea::Data, drive, &fcb)) {
      if (refused) {
        // it may have been made writable meanwhile
        const std::string self = "/proc/self/fd/" + std::to_string(file->fd);
        const int writable = open(self.c_str(), O_RDWR | kOpenFlags);
        if (writable >= 0) {
          dup3(writable, file->fd, O_CLOEXEC);
          close(writable);
          file->read_only = false;
        }
      }
      continue;
    }
    result = WriteResult::Failed;
    break;
  }
  if (count == 0) {
    transfer.DropReadAhead();
  } else {
    transfer.Overwrite(start, area, total);
  }
  ForgetReadAheadOfOthers(*file);
  if (count == 0 && result == WriteResult::Complete) {
    fcb.file_size = Clamp32(start);
  } else {
    fcb.random_record += total;
    fcb.file_size = std::max(fcb.file_size, fcb.random_record);
  }
  if (result != WriteResult::Failed || total != 0) file->written = true;
  // the editor's own writes are no change by another program
  if (file->held) file->stamp = StampOf(file->fd);
  return {result, total};
}

}  // namespace scrivon
