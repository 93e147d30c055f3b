// Reading a "DownloadList.ini" of 10,000 unfinished downloads with the program's own reader,
// as the main window does at start: the UTF-16 file from disk (page cache), every section's
// keys, each title through CleanUpText. Target: well under 100 ms. A run that reads back fewer
// than the 10,000 downloads gives no figure.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/ini_file.h"
#include "base/text.h"
#include "engine/download_job.h"
#include "engine/download_list.h"
#include "platform/shell_services.h"
#include "shell/service_hosts.h"

namespace {

constexpr const char* kHost = "127.0.0.1:8080";

std::string DownloadList(int sections) {
  std::string text;
  for (int i = 0; i < sections; ++i) {
    const std::string id = "video" + std::to_string(i);
    text += "[" + std::to_string(i) + "]\r\nURL=http://" + std::string(kHost) + "/watch?v=" + id +
            "\r\nFile=D:\\videos\\" + id + ".mp4\r\nTitle=A title of video &amp; number " +
            std::to_string(i) + "\r\nTime=212\r\nVideoID=" + id + "\r\nWorking=0\r\n";
  }
  return qlm::EncodeText(text, qlm::TextEncoding::Utf16LE);
}

void BM_ReadDownloadList(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  qlm::SetServiceHosts(kHost, kHost);
  const std::string folder = "/tmp/qlm-bench-ini-" + std::to_string(getpid()) + "/";
  qlm::CreateFolders(folder);
  qlm::WriteFileAtomic(qlm::DownloadListPath(folder), DownloadList(count));
  std::size_t read = 0;
  for (auto _ : state) {
    const auto saved = qlm::ReadDownloadList(folder);
    read = saved.size();
    benchmark::DoNotOptimize(saved.data());
  }
  qlm::platform::DeleteTreeSilently(folder);
  if (read != static_cast<std::size_t>(count))
    state.SkipWithError("the reader did not give back every download");
  state.counters["downloads"] = static_cast<double>(read);
}
BENCHMARK(BM_ReadDownloadList)->Arg(10000)->Unit(benchmark::kMillisecond);

// Writing the list of 10,000 ordinary waiting downloads, as every change does. Target: well
// under 100 ms. A run whose list does not read back whole gives no figure.
void BM_SaveDownloadList(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  qlm::SetServiceHosts(kHost, kHost);
  const std::string folder = "/tmp/qlm-bench-save-" + std::to_string(getpid()) + "/";
  qlm::CreateFolders(folder);
  std::vector<std::unique_ptr<qlm::TDownJob>> jobs;
  std::vector<const qlm::TDownJob*> views;
  for (int i = 0; i < count; ++i) {
    qlm::TJobInfo info;
    info.Url = "http://" + std::string(kHost) + "/watch?v=video" + std::to_string(i);
    info.Title = "A title of video & number " + std::to_string(i);
    info.LeftStatus = qlm::jsPaused;
    jobs.push_back(std::make_unique<qlm::TDownJob>(info, 0));
    views.push_back(jobs.back().get());
  }
  for (auto _ : state) benchmark::DoNotOptimize(qlm::SaveDownloadList(folder, views));
  const std::size_t back = qlm::ReadDownloadList(folder).size();
  qlm::platform::DeleteTreeSilently(folder);
  if (back != static_cast<std::size_t>(count)) state.SkipWithError("the list did not read back");
}
BENCHMARK(BM_SaveDownloadList)->Arg(10000)->Unit(benchmark::kMillisecond);

// 64 MB of lines that hold little: one key repeated, and lines the store keeps as they are.
// The store's memory (heap in use after parsing, counter "store_MB") must stay a small
// multiple of the text's 64 MB.
void BM_ParseHostileIni(benchmark::State& state) {
  const std::string line = state.range(0) == 0 ? "a=\n" : "~\n";
  std::string text = "[S]\n";
  while (text.size() < (64u << 20)) text += line;
  double storeMb = 0;
  for (auto _ : state) {
    const auto inUse = [] { return mallinfo2().uordblks + mallinfo2().hblkhd; };  // heap + mmap
    const std::size_t before = inUse();
    qlm::IniFile ini;
    ini.Parse(text);
    storeMb = static_cast<double>(inUse() - before) / (1 << 20);
    benchmark::DoNotOptimize(ini.ReadString("S", "a", ""));
  }
  state.counters["store_MB"] = storeMb;
  state.SetLabel(state.range(0) == 0 ? "one key repeated" : "kept lines");
}
BENCHMARK(BM_ParseHostileIni)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

// 60 MB of small sections: one key each (Arg 0), or a short saved row (Arg 1). The store's
// memory per byte of text (counter "bytes_per_byte"; 27.4 and 13.2 before sections without
// a key index and the section index as one table of numbers, 9.7 and 6.5 after).
void BM_ParseManySmallSections(benchmark::State& state) {
  std::string text;
  for (int i = 0; text.size() < (60u << 20); ++i)
    text += state.range(0) == 0
                ? "[s" + std::to_string(i) + "]\r\nk=v\r\n"
                : "[" + std::to_string(i) +
                      "]\r\nURL=http://127.0.0.1/watch?v=x\r\nTitle=t\r\nWorking=0\r\n";
  double perByte = 0;
  for (auto _ : state) {
    const auto inUse = [] { return mallinfo2().uordblks + mallinfo2().hblkhd; };  // heap + mmap
    const std::size_t before = inUse();
    qlm::IniFile ini;
    ini.Parse(text);
    perByte = static_cast<double>(inUse() - before) / static_cast<double>(text.size());
    benchmark::DoNotOptimize(ini.ReadString("s1", "k", ""));
  }
  state.counters["bytes_per_byte"] = perByte;
}
BENCHMARK(BM_ParseManySmallSections)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
