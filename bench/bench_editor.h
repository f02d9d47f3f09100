// What the benchmarks share: the editor on a virtual console with the real
// services around it, its text buffer filled with lines.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/editor.h"
#include "platform/dos.h"
#include "platform/printer_port.h"
#include "platform/process_context.h"
#include "platform/virtual_console.h"
#include "text/text_buffer.h"

namespace scrivon {

// everyday lines; the last holds the "zz" a search runs to
inline constexpr std::string_view kSampleLines[] = {
    "The editor keeps the current segment in one buffer of lines.\n",
    "Every change commits the window, then refills the rows.\n",
    "A search runs from the cursor line towards the end of the text zz.\n",
};

struct BenchHost {
  VirtualConsole console;
  ProcessContext process;
  Dos dos{process};
  PrinterPorts printers{process};
  Editor ed{console, dos, printers, process};

  // the buffer filled from its start with `lines` in turn, as many as end
  // within its first `limit` bytes; its end and free space set to match
  void FillBuffer(std::span<const std::string_view> lines, size_t limit) {
    std::string text;
    for (size_t i = 0;; ++i) {
      const std::string_view line = lines[i % lines.size()];
      if (text.size() + line.size() > limit) break;
      text += line;
    }
    LoadText(ed.text.buffer, text);
  }

  // the search and change arguments, as SF and CF leave them
  void Define(std::string_view search, std::string_view change) {
    SearchState& s = ed.commands.search;
    std::copy(search.begin(), search.end(), s.search_argument.begin());
    s.search_length = static_cast<uint16_t>(search.size());
    std::copy(change.begin(), change.end(), s.change_argument.begin());
    s.change_length = static_cast<uint16_t>(change.size());
    s.SearchDefined = true;
    s.ChangeDefined = !change.empty();
  }

  // the result message is let go, so that each run shows its own
  void ClearMessage() {
    ed.screen.BottomLineFlags = 0;
    console.TakeTones();
  }
};

}  // namespace scrivon
