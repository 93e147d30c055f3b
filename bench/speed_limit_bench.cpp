// The speed limit against the local video service (unpaced, on loopback): for limits of 1, 8
// and 40 MiB/s, 1, 3 and 5 downloads of 4 connections each run for 20 s (one program, the
// limit shared); the same streams through aria2c --max-overall-download-limit with -x 4 -s 4 in
// the same run. Reported: the total achieved against the limit, each download against its
// share (the limit over the downloads), and CPU per MiB against the program's own unlimited
// run of the same downloads. The service runs as a process of its own; each client is a child
// process, measured over 20 s after its first 2 s (its start and the resolution): its CPU time
// (/proc schedstat; for the program the transfer's threads, see CpuOf) and what its files gained on
// disk meanwhile (sparse files: the blocks written; aria2c runs without its memory cache, so what
// it received is on disk too).
//
//   speed_limit_bench [seconds = 20] [downloads] [limit in MiB/s]   (one case alone, when given)
//   speed_limit_bench --job FOLDER AUTHORITY LIMIT ID...   (the child: the downloads, limited
//                                                           to LIMIT bytes a second, 0 none)
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/files.h"
#include "bench_engine.h"
#include "catalogue.h"
#include "pages.h"
#include "engine/download_manager.h"
#include "engine/thumbnail_cache.h"
#include "platform/ui_loop.h"
#include "service_process.h"
#include "shell/service_hosts.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// The child: the downloads, until it is killed (or each one ended).
int RunJobs(int argc, char** argv) {
  BenchEngine engine(argv[2], argv[3]);
  qlm::TDownloadManager& manager = engine.manager;
  manager.ConnectionsPerDownload = 4;
  manager.SpeedLimit.SetLimit(std::atoll(argv[4]));
  for (int i = 5; i < argc; ++i) engine.Add(argv[i]);
  qlm::platform::RunModalLoop([&] {
    for (int i = 0; i < manager.JobCount(); ++i) {
      const qlm::TJobStatus s = manager.GetJob(i)->Status();
      if (s != qlm::jsCompleted && s != qlm::jsFailed) return false;
    }
    return true;
  });
  return 0;
}

struct Run {
  double cpu = 0;             // seconds, user and system
  std::vector<double> bytes;  // each download's, on disk
  double Total() const {
    double t = 0;
    for (double b : bytes) t += b;
    return t;
  }
};

// Bytes the files of `folder` whose names hold `id` have on disk.
double BytesOnDisk(const std::string& folder, const std::string& id) {
  double total = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(id) == std::string::npos || name.find(".Status") != std::string::npos) continue;
    struct stat st {};
    if (stat(entry.path().c_str(), &st) == 0) total += static_cast<double>(st.st_blocks) * 512.0;
  }
  return total;
}

// CPU seconds one thread has run, from its /proc schedstat file (nanoseconds: the stat file's
// clock ticks are too coarse for a download that runs a millisecond a second).
double CpuOfThread(const std::string& taskFolder) {
  std::FILE* f = std::fopen((taskFolder + "/schedstat").c_str(), "r");
  if (!f) return 0;
  unsigned long long ns = 0;
  const int got = std::fscanf(f, "%llu", &ns);
  std::fclose(f);
  return got == 1 ? static_cast<double>(ns) * 1e-9 : 0;
}

// CPU seconds the process's threads have used so far; without its main thread when asked.
// The program's child runs the headless loop, whose virtual clock fires its timers whenever
// it idles: its main thread's cost is that test loop's, not the product's (the Windows message
// loop sleeps until the next message), so only the transfer's threads are counted for it.
double CpuOf(pid_t pid, bool withoutMainThread) {
  double total = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(tasks, error)) {
    if (withoutMainThread && entry.path().filename() == std::to_string(pid)) continue;
    total += CpuOfThread(entry.path().string());
  }
  return total;
}

// Starts `command`; after `warm` seconds (the start, the resolution) measures for `seconds`:
// its CPU and each download's bytes in that time. Then kills it.
Run RunFor(const std::vector<std::string>& command, double warm, double seconds,
           const std::string& folder, const std::vector<std::string>& ids) {
  const bool ours = command.size() > 1 && command[1] == "--job";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const pid_t pid = Spawn(command);
  std::this_thread::sleep_for(std::chrono::duration<double>(warm));
  const double cpu0 = CpuOf(pid, ours);
  std::vector<double> bytes0;
  for (const std::string& id : ids) bytes0.push_back(BytesOnDisk(folder, id));
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  Run run;
  run.cpu = CpuOf(pid, ours) - cpu0;
  for (std::size_t i = 0; i < ids.size(); ++i)
    run.bytes.push_back(BytesOnDisk(folder, ids[i]) - bytes0[i]);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  std::filesystem::remove_all(folder);
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 4 && std::strcmp(argv[1], "--job") == 0) return RunJobs(argc, argv);
  const double seconds = argc > 1 ? std::atof(argv[1]) : 20;
  const int onlyDownloads = argc > 2 ? std::atoi(argv[2]) : 0;
  const double onlyLimit = argc > 3 ? std::atof(argv[3]) : 0;
  const std::string base = "/tmp/qlm-bench-limit-" + std::to_string(getpid()) + "/";
  qlm::CreateFolders(base);
  // Five streams larger than 40 MiB/s for the whole run could fill.
  std::string catalogue;
  for (int i = 1; i <= 5; ++i)
    catalogue += "[lim0" + std::to_string(i) + "]\nTitle=lim0" + std::to_string(i) +
                 "\nStreams=18:video/mp4:" + std::to_string(std::int64_t{4} << 30) + "\n";
  qlm::WriteFileAtomic(base + "catalogue.ini", catalogue);
  const auto parsed = qlm::videoservice::Catalogue::Parse(catalogue);
  ServiceProcess service(QLM_VIDEOSERVICE, base + "catalogue.ini");
  if (service.Authority().empty()) {
    std::fprintf(stderr, "the video service did not start (%s)\n", QLM_VIDEOSERVICE);
    return 1;
  }
  auto streamUrl = [&](const std::string& id) {
    for (const auto& v : parsed.Videos())
      if (v.id == id)
        return qlm::videoservice::StreamUrl(service.Authority(), v, v.streams[0]) +
               "&signature=" + qlm::videoservice::StreamSignature(v, 18);
    return std::string();
  };
  const std::string folder = base + "run/";
  auto job = [&](std::int64_t limit, const std::vector<std::string>& ids) {
    std::vector<std::string> c = {argv[0], "--job", folder, service.Authority(),
                                  std::to_string(limit)};
    c.insert(c.end(), ids.begin(), ids.end());
    return c;
  };
  // aria2c: one download per stream (a list of addresses on its command line would be
  // mirrors of one), from an input file.
  auto aria = [&](std::int64_t limit, const std::vector<std::string>& ids) {
    std::string input;
    for (const std::string& id : ids) input += streamUrl(id) + "\n  out=aria-" + id + ".bin\n";
    qlm::WriteFileAtomic(base + "aria-input.txt", input);
    return std::vector<std::string>{"aria2c",
                                    "-q",
                                    "-x",
                                    "4",
                                    "-s",
                                    "4",
                                    "-k",
                                    "1M",
                                    "-j",
                                    std::to_string(ids.size()),
                                    "--file-allocation=none",
                                    "--disk-cache=0",
                                    "--allow-overwrite=true",
                                    "--auto-file-renaming=false",
                                    "--max-overall-download-limit=" + std::to_string(limit),
                                    "-d",
                                    folder,
                                    "-i",
                                    base + "aria-input.txt"};
  };
  std::printf("speed limit, %.0f s a run, 4 connections a download (unpaced loopback)\n", seconds);
  std::printf("%9s %3s | %-34s | %-34s\n", "limit", "n", "program: total, worst share, CPU/MiB",
              "aria2c: total, worst share, CPU/MiB");
  bool within = true;
  for (const int n : {1, 3, 5}) {
    if (onlyDownloads > 0 && n != onlyDownloads) continue;
    std::vector<std::string> ids;
    for (int i = 1; i <= n; ++i) ids.push_back("lim0" + std::to_string(i));
    // The program unlimited, for its CPU per MiB (two seconds fill the disk fast enough).
    const Run free = RunFor(job(0, ids), 1, 2, folder, ids);
    const double freeCpuPerMiB = free.cpu / (free.Total() / kMiB);
    for (const double limitMiB : {1.0, 8.0, 40.0}) {
      if (onlyLimit > 0 && limitMiB != onlyLimit) continue;
      const auto limit = static_cast<std::int64_t>(limitMiB * kMiB);
      const Run ours = RunFor(job(limit, ids), 2, seconds, folder, ids);
      const Run theirs = RunFor(aria(limit, ids), 2, seconds, folder, ids);
      auto line = [&](const Run& r) {
        const double total = r.Total() / seconds / kMiB;
        double worst = 1;
        for (double b : r.bytes) {
          const double share = b / seconds / kMiB / (limitMiB / n);
          if (std::abs(share - 1) > std::abs(worst - 1)) worst = share;
        }
        char text[96];
        std::snprintf(text, sizeof text, "%6.2f MiB/s (%+5.1f %%), %4.2f, %.4f s", total,
                      (total / limitMiB - 1) * 100, worst, r.cpu / (r.Total() / kMiB));
        return std::make_pair(std::string(text), std::make_pair(total / limitMiB, worst));
      };
      const auto [oursText, oursFigures] = line(ours);
      const auto [theirsText, theirsFigures] = line(theirs);
      std::printf("%5.0f MiB/s %3d | %-34s | %-34s\n", limitMiB, n, oursText.c_str(),
                  theirsText.c_str());
      const bool ok = std::abs(oursFigures.first - 1) <= 0.05 &&
                      std::abs(oursFigures.second - 1) <= 0.20 &&
                      ours.cpu / (ours.Total() / kMiB) <= freeCpuPerMiB;
      within = within && ok;
    }
    std::printf("%15s | unlimited: %.4f s CPU/MiB\n", "", freeCpuPerMiB);
  }
  std::filesystem::remove_all(base);
  std::printf(within ? "every run within its bounds\n" : "a run outside its bounds\n");
  return 0;
}
