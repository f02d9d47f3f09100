// The per-mode tables from key codes to operations.
#pragma once

#include "core/input_handlers.h"

namespace scrivon {

const DispatchTable& TextDispatch();
const DispatchTable& InputDispatch();
const DispatchTable& LineDispatch();
const DispatchTable& CommandDispatch();
const DispatchTable& ViewDispatch();

}  // namespace scrivon
