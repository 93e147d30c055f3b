// Turning an engine error text into its translated message, for the text a server can make
// the worst: "The connection closed after " + "1 of " x k + "2 bytes" (no final period), at
// 1 KB, 16 KB and 64 KB, and the same with the final period (then it matches). The time must
// grow with the length, not its cube.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "shell/language.h"

namespace {

// The reproducer, about state.range(0) bytes long, ending in `end`.
void Measure(benchmark::State& state, std::string_view end) {
  std::string text = "The connection closed after ";
  while (text.size() + 5 + end.size() < static_cast<std::size_t>(state.range(0))) text += "1 of ";
  text += "2";
  text += end;
  for (auto _ : state) benchmark::DoNotOptimize(qlm::ErrorMessageText(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_ErrorMessageText(benchmark::State& state) {
  Measure(state, " bytes");
}
BENCHMARK(BM_ErrorMessageText)->Arg(1 << 10)->Arg(16 << 10)->Arg(64 << 10);

// The same text with its final period: it is the engine's text, matched and filled in whole.
void BM_ErrorMessageTextThatMatches(benchmark::State& state) {
  Measure(state, " bytes.");
}
BENCHMARK(BM_ErrorMessageTextThatMatches)->Arg(1 << 10)->Arg(16 << 10)->Arg(64 << 10);

}  // namespace

BENCHMARK_MAIN();
