// The searcher on the headless loop against the local video service's feed: pages in feed
// order with thumbnails, paging, merged entries, encoding, stopping, errors, destruction.
#include "engine/video_searcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <source_location>

#include "base/files.h"
#include "platform/ui_loop.h"
#include "support/service_fixture.h"
#include "support/temp_dir.h"
#include "engine/thumbnail_cache.h"

namespace qlm {
namespace {

class SearcherTest : public test::ServiceTest {
 protected:
  platform::Application app;
  test::TempDir dir;
  std::unique_ptr<TVideoSearcher> searcher;
  std::vector<std::string> events;  // "start", "item N", "error CODE TEXT", "end"

  void SetUp() override {
    ServiceTest::SetUp();
    SetThumbnailBasePath(dir.Path());
    // 25 clips after the engine tests' videos; only they contain "clip".
    for (int i = 1; i <= 25; ++i) {
      videoservice::Video v;
      char id[16];
      std::snprintf(id, sizeof id, "clip%02d", i);
      v.id = id;
      v.title = "Clip " + std::to_string(i) + " &amp; friends";
      v.description = "Clip number " + std::to_string(i) + "\n on two lines";
      v.duration = 100 + i;
      v.views = 1000000 + i;
      v.seed = static_cast<std::uint32_t>(i * 7919);
      service->Videos().Add(v);
    }
    searcher = std::make_unique<TVideoSearcher>();
    searcher->OnSearchStart = [this](TVideoSearcher&) { events.push_back("start"); };
    searcher->OnSearchEnd = [this](TVideoSearcher&) { events.push_back("end"); };
    searcher->OnItemFound = [this](TVideoSearcher&, std::int32_t index) {
      events.push_back("item " + std::to_string(index));
    };
    searcher->OnSearchError = [this](TVideoSearcher&, const std::string& text, std::int32_t code) {
      events.push_back("error " + std::to_string(code) + " " + text);
    };
  }
  void TearDown() override {
    searcher.reset();
    SetThumbnailBasePath("");
    ServiceTest::TearDown();
  }
  void Search(const std::string& keyword, std::int32_t start = 1, bool clear = true,
              const std::string& orderBy = "") {
    searcher->SearchData.Keyword = keyword;
    searcher->SearchData.StartIndex = start;
    searcher->SearchData.OrderBy = orderBy;
    searcher->ClearBeforeSearch = clear;
    searcher->Search();
  }
  // Runs the loop until the search has ended; false after 30 s of real time, and the test's
  // output names the waiting line.
  bool WaitForEnd(std::source_location from = std::source_location::current()) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    platform::RunModalLoop(
        [&] { return CountOf("end") > 0 || std::chrono::steady_clock::now() > deadline; });
    if (CountOf("end") > 0) return true;
    ADD_FAILURE_AT(from.file_name(), static_cast<int>(from.line()))
        << "gave up after 30 s waiting for the search to end";
    return false;
  }
  int CountOf(const std::string& prefix) const {
    int n = 0;
    for (const auto& e : events) n += e.rfind(prefix, 0) == 0;
    return n;
  }
  std::vector<std::string> Titles() const {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < searcher->ItemCount(); ++i)
      out.push_back(searcher->GetItem(i)->Title);
    return out;
  }
  std::vector<std::string> FeedRequests() const {
    std::vector<std::string> out;
    for (const auto& r : service->Log())
      if (r.path.rfind("/feeds/api/videos?", 0) == 0) out.push_back(r.path);
    return out;
  }
  static std::vector<std::string> ClipTitles(int first, int last) {
    std::vector<std::string> out;
    for (int i = first; i <= last; ++i) out.push_back("Clip " + std::to_string(i) + " & friends");
    return out;
  }
};

TEST_F(SearcherTest, FullPageInFeedOrderWithThumbnails) {
  Search("clip");
  ASSERT_TRUE(WaitForEnd());
  std::vector<std::string> expected{"start"};
  for (int i = 0; i < 20; ++i) expected.push_back("item " + std::to_string(i));
  expected.push_back("end");
  EXPECT_EQ(events, expected);
  EXPECT_EQ(searcher->State.load(), ssIdle);
  EXPECT_EQ(FeedRequests(), std::vector<std::string>{
                                "/feeds/api/videos?vq=%63%6C%69%70&start-index=1&max-results=20"});
  EXPECT_EQ(Titles(), ClipTitles(1, 20));

  const TSearchItem& first = *searcher->GetItem(0);
  EXPECT_EQ(first.Url,
            "http://" + service->Authority() + "/watch?v=clip01&amp;feature=youtube_gdata_player");
  EXPECT_EQ(first.ThumbnailUrl, "http://" + service->Authority() + "/vi/clip01/default.jpg");
  EXPECT_EQ(first.Description, "Clip number 1 on two lines");
  EXPECT_EQ(first.Published, "2013-04-27 08:00:01");
  EXPECT_EQ(first.Duration, 101);
  EXPECT_EQ(first.ViewCount, "1000001");
  EXPECT_EQ(first.Author, "Quillmar Samples");
  // Every result came with its own picture, a JPEG in the cache.
  std::set<std::string> files;
  for (std::int32_t i = 0; i < 20; ++i) {
    const std::string& file = searcher->GetItem(i)->ThumbnailFile;
    ASSERT_EQ(file.rfind(ThumbnailCacheFolder(), 0), 0u) << file;
    EXPECT_EQ(ReadFileBytes(file).value_or("").substr(0, 2), "\xFF\xD8");
    files.insert(file);
  }
  EXPECT_EQ(files.size(), 20u);
  EXPECT_EQ(searcher->GetItem(20), nullptr);
  EXPECT_EQ(searcher->GetItem(-1), nullptr);
}

TEST_F(SearcherTest, MorePagesAppendAndANewSearchClears) {
  Search("clip");
  ASSERT_TRUE(WaitForEnd());
  events.clear();
  // "Search More Video": the next index is the count of rows, the extra row included.
  Search("clip", 21, false);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(events, (std::vector<std::string>{"start", "item 20", "item 21", "item 22", "item 23",
                                              "item 24", "end"}));
  auto all = ClipTitles(1, 25);
  EXPECT_EQ(Titles(), all);
  EXPECT_EQ(FeedRequests().back(),
            "/feeds/api/videos?vq=%63%6C%69%70&start-index=21&max-results=20");
  // Past the end: an empty page ends quietly.
  events.clear();
  Search("clip", 26, false);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(events, (std::vector<std::string>{"start", "end"}));
  EXPECT_EQ(searcher->ItemCount(), 25);
  // A new search starts from an empty list.
  events.clear();
  Search("clip 7");
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(Titles(), ClipTitles(7, 7));
}

TEST_F(SearcherTest, AnEntryMissingAPartMergesIntoTheNext) {
  videoservice::Video broken;
  broken.id = "gap01";
  broken.title = "Gap Without Text";
  broken.description = "";  // "<content type='text'></content>" cannot match
  broken.published = "2011-01-02T03:04:05.000Z";
  service->Videos().Add(broken);
  videoservice::Video next;
  next.id = "gap02";
  next.title = "Gap Follower";
  next.duration = 77;
  service->Videos().Add(next);
  Search("gap");
  ASSERT_TRUE(WaitForEnd());
  ASSERT_EQ(searcher->ItemCount(), 1);
  const TSearchItem& item = *searcher->GetItem(0);
  // The match began at the first entry and took the rest from the second.
  EXPECT_EQ(item.Published, "2011-01-02 03:04:05");
  EXPECT_EQ(item.Title, "Gap Follower");
  EXPECT_EQ(item.Duration, 77);
  EXPECT_NE(item.Url.find("gap02"), std::string::npos);
}

TEST_F(SearcherTest, KeywordsAreSentFullyPercentEncoded) {
  EXPECT_EQ(PercentEncodeUtf8("abc"), "%61%62%63");
  EXPECT_EQ(PercentEncodeUtf8("a b"), "%61%20%62");
  EXPECT_EQ(PercentEncodeUtf8("\xC3\xA9"), "%C3%A9");
  EXPECT_EQ(PercentEncodeUtf8(""), "");
  TSearchData d;
  d.Keyword = "x";
  d.OrderBy = "viewCount";
  d.Author = "a b";
  d.Alt = "rss";
  d.Format = 5;
  d.Restriction = "DE";
  d.Time = "today";
  EXPECT_EQ(SearchQueryUrl(d).substr(SearchQueryUrl(d).find('?')),
            "?vq=%78&start-index=1&max-results=20&orderby=viewCount&author=%61%20%62&alt=rss"
            "&format=5&restriction=DE&time=today");
  // Through the wire: the service decodes what it got and finds the one clip.
  videoservice::Video accented;
  accented.id = "cafe01";
  accented.title = "Caf\xC3\xA9 au lait";
  service->Videos().Add(accented);
  Search("caf\xC3\xA9 au");
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(FeedRequests(), std::vector<std::string>{"/feeds/api/videos?vq=%63%61%66%C3%A9%20%61%75"
                                                     "&start-index=1&max-results=20"});
  EXPECT_EQ(Titles(), std::vector<std::string>{"Caf\xC3\xA9 au lait"});
}

TEST_F(SearcherTest, ResultFieldsFromFeedGroups) {
  struct Case {
    std::vector<std::string_view> groups;
    std::string url, published, viewCount;
    std::int32_t duration;
  } cases[] = {
      {{"2013-04-27T08:00:01.000Z", "t", "c", "a", "http://h/movie?v=1&x=movie?", "u", "212",
        "1234567"},
       "http://h/watch?v=1&x=watch?",
       "2013-04-27 08:00:01",
       "1234567",
       212},
      {{"2013-04-27T08:00:01Z", "t", "c", "a", "u", "u", "2147483647", "0012"},
       "u",
       "2013-04-27 08:00:01Z",
       "0012",
       2147483647},
      // Too large for 32 bits.
      {{"", "t", "c", "a", "u", "u", "2147483648", "7"}, "u", "", "7", 0},
      {{"", "t", "c", "a", "u", "u", "99999999999999999999", "7"}, "u", "", "7", 0},
  };
  for (const Case& c : cases) {
    const TSearchItem item = BuildSearchItem(c.groups);
    EXPECT_EQ(item.Url, c.url);
    EXPECT_EQ(item.Published, c.published);
    EXPECT_EQ(item.ViewCount, c.viewCount);
    EXPECT_EQ(item.Duration, c.duration);
  }
}

TEST_F(SearcherTest, EmptyKeywordAndASecondSearchAreRefused) {
  // Without a worker a wrongly started search runs inside the call: the service would have
  // its request when the call returns.
  searcher->UseThread = false;
  Search("");
  EXPECT_TRUE(FeedRequests().empty());
  EXPECT_EQ(searcher->State, ssIdle);
  searcher->UseThread = true;
  // The second call comes before the first worker has reported its start.
  Search("clip", 21);
  Search("clip", 1);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(FeedRequests().size(), 1u);
  EXPECT_EQ(CountOf("start"), 1);
  EXPECT_EQ(searcher->ItemCount(), 5);
  // Once it has ended, searching again works.
  events.clear();
  Search("clip", 25);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(Titles(), ClipTitles(25, 25));
}

TEST_F(SearcherTest, StopDuringASlowRequestEndsWithoutError) {
  Search("clip", 1, true, "relevance&qlm_delay=60000");
  ASSERT_TRUE(platform::RunModalLoop([&] { return !FeedRequests().empty(); }));
  EXPECT_EQ(searcher->State.load(), ssSearching);
  searcher->Stop();
  ASSERT_TRUE(WaitForEnd());  // long before the server would answer
  EXPECT_EQ(events, (std::vector<std::string>{"start", "end"}));
  EXPECT_EQ(searcher->State.load(), ssStopped);
  // A stopped searcher searches again.
  events.clear();
  Search("clip", 24);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(searcher->State.load(), ssIdle);
  EXPECT_EQ(searcher->ItemCount(), 2);
}

TEST_F(SearcherTest, StopDuringReadingEndsBeforeTheNextResult) {
  searcher->OnItemFound = [this](TVideoSearcher& s, std::int32_t index) {
    events.push_back("item " + std::to_string(index));
    if (index == 2) s.Stop();
  };
  Search("clip");
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(events, (std::vector<std::string>{"start", "item 0", "item 1", "item 2", "end"}));
  EXPECT_EQ(searcher->State.load(), ssStopped);
}

TEST_F(SearcherTest, ServiceErrorsAreReportedThenTheSearchEnds) {
  Search("clip", 21);
  ASSERT_TRUE(WaitForEnd());
  ASSERT_EQ(searcher->ItemCount(), 5);
  struct Case {
    std::string orderBy;
    std::string event;
  } cases[] = {
      {"x&qlm_status=503", "error 503 Service Unavailable"},
      {"x&qlm_status=404", "error 404 Not Found"},
  };
  for (const Case& c : cases) {
    events.clear();
    Search("clip", 1, false, c.orderBy);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(events, (std::vector<std::string>{"start", c.event, "end"}));
    EXPECT_EQ(searcher->State.load(), ssError);
    EXPECT_EQ(searcher->ItemCount(), 5);  // what was found before stays
  }
  // No server at all: status 0 with the connection's failure text.
  const std::string closed = "127.0.0.1:" + std::to_string(service->Port());
  service.reset();
  SetServiceHosts(closed, closed);
  events.clear();
  Search("clip");
  ASSERT_TRUE(WaitForEnd());
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1].rfind("error 0 ", 0), 0u) << events[1];
  EXPECT_GT(events[1].size(), 8u);
  EXPECT_EQ(searcher->State.load(), ssError);
}

TEST_F(SearcherTest, AFeedThatMakesTheMatcherRunAwayEndsWithAnError) {
  // One absurd entry: every part but the last, many times over, so that each lazy ".*" can
  // stretch over all of them.
  std::string feed;
  for (int i = 0; i < 3000; ++i)
    feed +=
        "<entry><published>x</published><title type='text'>t</title><content "
        "type='text'>c</content><author><name>a</name><media:player url='u'/>"
        "<media:thumbnail url='p' height='90'/><yt:duration seconds='1'/>";
  feed += "</entry>";
  service->SetFixedAnswer("/feeds/api/videos", "application/atom+xml", feed);
  Search("clip");
  ASSERT_TRUE(WaitForEnd());
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1], "error 0 The answer of the video service could not be read.");
  EXPECT_EQ(searcher->ItemCount(), 0);
}

TEST_F(SearcherTest, DestroyingWhileSearchingDrainsTheWorker) {
  // While the request waits on the server.
  Search("clip", 1, true, "x&qlm_delay=60000");
  ASSERT_TRUE(platform::RunModalLoop([&] { return !FeedRequests().empty(); }));
  searcher.reset();
  EXPECT_EQ(events, std::vector<std::string>{"start"});
  // While results are being published: destroyed between two of them.
  searcher = std::make_unique<TVideoSearcher>();
  events.clear();
  searcher->OnItemFound = [this](TVideoSearcher&, std::int32_t index) {
    events.push_back("item " + std::to_string(index));
    if (index == 1) platform::PostTask([this] { searcher.reset(); });
  };
  searcher->OnSearchEnd = [this](TVideoSearcher&) { events.push_back("end"); };
  Search("clip");
  ASSERT_TRUE(platform::RunModalLoop([&] { return searcher == nullptr; }));
  EXPECT_GE(events.size(), 2u);
  EXPECT_EQ(CountOf("end"), 0);
}

}  // namespace
}  // namespace qlm
