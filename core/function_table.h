// The function table: every function a key can carry, with its label and
// its handler, in FunctionId order.
#pragma once

#include "core/editor.h"
#include "screen/function_keys.h"

namespace scrivon {

// a layer's key function as a row's handler, run with the whole editor
template <auto Function>
int AsKeyHandler(Editor& ed) {
  return Function(ed);
}

// a row of the function table: what the screen shows, and the handler
struct FunctionRow {
  FunctionId id;
  char label[7];  // 6 characters as shown, blank-padded
  int (*handler)(Editor& ed);
};

const FunctionRow& FunctionInfo(FunctionId function);
// runs the function's handler: its result, nothing when its row has none
std::optional<int> RunFunction(Editor& ed, FunctionId function);
// gives the screen the table it draws labels and refuses keys by
void InstallFunctionTable(ScreenContext& ed);

}  // namespace scrivon
