// One resolution round trip (video entry + thumbnail + video info, parsed) against the local
// video service, next to the curl program fetching the same three addresses. Both sides do the
// same work: a fresh connection per request (the service closes each one), the thumbnail
// written to a file, the other answers kept in memory or thrown away. The service runs in a
// process of its own. Each round runs 20 trips of ours, then one curl process fetching the
// three addresses 20 times over, then curl started with nothing to fetch (its start-up, taken
// out); rounds interleave after a warm-up round, and the medians are reported.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/files.h"
#include "engine/job_resolution.h"
#include "engine/requests.h"
#include "engine/thumbnail_cache.h"
#include "net/http_client.h"
#include "platform/shell_services.h"
#include "service_process.h"
#include "shell/service_hosts.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double MillisecondsOf(const std::string& command) {
  const auto t = Clock::now();
  if (std::system(command.c_str()) != 0) return -1;
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

}  // namespace

int main() {
  ServiceProcess service(QLM_VIDEOSERVICE, "");
  if (service.Authority().empty()) return 1;
  qlm::SetServiceHosts(service.Authority(), service.Authority());
  const std::string folder = "/tmp/qlm-bench-resolve-" + std::to_string(getpid()) + "/";
  qlm::CreateFolders(folder);
  qlm::SetThumbnailBasePath(folder);
  const std::string id = "qlmDemo0001";
  constexpr int kTrips = 20, kRounds = 7;

  // Ours: 20 trips, each with a client of its own and the thumbnail saved to a file.
  auto ours = [&]() -> double {
    const auto t = Clock::now();
    for (int i = 0; i < kTrips; ++i) {
      qlm::TResolveWork work;
      work.VideoId = id;
      qlm::net::HttpClient client;
      qlm::FetchVideoEntry(work, client);
      work.ThumbnailFile = qlm::DownloadThumbnail(work.ThumbnailUrl, work.ProxyInfo);
      qlm::FetchStreams(work, client);
      if (!work.Current() || work.ThumbnailFile.empty()) return -1;
      qlm::RemoveFile(work.ThumbnailFile);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count() / kTrips;
  };
  // curl: the entry and the video info to /dev/null, the thumbnail to a file, 20 times over in
  // one process (a connection per request: the service closes each).
  const std::string thumb = folder + "curl-thumb.jpg";
  std::string trips;
  for (int i = 0; i < kTrips; ++i)
    trips += " -o /dev/null '" + qlm::VideoEntryUrl(id) + "' -o '" + thumb + "' 'http://" +
             service.Authority() + "/vi/" + id + "/default.jpg' -o /dev/null '" +
             qlm::VideoInfoUrl(id) + "'";
  const std::string curlAll = "curl -sf" + trips, curlEmpty = "curl --version > /dev/null";

  std::vector<double> oursMs, curlMs;
  for (int r = -1; r < kRounds; ++r) {  // round -1 warms up
    const double a = ours(), all = MillisecondsOf(curlAll), empty = MillisecondsOf(curlEmpty);
    if (a < 0 || all < 0 || empty < 0) return 2;
    if (r < 0) continue;
    oursMs.push_back(a);
    curlMs.push_back((all - empty) / kTrips);
  }
  qlm::ClearThumbnailCache();
  qlm::platform::DeleteTreeSilently(folder);
  std::printf("resolution round trip (entry + thumbnail + video info, parsed): %.2f ms\n",
              Median(oursMs));
  std::printf("curl program, the same three addresses and writes:             %.2f ms\n",
              Median(curlMs));
  std::printf("(medians of %d interleaved rounds of %d trips, service in its own process)\n",
              kRounds, kTrips);
  return 0;
}
