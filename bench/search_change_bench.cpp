// Search and change over a full 64 KB buffer, driven through their handlers:
// CF /e/E/ * (every e replaced in place, then back) and SF /zz/ * (every
// candidate counted).
#include <benchmark/benchmark.h>

#include <memory>
#include <string_view>

#include "commands/search_change.h"
#include "core/editor.h"
#include "platform/dos.h"
#include "platform/printer_port.h"
#include "platform/process_context.h"
#include "platform/virtual_console.h"
#include "screen/screen_driver.h"
#include "text/text_buffer.h"
#include "text/window.h"

namespace scrivon {
namespace {

constexpr std::string_view kLines[] = {
    "The editor keeps the current segment in one buffer of lines.\n",
    "Every change commits the window, then refills the rows.\n",
    "A search runs from the cursor line towards the end of the text zz.\n",
};

struct BenchEditor {
  VirtualConsole console;
  ProcessContext process;
  Dos dos{process};
  PrinterPorts printers{process};
  Editor ed{console, dos, printers, process};

  // the buffer filled with lines up to the last few bytes, the window at the
  // top, in the command mode
  BenchEditor() {
    SetUpDisplay(ed);
    TextBuffer& buf = ed.state.text.buffer;
    size_t end = 0;
    for (int i = 0;; ++i) {
      const std::string_view line = kLines[i % 3];
      if (end + line.size() > buf.size) break;
      std::copy(line.begin(), line.end(), buf.bytes.begin() + end);
      end += line.size();
    }
    buf.text_end = static_cast<uint16_t>(end);
    buf.free_space = static_cast<uint16_t>(buf.size - end);
    // the replacements keep their length, so the minimum does not apply
    buf.BelowMinimum = false;
    ResetWindow(ed);
    FillRows(ed, 1, kTextRows, kTextStart);
    ed.state.edit_mode = EditMode::Command;
    ed.state.files.Input().flags = FileSlot::AtEnd;
  }

  void Define(std::string_view search, std::string_view change) {
    SearchState& s = ed.state.commands.search;
    std::copy(search.begin(), search.end(), s.search_argument.begin());
    s.search_length = static_cast<uint16_t>(search.size());
    std::copy(change.begin(), change.end(), s.change_argument.begin());
    s.change_length = static_cast<uint16_t>(change.size());
    s.SearchDefined = true;
    s.ChangeDefined = !change.empty();
  }

  // the result message is let go, so that each run shows its own
  void ClearMessage() {
    ed.state.BottomLineFlags = 0;
    console.TakeTones();
  }
};

void BM_ChangeEveryE(benchmark::State& state) {
  auto bench = std::make_unique<BenchEditor>();
  bool upper = true;
  uint16_t changed = 0;
  for (auto _ : state) {
    bench->Define(upper ? "e" : "E", upper ? "E" : "e");
    ChangeText(bench->ed, SearchDirection::Down, StartMode::FromFirstLine, kCountAll);
    changed = bench->ed.state.commands.search.ChangedCount;
    upper = !upper;
    bench->ClearMessage();
  }
  state.counters["changes"] = changed;
  state.SetBytesProcessed(state.iterations() * bench->ed.state.text.buffer.text_end);
}
BENCHMARK(BM_ChangeEveryE)->Unit(benchmark::kMillisecond);

void BM_CountEveryZz(benchmark::State& state) {
  auto bench = std::make_unique<BenchEditor>();
  bench->Define("zz", "");
  for (auto _ : state) {
    SearchText(bench->ed, SearchDirection::Down, StartMode::FromFirstLine, kCountAll);
    bench->ClearMessage();
  }
  state.counters["found"] = bench->ed.state.commands.search.FoundCount;
  state.SetBytesProcessed(state.iterations() * bench->ed.state.text.buffer.text_end);
}
BENCHMARK(BM_CountEveryZz)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace scrivon
