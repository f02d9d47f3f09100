/*
 * Joins the lower layers to the functions above them. A lower layer calls through the program
 * pointer, and EditorCalls passes the request on with the whole editor added, except for
 * TextSpellsCharacters, which it works out here. The Editor constructor sets up that pointer and
 * the key function table.
 */
#include "core/editor.h"

#include "commands/line_commands.h"
#include "commands/search_change.h"
#include "core/critical_error.h"
#include "core/function_table.h"
#include "platform/virtual_console.h"
#include "text/screen_resize.h"
#include "text/text_display.h"
#include "text/window.h"

namespace scrivon {

DeviceAnswer EditorCalls::OnCriticalError(const DeviceError& error) {
  return HandleCriticalError(ed_, error);
}
std::optional<int> EditorCalls::RunFunction(FunctionId function) {
  // The qualifier is needed: inside the class the plain name finds this member, not the free
  // function.
  return scrivon::RunFunction(ed_, function);
}
void EditorCalls::RefreshKeys() { RefreshChangeKeys(ed_); }
void EditorCalls::DrawRecord(const LineRecord& record, int row) {
  scrivon::DrawRecord(ed_, record, row);
}
void EditorCalls::LayOutAfterResize(const ScreenGeometry& before) {
  scrivon::LayOutAfterResize(ed_, before);
}
void EditorCalls::LinesShifted(const TextChange& change) { ShiftPending(ed_, change); }
void EditorCalls::LineGoing(const LineRecord& line) { CancelPendingOnLine(ed_, line); }
std::string_view EditorCalls::PendingText(const LineRecord& line) {
  return PendingEntryText(ed_, line);
}

bool EditorCalls::TextSpellsCharacters() {
  if (SpellsCharacters(ed_.text.buffer.View())) return true;
  // the lines being edited, not stored yet
  for (int r = 1; r <= TextRows(ed_); ++r) {
    // A row may have no line to test, which IsTextLine has to rule out before the line is read.
    const LineRecord* line = RowAt(ed_, ScreenRow{r}).line;
    if (IsTextLine(line) && line->IsChanged() &&
        SpellsCharacters({line->data.data(), line->capacity})) {
      return true;
    }
  }
  return false;
}

Editor::Editor(Console& c, Dos& d, PrinterPorts& p, const ProcessContext& pc)
    : EditorState(c, d, p, pc) {
  // Points into this same object, so an Editor has to stay where it was built.
  program = &calls;
  InstallFunctionTable(*this);
}

}  // namespace scrivon
