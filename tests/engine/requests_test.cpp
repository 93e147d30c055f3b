// The job's requests against the local video service over loopback.
#include <gtest/gtest.h>

#include <vector>

#include "base/files.h"
#include "base/regex.h"
#include "engine/download_job.h"
#include "engine/notifications.h"
#include "engine/requests.h"
#include "engine/thumbnail_cache.h"
#include "net/http_client.h"
#include "platform/message_window.h"
#include "platform/ui_loop.h"
#include "support/service_fixture.h"
#include "support/temp_dir.h"
#include "tcp_socket.h"

namespace qlm {
namespace {

class RequestsTest : public test::ServiceTest {
 protected:
  test::TempDir dir;
  void SetUp() override {
    ServiceTest::SetUp();
    SetThumbnailBasePath(dir.Path());
  }
  void TearDown() override {
    SetThumbnailBasePath("");
    ServiceTest::TearDown();
  }
  TJobInfo Watch(const std::string& id) const {
    TJobInfo info;
    info.Url = "http://" + service->Authority() + "/watch?v=" + id;
    return info;
  }
};

TEST_F(RequestsTest, VideoEntryGivesCleanTitleFirst90PixelThumbnailAndDuration) {
  TDownJob job(Watch("plain01"), 0);
  EXPECT_EQ(job.Info.VideoId, "plain01");
  job.FetchVideoEntry();
  EXPECT_EQ(job.ErrorCode, 200);
  EXPECT_EQ(job.Info.Title, "Tom &amp; Jerry");  // one level of entities undone
  EXPECT_EQ(job.Info.ThumbnailUrl, Url("/vi/plain01/default.jpg"));
  EXPECT_EQ(job.Info.Duration, 212);

  TDownJob known(Watch("plain01"), 0);
  known.Info.Duration = 99;  // a known duration is kept
  known.FetchVideoEntry();
  EXPECT_EQ(known.Info.Duration, 99);

  TDownJob missing(Watch("missing1"), 0);
  missing.PrepareMetadata();  // the entry request fails: code, text, then status 5
  EXPECT_EQ(missing.ErrorCode, 404);
  EXPECT_EQ(missing.Status.load(), job_status::jsFailed);
  EXPECT_EQ(missing.ErrorText, "Not Found");
}

TEST_F(RequestsTest, VideoInfoFillsTheStreamsAndChoosesByQuality) {
  TDownJob best(Watch("plain01"), 0);
  best.FetchStreams();
  ASSERT_EQ(best.Streams.size(), 3u);
  ASSERT_NE(best.Current(), nullptr);
  EXPECT_EQ(best.Current()->Itag, 22);
  EXPECT_EQ(best.Current()->Url, StreamAddress("plain01", 22));
  EXPECT_EQ(best.Streams[2].MimeType, "video/webm");

  TDownJob small(Watch("plain01"), 1);
  small.FetchStreams();
  ASSERT_NE(small.Current(), nullptr);
  EXPECT_EQ(small.Current()->Itag, 43);

  // The signature-first layout loses its last entry: no signature follows its address.
  TDownJob sigFirst(Watch("sigfirst1"), 0);
  sigFirst.FetchStreams();
  ASSERT_EQ(sigFirst.Streams.size(), 2u);
  EXPECT_EQ(sigFirst.Streams[1].Url, StreamAddress("sigfirst1", 22));

  // The addresses really fetch their streams.
  net::HttpClient client;
  net::HttpRequest head;
  head.url = best.Current()->Url;
  head.head = true;
  EXPECT_EQ(client.Perform(head).status, 200);
}

TEST_F(RequestsTest, FailuresGiveTheirCodeTextAndStatusMessage) {
  platform::Application app;
  std::vector<std::pair<std::uintptr_t, std::intptr_t>> seen;
  platform::MessageWindow manager("TYTDownloader",
                                  [&](std::uint32_t msg, std::uintptr_t w, std::intptr_t l) {
                                    if (msg == WM_DOWNLOADNOTIFY) seen.push_back({w, l});
                                    return platform::MessageResult{0};
                                  });

  TDownJob missing(Watch("missing1"), 0);
  missing.NotifyWindow = manager.Id();
  missing.Index = 4;
  missing.FetchStreams();
  EXPECT_EQ(missing.Status.load(), job_status::jsFailed);
  EXPECT_EQ(missing.ErrorCode, 404);
  EXPECT_EQ(missing.ErrorText, "Not Found");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], (std::pair<std::uintptr_t, std::intptr_t>{
                         DN_STATUS, static_cast<std::intptr_t>(missing.Serial)}));

  TDownJob unknown(Watch("nosuchvideo"), 0);  // answered, but without any stream
  unknown.FetchStreams();
  EXPECT_EQ(unknown.ErrorCode, 0);
  EXPECT_EQ(unknown.ErrorText, "Can not get video info.");

  // A refused connection: the client's error number and a readable text.
  videoservice::Listener closed;
  ASSERT_TRUE(closed.Open(0));
  const std::string dead = "127.0.0.1:" + std::to_string(closed.Port());
  closed.Close();
  SetServiceHosts(dead, dead);
  TDownJob refused(Watch("plain01"), 0);
  refused.Info.VideoId = "plain01";
  refused.FetchStreams();
  EXPECT_EQ(refused.ErrorCode, net::errors::kCannotConnect);
  EXPECT_FALSE(refused.ErrorText.empty());
  EXPECT_EQ(refused.Status.load(), job_status::jsFailed);
}

TEST_F(RequestsTest, ThumbnailsLandInTheCacheAndTheCacheCanBeCleared) {
  TDownJob job(Watch("plain01"), 0);
  job.FetchVideoEntry();
  const std::string path = job.DownloadThumbnail(job.Info.ThumbnailUrl);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(FolderOf(path), ThumbnailCacheFolder());
  EXPECT_TRUE(Regex("^\\d{17}\\.jpg$").Exec(FileNameOf(path))) << path;
  const auto bytes = ReadFileBytes(path);
  ASSERT_TRUE(bytes && bytes->size() > 100);
  EXPECT_EQ(bytes->substr(0, 2), "\xFF\xD8");

  EXPECT_EQ(job.DownloadThumbnail(Url("/vi/nosuch/default.jpg")), "");  // 404: nothing kept
  EXPECT_EQ(job.DownloadThumbnail(""), "");
  ClearThumbnailCache();
  EXPECT_FALSE(DirectoryExists(ThumbnailCacheFolder()));
}

TEST(ThumbnailNames, TimeStampExtensionAndCounterInFront) {
  const platform::LocalTime t{2013, 4, 27, 8, 0, 1, 7};
  EXPECT_EQ(ThumbnailName("http://h/vi/x/default.jpg", t), "20130427080001007.jpg");
  EXPECT_EQ(ThumbnailName("http://h/vi/x/noext", t), "20130427080001007");
  EXPECT_EQ(ThumbnailName("no-slash.jpg", t), "20130427080001007");
  test::TempDir dir;
  const std::string folder = WithTrailingSeparator(dir.Path());
  const std::string name = ThumbnailName("http://h/a.jpg", t);
  EXPECT_EQ(ClaimThumbnailPath(folder, name), folder + name);
  EXPECT_EQ(ClaimThumbnailPath(folder, name), folder + "(1)" + name);  // same millisecond
  EXPECT_EQ(ClaimThumbnailPath(folder, name), folder + "(2)" + name);
}

TEST_F(RequestsTest, ProxySettingsReachTheProxyAndNeverTheService) {
  service->RequireProxyCredentials("alice", "s3cret");
  const struct {
    std::uint8_t proxyMode;
    std::uint8_t authMode;
    const char* password;
    int expected;
    bool http;
    bool socks;
  } cases[] = {
      {1, 1, "s3cret", 200, true, false},
      {1, 1, "wrong", 407, true, false},
      {1, 0, "s3cret", 407, true, false},  // no authentication: nothing is sent
      {2, 1, "s3cret", 200, false, true},
  };
  for (const auto& c : cases) {
    service->ClearLog();
    TDownJob job(Watch("plain01"), 0);
    job.ProxyInfo = {c.authMode,  "alice",    c.password, std::to_string(service->Port()),
                     "127.0.0.1", c.proxyMode};
    const auto r = job.FetchText(VideoEntryUrl("plain01"));
    if (c.proxyMode == 2 && c.expected != 200) continue;
    EXPECT_EQ(r.status, c.expected) << int(c.proxyMode) << "/" << c.password;
    const auto log = service->Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().viaHttpProxy, c.http);
    EXPECT_EQ(log.back().viaSocks, c.socks);
    EXPECT_EQ(log.back().headers.count("authorization"), 0u);  // never server credentials
    EXPECT_EQ(log.back().headers.count("user-agent") ? log.back().headers.at("user-agent") : "",
              "Mozilla/4.0");
    if (c.socks) {
      EXPECT_EQ(log.back().socksUser, "alice");
    }
  }
  // A SOCKS 5 proxy that refuses the password: a failed connection, not an answer.
  TDownJob job(Watch("plain01"), 0);
  job.ProxyInfo = {1, "alice", "wrong", std::to_string(service->Port()), "127.0.0.1", 2};
  EXPECT_NE(job.FetchText(VideoEntryUrl("plain01")).status, 200);
  EXPECT_FALSE(job.ErrorText.empty());
}

TEST(ApplyProxy, MapsTheSettings) {
  net::HttpRequest r;
  ApplyProxy(r, {0, "bob", "pw", "8080", "proxy", 1});
  EXPECT_EQ(r.proxy.kind, net::ProxySettings::Kind::Http);
  EXPECT_EQ(r.proxy.host, "proxy");
  EXPECT_EQ(r.proxy.port, "8080");
  EXPECT_EQ(r.proxy.auth, net::ProxySettings::Auth::None);
  EXPECT_EQ(r.proxy.user, "");  // AuthMode 0: no user name, no password
  ApplyProxy(r, {1, "bob", "pw", "8080", "proxy", 2});
  EXPECT_EQ(r.proxy.kind, net::ProxySettings::Kind::Socks5);
  EXPECT_EQ(r.proxy.user, "bob");
  EXPECT_EQ(r.proxy.password, "pw");
  ApplyProxy(r, {1, "bob", "pw", "8080", "proxy", 0});
  EXPECT_EQ(r.proxy.kind, net::ProxySettings::Kind::None);
  EXPECT_EQ(r.proxy.user, "");
}

}  // namespace
}  // namespace qlm
