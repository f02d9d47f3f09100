/*
 * Completes the state record: the base is built first, because the three installers write their
 * hooks into it.
 */
#include "core/editor.h"

#include "commands/line_commands.h"
#include "commands/search_change.h"
#include "core/function_table.h"

namespace scrivon {

Editor::Editor(Console& c, Dos& d, PrinterPorts& p, const ProcessContext& pc)
    : EditorState(c, d, p, pc) {
  InstallFunctionTable(*this);
  InstallLineCommandHooks(*this);
  InstallChangeKeyRefresh(*this);
}

}  // namespace scrivon
