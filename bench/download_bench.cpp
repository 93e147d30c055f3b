// One large stream from the local video service on loopback: the download job against the
// curl program in the same run (throughput, CPU seconds per GiB, peak memory), then five
// parallel downloads. Size in MiB as the first argument (default 1024).
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/files.h"
#include "engine/download_manager.h"
#include "engine/thumbnail_cache.h"
#include "pages.h"
#include "platform/ui_loop.h"
#include "shell/service_hosts.h"
#include "video_service.h"

namespace {

double CpuSeconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long PeakKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  using Clock = std::chrono::steady_clock;
  const long mib = argc > 1 ? std::atol(argv[1]) : 1024;
  const long parallelMib = argc > 2 ? std::atol(argv[2]) : 200;
  const std::int64_t size = static_cast<std::int64_t>(mib) << 20;
  std::string catalogue = "[big01]\nTitle=Big\nStreams=18:video/mp4:" + std::to_string(size) + "\n";
  for (int i = 1; i <= 5; ++i)
    catalogue += "[par0" + std::to_string(i) + "]\nTitle=Par\nStreams=18:video/mp4:" +
                 std::to_string(static_cast<std::int64_t>(parallelMib) << 20) + "\n";
  qlm::videoservice::VideoService service(qlm::videoservice::Catalogue::Parse(catalogue));
  if (!service.Start(0)) return 1;
  qlm::SetServiceHosts(service.Authority(), service.Authority());
  const std::string folder = "/tmp/qlm-bench-download/";
  qlm::CreateFolders(folder);
  qlm::SetThumbnailBasePath(folder);
  qlm::platform::Application app;

  const long memBefore = PeakKiB();
  // The job and curl take turns, three times, and each keeps its best run: the first writer of a
  // gigabyte pays for the page cache's warming, whichever it is.
  auto runJob = [&](double& seconds, double& transfer, double& cpu) {
    qlm::TDownloadManager manager;
    manager.DefaultFolder = folder;
    manager.DataFolder = folder;
    qlm::TJobInfo info;
    info.Url = "http://" + service.Authority() + "/watch?v=big01";
    const double cpu0 = CpuSeconds(RUSAGE_SELF);
    const auto t0 = Clock::now();
    manager.AddJob(info, true);
    qlm::TDownJob& job = *manager.GetJob(0);
    // The transfer's own time starts when resolution, thumbnail and probe are done.
    std::optional<Clock::time_point> transferStart;
    qlm::platform::RunModalLoop([&] {
      if (!transferStart && job.Status() == qlm::jsDownloading) transferStart = Clock::now();
      return job.Status() == qlm::jsCompleted || job.Status() == qlm::jsFailed;
    });
    seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    transfer = std::chrono::duration<double>(Clock::now() - transferStart.value_or(t0)).count();
    cpu = CpuSeconds(RUSAGE_SELF) - cpu0;
    if (job.Status() != qlm::jsCompleted) {
      std::printf("job failed: %s\n", job.ErrorText().c_str());
      return false;
    }
    qlm::RemoveFile(job.Info().FileName);
    return true;
  };
  const std::string url =
      qlm::videoservice::StreamUrl(service.Authority(), *service.Videos().Find("big01"),
                                   service.Videos().Find("big01")->streams[0]) +
      "&signature=" + qlm::videoservice::StreamSignature(*service.Videos().Find("big01"), 18);
  auto runCurl = [&](double& seconds, double& cpu) {
    const double childCpu0 = CpuSeconds(RUSAGE_CHILDREN);
    const auto t1 = Clock::now();
    const std::string cmd = "curl -s -o " + folder + "curl.bin '" + url + "'";
    if (std::system(cmd.c_str()) != 0) return false;
    seconds = std::chrono::duration<double>(Clock::now() - t1).count();
    cpu = CpuSeconds(RUSAGE_CHILDREN) - childCpu0;
    qlm::RemoveFile(folder + "curl.bin");
    return true;
  };
  double jobSeconds = 1e9, jobTransfer = 1e9, jobCpu = 0, curlSeconds = 1e9, curlCpu = 0;
  for (int round = 0; round < 3; ++round) {
    double seconds = 0, transfer = 0, cpu = 0;
    if (!runJob(seconds, transfer, cpu)) return 2;
    if (seconds < jobSeconds) jobSeconds = seconds, jobCpu = cpu;
    jobTransfer = std::min(jobTransfer, transfer);
    if (!runCurl(seconds, cpu)) return 3;
    if (seconds < curlSeconds) curlSeconds = seconds, curlCpu = cpu;
  }
  const long memJob = PeakKiB();

  double parSeconds = 0;
  {
    qlm::TDownloadManager manager;
    manager.DefaultFolder = folder;
    manager.DataFolder = folder;
    const auto t2 = Clock::now();
    for (int i = 1; i <= 5; ++i) {
      qlm::TJobInfo info;
      info.Url = "http://" + service.Authority() + "/watch?v=par0" + std::to_string(i);
      manager.AddJob(info, true);
    }
    qlm::platform::RunModalLoop([&] {
      for (int i = 0; i < manager.JobCount(); ++i)
        if (manager.GetJob(i)->Status() != qlm::jsCompleted &&
            manager.GetJob(i)->Status() != qlm::jsFailed)
          return false;
      return true;
    });
    parSeconds = std::chrono::duration<double>(Clock::now() - t2).count();
    for (int i = 0; i < manager.JobCount(); ++i)
      qlm::RemoveFile(manager.GetJob(i)->Info().FileName);
  }
  const long memPar = PeakKiB();

  const double gib = static_cast<double>(size) / (1 << 30);
  std::printf("one %ld MiB stream\n", mib);
  std::printf("  job : %7.1f MiB/s, %.2f CPU s/GiB (this process, server included)\n",
              mib / jobSeconds, jobCpu / gib);
  std::printf("  curl: %7.1f MiB/s, %.2f CPU s/GiB (curl process only)\n", mib / curlSeconds,
              curlCpu / gib);
  std::printf("  ratio job/curl throughput: %.2f (transfer phase alone: %.2f)\n",
              curlSeconds / jobSeconds, curlSeconds / jobTransfer);
  std::printf("  peak memory: %ld KiB before, %ld KiB after the job\n", memBefore, memJob);
  std::printf("five parallel %ld MiB streams: %.1f MiB/s total, peak memory %ld KiB\n", parallelMib,
              5.0 * parallelMib / parSeconds, memPar);
  return 0;
}
