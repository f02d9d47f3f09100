// The input handlers of the edit session's modes and the key dispatch they
// share: each handler runs until edit_mode no longer names it.
#pragma once

#include <array>
#include <type_traits>

#include "screen/keyboard.h"

namespace scrivon {

struct Editor;

// an operation reached through a dispatch table: 0 normally, 1 when the
// handler is to start editing its line again
using KeyOperation = int (*)(Editor& ed);
// a layer's operation as a table entry: it takes the editor as its layer's
// context; one that answers nothing has result 0
template <auto Operation>
int AsKeyOperation(Editor& ed) {
  if constexpr (std::is_void_v<decltype(Operation(ed))>) {
    Operation(ed);
    return 0;
  } else {
    return Operation(ed);
  }
}

// indexed by the key codes below the function keys
using DispatchTable = std::array<KeyOperation, kFirstFunctionCode>;

// a function key runs its function; another code runs its table entry; an
// empty entry or a refused function only sounds the short low tone
int DispatchKey(Editor& ed, Key key, const DispatchTable& table);

void TextHandler(Editor& ed);
void InputHandler(Editor& ed);
void LineHandler(Editor& ed);
void CommandHandler(Editor& ed);
void ViewHandler(Editor& ed);

// the handler of the current mode; false for a mode that has none
bool RunModeHandler(Editor& ed);

}  // namespace scrivon
