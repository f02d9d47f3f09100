#include "core/program.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/editor.h"
#include "core/session.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/printer_port.h"
#include "platform/virtual_console.h"

namespace scrivon {

int RunProgram(const ProcessContext& process, Console& console, const ProgramHooks* hooks) {
  Dos dos(process);
  PrinterPorts printers(process);
  // the state record holds the whole text buffer: it lives on the heap, taken
  // once for the run
  auto editor = std::make_unique<Editor>(console, dos, printers, process);
  if (hooks && hooks->on_start) hooks->on_start(*editor, hooks->context);
  int status = kExitOk;
  try {
    ProgramEntry(*editor);
    if (editor->state.edit_mode == EditMode::Terminated) status = kExitFatal;
  } catch (const KeysRanOut&) {
    status = kExitKeysRanOut;
  }
  console.Shutdown();
  return status;
}

}  // namespace scrivon
