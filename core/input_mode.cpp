#include "core/editor.h"
#include "core/input_handlers.h"

namespace scrivon {

// INPUT mode comes with the line operations; until then it hands back
void InputHandler(Editor& ed) { ed.state.edit_mode = ed.state.ReturnMode; }

}  // namespace scrivon
