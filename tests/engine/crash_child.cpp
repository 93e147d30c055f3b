// The program's engine and nothing else, for the crash test: it adds back the saved
// downloads (and, with --add, the given videos), runs until every download is finished and
// exits 0, printing "listed FILE" for each finished file it would list. The test kills it with
// SIGKILL at random moments, or has it kill itself at a named instant (--kill-at), and starts it
// again.
//   crash_child AUTHORITY DATA_FOLDER VIDEO_FOLDER [--add ID,ID,...] [--kill-at INSTANT]
//               [--connections N]
// INSTANT: data-file-created, first-state-written, data-complete (before the rename),
// after-rename, after-lists-written, after-state-deleted, adds+50ms.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/files.h"
#include "engine/download_list.h"
#include "engine/download_manager.h"
#include "engine/thumbnail_cache.h"
#include "platform/file_system.h"
#include "platform/timer.h"
#include "platform/ui_loop.h"
#include "shell/service_hosts.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Ends the process at once, as a crash or a power cut would: nothing is flushed or closed.
[[noreturn]] void DieNow() {
  std::printf("killed\n");
  std::fflush(stdout);
#ifdef _WIN32
  TerminateProcess(GetCurrentProcess(), 9);
#else
  std::raise(SIGKILL);
#endif
  for (;;) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qlm;
  if (argc < 4) return 2;
  const std::string authority = argv[1], data = argv[2], videos = argv[3];
  std::string ids, killAt;
  int connections = 1;
  for (int i = 4; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--add") ids = argv[i + 1];
    if (flag == "--kill-at") killAt = argv[i + 1];
    if (flag == "--connections") connections = std::atoi(argv[i + 1]);
  }
  platform::Application app;
  SetServiceHosts(authority, authority);
  SetThumbnailBasePath(data);
  TDownloadManager manager;
  manager.DefaultFolder = videos;
  manager.DataFolder = data;
  manager.ConnectionsPerDownload = connections;
  // Each finished file as the main window lists it: from a job, or from a restored row.
  const auto listed = [](const std::string& file) {
    std::printf("listed %s\n", file.c_str());
    std::fflush(stdout);
  };
  manager.OnJobCompleted = [&](TDownJob& job) {
    listed(job.Info().FileName);
    job.Remove();  // as the page hands it on
  };
  manager.OnJobStep = [&](TDownJob&, TJobStep step) {
    const char* name = step == TJobStep::DataFileCreated ? "data-file-created"
                       : step == TJobStep::DataComplete  ? "data-complete"
                       : step == TJobStep::Renamed       ? "after-rename"
                       : step == TJobStep::ListsWritten  ? "after-lists-written"
                                                         : "after-state-deleted";
    if (killAt == name) DieNow();
  };
  manager.RestoreSavedList(
      [&](const SavedDownload& d) {
        bool start = false;
        const TJobInfo info = JobInfoFromSaved(d, videos, start);
        manager.AddJob(info, start);
      },
      [&](const SavedDownload& d) { listed(d.fileName); });
  for (std::size_t at = 0; !ids.empty() && at <= ids.size();) {
    const std::size_t comma = std::min(ids.find(',', at), ids.size());
    TJobInfo info;
    info.Url = "http://" + authority + "/watch?v=" + ids.substr(at, comma - at);
    manager.AddJob(info, true);
    at = comma + 1;
  }
  platform::Timer tick;  // keeps the loop turning while the network works
  tick.Start(20, true, [&] {
    // The first state file of any download is on disk.
    if (killAt == "first-state-written" &&
        !platform::FileNamesEndingWith(videos, ".bkd.Status").empty())
      DieNow();
  });
  if (killAt == "adds+50ms") {
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    platform::RunModalLoop([&] { return std::chrono::steady_clock::now() >= due; });
    DieNow();
  }
  // "queued" once the loop has turned: the adds of this turn are on disk then, as they are
  // in the program when the user's action has been handled.
  bool queued = false;
  platform::PostTask([&] {
    std::printf("queued\n");
    std::fflush(stdout);
    queued = true;
  });
  platform::RunModalLoop([&] { return queued && manager.JobCount() == 0; });
  return 0;
}
