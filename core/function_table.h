// The function table: every function a key can carry, with its label and
// its handler, in FunctionId order.
#pragma once

#include "core/editor.h"
#include "screen/function_keys.h"

namespace scrivon {

// a layer's key function as a row's handler: the screen runs it with its
// own context, which is always the editor's
template <auto Function>
int AsKeyHandler(ScreenContext& ed) {
  return Function(static_cast<Editor&>(ed));
}

const KeyFunctionInfo& FunctionInfo(FunctionId function);
// gives the screen the table it runs keys and draws labels from
void InstallFunctionTable(ScreenContext& ed);

}  // namespace scrivon
