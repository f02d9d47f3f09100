// The random block transfers of Dos: each block the callers read or write
// is one call to them, while underneath blocks are read ahead and gathered
// into larger host transfers (platform/block_transfer.h). What was gathered
// reaches the file before a read, a close, a search, a rename or a file
// size would miss it.

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/dos.h"
#include "platform/dos_internal.h"

namespace scrivon {

using dos_detail::Clamp32;
using dos_detail::IsDiskFull;
using dos_detail::kOpenFlags;
using dos_detail::kPositionLimit;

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
    BlockTransfer& transfer = TransferOf(file);
    int error = faults_.CheckHostCall(FaultOp::Write, file.drive);
    if (error == 0) {
      // a test's space limit: the run's space was reserved within it
      const uint32_t pending = transfer.PendingBytes();
      const uint64_t granted = faults_.TakeSpace(file.drive, pending);
      if (granted < pending) {
        faults_.ReturnSpace(file.drive, granted);
        error = ENOSPC;
      }
    }
    if (error == 0) error = transfer.Flush(file.fd);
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
  if (file.held) {
    // parked: its read-ahead is checked against the file when reading resumes
    transfer.Park();
    last_read_file_ = -1;
  } else {
    transfer.Reset();
  }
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
  // when reading resumes after something else, bytes read ahead are used
  // only while the file is as it was when they were read
  if (!read_ahead || (transfer.HoldsReadAhead() &&
                      (last_read_file_ != index || now - last_read_at_ > kReadAheadPause) &&
                      !transfer.ReadAheadCurrent(file->fd))) {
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
    int error = read_ahead ? faults_.CheckHostCall(FaultOp::Read, file->drive)
                           : faults_.Check(FaultOp::Read, file->drive);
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

// whether the space of a run of gathered blocks from `start` is reserved
bool Dos::ReserveRun(OpenFile& file, off_t start) {
  BlockTransfer& transfer = TransferOf(file);
  if (transfer.Reserved(start)) return true;
  // a test's space limit refuses the extent as a full disk would
  if (!faults_.Fits(file.drive, BlockTransfer::kReserve)) return false;
  return transfer.Reserve(file.fd, start) == 0;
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
  if (!transfer.Pending() && !ReserveRun(file, start)) {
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

// a file opened only for reading may have been made writable meanwhile
void Dos::ReopenForWriting(OpenFile& file) {
  const std::string self = "/proc/self/fd/" + std::to_string(file.fd);
  const int writable = open(self.c_str(), O_RDWR | kOpenFlags);
  if (writable < 0) return;
  // the first descriptor stays open beside it: closing it, or a dup over
  // it, would give up the lock of the session on it
  if (file.first_fd < 0) {
    file.first_fd = file.fd;
  } else {
    close(file.fd);
  }
  file.fd = writable;
  file.read_only = false;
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
      if (refused) ReopenForWriting(*file);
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
