// Dos itself: its start and end, and the device errors handed to the
// critical-error handler. Its services are in dos_files.cpp (files and
// their control blocks), dos_random_blocks.cpp (block transfers),
// dos_directory.cpp (listings, host names, search, delete, rename),
// dos_drives.cpp (drives, paths, the name parse, the arguments) and
// host_save.cpp (END's replacement of a file, held files).

#include "platform/dos.h"

#include <unistd.h>

#include <cerrno>

#include "platform/process_context.h"

namespace scrivon {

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
    if (file.first_fd >= 0) close(file.first_fd);
  }
  if (search_fd_ >= 0) close(search_fd_);
  ReleaseKeptReserve();
  for (const KeptDirectory& kept : kept_directories_) {
    if (kept.fd >= 0) close(kept.fd);
  }
}

void Dos::SetCriticalErrorHandler(CriticalErrorHandler* handler) { handler_ = handler; }

bool Dos::AskRetry(uint8_t code, bool writing, DiskArea area, uint8_t drive,
                   const FileControlBlock* fcb) {
  const DeviceError error{writing, area, code, drive, fcb};
  if (handler_ != nullptr && handler_->OnCriticalError(error) == DeviceAnswer::Retry) {
    return true;
  }
  last_device_error_ = error.Word();
  return false;
}

}  // namespace scrivon
