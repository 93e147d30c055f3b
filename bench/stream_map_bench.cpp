// A realistic 200 KB video-info answer (36 streams, padded with the kind of fields a real
// answer carries): its decoding (DecodeText + UrlDecodeAll), ParseStreamMap on the decoded
// text, and the two together as the job runs them. Target: decode + parse < 1 ms.
#include <benchmark/benchmark.h>

#include "engine/stream_map.h"
#include "engine/text_helpers.h"
#include "pages.h"

namespace {

constexpr std::size_t kStreams = 36;  // twelve formats, three copies each

std::string RealisticAnswer() {
  using namespace qlm::videoservice;
  Video v;
  v.id = "benchVideo01";
  v.title = "A benchmark video with a reasonably long title";
  v.seed = 12345;
  const int itags[] = {5, 17, 18, 22, 34, 35, 36, 37, 43, 44, 45, 46};
  const char* types[] = {"video/x-flv", "video/3gpp",  "video/mp4",  "video/mp4",
                         "video/x-flv", "video/x-flv", "video/3gpp", "video/mp4",
                         "video/webm",  "video/webm",  "video/webm", "video/webm"};
  for (int copy = 0; copy < 3; ++copy)
    for (int i = 0; i < 12; ++i) v.streams.push_back({itags[i], types[i], 1000000});
  std::string answer = VideoInfoAnswer("127.0.0.1:8080", v);
  // The other fields of a real answer: adaptive formats, keywords, tracking addresses.
  std::string padding;
  while (padding.size() < 190000)
    padding += "&adaptive_fmts=" +
               PercentEncode(
                   "bitrate=1234567&clen=9876543&index=709-1848&init=0-708&lmt=1370"
                   "&url=http://r1.example.com/videoplayback?mime=video/mp4&dur=212.3"
                   "&type=video/mp4;+codecs=\"avc1.4d401f\"") +
               "&keywords=" + PercentEncode("nature,lake,dawn,relax,4k,timelapse");
  return padding.substr(1) + "&" + answer;
}

const std::string& Decoded() {
  static const std::string text = qlm::UrlDecodeAll(qlm::DecodeText(RealisticAnswer()));
  return text;
}

void BM_ParseStreamMap(benchmark::State& state) {
  const std::string& text = Decoded();
  std::size_t count = 0;
  for (auto _ : state) {
    qlm::StreamList streams;
    qlm::ParseStreamMap(text, streams);
    count = streams.size();
    benchmark::DoNotOptimize(streams.data());
  }
  // A parser that found fewer streams did less work: no figure then.
  if (count != kStreams) state.SkipWithError("the stream map did not give all 36 streams");
  state.counters["streams"] = static_cast<double>(count);
  state.counters["KB"] = static_cast<double>(text.size()) / 1024.0;
}
BENCHMARK(BM_ParseStreamMap)->Unit(benchmark::kMicrosecond);

void BM_DecodeVideoInfo(benchmark::State& state) {
  const std::string raw = RealisticAnswer();
  for (auto _ : state) benchmark::DoNotOptimize(qlm::UrlDecodeAll(qlm::DecodeText(raw)));
  state.counters["KB"] = static_cast<double>(raw.size()) / 1024.0;
}
BENCHMARK(BM_DecodeVideoInfo)->Unit(benchmark::kMicrosecond);

void BM_DecodeAndParse(benchmark::State& state) {
  const std::string raw = RealisticAnswer();
  std::size_t count = 0;
  for (auto _ : state) {
    qlm::StreamList streams;
    qlm::ParseStreamMap(qlm::UrlDecodeAll(qlm::DecodeText(raw)), streams);
    count = streams.size();
    benchmark::DoNotOptimize(streams.data());
  }
  if (count != kStreams) state.SkipWithError("the stream map did not give all 36 streams");
  state.counters["KB"] = static_cast<double>(raw.size()) / 1024.0;
}
BENCHMARK(BM_DecodeAndParse)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
