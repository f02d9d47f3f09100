// The text buffer's hot paths on a full 64 KB buffer: one commit of a whole
// changed window, a skip over every line, a search that finds nothing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_editor.h"
#include "text/text_buffer.h"
#include "text/window.h"

namespace scrivon {
namespace {

struct BenchEditor : BenchHost {
  // lines of 60 characters until only `free_bytes` are left
  explicit BenchEditor(uint16_t free_bytes) {
    const std::string line = std::string(59, 'x') + "\n";
    const std::string_view lines[] = {line};
    FillBuffer(lines, ed.text.buffer.size - free_bytes);
    SetFreeSpace(ed.text.buffer, ed.text.buffer.free_space);
    ResetWindow(ed);
    FillRows(ed, ScreenRow{1}, 24, kTextStart);
  }
};

void BM_CommitWindow24ChangedRows(benchmark::State& state) {
  auto bench = std::make_unique<BenchEditor>(4096);
  Editor& ed = bench->ed;
  bool grow = true;
  for (auto _ : state) {
    // every text row grows or shrinks by one character, so that the whole
    // text below the window moves
    for (ScreenRow r{1}; r <= TextRows(ed); ++r) {
      LineRecord* rec = RowAt(ed, r).line;
      if (!IsTextLine(rec)) continue;
      rec->At(LineColumn{60}) = grow ? 'y' : 0;
      rec->Set(RecordFlag::Modified);
      FinishRecord(*rec);
    }
    grow = !grow;
    benchmark::DoNotOptimize(CommitWindow(ed));
  }
  state.SetBytesProcessed(state.iterations() * ed.text.buffer.text_end);
}
BENCHMARK(BM_CommitWindow24ChangedRows);

void BM_SkipLinesForwardAcross64K(benchmark::State& state) {
  auto bench = std::make_unique<BenchEditor>(0);
  const Editor& ed = bench->ed;
  for (auto _ : state)
    benchmark::DoNotOptimize(SkipLinesForward(ed.text.buffer, kTextStart, 100000));
  state.SetBytesProcessed(state.iterations() * ed.text.buffer.text_end);
}
BENCHMARK(BM_SkipLinesForwardAcross64K);

void BM_SkipLinesBackAcross64K(benchmark::State& state) {
  auto bench = std::make_unique<BenchEditor>(0);
  const Editor& ed = bench->ed;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SkipLinesBack(ed.text.buffer, ed.text.buffer.text_end, 100000));
  }
  state.SetBytesProcessed(state.iterations() * ed.text.buffer.text_end);
}
BENCHMARK(BM_SkipLinesBackAcross64K);

// arg 0: the first byte is everywhere (a compare at every position); arg 1:
// the first byte occurs nowhere
void BM_FindForwardMissingAcross64K(benchmark::State& state) {
  auto bench = std::make_unique<BenchEditor>(0);
  const Editor& ed = bench->ed;
  const std::string_view needle = state.range(0) == 0 ? "xxxxy" : "zebra";
  for (auto _ : state) benchmark::DoNotOptimize(FindForward(ed.text.buffer, kTextStart, needle));
  state.SetBytesProcessed(state.iterations() * ed.text.buffer.text_end);
}
BENCHMARK(BM_FindForwardMissingAcross64K)->Arg(0)->Arg(1);

}  // namespace
}  // namespace scrivon
