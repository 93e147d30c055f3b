// Downloads from the local video service on loopback, side by side with the curl program and
// wget. The service runs as a process of its own, so it shares neither threads nor CPU
// accounting with any client; every client is a process of its own too (the job runs in a
// child of this program), measured by wait4: wall time, CPU time, peak resident memory.
//
// Rounds take job, curl and wget in turn, each round starting with the next of them (no tool
// always runs first or last); each round's ratio is taken within the round and the median over
// the rounds is reported. Every file is compared, byte for byte, with the bytes the service
// generates for the stream: a fast wrong answer proves nothing. The job's child reports when
// each download's resolution ended, so its transfer is timed apart from the resolution (curl
// and wget are handed the stream's address and only transfer). Then five parallel downloads (five
// jobs in one program against five curl and five wget processes), and the job's peak memory at 100
// MiB and at the large size (flat memory means the same figure).
//
// Then the cost of the state file a transfer keeps (replaced about every second, after the
// data is flushed to disk): the same stream through the downloader with and without it,
// alternating rounds. Last, a stream paced at 8 MiB/s per connection (as video services pace
// them): the job with 1, 2, 4 and 8 connections against curl (one) and aria2c (-x N -s N
// -k 1M), and five paced jobs at once within the 16-connection total against five aria2c
// with the same total.
//
//   download_bench [MiB = 1024] [parallel MiB = 200] [rounds = 5]
//   download_bench --job FOLDER AUTHORITY ID...   (the child: downloads the videos, exit 0
//                                                  when every one completed)
//   download_bench --downloader URL FILE [STATE]  (the child: the stream downloader alone)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/files.h"
#include "bench_engine.h"
#include "service_process.h"
#include "engine/download_manager.h"
#include "engine/thumbnail_cache.h"
#include "net/multipart_downloader.h"
#include "catalogue.h"
#include "pages.h"
#include "platform/file_system.h"
#include "platform/shell_services.h"
#include "platform/ui_loop.h"
#include "platform/writable_file.h"
#include "shell/service_hosts.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Usage {
  double wall = 0;   // seconds
  double cpu = 0;    // user + system seconds, all processes
  long peakKiB = 0;  // the largest process
  bool ok = true;
};

double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// Runs the commands at the same time and waits for all of them.
Usage RunAll(const std::vector<std::vector<std::string>>& commands) {
  Usage u;
  const auto start = Clock::now();
  std::vector<pid_t> pids;
  for (const auto& c : commands) pids.push_back(Spawn(c));
  for (const pid_t pid : pids) {
    int status = 0;
    rusage r{};
    if (wait4(pid, &status, 0, &r) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      u.ok = false;
    u.cpu += Seconds(r.ru_utime) + Seconds(r.ru_stime);
    u.peakKiB = std::max(u.peakKiB, r.ru_maxrss);
  }
  u.wall = std::chrono::duration<double>(Clock::now() - start).count();
  return u;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty()      ? 0
         : v.size() % 2 ? v[v.size() / 2]
                        : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The child: five (or one) download jobs of this program, to the end.
int RunJobs(int argc, char** argv) {
  BenchEngine engine(argv[2], argv[3]);
  qlm::TDownloadManager& manager = engine.manager;
  if (const char* parts = std::getenv("QLM_BENCH_CONNECTIONS"))
    manager.ConnectionsPerDownload = std::atoi(parts);
  for (int i = 4; i < argc; ++i) engine.Add(argv[i]);
  auto ended = [&](const qlm::TDownJob& j) {
    return j.Status() == qlm::jsCompleted || j.Status() == qlm::jsFailed;
  };
  // When the last resolution ended (the first job to transfer marks the rest still resolving
  // too: they resolve side by side).
  const auto started = Clock::now();
  auto resolved = started;
  manager.OnJobStatus = [&](qlm::TDownJob& j) {
    if (j.Status() == qlm::jsDownloading) resolved = std::max(resolved, Clock::now());
  };
  qlm::platform::RunModalLoop([&] {
    for (int i = 0; i < manager.JobCount(); ++i)
      if (!ended(*manager.GetJob(i))) return false;
    return true;
  });
  if (const char* times = std::getenv("QLM_BENCH_TIMES")) {
    std::ofstream out(times);
    out << std::chrono::duration<double>(resolved - started).count() << " "
        << std::chrono::duration<double>(Clock::now() - resolved).count() << "\n";
  }
  for (int i = 0; i < manager.JobCount(); ++i)
    if (manager.GetJob(i)->Status() != qlm::jsCompleted) {
      std::fprintf(stderr, "job failed: %s\n", manager.GetJob(i)->ErrorText().c_str());
      return 1;
    }
  return 0;
}

// The child: the stream downloader alone, with or without a state file.
int RunDownloader(int argc, char** argv) {
  qlm::platform::Application app;
  qlm::net::MultipartHttpDownloader dl;
  dl.URL = argv[2];
  dl.StateFileName = argc > 4 ? argv[4] : "";
  dl.FileStream = std::make_unique<qlm::platform::WritableFile>();
  if (!dl.FileStream->Open(argv[3], qlm::platform::WritableFile::Mode::Truncate)) return 1;
  bool done = false, completed = false;
  dl.OnRequestDone = [&](qlm::net::DownloadEnd end, int, const std::string&) {
    done = true;
    completed = end == qlm::net::DownloadEnd::Completed;
  };
  if (!dl.Start()) return 1;
  qlm::platform::RunModalLoop([&] { return done; });
  return completed ? 0 : 1;
}

// The file at `path` holds exactly the bytes the service generates for the video's first
// stream.
bool SameAsStream(const std::string& path, const qlm::videoservice::Video& video) {
  const qlm::videoservice::CatalogueStream& stream = video.streams[0];
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::uint32_t seed = qlm::videoservice::StreamSeed(video, stream.itag);
  std::vector<char> got(1 << 20), want(1 << 20);
  std::int64_t at = 0;
  while (at < stream.size) {
    const auto n = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(got.size()), stream.size - at));
    if (!in.read(got.data(), static_cast<std::streamsize>(n))) return false;
    qlm::videoservice::FillStream(seed, at, want.data(), n);
    if (std::memcmp(got.data(), want.data(), n) != 0) return false;
    at += static_cast<std::int64_t>(n);
  }
  return in.peek() == std::char_traits<char>::eof();  // and nothing more
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 4 && std::strcmp(argv[1], "--job") == 0) return RunJobs(argc, argv);
  if (argc > 3 && std::strcmp(argv[1], "--downloader") == 0) return RunDownloader(argc, argv);
  const long mib = argc > 1 ? std::atol(argv[1]) : 1024;
  const long parallelMib = argc > 2 ? std::atol(argv[2]) : 200;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
  const std::string folder = "/tmp/qlm-bench-download-" + std::to_string(getpid()) + "/";
  qlm::CreateFolders(folder);

  // big01 (the large size), small01 (100 MiB), par01..par05 (the parallel size).
  std::string catalogue;
  auto add = [&](const std::string& id, long sizeMib) {
    catalogue += "[" + id + "]\nTitle=" + id + "\nStreams=18:video/mp4:" +
                 std::to_string(static_cast<std::int64_t>(sizeMib) << 20) + "\n";
  };
  add("big01", mib);
  add("small01", 100);
  for (int i = 1; i <= 5; ++i) add("par0" + std::to_string(i), parallelMib);
  const long pacedMib = 64;
  for (int i = 1; i <= 5; ++i) {
    add("paced0" + std::to_string(i), pacedMib);
    catalogue += "Throttle=" + std::to_string(8 << 20) + "\n";
  }
  qlm::WriteFileAtomic(folder + "catalogue.ini", catalogue);
  // The same records the service reads (stream addresses carry their signatures).
  const auto parsed = qlm::videoservice::Catalogue::Parse(catalogue);
  const std::vector<qlm::videoservice::Video>& videos = parsed.Videos();
  ServiceProcess service(QLM_VIDEOSERVICE, folder + "catalogue.ini");
  if (service.Authority().empty()) {
    std::fprintf(stderr, "the video service did not start (%s)\n", QLM_VIDEOSERVICE);
    return 1;
  }
  auto streamUrl = [&](const std::string& id) {
    for (const auto& v : videos)
      if (v.id == id)
        return qlm::videoservice::StreamUrl(service.Authority(), v, v.streams[0]) +
               "&signature=" + qlm::videoservice::StreamSignature(v, 18);
    return std::string();
  };
  auto job = [&](const std::vector<std::string>& ids) {
    std::vector<std::string> c = {argv[0], "--job", folder, service.Authority()};
    c.insert(c.end(), ids.begin(), ids.end());
    return std::vector<std::vector<std::string>>{c};
  };
  auto tool = [&](const std::string& name, const std::vector<std::string>& ids) {
    std::vector<std::vector<std::string>> cs;
    for (const std::string& id : ids) {
      const std::string out = folder + name + "-" + id + ".bin";
      if (name == "curl")
        cs.push_back({"curl", "-sf", "-o", out, streamUrl(id)});
      else
        cs.push_back({"wget", "-q", "-O", out, streamUrl(id)});
    }
    return cs;
  };
  // Every file must be the service's stream, byte for byte.
  auto whole = [&](const std::string& prefix, const std::vector<std::string>& ids) {
    for (const std::string& id : ids) {
      const qlm::videoservice::Video* video = nullptr;
      for (const auto& v : videos)
        if (v.id == id) video = &v;
      const std::string ext = std::string(prefix) == "job-" ? ".mp4" : ".bin";
      if (!video || !SameAsStream(folder + prefix + id + ext, *video)) {
        std::fprintf(stderr, "%s%s%s is not the service's stream\n", prefix.c_str(), id.c_str(),
                     ext.c_str());
        return false;
      }
    }
    return true;
  };
  auto clean = [&] {
    for (const char* prefix : {"job-", "curl-", "wget-"})
      for (const auto& v : videos) {
        qlm::RemoveFile(folder + prefix + v.id + ".mp4");
        qlm::RemoveFile(folder + prefix + v.id + ".bin");
      }
  };
  bool failed = false;
  struct Series {
    std::vector<double> jobOverCurl, jobOverWget, cpuJobOverCurl, transferOverCurl;
    Usage job, curl, wget;                           // the last round's figures
    double resolveSeconds = 0, transferSeconds = 0;  // the job's, last round
  };
  const std::string timesFile = folder + "job-times.txt";
  setenv("QLM_BENCH_TIMES", timesFile.c_str(), 1);
  auto measure = [&](const std::vector<std::string>& ids) {
    Series s;
    for (int r = 0; r < rounds; ++r) {
      for (int k = 0; k < 3; ++k) {
        switch ((r + k) % 3) {
          case 0:
            s.job = RunAll(job(ids));
            s.job.ok = s.job.ok && whole("job-", ids);
            if (std::ifstream in(timesFile); !(in >> s.resolveSeconds >> s.transferSeconds))
              s.job.ok = false;
            break;
          case 1:
            s.curl = RunAll(tool("curl", ids));
            s.curl.ok = s.curl.ok && whole("curl-", ids);
            break;
          default:
            s.wget = RunAll(tool("wget", ids));
            s.wget.ok = s.wget.ok && whole("wget-", ids);
            break;
        }
        clean();
      }
      if (!s.job.ok || !s.curl.ok || !s.wget.ok) {
        std::fprintf(stderr, "a download failed (job %d, curl %d, wget %d)\n", s.job.ok, s.curl.ok,
                     s.wget.ok);
        failed = true;
        return s;
      }
      s.jobOverCurl.push_back(s.curl.wall / s.job.wall);
      // Both sides with their process start, the job without its resolution.
      s.transferOverCurl.push_back(s.curl.wall / (s.job.wall - s.resolveSeconds));
      s.jobOverWget.push_back(s.wget.wall / s.job.wall);
      s.cpuJobOverCurl.push_back(s.job.cpu / s.curl.cpu);
    }
    return s;
  };
  auto report = [&](const char* title, long totalMib, const Series& s) {
    const double gib = static_cast<double>(totalMib) / 1024.0;
    std::printf("%s (%d rounds, last round's figures, medians of per-round ratios)\n", title,
                rounds);
    std::printf("  job : %7.1f MiB/s  %5.2f CPU s/GiB  peak %6ld KiB\n", totalMib / s.job.wall,
                s.job.cpu / gib, s.job.peakKiB);
    std::printf("  curl: %7.1f MiB/s  %5.2f CPU s/GiB  peak %6ld KiB\n", totalMib / s.curl.wall,
                s.curl.cpu / gib, s.curl.peakKiB);
    std::printf("  wget: %7.1f MiB/s  %5.2f CPU s/GiB  peak %6ld KiB\n", totalMib / s.wget.wall,
                s.wget.cpu / gib, s.wget.peakKiB);
    std::printf("  job's resolution %.3f s, its transfer %.3f s (%7.1f MiB/s)\n", s.resolveSeconds,
                s.transferSeconds, totalMib / s.transferSeconds);
    std::printf(
        "  throughput job/curl %.2f (without the job's resolution %.2f), job/wget %.2f; CPU "
        "job/curl %.2f\n",
        Median(s.jobOverCurl), Median(s.transferOverCurl), Median(s.jobOverWget),
        Median(s.cpuJobOverCurl));
  };

  const Series one = measure({"big01"});
  if (failed) return 2;
  report(("one " + std::to_string(mib) + " MiB stream").c_str(), mib, one);
  const Series five = measure({"par01", "par02", "par03", "par04", "par05"});
  if (failed) return 2;
  report(("five parallel " + std::to_string(parallelMib) + " MiB streams").c_str(), 5 * parallelMib,
         five);
  const Usage small = RunAll(job({"small01"}));
  const bool smallWhole = small.ok && whole("job-", {"small01"});
  clean();
  if (!smallWhole) {
    std::fprintf(stderr, "the 100 MiB download failed\n");
    return 2;
  }
  std::printf("job peak memory: %ld KiB at 100 MiB, %ld KiB at %ld MiB\n", small.peakKiB,
              one.job.peakKiB, mib);

  // The state file's cost: with it / without it, alternating, ratios within a round.
  std::vector<double> speedRatio, cpuRatio;
  const std::string data = folder + "state-test.bin", state = data + ".Status";
  for (int r = 0; r < rounds; ++r) {
    const Usage with = RunAll({{argv[0], "--downloader", streamUrl("big01"), data, state}});
    const bool withWhole = SameAsStream(data, videos[0]);  // big01
    const Usage without = RunAll({{argv[0], "--downloader", streamUrl("big01"), data}});
    const bool withoutWhole = SameAsStream(data, videos[0]);
    if (!with.ok || !without.ok || !withWhole || !withoutWhole) {
      std::fprintf(stderr, "a downloader run failed\n");
      return 2;
    }
    speedRatio.push_back(without.wall / with.wall);
    cpuRatio.push_back(with.cpu / without.cpu);
  }
  qlm::RemoveFile(data);
  qlm::RemoveFile(state);
  // Paced streams: several connections against one, and against aria2c.
  auto aria = [&](int n, const std::vector<std::string>& ids) {
    std::vector<std::vector<std::string>> cs;
    for (const std::string& id : ids)
      cs.push_back({"aria2c", "-q", "-x", std::to_string(n), "-s", std::to_string(n), "-k", "1M",
                    "--allow-overwrite=true", "--auto-file-renaming=false", "-d", folder, "-o",
                    "aria-" + id + ".bin", streamUrl(id)});
    return cs;
  };
  auto timed = [&](const std::vector<std::vector<std::string>>& commands, const char* prefix,
                   const std::vector<std::string>& ids) {
    Usage u = RunAll(commands);
    u.ok = u.ok && whole(prefix, ids);
    clean();
    for (const std::string& id : ids) qlm::RemoveFile(folder + "aria-" + id + ".bin");
    return u;
  };
  const std::vector<std::string> onePaced{"paced01"};
  std::vector<double> over1[4], overAria[4], fiveOverAria;
  const int counts[4] = {1, 2, 4, 8};
  for (int r = 0; r < rounds; ++r) {
    double oneWall = 0;
    for (int k = 0; k < 4; ++k) {
      setenv("QLM_BENCH_CONNECTIONS", std::to_string(counts[k]).c_str(), 1);
      const Usage j = timed(job(onePaced), "job-", onePaced);
      const Usage a = timed(aria(counts[k], onePaced), "aria-", onePaced);
      if (!j.ok || !a.ok) {
        std::fprintf(stderr, "a paced download failed (job %d, aria2c %d)\n", j.ok, a.ok);
        return 2;
      }
      if (k == 0) oneWall = j.wall;
      over1[k].push_back(oneWall / j.wall);
      overAria[k].push_back(a.wall / j.wall);
    }
    // Five at once: the jobs share sixteen connections; five aria2c get three each (15).
    setenv("QLM_BENCH_CONNECTIONS", "4", 1);
    const std::vector<std::string> fivePaced{"paced01", "paced02", "paced03", "paced04", "paced05"};
    const Usage j = timed(job(fivePaced), "job-", fivePaced);
    const Usage a = timed(aria(3, fivePaced), "aria-", fivePaced);
    if (!j.ok || !a.ok) return 2;
    fiveOverAria.push_back(a.wall / j.wall);
  }
  const Usage curlPaced = timed(tool("curl", onePaced), "curl-", onePaced);
  std::printf("paced %ld MiB stream, 8 MiB/s per connection (%d rounds, medians):\n", pacedMib,
              rounds);
  for (int k = 0; k < 4; ++k)
    std::printf("  job with %d: %.2f x one connection, %.2f x aria2c -x %d\n", counts[k],
                Median(over1[k]), Median(overAria[k]), counts[k]);
  std::printf("  curl (one connection): %.1f MiB/s\n", pacedMib / curlPaced.wall);
  std::printf("  five paced jobs at once: %.2f x five aria2c -x 3\n", Median(fiveOverAria));
  // Not paced: splitting must not cost where it does not help.
  const std::vector<std::string> big{"big01"};
  std::vector<double> fourOverOne, cpuFourOverOne;
  for (int r = 0; r < rounds; ++r) {
    setenv("QLM_BENCH_CONNECTIONS", "1", 1);
    const Usage single = timed(job(big), "job-", big);
    setenv("QLM_BENCH_CONNECTIONS", "4", 1);
    const Usage four = timed(job(big), "job-", big);
    if (!single.ok || !four.ok) return 2;
    fourOverOne.push_back(single.wall / four.wall);
    cpuFourOverOne.push_back(four.cpu / single.cpu);
  }
  std::printf("not paced, %ld MiB: job with 4 connections %.2f x one (throughput), CPU %.2f x\n",
              mib, Median(fourOverOne), Median(cpuFourOverOne));
  std::printf(
      "state file every second (%ld MiB, %d rounds): speed with/without %.3f, CPU "
      "with/without %.3f\n",
      mib, rounds, Median(speedRatio), Median(cpuRatio));
  qlm::platform::DeleteTreeSilently(folder);
  return 0;
}
