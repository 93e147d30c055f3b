// The offered streams' sizes against the local video service: known, unknown (no length),
// a probe that fails or is refused, a server that answers the whole stream.
#include "engine/stream_sizes.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/probe_header.h"
#include "platform/ui_loop.h"
#include "support/service_fixture.h"

namespace qlm {
namespace {

class StreamSizesTest : public test::ServiceTest {
 protected:
  platform::Application app;
};

TEST_F(StreamSizesTest, EachStreamGetsItsSizeOrUnknownAllAtOnce) {
  videoservice::Video video;
  video.id = "sizes01";
  video.streams = {{18, "video/mp4", 700001}, {22, "video/mp4", 2500000}};
  service->Videos().Add(video);
  videoservice::Video silent = video;  // neither a range nor a length
  silent.id = "sizes02";
  silent.behaviour.noRange = silent.behaviour.noLength = true;
  service->Videos().Add(silent);
  StreamList streams(6);
  streams[0].Url = StreamAddress("sizes01", 18);
  streams[1].Url = StreamAddress("sizes01", 22);
  streams[2].Url = StreamAddress("sizes02", 18);                // unknown
  streams[3].Url = "http://127.0.0.1:9/videoplayback?id=gone";  // nothing listens: unknown
  streams[4].Url = StreamAddress("norange1", 18);               // the whole stream with its length
  streams[5].Url = StreamAddress("sizes01", 22) + "&qlm_status=404";  // refused
  std::map<std::size_t, std::int64_t> sizes;
  std::map<std::size_t, std::string> names;  // what a download of each would be called
  StreamSizeProbe probe(
      streams, {}, [&](std::size_t i, std::int64_t size, const std::vector<std::string>& lines) {
        EXPECT_FALSE(sizes.count(i)) << "told twice: " << i;
        sizes[i] = size;
        names[i] = UnchosenFileName("F/", "A: Title", lines, ".mp4");
      });
  EXPECT_EQ(probe.Pending(), 6u);  // every probe is under way at once
  ASSERT_TRUE(platform::RunModalLoop([&] { return probe.Pending() == 0; }));
  EXPECT_EQ(sizes, (std::map<std::size_t, std::int64_t>{
                       {0, 700001}, {1, 2500000}, {2, -1}, {3, -1}, {4, 5000}, {5, -1}}));
  // The server's name where it answered; the title's where it did not.
  EXPECT_EQ(names, (std::map<std::size_t, std::string>{{0, "F/sizes01.mp4"},
                                                       {1, "F/sizes01.mp4"},
                                                       {2, "F/sizes02.mp4"},
                                                       {3, "F/A Title.mp4"},
                                                       {4, "F/norange1.mp4"},
                                                       {5, "F/A Title.mp4"}}));
}

TEST(StreamSizes, TheTotalOfAnAnswer) {
  const auto answer = [](int status, std::vector<std::string> headers, bool failed = false) {
    net::HttpResponse r;
    r.status = status;
    r.headerLines = std::move(headers);
    r.failed = failed;
    return r;
  };
  EXPECT_EQ(ProbedTotal(answer(206, {"Content-Range: bytes 0-1/12345"})), 12345);
  EXPECT_EQ(ProbedTotal(answer(206, {"Content-Range: bytes 0-1/*"})), std::nullopt);
  EXPECT_EQ(ProbedTotal(answer(200, {"Content-Length: 777"})), 777);
  EXPECT_EQ(ProbedTotal(answer(206, {"Content-Length: 2"})), std::nullopt);  // a range, no total
  EXPECT_EQ(ProbedTotal(answer(404, {"Content-Length: 10"})), std::nullopt);
  EXPECT_EQ(ProbedTotal(answer(0, {}, true)), std::nullopt);
  EXPECT_EQ(ProbedTotal(answer(206, {"Content-Range: bytes 0-1/-5"})), std::nullopt);
  // Only plain decimals, and a total the range fits in.
  for (const char* junk : {"Content-Range: bytes 0-1/0x10", "Content-Range: bytes 0-1/$10",
                           "Content-Range: bytes 0-1/+5", "Content-Range: bytes 0-1/0",
                           "Content-Range: bytes 0-1/1", "Content-Range: bytes 0-1/ 12"})
    EXPECT_EQ(ProbedTotal(answer(206, {junk})), std::nullopt) << junk;
  EXPECT_EQ(ProbedTotal(answer(206, {"Content-Range: bytes 0-1/2"})), 2);
  for (const char* junk : {"Content-Length: 0x10", "Content-Length: $10", "Content-Length: +5"})
    EXPECT_EQ(ProbedTotal(answer(200, {junk})), std::nullopt) << junk;
}

}  // namespace
}  // namespace qlm
