/*
 * Draws an item list, placing templates itself and handing line records to the program above.
 */
#include "screen/screen_items.h"

#include "screen/program_calls.h"
#include "screen/screen_context.h"
#include "screen/screen_driver.h"

namespace scrivon {

void DrawScreen(ScreenContext& ed, const ScreenItem* const* list) {
  if (ed.screen.CurrentDisplay == DisplayKind::None) return;
  ClearScreen(ed);
  EnterFullScreen(ed, true);
  // A null list still leaves a blank full screen up.
  for (; list && *list; ++list) {
    const ScreenItem& item = **list;
    if (item.kind == screen_item::kTemplate) {
      // PutTemplate starts at the driver cursor, so this comes first.
      SetCursor(ed, item.row, item.column);
      PutTemplate(ed, item.text);
    } else if (item.kind == screen_item::kLineRecord && item.record && ed.program != nullptr) {
      ed.program->DrawRecord(*item.record, item.row);
    }
  }
}

}  // namespace scrivon
