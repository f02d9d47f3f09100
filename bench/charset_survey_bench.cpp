// The character set survey over 100 MB of UTF-8 text held in memory, a
// survey block at a time, as the opening of a file runs it: prose with a
// few accents, dashes and quotes a line, and Greek and Cyrillic, where every
// other byte is above 0x7F; with the characters counted for the text's
// table, as the opening of a file does, and without.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "files/files_state.h"
#include "files/text_encoding.h"

namespace scrivon {
namespace {

constexpr size_t kFileSize = 100u << 20;

std::string Text(std::string_view line) {
  std::string out;
  out.reserve(kFileSize + line.size());
  while (out.size() < kFileSize) out += line;
  return out;
}

void Survey(benchmark::State& state, std::string_view line, bool table = true) {
  const std::string text = Text(line);
  bool utf8 = false;
  // as large as the files state holds it
  static CharacterTally tally;
  for (auto _ : state) {
    tally.Clear();
    Utf8Survey survey(table ? &tally : nullptr);
    for (size_t at = 0; at < text.size(); at += kSurveyBlockSize) {
      const size_t piece = std::min(kSurveyBlockSize, text.size() - at);
      if (!survey.Take(reinterpret_cast<const uint8_t*>(text.data()) + at, piece)) break;
    }
    utf8 = survey.Finish();
    benchmark::DoNotOptimize(utf8);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  if (!utf8) state.SkipWithError("the text did not survey as UTF-8");
}

void BM_SurveyProse(benchmark::State& state) {
  Survey(state, "The café’s naïve señor said — “déjà vu” — and paid 12 € for it.\n");
}
void BM_SurveyGreekAndCyrillic(benchmark::State& state) {
  Survey(state, "Η γρήγορη καφέ αλεπού πηδά πάνω από το σκυλί. Съешь же ещё этих булок.\n");
}
void BM_SurveyAscii(benchmark::State& state) {
  Survey(state, "The quick brown fox jumps over the lazy dog, again and again.\n");
}
void BM_SurveyProseNoTable(benchmark::State& state) {
  Survey(state, "The café’s naïve señor said — “déjà vu” — and paid 12 € for it.\n", false);
}
void BM_SurveyGreekAndCyrillicNoTable(benchmark::State& state) {
  Survey(state, "Η γρήγορη καφέ αλεπού πηδά πάνω από το σκυλί. Съешь же ещё этих булок.\n", false);
}

BENCHMARK(BM_SurveyProse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurveyGreekAndCyrillic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurveyAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurveyProseNoTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurveyGreekAndCyrillicNoTable)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace scrivon
