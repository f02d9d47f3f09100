// A plan of host failures for tests: the DOS layer consults it before each
// host call, so that every device-error and disk-full path can be driven
// without a broken disk. It is always compiled in and empty unless a test
// sets one with Dos::SetFaultPlan; nothing outside a test ever fills it.
#pragma once

#include <array>
#include <cstdint>

namespace scrivon {

// the host calls a fault can be attached to
enum class FaultOp : uint8_t { Open, Create, Read, Write, Close, Rename, Delete, Search };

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
    }
    return *this;
  }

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
};

}  // namespace scrivon
