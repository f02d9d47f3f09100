// The response to a device error during a DOS request.
#pragma once

#include "platform/dos.h"

namespace scrivon {

struct Editor;

// called by the DOS layer inside a failing request: retry it, or give it up
// (the request then fails and LastDeviceError tells the caller why)
DeviceAnswer HandleCriticalError(Editor& ed, const DeviceError& error);

// every DOS request names its file for the critical-error box first
void ActivateFile(Editor& ed, const FileControlBlock& fcb);
// whether the request just made was given up in the critical-error box; the
// record is cleared, since the box has spoken for the operation
bool RequestGivenUp(Editor& ed);

}  // namespace scrivon
