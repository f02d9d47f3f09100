// What the text layer works on: the screen layer's context and the text's own
// records (the buffer and window, undo, the line being edited, the saved and
// typed lines).
#pragma once

#include "screen/screen_context.h"
#include "text/edit_state.h"
#include "text/saved_lines.h"
#include "text/text_state.h"
#include "text/undo.h"

namespace scrivon {

struct TextContext : ScreenContext {
  using ScreenContext::ScreenContext;

  TextState text;
  UndoHistory undo;
  EditFieldState edit;
  SavedLines saved_lines;
  InputLines input_lines;
};

}  // namespace scrivon
