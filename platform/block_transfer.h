// The larger host transfers under the block calls of one open file: the
// bytes after a block read are read ahead in one pread, and blocks written
// one after another are gathered into one pwrite over an extent whose space
// was reserved before the first of them was accepted, so a full disk is
// still met by the block call that could not be stored. Host calls only: the
// DOS layer decides what a failure is and asks about it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <vector>

namespace scrivon {

class BlockTransfer {
 public:
  static constexpr uint32_t kSize = 128 * 1024;
  // the space reserved at once: several runs, so that a file written a
  // segment at a time reserves seldom
  static constexpr uint32_t kReserve = 1024 * 1024;
  // the written bytes are handed to the disk a stretch at a time as a file
  // grows, so that the sync that ends a save has little left to wait for
  static constexpr off_t kWriteBack = 4 * 1024 * 1024;

  // the file is closed (or another one opened in its place): nothing is
  // kept, nothing pending is written
  void Reset();
  // the file is parked between uses: what is gathered has been written and
  // the reservation given back; the bytes read ahead stay, to be checked
  // against the file before they are used again
  void Park();

  // read side. Bytes at `at` copied from what was read ahead, up to `count`;
  // 0 when none are held there
  uint32_t Take(off_t at, uint8_t* out, uint32_t count);
  // reads ahead from `at`: the bytes got, 0 at the end of the file, -1 with
  // errno set
  ssize_t Refill(int fd, off_t at);
  bool HoldsReadAhead() const { return read_length_ != 0; }
  void DropReadAhead() { read_length_ = 0; }
  // whether the file still has the size and times it had when the bytes
  // were read ahead
  bool ReadAheadCurrent(int fd) const;
  // the file's bytes at `at` are now these (an own write)
  void Overwrite(off_t at, const uint8_t* data, uint32_t count);

  // write side. Whether a block of `count` bytes at `at` joins the blocks
  // gathered so far (or starts a run when there are none)
  bool Pending() const { return write_length_ != 0; }
  uint32_t PendingBytes() const { return write_length_; }
  // whether a run at `at` lies in space reserved already
  bool Reserved(off_t at) const {
    return at >= reserved_start_ && at + static_cast<off_t>(kSize) <= reserved_end_;
  }
  bool Joins(off_t at, uint32_t count) const;
  bool PendingOverlaps(off_t at, uint32_t count) const;
  // makes sure the space of a run starting at `at` is reserved: 0, or the
  // errno of the refusal
  int Reserve(int fd, off_t at);
  // reserves `length` bytes from `at` at once (a copy of a long stretch): 0,
  // or the errno of the refusal (EOPNOTSUPP where the file system has no
  // reservations)
  int ReserveExtent(int fd, off_t at, off_t length);
  // stores the block; Joins was true and the run's space is reserved
  void Gather(off_t at, const uint8_t* data, uint32_t count);
  // writes what is gathered: 0, or the errno of the failure (the bytes not
  // written stay gathered, so a retry writes them)
  int Flush(int fd);
  // gives back the space reserved past the end of the file; 0 or errno
  int ReleaseReserve(int fd);
  bool HoldsReserve() const { return reserved_most_ != 0; }
  // the reservation of `from`, a transfer of the same file that was closed
  void AdoptReserve(const BlockTransfer& from);

  // blocks go out one by one: a reservation was refused
  bool one_by_one = false;

 private:
  // starts the write-back of the stretch whose end the bytes written from
  // `from` to `to` passed
  static void StartWriteBack(int fd, off_t from, off_t to);

  std::vector<uint8_t> read_;
  off_t read_start_ = 0;
  uint32_t read_length_ = 0;
  off_t read_size_ = 0;  // the file's size and times at the read
  int64_t read_mtime_ns_ = 0;
  int64_t read_ctime_ns_ = 0;

  std::vector<uint8_t> write_;
  off_t write_start_ = 0;
  uint32_t write_length_ = 0;
  off_t reserved_start_ = 0;
  off_t reserved_end_ = 0;   // the reserved extent of the current run
  off_t reserved_most_ = 0;  // the furthest byte reserved since the open
};

}  // namespace scrivon
