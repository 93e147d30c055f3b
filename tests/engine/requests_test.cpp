// The job's requests against the local video service over loopback.
#include <gtest/gtest.h>

#include <vector>

#include "base/files.h"
#include "base/regex.h"
#include "engine/job_resolution.h"
#include "engine/requests.h"
#include "engine/thumbnail_cache.h"
#include "net/http_client.h"
#include "support/service_fixture.h"
#include "support/temp_dir.h"
#include "tcp_socket.h"

namespace qlm {
namespace {

// Runs the steps that turn a watch address into a chosen stream, singly and chained, and checks
// what they leave behind. The steps pass their state through a TResolveWork: they write results,
// error code and error text into it, so a test prepares the work, calls a step and reads the same
// object back. FetchVideoEntry and FetchStreams are called with VideoId already set, while
// PrepareMetadata and RunResolution look for it in the address. The tests of thumbnail names and
// of ApplyProxy need no service and do without the fixture.
class RequestsTest : public test::ServiceTest {
 protected:
  test::TempDir dir;
  void SetUp() override {
    ServiceTest::SetUp();
    SetThumbnailBasePath(dir.Path());
  }
  void TearDown() override {
    // The base path is held outside the fixture and would outlive the test, so it is given up
    // here, in the reverse order of SetUp.
    SetThumbnailBasePath("");
    ServiceTest::TearDown();
  }
  TResolveWork Watch(const std::string& id) const {
    TResolveWork work;
    work.Url = "http://" + service->Authority() + "/watch?v=" + id;
    return work;
  }
};

TEST_F(RequestsTest, VideoEntryGivesCleanTitleFirst90PixelThumbnailAndDuration) {
  net::HttpClient client;
  TResolveWork work = Watch("plain01");
  work.VideoId = "plain01";
  EXPECT_TRUE(FetchVideoEntry(work, client));
  // ErrorCode carries the HTTP status on success too, so a value other than 0 does not by itself
  // mean a failure.
  EXPECT_EQ(work.ErrorCode, 200);
  EXPECT_EQ(work.Title, "Tom &amp; Jerry");  // one level of entities undone
  EXPECT_EQ(work.ThumbnailUrl, Url("/vi/plain01/default.jpg"));
  EXPECT_EQ(work.Duration, 212);

  TResolveWork known = Watch("plain01");
  known.VideoId = "plain01";
  known.Duration = 99;  // a known duration is kept
  FetchVideoEntry(known, client);
  EXPECT_EQ(known.Duration, 99);

  // The entry request fails: its code, its reason phrase, and a failure.
  TResolveWork missing = Watch("missing1");
  PrepareMetadata(missing, client);
  EXPECT_EQ(missing.VideoId, "missing1");  // taken from the address
  EXPECT_TRUE(missing.Failed);
  EXPECT_EQ(missing.ErrorCode, 404);
  EXPECT_EQ(missing.ErrorText, "Not Found");

  // The whole resolution: metadata, thumbnail, streams and the choice.
  TResolveWork whole = Watch("plain01");
  const std::atomic<bool> removing{false};
  // VideoId is left unset, so the run has to find it in the address first. Probe is the end that
  // hands over a chosen stream.
  EXPECT_EQ(RunResolution(whole, client, removing), TResolveEnd::Probe);
  EXPECT_FALSE(whole.ThumbnailFile.empty());
  ASSERT_NE(whole.Current(), nullptr);
  EXPECT_EQ(whole.Current()->Itag, 22);
  // A removal asked for meanwhile ends it after the step under way.
  TResolveWork removed = Watch("plain01");
  // The flag is already true when the run begins, so the run must notice it by itself; nothing
  // changes it later.
  const std::atomic<bool> yes{true};
  EXPECT_EQ(RunResolution(removed, client, yes), TResolveEnd::Removed);
}

TEST_F(RequestsTest, VideoInfoFillsTheStreamsAndChoosesByQuality) {
  net::HttpClient client;
  TResolveWork best = Watch("plain01");
  best.VideoId = "plain01";
  FetchStreams(best, client);
  // A fatal check, because Streams[2] is read below and a shorter list would be indexed past its
  // end.
  ASSERT_EQ(best.Streams.size(), 3u);
  ASSERT_NE(best.Current(), nullptr);
  EXPECT_EQ(best.Current()->Itag, 22);
  EXPECT_EQ(best.Current()->Url, StreamAddress("plain01", 22));
  EXPECT_EQ(best.Streams[2].MimeType, "video/webm");

  TResolveWork small = Watch("plain01");
  small.VideoId = "plain01";
  // Quality alone changes the choice: the same three streams give 22 with the default and 43 with
  // 1.
  small.Quality = 1;
  FetchStreams(small, client);
  ASSERT_NE(small.Current(), nullptr);
  EXPECT_EQ(small.Current()->Itag, 43);

  // The signature-first layout loses its last entry: no signature follows its address.
  TResolveWork sigFirst = Watch("sigfirst1");
  sigFirst.VideoId = "sigfirst1";
  FetchStreams(sigFirst, client);
  ASSERT_EQ(sigFirst.Streams.size(), 2u);
  EXPECT_EQ(sigFirst.Streams[1].Url, StreamAddress("sigfirst1", 22));

  // The addresses really fetch their streams.
  net::HttpRequest head;
  head.url = best.Current()->Url;
  head.head = true;
  EXPECT_EQ(client.Perform(head).status, 200);
}

TEST_F(RequestsTest, RetriesTakeTheNextStreamsThenResolveAfresh) {
  // Four streams, the first current: a failed try moves to the second, then the third; the
  // third start (Attempt 3) resolves again and chooses by preference.
  TResolveWork work;
  // Empty streams are enough, as NextStream works on the index and the attempt count. Attempt is 2
  // after one call, so it counts starts and the first start is 1.
  work.Streams.resize(4);
  work.CurrentStream = 0;
  NextStream(work);
  EXPECT_EQ(work.CurrentStream, 1u);
  EXPECT_EQ(work.Attempt, 2);
  NextStream(work);
  EXPECT_EQ(work.CurrentStream, 2u);
  EXPECT_EQ(work.Attempt, 3);

  net::HttpClient client;
  TResolveWork retry = Watch("plain01");
  const std::atomic<bool> removing{false};
  ASSERT_EQ(RunResolution(retry, client, removing), TResolveEnd::Probe);
  // The same work goes through all the runs, because its stream index and attempt count carry the
  // history. The first run chose 22 at attempt 1; the failures then give 18 at attempt 2, 43 at
  // attempt 3, and 22 again from a new resolution.
  const std::vector<int> expected = {18, 43, 22};  // after 22 failed: 18, then 43, then afresh
  for (int itag : expected) {
    // The work does not learn of a failed transfer by itself: the caller records how the last
    // start ended, and RunResolution goes by that.
    retry.PreviousStatus = jsFailed;
    ASSERT_EQ(RunResolution(retry, client, removing), TResolveEnd::Probe);
    ASSERT_NE(retry.Current(), nullptr);
    EXPECT_EQ(retry.Current()->Itag, itag);
  }
  // A paused job with its files named continues instead of probing.
  retry.PreviousStatus = jsPaused;
  retry.CanResume = true;
  EXPECT_EQ(RunResolution(retry, client, removing), TResolveEnd::Resume);
}

TEST_F(RequestsTest, FailuresGiveTheirCodeAndText) {
  net::HttpClient client;
  const std::atomic<bool> removing{false};
  const struct {
    const char* id;
    std::int32_t code;
    const char* text;
  } answered[] = {
      {"missing1", 404, "Not Found"},
      {"nosuchvideo", 0, "Can not get video info."},  // answered, but without any stream
  };
  for (const auto& c : answered) {
    TResolveWork work = Watch(c.id);
    work.VideoId = c.id;
    FetchStreams(work, client);
    EXPECT_TRUE(work.Failed) << c.id;
    EXPECT_EQ(work.ErrorCode, c.code) << c.id;
    EXPECT_EQ(work.ErrorText, c.text) << c.id;
  }

  TResolveWork noId;
  // The address has a query but no v parameter, so no id can be found. The text is the same as for
  // an answer without streams.
  noId.Url = "http://" + service->Authority() + "/watch?x=1";
  EXPECT_EQ(RunResolution(noId, client, removing), TResolveEnd::Failed);
  EXPECT_EQ(noId.ErrorText, "Can not get video info.");

  // A refused connection: the client's error number and a readable text.
  videoservice::Listener closed;
  // Port 0 lets the system pick a free port. Closing the listener then leaves a port where nothing
  // listens, so the connection is refused rather than answered.
  ASSERT_TRUE(closed.Open(0));
  const std::string dead = "127.0.0.1:" + std::to_string(closed.Port());
  closed.Close();
  // The work's address still names the running service, yet the request must fail: FetchStreams
  // goes to the configured hosts, not to the host in Url.
  SetServiceHosts(dead, dead);
  TResolveWork refused = Watch("plain01");
  refused.VideoId = "plain01";
  FetchStreams(refused, client);
  EXPECT_TRUE(refused.Failed);
  EXPECT_EQ(refused.ErrorCode, net::errors::kCannotConnect);
  EXPECT_FALSE(refused.ErrorText.empty());
}

TEST_F(RequestsTest, ThumbnailsLandInTheCacheAndTheCacheCanBeCleared) {
  net::HttpClient client;
  TResolveWork work = Watch("plain01");
  work.VideoId = "plain01";
  FetchVideoEntry(work, client);
  const std::string path = DownloadThumbnail(work.ThumbnailUrl, work.ProxyInfo);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(FolderOf(path), ThumbnailCacheFolder());
  // The 17 digits are the time stamp: 4 for the year, 2 each for month, day, hour, minute and
  // second, 3 for milliseconds. The anchors also rule out a counter in front, which a fresh folder
  // must not need.
  EXPECT_TRUE(Regex("^\\d{17}\\.jpg$").Exec(FileNameOf(path))) << path;
  const auto bytes = ReadFileBytes(path);
  ASSERT_TRUE(bytes && bytes->size() > 100);
  // A JPEG file starts with these two bytes, so the picture itself was saved and not some error
  // text.
  EXPECT_EQ(bytes->substr(0, 2), "\xFF\xD8");

  EXPECT_EQ(DownloadThumbnail(Url("/vi/nosuch/default.jpg"), {}), "");  // 404: nothing kept
  EXPECT_EQ(DownloadThumbnail("", {}), "");
  ClearThumbnailCache();
  EXPECT_FALSE(DirectoryExists(ThumbnailCacheFolder()));
}

TEST(ThumbnailNames, TimeStampExtensionAndCounterInFront) {
  // Each field is padded to its full width, so 8, 0, 1 and 7 become 08, 00, 01 and 007 and names
  // sort by time.
  const platform::LocalTime t{2013, 4, 27, 8, 0, 1, 7};
  EXPECT_EQ(ThumbnailName("http://h/vi/x/default.jpg", t), "20130427080001007.jpg");
  EXPECT_EQ(ThumbnailName("http://h/vi/x/noext", t), "20130427080001007");
  // The extension is looked for only in what follows a slash, so without one the .jpg is not taken
  // over.
  EXPECT_EQ(ThumbnailName("no-slash.jpg", t), "20130427080001007");
  test::TempDir dir;
  const std::string folder = WithTrailingSeparator(dir.Path());
  const std::string name = ThumbnailName("http://h/a.jpg", t);
  // The order of these calls matters: a claim takes the name, so the same arguments give another
  // path next time. The counter goes in front, which leaves the extension at the end.
  EXPECT_EQ(ClaimThumbnailPath(folder, name), folder + name);
  EXPECT_EQ(ClaimThumbnailPath(folder, name), folder + "(1)" + name);  // same millisecond
  EXPECT_EQ(ClaimThumbnailPath(folder, name), folder + "(2)" + name);
}

TEST_F(RequestsTest, ProxySettingsReachTheProxyAndNeverTheService) {
  service->RequireProxyCredentials("alice", "s3cret");
  const struct {
    ProxyKind proxyMode;
    ProxyLogin authMode;
    const char* password;
    int expected;
    bool http;
    bool socks;
  } cases[] = {
      {ProxyKind::Http, ProxyLogin::Basic, "s3cret", 200, true, false},
      {ProxyKind::Http, ProxyLogin::Basic, "wrong", 407, true, false},
      {ProxyKind::Http, ProxyLogin::None, "s3cret", 407, true, false},  // nothing is sent
      {ProxyKind::Socks5, ProxyLogin::Basic, "s3cret", 200, false, true},
  };
  for (const auto& c : cases) {
    // Without this, log.back() could show a request of the case before.
    service->ClearLog();
    TResolveWork work = Watch("plain01");
    work.VideoId = "plain01";
    // The service's own port is given as the proxy's, so one server plays both parts and its log
    // tells by which way a request came.
    work.ProxyInfo = {c.authMode,  "alice",    c.password, std::to_string(service->Port()),
                      "127.0.0.1", c.proxyMode};
    // A client for each case, so nothing it may keep from one proxy setup reaches the next.
    net::HttpClient client;
    FetchVideoEntry(work, client);
    if (c.proxyMode == ProxyKind::Socks5 && c.expected != 200) continue;
    EXPECT_EQ(work.ErrorCode, c.expected) << int(c.proxyMode) << "/" << c.password;
    const auto log = service->Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().viaHttpProxy, c.http);
    EXPECT_EQ(log.back().viaSocks, c.socks);
    EXPECT_EQ(log.back().headers.count("authorization"), 0u);  // never server credentials
    // The count comes first because at() throws on a missing header; this way a missing one fails
    // the comparison instead.
    EXPECT_EQ(log.back().headers.count("user-agent") ? log.back().headers.at("user-agent") : "",
              "Mozilla/4.0");
    if (c.socks) {
      EXPECT_EQ(log.back().socksUser, "alice");
    }
  }
  // A SOCKS 5 proxy that refuses the password: a failed connection, not an answer.
  TResolveWork work = Watch("plain01");
  work.VideoId = "plain01";
  work.ProxyInfo = {ProxyLogin::Basic, "alice",          "wrong", std::to_string(service->Port()),
                    "127.0.0.1",       ProxyKind::Socks5};
  net::HttpClient client;
  EXPECT_FALSE(FetchVideoEntry(work, client));
  // Only "not 200" is asked for: the refusal comes in the SOCKS handshake, before any HTTP
  // request, so there is no status such as 407 to expect.
  EXPECT_NE(work.ErrorCode, 200);
  EXPECT_FALSE(work.ErrorText.empty());
}

TEST(ApplyProxy, MapsTheSettings) {
  // One request serves all four calls, so each must overwrite what the last one set. The final
  // case shows it: "bob" has to be gone again.
  net::HttpRequest r;
  ApplyProxy(r, {ProxyLogin::None, "bob", "pw", "8080", "proxy", ProxyKind::Http});
  EXPECT_EQ(r.proxy.kind, net::ProxySettings::Kind::Http);
  EXPECT_EQ(r.proxy.host, "proxy");
  EXPECT_EQ(r.proxy.port, "8080");
  EXPECT_EQ(r.proxy.auth, net::ProxySettings::Auth::None);
  EXPECT_EQ(r.proxy.user, "");  // no login: no user name, no password
  ApplyProxy(r, {ProxyLogin::Basic, "bob", "pw", "8080", "proxy", ProxyKind::Socks5});
  EXPECT_EQ(r.proxy.kind, net::ProxySettings::Kind::Socks5);
  EXPECT_EQ(r.proxy.user, "bob");
  EXPECT_EQ(r.proxy.password, "pw");
  // A number the settings never write is read as SOCKS 5, NTLM as NTLM.
  ApplyProxy(r, {ProxyLogin::Ntlm, "bob", "pw", "8080", "proxy", static_cast<ProxyKind>(7)});
  EXPECT_EQ(r.proxy.kind, net::ProxySettings::Kind::Socks5);
  EXPECT_EQ(r.proxy.auth, net::ProxySettings::Auth::Ntlm);
  // The kind outweighs the login: with no proxy, the user name is dropped even though Basic is
  // asked for.
  ApplyProxy(r, {ProxyLogin::Basic, "bob", "pw", "8080", "proxy", ProxyKind::None});
  EXPECT_EQ(r.proxy.kind, net::ProxySettings::Kind::None);
  EXPECT_EQ(r.proxy.user, "");
}

}  // namespace
}  // namespace qlm
