// A large paste on the START bar of a short text: 1,000 lines (about 50 KB
// of UTF-8 with accented letters and a character kept as its bytes) laid out
// twice, written into the buffer and the window refilled; the text put back
// for the next run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "bench/bench_editor.h"
#include "commands/paste.h"
#include "screen/screen_driver.h"
#include "text/text_buffer.h"
#include "text/window.h"

namespace scrivon {
namespace {

struct BenchEditor : BenchHost {
  std::string paste;

  BenchEditor() {
    SetUpDisplay(ed);
    ed.session.charset = Charset::Utf8;
    for (int i = 0; i < 1000; ++i)
      paste +=
          "Caf\xc3\xa9 au lait, cr\xc3\xa8me br\xc3\xbbl\xc3\xa9"
          "e \xe2\x82\xac 4.50\t" +
          std::to_string(i) + "\n";
    // the text's key: the paste waits at the console
    console.PushPaste(paste);
    console.ReadKey();
  }

  void Restore() {
    TextBuffer& buf = ed.text.buffer;
    const std::string text = "one\ntwo\nthree\n";
    LoadText(buf, text);
    ReleaseRows(ed, ScreenRow{1}, TextRows(ed));
    FillRows(ed, ScreenRow{1}, TextRows(ed), kTextStart);
    ed.text.CursorRow = ScreenRow{1};
    ed.text.CursorColumn = LineColumn{1};
    ed.screen.BottomLineFlags = 0;
  }
};

void BM_PasteThousandLines(benchmark::State& state) {
  auto bench = std::make_unique<BenchEditor>();
  uint16_t end = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bench->Restore();
    state.ResumeTiming();
    KeyPasteText(bench->ed);
    end = bench->ed.text.buffer.text_end;
  }
  state.counters["text_bytes"] = end;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bench->paste.size()));
}
BENCHMARK(BM_PasteThousandLines)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace scrivon
