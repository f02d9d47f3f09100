// Z (Format Mode J) over a full 64 KB buffer of prose: every paragraph of
// short lines re-flowed and justified between columns 1 and 72, then the
// buffer put back for the next run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "bench/bench_editor.h"
#include "commands/formatting.h"
#include "screen/screen_driver.h"
#include "text/text_buffer.h"

namespace scrivon {
namespace {

constexpr std::string_view kProse[] = {
    "The editor keeps the current segment in one buffer of lines.\n",
    "Every change commits the window, then refills the rows.\n",
    "Words flow from line to line between the margins; a blank line\n",
    "ends the paragraph. Justified lines end at the right margin.\n",
    "Tags steer the formatter.\n",
    "\n",
};

struct BenchEditor : BenchHost {
  std::vector<uint8_t> original;

  // prose filling the buffer but for the room justification adds (about an
  // eighth) and the free-space minimum
  BenchEditor() {
    SetUpDisplay(ed);
    TextBuffer& buf = ed.text.buffer;
    FillBuffer(kProse, buf.size - MinimumFree - 6144u);
    SetFreeSpace(ed.text.buffer, ed.text.buffer.free_space);
    original.assign(buf.View().begin(), buf.View().end());
    Profile& p = ed.profile;
    p.SetByte(profile_offset::kLeftMargin, 1);
    p.SetByte(profile_offset::kRightMargin, 72);
    p.SetByte(profile_offset::kFormatMode, format_mode::kJustify);
  }

  void Restore() {
    TextBuffer& buf = ed.text.buffer;
    LoadText(buf, original);
    ed.screen.BottomLineFlags = 0;
  }
};

void BM_JustifyWholeBuffer(benchmark::State& state) {
  auto bench = std::make_unique<BenchEditor>();
  uint16_t formatted_end = 0;
  bool complete = false;
  for (auto _ : state) {
    bench->Restore();
    TextBuffer& buf = bench->ed.text.buffer;
    FormatRange(bench->ed, kTextStart, static_cast<TextPos>(buf.text_end - 1),
                FormatKind::FormatMode);
    formatted_end = buf.text_end;
    // a run cut short by the free space shows its message
    complete = (bench->ed.screen.BottomLineFlags & bottom_line::kMessageShowing) == 0;
  }
  state.counters["complete"] = complete ? 1 : 0;
  state.counters["bytes_in"] = bench->original.size();
  state.counters["bytes_out"] = formatted_end;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bench->original.size()));
}
BENCHMARK(BM_JustifyWholeBuffer)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace scrivon
