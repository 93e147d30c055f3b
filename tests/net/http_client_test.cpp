// The HTTP client against the local video service over loopback.
#include "net/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "net/curl_options.h"
#include "net/header_line.h"
#include "platform/ui_loop.h"
#include "support/service_fixture.h"
#include "tcp_socket.h"

namespace qlm::net {
namespace {

// Drives blocking and asynchronous requests, and checks three helpers that need no request: the
// redirect protocol choice, header parsing and the bulk stream fill. The fixture supplies the
// service, its addresses and a wait for a request to arrive. Blocking tests read the returned
// response. Asynchronous ones create an Application before the client, then run a modal loop until
// a callback sets a flag captured by reference. Client errors and HTTP codes share the status
// field, so `failed` tells them apart.
class HttpClientTest : public test::ServiceTest {};

// The service fills ranges in bulk; the bytes must be the per-byte definition, across the
// block and period boundaries of its table.
TEST(RedirectRule, ASecureAddressIsNeverFollowedToPlainHttp) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://updates.example/feed.txt", "https"},
      {"HTTPS://updates.example/feed.txt", "https"},
      {"http://updates.example/feed.txt", "http,https"},
      {"http://127.0.0.1:80/watch?v=a1", "http,https"},
      {"https:", "http,https"},  // no address at all: curl refuses it anyway
  };
  // STREQ compares the characters; EXPECT_EQ on two char pointers would compare addresses.
  for (const auto& [url, schemes] : cases) EXPECT_STREQ(RedirectProtocols(url), schemes) << url;
}

TEST(HeaderLine, TheValueOfANamedHeaderOnly) {
  struct Case {
    std::string_view line, name;
    // nullopt says the line is not the named header; an empty view says it is, with nothing after
    // the colon. "Location:" gives the second, "Content-Length 5" the first.
    std::optional<std::string_view> value;
  };
  for (const Case& c : {
           Case{"Content-Length: 900000", "content-length", "900000"},
           Case{"content-length:\t 12", "Content-Length", "12"},
           Case{"ETag:\"abc\"", "etag", "\"abc\""},
           Case{"Location:", "location", ""},
           Case{"Content-Length-Extra: 5", "content-length", std::nullopt},  // another header
           Case{"Content-Lengt: 5", "content-length", std::nullopt},
           Case{"Content-Length 5", "content-length", std::nullopt},  // no colon
           Case{"X-Location: /elsewhere", "location", std::nullopt},
           Case{"", "etag", std::nullopt},
       }) {
    SCOPED_TRACE(std::string(c.line));
    EXPECT_EQ(net::HeaderValue(c.line, c.name), c.value);
  }
}

TEST(VideoServiceStream, BulkFillMatchesTheByteDefinition) {
  // The offsets put boundaries inside the 300000 bytes: 131000 reaches 131072 after 72 bytes, the
  // third reaches 2 MiB after 300, and the last passes 5 * 2^32 after 1000, where an offset cut to
  // 32 bits would show. The 5 must be 64 bits wide before it is shifted by 32.
  const std::pair<std::uint32_t, std::int64_t> cases[] = {
      {0, 0}, {18, 131000}, {0xABCDEF, (1 << 21) - 300}, {7, (std::int64_t{5} << 32) - 1000}};
  for (auto [seed, offset] : cases) {
    std::string bulk(300000, '\0');
    videoservice::FillStream(seed, offset, bulk.data(), bulk.size());
    for (std::size_t i = 0; i < bulk.size(); ++i)
      ASSERT_EQ(static_cast<std::uint8_t>(bulk[i]),
                videoservice::StreamByte(seed, offset + static_cast<std::int64_t>(i)))
          << seed << " at " << offset + static_cast<std::int64_t>(i);
  }
}

TEST_F(HttpClientTest, GetReadsTheWholeBodyAndFollowsRedirects) {
  HttpClient client;
  HttpRequest r;
  r.url = StreamAddress("hops01", 18);
  const HttpResponse resp = client.Perform(r);
  EXPECT_EQ(resp.status, 200);
  EXPECT_FALSE(resp.failed);
  EXPECT_EQ(resp.reason, "OK");
  // Fatal, because the loop below runs to the body's own size and would check nothing if it were
  // empty.
  ASSERT_EQ(resp.body.size(), 5000u);
  // The bytes depend on the video's seed xor the number given to StreamAddress, so both places
  // must use the same 18.
  const std::uint32_t seed = service->Videos().Find("hops01")->seed ^ 18u;
  // Samples six positions, 0, 997, 1994 and so on up to 4985, near the end of the 5000 bytes.
  for (std::size_t i = 0; i < resp.body.size(); i += 997)
    ASSERT_EQ(static_cast<std::uint8_t>(resp.body[i]), videoservice::StreamByte(seed, i));
  EXPECT_NE(resp.effectiveUrl.find("hop=2"), std::string::npos);
  EXPECT_EQ(resp.Header("content-type"), "video/mp4");
  EXPECT_EQ(resp.Header("Content-Disposition"), "attachment; filename=\"hops01.mp4\"");
}

TEST_F(HttpClientTest, AsyncHeadWithRangeDeliversEventsOnTheUiThread) {
  platform::Application app;
  HttpClient client;
  HttpRequest r;
  r.url = StreamAddress("hops01", 18);
  r.head = true;
  // Both ends are inclusive: {0, 1} asks for two bytes, hence the Content-Length of 2 below.
  r.range = {{0, 1}};
  std::vector<std::string> lines, locations;
  bool offThread = false, done = false;
  HttpResponse result;
  client.StartAsync(r, {[&](const std::string& l) {
                          // Or-ing keeps a single call on the wrong thread recorded, whatever
                          // thread later calls use.
                          offThread |= !platform::IsUiThread();
                          lines.push_back(l);
                        },
                        [&](const std::string& u) { locations.push_back(u); },
                        [&](const HttpResponse& resp) {
                          offThread |= !platform::IsUiThread();
                          // Copied so that the checks after the loop do not rely on the callback's
                          // reference.
                          result = resp;
                          done = true;
                        }});
  EXPECT_TRUE(client.AsyncBusy());
  ASSERT_TRUE(platform::RunModalLoop([&] { return done; }));
  EXPECT_FALSE(offThread);
  EXPECT_FALSE(client.AsyncBusy());
  EXPECT_EQ(result.status, 206);
  EXPECT_EQ(result.Header("Content-Range"), "bytes 0-1/5000");
  EXPECT_EQ(result.Header("Content-Length"), "2");
  ASSERT_EQ(locations.size(), 2u);  // two redirect hops
  EXPECT_NE(locations[1].find("hop=2"), std::string::npos);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "HTTP/1.1 206 Partial Content"), lines.end());
}

TEST_F(HttpClientTest, AbortEndsABlockingRequestFromAnotherThread) {
  HttpClient client;
  HttpRequest r;
  r.url = StreamAddress("slow01", 18);  // 2 MB at 20 KB/s: far too slow to finish
  std::thread aborter([&] {
    // Without this wait the abort could come before Perform has started its transfer.
    WaitForRequest("/videoplayback?id=slow01");  // the request is in flight
    client.Abort();
  });
  const HttpResponse resp = client.Perform(r);
  // Joined on the only path out: destroying a joinable std::thread ends the program.
  aborter.join();
  EXPECT_TRUE(resp.failed);
  EXPECT_EQ(resp.status, errors::kCancelled);
  // Bytes received before the abort are not handed out as a partial body.
  EXPECT_TRUE(resp.body.empty());
}

TEST_F(HttpClientTest, AbortedAsyncRequestReportsCancelled) {
  platform::Application app;
  HttpClient client;
  HttpRequest r;
  r.url = StreamAddress("slow01", 18);
  bool done = false;
  int status = 0;
  client.StartAsync(r, {nullptr, nullptr, [&](const HttpResponse& resp) {
                          status = resp.status;
                          done = true;
                        }});
  // No wait for the service here: however early the abort comes, the completion callback must
  // still run, or the loop below would have nothing to set its flag.
  client.Abort();
  ASSERT_TRUE(platform::RunModalLoop([&] { return done; }));
  EXPECT_EQ(status, errors::kCancelled);
}

TEST_F(HttpClientTest, FailuresHaveNumbersAndTexts) {
  // Port 0 lets the system pick a free port. Closing the listener then leaves an address where
  // nobody answers, which gives the refused connection.
  videoservice::Listener closed;
  ASSERT_TRUE(closed.Open(0));
  const std::string dead = "http://127.0.0.1:" + std::to_string(closed.Port()) + "/x";
  closed.Close();
  // The ftp address occurs twice, requested directly and inside a query to the service, and both
  // must end in the same error.
  const struct {
    std::string url;
    std::int64_t cap;
    int status;
  } cases[] = {
      {dead, kDefaultBodyCap, errors::kCannotConnect},
      {StreamAddress("plain01", 22), 1000, errors::kResponseTooLarge},
      {StreamAddress("drop01", 18), kDefaultBodyCap, errors::kConnectionReset},
      {"ftp://127.0.0.1/file", kDefaultBodyCap, errors::kUnrecognizedScheme},
      {Url("/x?qlm_location=ftp://127.0.0.1/file"), kDefaultBodyCap, errors::kUnrecognizedScheme},
      {"http://", kDefaultBodyCap, errors::kInvalidUrl},
  };
  for (const auto& c : cases) {
    HttpClient client;
    HttpRequest r;
    r.url = c.url;
    r.maxBodyBytes = c.cap;
    const HttpResponse resp = client.Perform(r);
    EXPECT_TRUE(resp.failed) << c.url;
    EXPECT_EQ(resp.status, c.status) << c.url << ": " << resp.reason;
    EXPECT_FALSE(resp.reason.empty()) << c.url;
    EXPECT_TRUE(resp.body.empty()) << c.url;
  }
  // An HTTP error status is an answer, not a failure.
  HttpClient client;
  HttpRequest r;
  r.url = Url("/get_video_info?video_id=missing1");
  const HttpResponse resp = client.Perform(r);
  EXPECT_FALSE(resp.failed);
  EXPECT_EQ(resp.status, 404);
  EXPECT_EQ(resp.reason, "Not Found");
}

// A server chooses its reason phrase's length: what reaches the program is bounded.
TEST_F(HttpClientTest, AServersReasonPhraseIsBounded) {
  videoservice::Listener server;
  ASSERT_TRUE(server.Open(0));
  // Starts at 28 bytes and grows by 5 until it reaches 16 KiB: 3272 additions, 16388 bytes.
  std::string reason = "The connection closed after ";
  while (reason.size() < 16 * 1024) reason += "1 of ";
  std::thread answer([&] {
    videoservice::Socket c = server.Accept();
    char buffer[4096];
    std::string request;
    // A request may arrive in several pieces, so they are gathered until the blank line that ends
    // its headers.
    while (request.find("\r\n\r\n") == std::string::npos) {
      const std::size_t n = c.Receive(buffer, sizeof buffer);
      if (n == 0) return;
      request.append(buffer, n);
    }
    c.SendAll("HTTP/1.1 503 " + reason + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    c.ShutdownBoth();
  });
  HttpClient client;
  HttpRequest r;
  r.url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/x";
  const HttpResponse resp = client.Perform(r);
  answer.join();
  EXPECT_EQ(resp.status, 503);
  EXPECT_LE(resp.reason.size(), kMaxReasonPhraseBytes);
  // The phrase is shortened from its end; the beginning survives.
  EXPECT_TRUE(resp.reason.starts_with("The connection closed after 1 of 1 of")) << resp.reason;
}

TEST_F(HttpClientTest, DestroyingAClientInFlightDeliversNothingAfterwards) {
  platform::Application app;
  // Declared outside the client's block, so a late callback would still count into a live
  // variable.
  int events = 0;
  {
    HttpClient client;
    HttpRequest r;
    r.url = StreamAddress("slow01", 18);
    client.StartAsync(r, {[&](const std::string&) { ++events; }, nullptr,
                          [&](const HttpResponse&) { ++events; }});
    WaitForRequest("/videoplayback?id=slow01");  // the worker is at work
  }
  bool flushed = false;
  // Queued after anything the worker posted earlier, so once this task has run, a leftover event
  // would have had its turn and been counted.
  platform::PostTask([&] { flushed = true; });
  platform::RunModalLoop([&] { return flushed; });
  EXPECT_EQ(events, 0);  // what the worker posted before the destructor ran was dropped
}

}  // namespace
}  // namespace qlm::net
