// The state record of a run and the running program that owns it.
// Each layer's functions take that layer's context (or a narrower record);
// core's take the whole.
#pragma once

#include <cstdint>

#include "options/options_context.h"

namespace scrivon {

// the single record of a run: every layer's records, composed, with the
// machine's services they are read and written through
struct EditorState : OptionsContext {
  using OptionsContext::OptionsContext;

  // the BIOS equipment word as found at entry, put back at exit
  uint16_t saved_equipment_word = 0;
};

// the state record as the program runs it: made with the hooks and tables
// through which the lower layers reach the upper ones installed
struct Editor : EditorState {
  Editor(Console& c, Dos& d, PrinterPorts& p, const ProcessContext& pc);
};

}  // namespace scrivon
