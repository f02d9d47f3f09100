// A plan of host failures for tests: the DOS layer consults it before each
// host call, so that every device-error and disk-full path can be driven
// without a broken disk. It is always compiled in and empty unless a test
// sets one with Dos::SetFaultPlan; nothing outside a test ever fills it.
#pragma once

#include <array>
#include <cstdint>

namespace scrivon {

// the host calls a fault can be attached to: the DOS calls, then the host
// steps of a save (END's replacement of a file by its new text)
enum class FaultOp : uint8_t {
  Open,
  Create,
  Read,
  Write,
  Close,
  Rename,
  Delete,
  Search,
  Unlink,      // a name removed (an old BAK, the TMP after a rewrite)
  Link,        // the old file's second name, its BAK
  RenameOver,  // the new text over the file's name
  Fsync,       // data or a directory entry to the disk
  Chmod,       // the old file's permission bits onto the new one
  Chown,       // the old file's owner and group onto the new one
  Copy,        // a copy of one file into another (a BAK without links, a rewrite in place)
  Lock,        // the lock of an edit session taken on a file, or a file tested for one
  BlockCopy,   // a stretch of one open file copied into another in the kernel (copy_file_range)
};

class FaultPlan {
 public:
  static constexpr int kMaxRules = 8;
  static constexpr int kAnyDrive = 0;

  // the nth (from 1) host call of kind `op` on `drive` (1 = A, kAnyDrive for
  // every drive) from now on fails with errno `error`, and so do the
  // `times` - 1 calls after it; a retry is a new call, so with times = 1 a
  // retry succeeds
  FaultPlan& Fail(FaultOp op, uint8_t drive, uint32_t nth, int error, uint32_t times = 1) {
    for (Rule& rule : rules_) {
      if (rule.times != 0) continue;
      rule = Rule{op, drive, nth, times, error, 0};
      active_ = active_ || times != 0;
      break;
    }
    return *this;
  }

  // writes on `drive` meet a full disk (ENOSPC) once `bytes` more bytes have
  // been written there
  FaultPlan& SpaceLeft(uint8_t drive, uint64_t bytes) {
    if (drive < space_.size()) {
      space_[drive].limited = true;
      space_[drive].bytes_left = bytes;
      active_ = true;
    }
    return *this;
  }

  // the plan's faults and space limit meet the host calls below the
  // read-ahead and the gathered writes (a read ahead, a gathered run
  // written, a run's space reserved), which stay on as users have them;
  // a block that goes out on its own is one host call as before
  FaultPlan& AtHostCalls() {
    host_calls_ = true;
    return *this;
  }

  // whether any fault or space limit of DOS calls is set: the DOS layer then
  // makes one host call for each block call, as the plan counts them
  // (a rule or limit once set stays set)
  bool Active() const { return active_ && !host_calls_; }

  // called before each host call of kind `op` on `drive`: 0 to go ahead, or
  // the errno the call is to fail with
  int Check(FaultOp op, uint8_t drive) {
    int error = 0;
    for (Rule& rule : rules_) {
      if (rule.times == 0 || rule.op != op) continue;
      if (rule.drive != kAnyDrive && rule.drive != drive) continue;
      ++rule.seen;
      if (error == 0 && rule.seen >= rule.nth && rule.seen < rule.nth + rule.times) {
        error = rule.error;
      }
    }
    return error;
  }

  // Check for a host call below the read-ahead or the gathering: only a plan
  // of host calls fails it
  int CheckHostCall(FaultOp op, uint8_t drive) { return host_calls_ ? Check(op, drive) : 0; }

  // whether a reservation of `bytes` on `drive` fits in the space left
  bool Fits(uint8_t drive, uint64_t bytes) const {
    return drive >= space_.size() || !space_[drive].limited || space_[drive].bytes_left >= bytes;
  }

  // how many of `wanted` bytes fit on `drive` before it is full; counts them
  // as written
  uint64_t TakeSpace(uint8_t drive, uint64_t wanted) {
    if (drive >= space_.size() || !space_[drive].limited) return wanted;
    const uint64_t granted = wanted < space_[drive].bytes_left ? wanted : space_[drive].bytes_left;
    space_[drive].bytes_left -= granted;
    return granted;
  }

  // bytes that were granted but not written after all go back
  void ReturnSpace(uint8_t drive, uint64_t bytes) {
    if (drive < space_.size() && space_[drive].limited) space_[drive].bytes_left += bytes;
  }

  // a kill in the middle of a save: the nth host step of a save (from 1)
  // does not happen, and neither does any change to the disk after it, as
  // if the process had died just before that step. The test then looks at
  // the disk as the kill left it.
  FaultPlan& StopAtSaveStep(uint32_t nth) {
    stop_at_ = nth;
    return *this;
  }
  // counts one host step of a save; true when it is not to happen
  bool SaveStep() {
    if (stopped_) return true;
    ++save_steps_;
    if (stop_at_ != 0 && save_steps_ >= stop_at_) stopped_ = true;
    return stopped_;
  }
  // the run has been "killed": nothing changes the disk any more
  bool Stopped() const { return stopped_; }

 private:
  struct Rule {
    FaultOp op = FaultOp::Open;
    uint8_t drive = 0;
    uint32_t nth = 0;
    uint32_t times = 0;  // 0 = unused row
    int error = 0;
    uint32_t seen = 0;
  };
  struct Space {
    bool limited = false;
    uint64_t bytes_left = 0;
  };

  std::array<Rule, kMaxRules> rules_{};
  std::array<Space, 27> space_{};
  // whether a rule in use or a space limit has been set
  bool active_ = false;
  bool host_calls_ = false;
  uint32_t stop_at_ = 0;
  uint32_t save_steps_ = 0;
  bool stopped_ = false;
};

}  // namespace scrivon
