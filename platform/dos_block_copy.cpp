// A stretch of one open file copied into another as one block operation:
// in the kernel with copy_file_range where the file system offers it, else
// through a buffer of a megabyte. The space is reserved first, the held
// source is compared with what was last seen, and a copy that cannot be
// finished is taken back whole, so that the callers' positions stay true.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos.h"
#include "platform/dos_internal.h"

namespace scrivon {

using dos_detail::IsDiskFull;
using dos_detail::kPositionLimit;

namespace {

constexpr size_t kCopyBufferSize = 1024 * 1024;

// the errors by which a file system says it cannot copy between these
// files in the kernel
bool NoKernelCopy(int error) {
  return error == EXDEV || error == EOPNOTSUPP || error == EINVAL || error == ENOSYS;
}

}  // namespace

struct Dos::CopyRun {
  FileControlBlock& from_fcb;
  FileControlBlock& to_fcb;
  OpenFile& from;
  OpenFile& to;
  off_t source = 0;  // where the copy began in each file
  off_t target = 0;
  off_t length_before = 0;  // of `to`
  uint64_t done = 0;
  uint64_t space_taken = 0;  // of a test's space limit
  bool by_reads = false;
};

BlockCopy Dos::AbandonCopy(CopyRun& run, CopyResult result) {
  // a copy is kept whole or not at all: what was copied goes again
  while (ftruncate(run.to.fd, run.length_before) != 0 && errno == EINTR) {
  }
  faults_.ReturnSpace(run.to.drive, run.space_taken);
  TransferOf(run.to).DropReadAhead();
  ForgetReadAheadOfOthers(run.to);
  if (run.to.held) run.to.stamp = StampOf(run.to.fd);
  return {result, 0};
}

std::optional<uint64_t> Dos::CopyByReads(CopyRun& run, uint64_t most) {
  if (copy_buffer_.size() < kCopyBufferSize) copy_buffer_.resize(kCopyBufferSize);
  const size_t want = static_cast<size_t>(std::min<uint64_t>(most, kCopyBufferSize));
  ssize_t got = -1;
  for (;;) {
    const int error = faults_.CheckHostCall(FaultOp::Read, run.from.drive);
    if (error == 0) {
      got =
          pread(run.from.fd, copy_buffer_.data(), want, run.source + static_cast<off_t>(run.done));
      if (got >= 0) break;
    }
    const int failure = error != 0 ? error : errno;
    if (failure == EINTR) continue;
    if (AskRetry(DeviceErrorCode(failure, false), false, DiskArea::Data, run.from.drive,
                 &run.from_fcb)) {
      continue;
    }
    return std::nullopt;
  }
  const off_t at = run.target + static_cast<off_t>(run.done);
  for (ssize_t put_total = 0; put_total < got;) {
    int error = faults_.CheckHostCall(FaultOp::Write, run.to.drive);
    const size_t left = static_cast<size_t>(got - put_total);
    const uint64_t granted = error == 0 ? faults_.TakeSpace(run.to.drive, left) : 0;
    if (error == 0 && granted == 0) error = ENOSPC;
    ssize_t put = -1;
    if (error == 0) {
      put = pwrite(run.to.fd, copy_buffer_.data() + put_total, granted, at + put_total);
      if (put < 0) error = errno;
      if (put == 0) error = ENOSPC;
    }
    const uint64_t stored = put > 0 ? static_cast<uint64_t>(put) : 0;
    faults_.ReturnSpace(run.to.drive, granted - stored);
    run.space_taken += stored;
    put_total += static_cast<ssize_t>(stored);
    if (error == 0 || error == EINTR) continue;
    if (IsDiskFull(error)) return std::nullopt;
    if (AskRetry(DeviceErrorCode(error, true), true, DiskArea::Data, run.to.drive, &run.to_fcb)) {
      continue;
    }
    return std::nullopt;
  }
  return static_cast<uint64_t>(got);
}

std::optional<uint64_t> Dos::CopyStretch(CopyRun& run, uint64_t most) {
  for (;;) {
    if (run.by_reads) return CopyByReads(run, most);
    int error = faults_.Check(FaultOp::BlockCopy, run.to.drive);
    const uint64_t granted = error == 0 ? faults_.TakeSpace(run.to.drive, most) : 0;
    if (error == 0 && granted == 0) error = ENOSPC;
    ssize_t moved = -1;
    if (error == 0) {
      loff_t in = run.source + static_cast<off_t>(run.done);
      loff_t out = run.target + static_cast<off_t>(run.done);
      moved = copy_file_range(run.from.fd, &in, run.to.fd, &out, granted, 0);
      if (moved < 0) error = errno;
    }
    const uint64_t stored = moved > 0 ? static_cast<uint64_t>(moved) : 0;
    faults_.ReturnSpace(run.to.drive, granted - stored);
    run.space_taken += stored;
    if (moved > 0) return stored;
    // nothing copied where bytes were expected: some file systems answer so
    // instead of with an error, and a read tells whether the source has ended
    if (moved == 0 || NoKernelCopy(error)) {
      run.by_reads = true;
      continue;
    }
    if (error == EINTR) continue;
    if (IsDiskFull(error)) return std::nullopt;
    if (AskRetry(DeviceErrorCode(error, true), true, DiskArea::Data, run.to.drive, &run.to_fcb)) {
      continue;
    }
    return std::nullopt;
  }
}

BlockCopy Dos::RandomBlockCopy(FileControlBlock& from_fcb, FileControlBlock& to_fcb, uint64_t count,
                               TransferStop* stop) {
  last_device_error_ = 0;
  OpenFile* from = FileOf(from_fcb);
  OpenFile* to = FileOf(to_fcb);
  if (from == nullptr || to == nullptr || from == to) return {CopyResult::Failed, 0};
  const off_t source = from_fcb.random_record;
  const off_t target = to_fcb.random_record;
  if (faults_.Stopped()) {
    // the run has been "killed": nothing reaches the disk any more
    from_fcb.random_record += static_cast<uint32_t>(count);
    to_fcb.random_record += static_cast<uint32_t>(count);
    return {CopyResult::Complete, count};
  }
  // a file may not reach 4 GiB, as a block write that would cross it
  if (static_cast<uint64_t>(target) + count >= kPositionLimit) return {CopyResult::DiskFull, 0};
  if (count == 0) return {CopyResult::Complete, 0};
  // the source is compared as a further read of it would be
  if (from->held && StampOf(from->fd) != from->stamp) return {CopyResult::Changed, 0};
  // blocks gathered for either file reach it first
  if (TransferOf(*to).Pending() && !FlushGathered(*to, &to_fcb)) return {CopyResult::Failed, 0};
  if (!FlushGatheredOf(from->identity, &from_fcb)) return {CopyResult::Failed, 0};
  struct stat info {};
  if (fstat(to->fd, &info) != 0) return {CopyResult::Failed, 0};
  // the space of the whole copy first, so that a full disk is met before
  // anything is written
  if (!faults_.Fits(to->drive, count)) return {CopyResult::DiskFull, 0};
  const int refused = TransferOf(*to).ReserveExtent(to->fd, target, static_cast<off_t>(count));
  if (IsDiskFull(refused)) return {CopyResult::DiskFull, 0};

  CopyRun run{from_fcb, to_fcb, *from, *to, source, target, info.st_size};
  while (run.done < count) {
    if (stop != nullptr && run.done % kCopyPiece == 0 && stop->StopNow()) {
      return AbandonCopy(run, CopyResult::Stopped);
    }
    const uint64_t piece_end = std::min(count, (run.done / kCopyPiece + 1) * kCopyPiece);
    const std::optional<uint64_t> moved = CopyStretch(run, piece_end - run.done);
    if (!moved) {
      return AbandonCopy(run, last_device_error_ != 0 ? CopyResult::Failed : CopyResult::DiskFull);
    }
    if (*moved == 0) break;  // the source is shorter than it was
    run.done += *moved;
    if (run.done % kCopyPiece == 0) {
      // the piece is handed to the disk now, so that the sync that ends a
      // save has little left to wait for (only a start: a failure of the
      // device is met by that sync)
      sync_file_range(to->fd, target + static_cast<off_t>(run.done - kCopyPiece),
                      static_cast<off_t>(kCopyPiece), SYNC_FILE_RANGE_WRITE);
    }
  }
  from_fcb.random_record += static_cast<uint32_t>(run.done);
  to_fcb.random_record += static_cast<uint32_t>(run.done);
  to_fcb.file_size = std::max(to_fcb.file_size, to_fcb.random_record);
  to->written = true;
  TransferOf(*to).DropReadAhead();
  ForgetReadAheadOfOthers(*to);
  // the editor's own writes are no change by another program
  if (to->held) to->stamp = StampOf(to->fd);
  return {CopyResult::Complete, run.done};
}

}  // namespace scrivon
