// What the undo history costs on a full 64 KB buffer: a character typed
// into a line, a typed line committed (its step), CF /e/E/ * closed as one
// step, and UNDO of that change.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>

#include "bench/bench_editor.h"
#include "commands/search_engine.h"
#include "commands/undo_commands.h"
#include "platform/pc_keys.h"
#include "screen/screen_driver.h"
#include "text/edit_field.h"
#include "text/text_buffer.h"
#include "text/undo.h"
#include "text/window.h"

namespace scrivon {
namespace {

// just above the minimum: the buffer is as full as editing lets it be
constexpr uint16_t kFree = MinimumFree + 64;

struct BenchEditor : BenchHost {
  // the buffer filled with lines up to `free_bytes` before its end, the
  // window at the top, the history started on that text
  explicit BenchEditor(uint16_t free_bytes) {
    SetUpDisplay(ed);
    TextBuffer& buf = ed.text.buffer;
    FillBuffer(kSampleLines, buf.size - free_bytes);
    SetFreeSpace(ed.text.buffer, ed.text.buffer.free_space);
    ResetWindow(ed);
    FillRows(ed, ScreenRow{1}, TextRows(ed), kTextStart);
    ed.session.edit_mode = EditMode::Text;
    ed.files.Input().flags = FileSlot::AtEnd;
    StartUndoHistory(ed.undo, buf);
  }
};

// one character overtyped on row 2, the line editor ended by Up: the whole
// way of a key that changes only the row's record
void BM_TypeCharacter(benchmark::State& state) {
  auto bench = std::make_unique<BenchEditor>(kFree);
  Editor& ed = bench->ed;
  LineRecord& line = *RowAt(ed, ScreenRow{2}).line;
  const auto lower_keys = *ParseKeyScript("x<Up>");
  const auto upper_keys = *ParseKeyScript("X<Up>");
  bool upper = false;
  for (auto _ : state) {
    bench->console.PushKeys(upper ? upper_keys : lower_keys);
    upper = !upper;
    benchmark::DoNotOptimize(EditField(ed, line, 2, LineColumn{5}, false));
  }
}
BENCHMARK(BM_TypeCharacter)->Unit(benchmark::kMicrosecond);

// 60 or 61 characters typed over row 2 and the window committed: the line's
// step, and the rest of the text moved by one byte
void BM_TypeLineAndCommit(benchmark::State& state) {
  auto bench = std::make_unique<BenchEditor>(kFree);
  Editor& ed = bench->ed;
  const auto lower_keys = *ParseKeyScript(std::string(60, 'y') + "<Up>");
  const auto upper_keys = *ParseKeyScript(std::string(61, 'Y') + "<Up>");
  bool upper = false;
  for (auto _ : state) {
    bench->console.PushKeys(upper ? upper_keys : lower_keys);
    upper = !upper;
    benchmark::DoNotOptimize(EditField(ed, *RowAt(ed, ScreenRow{2}).line, 2, LineColumn{1}, false));
    benchmark::DoNotOptimize(CommitWindow(ed));
  }
  state.SetItemsProcessed(state.iterations() * 60);
}
BENCHMARK(BM_TypeLineAndCommit)->Unit(benchmark::kMicrosecond);

// CF /e/E/ * and back, each closed as the step of its key
void BM_ChangeEveryEStep(benchmark::State& state) {
  auto bench = std::make_unique<BenchEditor>(kFree);
  Editor& ed = bench->ed;
  bool upper = true;
  for (auto _ : state) {
    bench->Define(upper ? "e" : "E", upper ? "E" : "e");
    ChangeText(ed, SearchDirection::Down, StartMode::FromFirstLine, kCountAll);
    // the next key's line editor closes the step
    CloseUndoStep(ed);
    upper = !upper;
    bench->ClearMessage();
  }
  state.counters["changes"] = ed.commands.search.ChangedCount;
}
BENCHMARK(BM_ChangeEveryEStep)->Unit(benchmark::kMillisecond);

// UNDO of CF /e/E/ * through its command (the window refilled on the
// change), then REDO outside the timing
void BM_UndoChangeEveryE(benchmark::State& state) {
  auto bench = std::make_unique<BenchEditor>(kFree);
  Editor& ed = bench->ed;
  bench->Define("e", "E");
  ChangeText(ed, SearchDirection::Down, StartMode::FromFirstLine, kCountAll);
  CloseUndoStep(ed);
  ed.session.edit_mode = EditMode::Command;
  ParamList& words = ed.commands.words;
  words.count = 1;
  for (auto _ : state) {
    UndoCommand(ed);
    state.PauseTiming();
    if (RedoableSteps(ed.undo) != 1) state.SkipWithError("UNDO did not run");
    RedoCommand(ed);
    bench->ClearMessage();
    state.ResumeTiming();
  }
  state.counters["step_bytes"] = NextUndo(ed.undo).old_length + NextUndo(ed.undo).new_length;
}
BENCHMARK(BM_UndoChangeEveryE)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace scrivon
