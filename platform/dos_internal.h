// What the source files of Dos (platform/dos*.cpp) share: descriptor
// handling, the folding of names, and the host's answers as DOS values.
// Nothing outside them includes it.
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>

#include "platform/dos.h"
#include "platform/letter_case.h"

namespace scrivon::dos_detail {

inline constexpr int kOpenFlags = O_CLOEXEC;
// the first byte offset a file control block cannot reach
inline constexpr uint64_t kPositionLimit = uint64_t{1} << 32;

// closes a descriptor when it goes out of scope
struct FdGuard {
  int& fd;
  ~FdGuard() {
    if (fd >= 0) close(fd);
    fd = -1;
  }
};

inline bool FoldedEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ToUpperCase(a[i]) != ToUpperCase(b[i])) return false;
  }
  return true;
}

inline bool IsDiskFull(int error) { return error == ENOSPC || error == EDQUOT; }

// a failure of a drive's directory itself: gone means no diskette
inline uint8_t DirectoryErrorCode(int error, bool writing) {
  if (error == ENOENT || error == ENOTDIR) return device_error::kDriveNotReady;
  return DeviceErrorCode(error, writing);
}

inline void DosDateTime(time_t seconds, uint16_t& date, uint16_t& time_of_day) {
  struct tm local {};
  if (localtime_r(&seconds, &local) == nullptr) {
    date = static_cast<uint16_t>(1 << 5 | 1);
    time_of_day = 0;
    return;
  }
  const int year = std::clamp(local.tm_year + 1900, 1980, 2107);
  date = static_cast<uint16_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  time_of_day = static_cast<uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
}

inline uint32_t Clamp32(off_t size) {
  return size > static_cast<off_t>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(size);
}

}  // namespace scrivon::dos_detail
