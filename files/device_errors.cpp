/*
 * Merges two device-error records into one answer, and keeps the active file by address, so that
 * control block must stay alive.
 */
#include "files/device_errors.h"

#include "files/files_context.h"
#include "platform/dos.h"

namespace scrivon {

void ActivateFile(FilesContext& ed, const FileControlBlock& fcb) {
  ed.files.ActiveFile = &fcb;
  ed.files.LastDeviceError = 0;
}

bool RequestGivenUp(FilesContext& ed) {
  const bool given_up = ed.dos.LastDeviceError() != 0 || ed.files.LastDeviceError != 0;
  ed.files.LastDeviceError = 0;
  return given_up;
}

}  // namespace scrivon
