// videoservice [--port N] [--catalogue FILE]: the local video service for the demo and tests.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "base/files.h"
#include "base/ini_file.h"
#include "base/text.h"
#include "catalogue.h"
#include "video_service.h"

int main(int argc, char** argv) {
  std::uint16_t port = 0;
  qlm::videoservice::Catalogue catalogue = qlm::videoservice::Catalogue::Sample();
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--port") && i + 1 < argc) {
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
      std::fprintf(stderr, "usage: videoservice [--port N] [--catalogue FILE]\n");
      return 2;
    }
  }
  qlm::videoservice::VideoService service(std::move(catalogue));
  if (!service.Start(port)) {
    std::fprintf(stderr, "videoservice: cannot listen on 127.0.0.1:%u\n", port);
    return 1;
  }
  std::printf("listening on 127.0.0.1:%u\n", service.Port());
  std::fflush(stdout);
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}
