// One resolution round trip (video entry + thumbnail + video info) against the local video
// service, next to the curl program fetching the same three addresses, in the same run.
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
  const std::string cmd = "curl -s -o /dev/null -o /dev/null -o /dev/null " + urls;
  t0 = Clock::now();
  for (int i = 0; i < rounds; ++i)
    if (std::system(cmd.c_str()) != 0) return 3;
  const double curl = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / rounds;

  qlm::ClearThumbnailCache();
  std::printf("resolution round trip (entry + thumbnail + video info, parsed): %.2f ms\n", ours);
  std::printf("curl program fetching the same three addresses:               %.2f ms\n", curl);
  return 0;
}
