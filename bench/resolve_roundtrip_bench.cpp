// One resolution round trip (video entry + thumbnail + video info, parsed) against the local
// video service, next to the curl program fetching the same three addresses: one curl process
// fetches them 20 times over, its start-up (the same program started with nothing to fetch)
// is taken out, and the rest is divided by 20, so both sides count the requests alone.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/job_resolution.h"
#include "net/http_client.h"
#include "engine/requests.h"
#include "engine/thumbnail_cache.h"
#include "shell/service_hosts.h"
#include "video_service.h"

int main() {
  using Clock = std::chrono::steady_clock;
  qlm::videoservice::VideoService service(qlm::videoservice::Catalogue::Sample());
  if (!service.Start(0)) return 1;
  qlm::SetServiceHosts(service.Authority(), service.Authority());
  qlm::SetThumbnailBasePath("/tmp/qlm-bench-thumbs");
  const std::string id = "qlmDemo0001";
  const int rounds = 50;

  auto t0 = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    qlm::TResolveWork work;
    work.VideoId = id;
    qlm::net::HttpClient client;
    qlm::FetchVideoEntry(work, client);
    work.ThumbnailFile = qlm::DownloadThumbnail(work.ThumbnailUrl, work.ProxyInfo);
    qlm::FetchStreams(work, client);
    if (!work.Current() || work.ThumbnailFile.empty()) return 2;
  }
  const double ours = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / rounds;

  const std::string urls = "'" + qlm::VideoEntryUrl(id) + "' 'http://" + service.Authority() +
                           "/vi/" + id + "/default.jpg' '" + qlm::VideoInfoUrl(id) + "'";
  auto perRun = [&](const std::string& cmd) {
    const auto t = Clock::now();
    for (int i = 0; i < rounds; ++i)
      if (std::system(cmd.c_str()) != 0) return -1.0;
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count() / rounds;
  };
  constexpr int kTrips = 20;
  std::string many;
  for (int i = 0; i < kTrips; ++i) many += " -o /dev/null -o /dev/null -o /dev/null " + urls;
  const double curlAll = perRun("curl -sf" + many);
  const double curlEmpty = perRun("curl --version > /dev/null");
  if (curlAll < 0 || curlEmpty < 0) return 3;
  const double curl = (curlAll - curlEmpty) / kTrips;
  qlm::ClearThumbnailCache();
  std::printf("resolution round trip (entry + thumbnail + video info, parsed): %.2f ms\n", ours);
  std::printf(
      "curl program, the same three addresses in one process:        %.2f ms "
      "((%.2f ms for 20 - %.2f ms start-up) / 20)\n",
      curl, curlAll, curlEmpty);
  return 0;
}
