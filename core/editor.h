// The running program's state record: every layer's records, composed, with
// the machine's services. Each layer's functions take that layer's context
// (or a narrower record); core's take the whole.
#pragma once

#include <cstdint>

#include "options/options_context.h"

namespace scrivon {

struct Editor : OptionsContext {
  // the tables the layers run from are installed here
  Editor(Console& c, Dos& d, PrinterPorts& p, const ProcessContext& pc);

  // the BIOS equipment word as found at entry, put back at exit
  uint16_t saved_equipment_word = 0;
};

}  // namespace scrivon
