#include "core/critical_error.h"

#include "core/editor.h"

namespace scrivon {

DeviceAnswer HandleCriticalError(Editor& ed, const DeviceError& error) {
  // the request is given up and recorded, so that its caller fails quietly
  ed.state.LastDeviceError = error.Word();
  return DeviceAnswer::GiveUp;
}

}  // namespace scrivon
