// Reading a "DownloadList.ini" of 10,000 unfinished downloads the way the main window does:
// parse the file, then every section's six keys by name. Target: well under 100 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "base/ini_file.h"

namespace {

std::string DownloadList(int sections) {
  std::string text;
  for (int i = 0; i < sections; ++i) {
    const std::string id = "video" + std::to_string(i);
    text += "[" + id + "]\r\nURL=http://www.example.com/watch?v=" + id + "\r\nFile=D:\\videos\\" +
            id + ".mp4\r\nTitle=A title of video number " + std::to_string(i) +
            "\r\nTime=212\r\nVideoID=" + id + "\r\nWorking=0\r\n";
  }
  return text;
}

void BM_ReadDownloadList(benchmark::State& state) {
  const std::string text = DownloadList(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    qlm::IniFile ini;
    ini.Parse(text);
    std::size_t bytes = 0;
    for (const std::string& s : ini.SectionNames()) {
      bytes += ini.ReadString(s, "Url", "").size() + ini.ReadString(s, "Title", "").size() +
               ini.ReadString(s, "VideoID", "").size();
      bytes += static_cast<std::size_t>(ini.ReadInteger(s, "Time", 0) +
                                        ini.ReadBool(s, "Working", true));
    }
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_ReadDownloadList)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
