/*
 * Holds two independent buffers for one open file, one of bytes read ahead and one of written
 * bytes not yet passed to pwrite. Refill loads the first and Take copies out of it; Gather appends
 * to the second and Flush empties it. Neither side looks at the other, so after a write Overwrite
 * has to be called to keep held bytes equal to the file. Reservations are tracked apart from both,
 * until ReleaseReserve trims them.
 */
#include "platform/block_transfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace scrivon {
namespace {

int64_t Nanoseconds(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

void BlockTransfer::Reset() {
  read_length_ = 0;
  write_length_ = 0;
  reserved_start_ = reserved_end_ = reserved_most_ = 0;
  one_by_one = false;
}

// Reset leaves the read buffer, its start and its recorded size and times alone, so restoring the
// length is enough to make the bytes usable again.
void BlockTransfer::Park() {
  const uint32_t kept = read_length_;
  Reset();
  read_length_ = kept;
}

// May give fewer than asked: with 500 bytes held from 1000, a request for 200 at 1400 gets 100.
uint32_t BlockTransfer::Take(off_t at, uint8_t* out, uint32_t count) {
  if (read_length_ == 0 || at < read_start_ || at >= read_start_ + read_length_) return 0;
  const uint32_t from = static_cast<uint32_t>(at - read_start_);
  const uint32_t n = std::min(count, read_length_ - from);
  std::memcpy(out, read_.data() + from, n);
  return n;
}

ssize_t BlockTransfer::Refill(int fd, off_t at) {
  if (read_.size() < kSize) read_.resize(kSize);
  read_length_ = 0;
  struct stat info {};
  // The size and times are taken before the bytes, so a change between the two calls makes
  // ReadAheadCurrent answer false instead of passing old bytes as current.
  if (fstat(fd, &info) != 0) return -1;
  const ssize_t got = pread(fd, read_.data(), kSize, at);
  if (got <= 0) return got;
  read_start_ = at;
  read_length_ = static_cast<uint32_t>(got);
  read_size_ = info.st_size;
  read_mtime_ns_ = Nanoseconds(info.st_mtim);
  read_ctime_ns_ = Nanoseconds(info.st_ctim);
  return got;
}

bool BlockTransfer::ReadAheadCurrent(int fd) const {
  struct stat info {};
  return fstat(fd, &info) == 0 && info.st_size == read_size_ &&
         Nanoseconds(info.st_mtim) == read_mtime_ns_ && Nanoseconds(info.st_ctim) == read_ctime_ns_;
}

void BlockTransfer::Overwrite(off_t at, const uint8_t* data, uint32_t count) {
  if (read_length_ == 0) return;
  const off_t from = std::max(at, read_start_);
  const off_t to = std::min<off_t>(at + count, read_start_ + read_length_);
  if (from >= to) return;
  std::memcpy(read_.data() + (from - read_start_), data + (from - at),
              static_cast<size_t>(to - from));
}

bool BlockTransfer::Joins(off_t at, uint32_t count) const {
  if (write_length_ == 0) return true;
  return at == write_start_ + write_length_ && write_length_ + count <= kSize;
}

bool BlockTransfer::PendingOverlaps(off_t at, uint32_t count) const {
  return write_length_ != 0 && at < write_start_ + write_length_ &&
         write_start_ < at + static_cast<off_t>(count);
}

// Reserved wants a whole kSize of room: after a reservation at 0, a run at 917504 still fits, one
// starting later reserves again.
int BlockTransfer::Reserve(int fd, off_t at) {
  if (Reserved(at)) return 0;
  for (;;) {
    if (fallocate(fd, FALLOC_FL_KEEP_SIZE, at, kReserve) == 0) break;
    if (errno != EINTR) return errno;
  }
  reserved_start_ = at;
  reserved_end_ = at + kReserve;
  reserved_most_ = std::max(reserved_most_, reserved_end_);
  return 0;
}

int BlockTransfer::ReserveExtent(int fd, off_t at, off_t length) {
  for (;;) {
    if (fallocate(fd, FALLOC_FL_KEEP_SIZE, at, length) == 0) break;
    if (errno != EINTR) return errno;
  }
  // The current run's extent is left as it was; only the furthest byte moves, so that
  // ReleaseReserve knows there is something to give back.
  reserved_most_ = std::max(reserved_most_, at + length);
  return 0;
}

void BlockTransfer::Gather(off_t at, const uint8_t* data, uint32_t count) {
  if (write_.size() < kSize) write_.resize(kSize);
  if (write_length_ == 0) write_start_ = at;
  std::memcpy(write_.data() + write_length_, data, count);
  write_length_ += count;
}

int BlockTransfer::Flush(int fd) {
  while (write_length_ != 0) {
    const ssize_t put = pwrite(fd, write_.data(), write_length_, write_start_);
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (put == 0) return ENOSPC;
    const uint32_t n = static_cast<uint32_t>(put);
    // After a short write the rest moves to the front, since the buffer's first byte must stand
    // for write_start_.
    std::memmove(write_.data(), write_.data() + n, write_length_ - n);
    StartWriteBack(fd, write_start_, write_start_ + n);
    write_start_ += n;
    write_length_ -= n;
  }
  return 0;
}

void BlockTransfer::StartWriteBack(int fd, off_t from, off_t to) {
  // Written 3 MB to 5 MB, stretch is 4 MB and the range 0 to 4 MB starts; 5 MB to 6 MB crosses no
  // boundary and starts nothing.
  const off_t stretch = to / kWriteBack * kWriteBack;
  if (stretch <= from || stretch < kWriteBack) return;
  // only a start: a failure of the device is met by the sync after it
  sync_file_range(fd, stretch - kWriteBack, kWriteBack, SYNC_FILE_RANGE_WRITE);
}

void BlockTransfer::AdoptReserve(const BlockTransfer& from) {
  reserved_start_ = from.reserved_start_;
  reserved_end_ = from.reserved_end_;
  reserved_most_ = from.reserved_most_;
}

int BlockTransfer::ReleaseReserve(int fd) {
  if (reserved_most_ == 0) return 0;
  struct stat info {};
  if (fstat(fd, &info) != 0) return errno;
  reserved_most_ = 0;
  reserved_start_ = reserved_end_ = 0;
  const off_t unit = info.st_blksize > 0 ? info.st_blksize : 4096;
  const off_t used = (info.st_size + unit - 1) / unit * unit;
  // st_blocks counts 512-byte units: 5000 bytes in 4096-byte blocks round to 8192, so 16 units or
  // fewer mean nothing to trim.
  if (static_cast<off_t>(info.st_blocks) * 512 <= used) return 0;
  // cutting a file to its own length frees the blocks kept past its end
  return ftruncate(fd, info.st_size) == 0 ? 0 : errno;
}

}  // namespace scrivon
