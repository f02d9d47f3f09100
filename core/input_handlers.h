// The input handlers of the edit session's modes and the key dispatch they
// share: each handler runs until edit_mode no longer names it.
#pragma once

#include <array>
#include <type_traits>

#include "screen/keyboard.h"
#include "text/key_result.h"

namespace scrivon {

struct Editor;

// an operation reached through a dispatch table
using KeyOperation = KeyResult (*)(Editor& ed);
// a layer's operation as a table entry: it takes the editor as its layer's
// context; one that answers nothing answers `result`
template <auto Operation, KeyResult result = KeyResult::Done>
KeyResult AsKeyOperation(Editor& ed) {
  if constexpr (std::is_void_v<decltype(Operation(ed))>) {
    Operation(ed);
    return result;
  } else {
    static_assert(result == KeyResult::Done, "an operation that answers gives its own result");
    return Operation(ed);
  }
}

// indexed by the key codes below the function keys
using DispatchTable = std::array<KeyOperation, kFirstFunctionCode>;

// a function key runs its function; another code runs its table entry; an
// empty entry or a refused function only sounds the short low tone
KeyResult DispatchKey(Editor& ed, Key key, const DispatchTable& table);

void TextHandler(Editor& ed);
void InputHandler(Editor& ed);
void LineHandler(Editor& ed);
void CommandHandler(Editor& ed);
void ViewHandler(Editor& ed);

// the handler of the current mode; false for a mode that has none
bool RunModeHandler(Editor& ed);

}  // namespace scrivon
