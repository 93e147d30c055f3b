// videoservice [--port N] [--catalogue FILE] [--files DIR] [--log]: the local video service for
// the demo and tests (--files serves DIR's files at /files/<name>; --log prints every request:
// method, path, Range, status, and whether it came through the HTTP or the SOCKS 5 proxy role;
// and, each second a video's stream is sent, "sent ID bytes=N ms=T": its bytes so far and the
// service's clock).
// videoservice [--catalogue FILE] --stream ID ITAG: writes that stream's bytes to stdout, to
// compare a download with.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <utility>

#include "base/files.h"
#include "base/ini_file.h"
#include "base/text.h"
#include "catalogue.h"
#include "video_service.h"

int main(int argc, char** argv) {
  std::uint16_t port = 0;
  bool log = false;
  std::string streamId;
  std::string filesFolder;
  int streamItag = 0;
  qlm::videoservice::Catalogue catalogue = qlm::videoservice::Catalogue::Sample();
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--log")) {
      log = true;
    } else if (!std::strcmp(argv[i], "--stream") && i + 2 < argc) {
      streamId = argv[++i];
      streamItag = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--files") && i + 1 < argc) {
      filesFolder = argv[++i];
    } else if (!std::strcmp(argv[i], "--port") && i + 1 < argc) {
      port = static_cast<std::uint16_t>(std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--catalogue") && i + 1 < argc) {
      const auto bytes = qlm::ReadFileBytes(argv[++i]);
      if (!bytes) {
        std::fprintf(stderr, "videoservice: cannot read %s\n", argv[i]);
        return 2;
      }
      catalogue = qlm::videoservice::Catalogue::Parse(
          qlm::DecodeBytes(*bytes, qlm::TextEncoding::Utf8).text);
    } else {
      std::fprintf(stderr,
                   "usage: videoservice [--port N] [--catalogue FILE] [--files DIR] [--log]\n"
                   "       videoservice [--catalogue FILE] --stream ID ITAG\n");
      return 2;
    }
  }
  if (!streamId.empty()) {
    const qlm::videoservice::Video* v = catalogue.Find(streamId);
    if (!v) return 1;
    for (const auto& s : v->streams) {
      if (s.itag != streamItag) continue;
      const std::uint32_t seed = qlm::videoservice::StreamSeed(*v, s.itag);
      std::string buffer(1 << 16, '\0');
      for (std::int64_t at = 0; at < s.size; at += static_cast<std::int64_t>(buffer.size())) {
        const auto n = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(buffer.size()), s.size - at));
        qlm::videoservice::FillStream(seed, at, buffer.data(), n);
        std::fwrite(buffer.data(), 1, n, stdout);
      }
      return 0;
    }
    return 1;
  }
  qlm::videoservice::VideoService service(std::move(catalogue));
  if (!filesFolder.empty()) service.ServeFilesFrom(filesFolder);
  if (!service.Start(port)) {
    std::fprintf(stderr, "videoservice: cannot listen on 127.0.0.1:%u\n", port);
    return 1;
  }
  std::printf("listening on 127.0.0.1:%u\n", service.Port());
  std::fflush(stdout);
  const auto began = std::chrono::steady_clock::now();
  auto lastSent = began;
  std::map<std::string, std::int64_t> sentPrinted;
  for (std::size_t printed = 0;; std::this_thread::sleep_for(std::chrono::milliseconds(200))) {
    if (!log) continue;
    if (const auto now = std::chrono::steady_clock::now();
        now - lastSent >= std::chrono::seconds(1)) {
      lastSent = now;
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - began).count();
      for (const auto& [video, bytes] : service.StreamBytesSent())
        if (std::exchange(sentPrinted[video], bytes) != bytes)
          std::printf("sent %s bytes=%lld ms=%lld\n", video.c_str(), static_cast<long long>(bytes),
                      static_cast<long long>(ms));
    }
    const auto requests = service.Log();
    for (; printed < requests.size(); ++printed) {
      const auto& r = requests[printed];
      const auto range = r.headers.find("range");
      std::printf("%s %s range=%s status=%d via=%s\n", r.method.c_str(), r.path.c_str(),
                  range == r.headers.end() ? "-" : range->second.c_str(), r.status,
                  r.viaHttpProxy ? "http"
                  : r.viaSocks   ? "socks"
                                 : "-");
    }
    std::fflush(stdout);
  }
}
