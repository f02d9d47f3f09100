// The response to a device error during a DOS request.
#pragma once

#include "platform/dos.h"

namespace scrivon {

struct Editor;

// called by the DOS layer inside a failing request: retry it, or give it up
// (the request then fails and LastDeviceError tells the caller why)
DeviceAnswer HandleCriticalError(Editor& ed, const DeviceError& error);

}  // namespace scrivon
