// The running program: the state record and the platform services it talks
// to. Every operation of the editor takes the Editor it works for.
#pragma once

#include "core/editor_state.h"

namespace scrivon {

class Console;
class Dos;
class PrinterPorts;
struct ProcessContext;

struct Editor {
  Editor(Console& c, Dos& d, PrinterPorts& p, const ProcessContext& pc)
      : console(c), dos(d), printers(p), process(pc) {}
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  Console& console;
  Dos& dos;
  PrinterPorts& printers;
  const ProcessContext& process;
  EditorState state;
};

}  // namespace scrivon
