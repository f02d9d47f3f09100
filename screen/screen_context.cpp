/*
 * Lends the console the session's table while a context lives, then detaches it.
 */
#include "screen/screen_context.h"

#include "platform/console.h"

namespace scrivon {

void ScreenContext::ShowTextTable() { console.ShowTable(&session.table); }
void ScreenContext::HideTextTable() { console.ShowTable(nullptr); }

}  // namespace scrivon
