// Search and change over a full 64 KB buffer, driven through their handlers:
// CF /e/E/ * (every e replaced in place, then back) and SF /zz/ * (every
// candidate counted).
#include <benchmark/benchmark.h>

#include <memory>
#include <string_view>

#include "bench/bench_editor.h"
#include "commands/search_engine.h"
#include "screen/screen_driver.h"
#include "text/text_buffer.h"
#include "text/window.h"

namespace scrivon {
namespace {

struct BenchEditor : BenchHost {
  // the buffer filled with lines up to the last few bytes, the window at the
  // top, in the command mode
  BenchEditor() {
    SetUpDisplay(ed);
    FillBuffer(kSampleLines, ed.text.buffer.size);
    // the replacements keep their length, so the minimum does not apply
    ed.text.buffer.BelowMinimum = false;
    ResetWindow(ed);
    FillRows(ed, ScreenRow{1}, TextRows(ed), kTextStart);
    ed.session.edit_mode = EditMode::Command;
    ed.files.Input().flags = FileSlot::AtEnd;
  }
};

void BM_ChangeEveryE(benchmark::State& state) {
  auto bench = std::make_unique<BenchEditor>();
  bool upper = true;
  uint16_t changed = 0;
  for (auto _ : state) {
    bench->Define(upper ? "e" : "E", upper ? "E" : "e");
    ChangeText(bench->ed, SearchDirection::Down, StartMode::FromFirstLine, kCountAll);
    changed = bench->ed.commands.search.ChangedCount;
    upper = !upper;
    bench->ClearMessage();
  }
  state.counters["changes"] = changed;
  state.SetBytesProcessed(state.iterations() * bench->ed.text.buffer.text_end);
}
BENCHMARK(BM_ChangeEveryE)->Unit(benchmark::kMillisecond);

void BM_CountEveryZz(benchmark::State& state) {
  auto bench = std::make_unique<BenchEditor>();
  bench->Define("zz", "");
  for (auto _ : state) {
    SearchText(bench->ed, SearchDirection::Down, StartMode::FromFirstLine, kCountAll);
    bench->ClearMessage();
  }
  state.counters["found"] = bench->ed.commands.search.FoundCount;
  state.SetBytesProcessed(state.iterations() * bench->ed.text.buffer.text_end);
}
BENCHMARK(BM_CountEveryZz)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace scrivon
