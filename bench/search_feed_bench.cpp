// Reading a search feed into results: a 20-entry page and a 500-entry feed. The cost per entry
// must stay the same (the lazy pattern must not rescan the text for every entry).
#include <benchmark/benchmark.h>

#include "engine/search_feed.h"
#include "engine/text_helpers.h"
#include "pages.h"

namespace {

std::string Feed(int entries) {
  using namespace qlm::videoservice;
  std::vector<Video> videos(static_cast<std::size_t>(entries));
  std::vector<const Video*> found;
  for (int i = 0; i < entries; ++i) {
    Video& v = videos[static_cast<std::size_t>(i)];
    v.id = "bench" + std::to_string(i);
    v.title = "Benchmark clip number " + std::to_string(i) + " &amp; its long title";
    v.description = std::string(400, 'd');  // a real description runs to a few hundred bytes
    v.duration = 100 + i;
    v.views = 1000 + i;
    found.push_back(&v);
  }
  return qlm::DecodeText(SearchFeedXml("127.0.0.1:8080", found, 1, entries));
}

void ReadFeed(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  const std::string feed = Feed(entries);
  for (auto _ : state) {
    int count = 0;
    qlm::ReadSearchFeed(feed, [&](qlm::FeedGroups groups) {
      benchmark::DoNotOptimize(qlm::BuildSearchItem(groups));
      ++count;
      return true;
    });
    if (count != entries) state.SkipWithError("wrong number of results");
  }
  state.counters["time_per_entry"] = benchmark::Counter(
      static_cast<double>(entries),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["feed_bytes"] = static_cast<double>(feed.size());
}
BENCHMARK(ReadFeed)->Arg(20)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
