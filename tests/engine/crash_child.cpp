// The program's engine and nothing else, for the crash test: it adds back the saved
// downloads (and, with --add, the given videos), runs until every download is finished and
// exits 0. The test kills it with SIGKILL at random moments and starts it again.
//   crash_child AUTHORITY DATA_FOLDER VIDEO_FOLDER [--add ID,ID,...]
#include <chrono>
#include <cstdio>
#include <string>

#include "engine/download_list.h"
#include "engine/download_manager.h"
#include "engine/thumbnail_cache.h"
#include "platform/timer.h"
#include "platform/ui_loop.h"
#include "shell/service_hosts.h"

int main(int argc, char** argv) {
  using namespace qlm;
  if (argc < 4) return 2;
  const std::string authority = argv[1], data = argv[2], videos = argv[3];
  platform::Application app;
  SetServiceHosts(authority, authority);
  SetThumbnailBasePath(data);
  TDownloadManager manager;
  manager.DefaultFolder = videos;
  manager.DataFolder = data;
  manager.OnJobCompleted = [](TDownJob& job) { job.Remove(); };  // as the page hands it on
  manager.RestoreSavedList([&](const SavedDownload& d) {
    bool start = false;
    const TJobInfo info = JobInfoFromSaved(d, videos, start);
    manager.AddJob(info, start);
  });
  if (argc >= 6 && std::string(argv[4]) == "--add") {
    std::string ids = argv[5];
    for (std::size_t at = 0; at <= ids.size();) {
      const std::size_t comma = std::min(ids.find(',', at), ids.size());
      TJobInfo info;
      info.Url = "http://" + authority + "/watch?v=" + ids.substr(at, comma - at);
      manager.AddJob(info, true);
      at = comma + 1;
    }
  }
  platform::Timer tick;  // keeps the loop turning while the network works
  tick.Start(20, true, [] {});
  // The adds of one burst are written together within a quarter second.
  const auto queued = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  platform::RunModalLoop([&] { return std::chrono::steady_clock::now() >= queued; });
  std::printf("queued\n");
  std::fflush(stdout);
  platform::RunModalLoop([&] { return manager.JobCount() == 0; });
  return 0;
}
