// A test with the local video service running in-process on a free loopback port, and the
// program's host settings pointing at it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "catalogue.h"
#include "pages.h"
#include "shell/service_hosts.h"
#include "video_service.h"

namespace qlm::test {

// The catalogue the engine tests use.
inline constexpr const char* kTestCatalogue =
    "[plain01]\nTitle=Tom &amp;amp; Jerry\nDuration=212\nViews=1234567\n"
    "Streams=22:video/mp4:300000, 18:video/mp4:200000, 43:video/webm:150000\n"
    "[sigfirst1]\nTitle=Signature First\nLayout=sigfirst\nDuration=30\n"
    "Streams=18:video/mp4:1000, 22:video/mp4:2000, 43:video/webm:3000\n"
    "[missing1]\nTitle=Gone\nInfoStatus=404\nEntryStatus=404\n"
    "[slow01]\nTitle=Slow\nThrottle=20000\nStreams=18:video/mp4:2000000\n"
    "[slow02]\nTitle=Slow Too\nDuration=4000\nThrottle=20000\nStreams=22:video/mp4:2000000\n"
    "[norange1]\nTitle=No Range\nNoRange=1\nStreams=18:video/mp4:5000\n"
    "[hops01]\nTitle=Hops\nRedirects=2\nStreams=18:video/mp4:5000\n"
    "[drop01]\nTitle=Drop\nDropAfter=1000\nStreams=18:video/mp4:50000\n"
    "[steady01]\nTitle=Steady Stream\nThrottle=300000\nStreams=18:video/mp4:900000\n"
    "[nostreams1]\nTitle=No Streams\nStreams=\n"
    "[norange2]\nTitle=Steady Without Ranges\nNoRange=1\nThrottle=200000\n"
    "Streams=18:video/mp4:600000\n"
    "[slowinfo1]\nTitle=Slow Answer\nInfoDelay=60000\nStreams=18:video/mp4:5000\n"
    "[careless1]\nTitle=Careless Server\nIgnoreIfRange=1\nThrottle=300000\n"
    "Streams=18:video/mp4:900000\n"
    "[late01]\nTitle=Late Stream\nStreamDelay=1500\nThrottle=400000\n"
    "Streams=18:video/mp4:600000\n"
    "[evil01]\nTitle=Hostile Name\nFileName=evil01.exe\nStreams=18:video/mp4:4000\n"
    "[twin01]\nTitle=Twin One\nFileName=twin.mp4\nStreams=18:video/mp4:3000\n"
    "[twin02]\nTitle=Twin Two\nFileName=twin.mp4\nStreams=18:video/mp4:2000\n"
    "[nolength1]\nTitle=No Length\nNoLength=1\nStreams=18:video/mp4:70000\n"
    "[keep01]\nTitle=Keep One\nThrottle=400000\nStreams=18:video/mp4:1200000\n"
    "[keep02]\nTitle=Keep Two\nThrottle=400000\nStreams=18:video/mp4:1000000\n"
    "[wide01]\nTitle=Wide One\nThrottle=2000000\nStreams=18:video/mp4:6000000\n"
    "[wide02]\nTitle=Wide Two\nThrottle=2000000\nStreams=18:video/mp4:5000000\n"
    "[wide03]\nTitle=Wide Three\nThrottle=2000000\nStreams=18:video/mp4:5500000\n"
    "[widenorange]\nTitle=Wide No Range\nNoRange=1\nStreams=18:video/mp4:5000000\n"
    "[shifted1]\nTitle=Shifted\nRangeShift=1000\nThrottle=300000\nStreams=18:video/mp4:900000\n"
    "[expiry01]\nTitle=Expiring\nExpireSeconds=1\nThrottle=300000\n"
    "Streams=18:video/mp4:1000000, 43:video/webm:900000\n"
    "[expiry02]\nTitle=Expiring Wide\nExpireAfter=2400000\nThrottle=1500000\n"
    "Streams=18:video/mp4:6000000\n"
    "[short01]\nTitle=Short One\nStreams=18:video/mp4:40000\n"
    "[clash01]\nTitle=Clash One\nThrottle=400000\nStreams=18:video/mp4:600000\n"
    "[crash01]\nTitle=Crash One\nThrottle=1000000\nStreams=18:video/mp4:2000000\n"
    "[crash02]\nTitle=Crash Two\nThrottle=1000000\nStreams=18:video/mp4:1700000\n"
    "[crash03]\nTitle=Crash Three\nThrottle=1000000\nStreams=22:video/mp4:1900000\n";

class ServiceTest : public testing::Test {
 protected:
  std::unique_ptr<videoservice::VideoService> service;

  void SetUp() override {
    service = std::make_unique<videoservice::VideoService>(
        videoservice::Catalogue::Parse(kTestCatalogue));
    ASSERT_TRUE(service->Start(0));
    SetServiceHosts(service->Authority(), service->Authority());
  }
  void TearDown() override {
    service.reset();
    SetServiceHosts(kDefaultVideoWebHost, kDefaultVideoDataHost);
  }
  std::string Url(const std::string& path) const { return "http://" + service->Authority() + path; }
  // Waits (real time, at most ten seconds; any thread) until the service has received a
  // request whose path starts with `prefix`; false when it never came.
  bool WaitForRequest(const std::string& prefix) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      for (const auto& r : service->Log())
        if (r.path.rfind(prefix, 0) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "no request for " << prefix << " within ten seconds";
    return false;
  }
  // Videos of their own (identifiers `id` + "c1", "c2", ...) made like `id`: one video is one
  // download, so several downloads of one kind need several videos. Made before any request
  // (the catalogue is not changed while the service answers).
  std::vector<std::string> CopiesOf(const std::string& id, int count) {
    std::vector<std::string> ids;
    for (int n = 1; n <= count; ++n) {
      videoservice::Video v = *service->Videos().Find(id);
      v.id = id + "c" + std::to_string(n);
      ids.push_back(v.id);
      if (!service->Videos().Find(v.id)) service->Videos().Add(std::move(v));
    }
    return ids;
  }
  // The bytes the service sends for a stream.
  std::string Expected(const std::string& id, int itag, std::int64_t size) const {
    const std::uint32_t seed =
        videoservice::StreamSeed(*service->Videos().Find(id), itag, service->Revision());
    std::string out(static_cast<std::size_t>(size), '\0');
    for (std::int64_t i = 0; i < size; ++i)
      out[static_cast<std::size_t>(i)] = static_cast<char>(videoservice::StreamByte(seed, i));
    return out;
  }
  // The address of a stream as the video-info answer gives it.
  std::string StreamAddress(const std::string& id, int itag) const {
    const videoservice::Video* v = service->Videos().Find(id);
    for (const auto& s : v->streams)
      if (s.itag == itag)
        return videoservice::StreamUrl(service->Authority(), *v, s) +
               "&signature=" + videoservice::StreamSignature(*v, itag);
    return {};
  }
};

}  // namespace qlm::test
