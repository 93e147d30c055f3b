// Reading a search feed entry by entry gives what one lazy match over the whole feed gives,
// broken entries merged into the next ones included, without its cost.
#include "engine/search_feed.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/regex.h"
#include "base/text.h"
#include "pages.h"

namespace qlm {
namespace {

using Result = std::array<std::string, 8>;

// 20 entries with descriptions of `descriptionBytes`; entries whose bit is set in `broken`
// lose the part `damage` names.
std::string Feed(int entries, std::size_t descriptionBytes, const std::vector<int>& damage) {
  std::vector<videoservice::Video> videos(static_cast<std::size_t>(entries));
  std::vector<const videoservice::Video*> found;
  for (int i = 0; i < entries; ++i) {
    videoservice::Video& v = videos[static_cast<std::size_t>(i)];
    v.id = "feed" + std::to_string(i);
    v.title = "Clip " + std::to_string(i);
    v.description = std::string(descriptionBytes, static_cast<char>('a' + i % 26));
    v.published = "2013-04-" + std::to_string(10 + i % 18) + "T08:00:01.000Z";
    v.duration = 100 + i;
    v.views = 1000 + i;
    found.push_back(&v);
  }
  std::string feed = videoservice::SearchFeedXml("127.0.0.1:8080", found, 1, entries);
  // Damage the entries one by one, from the last (positions stay valid).
  std::vector<std::size_t> starts;
  for (std::size_t at = feed.find("<entry>"); at != std::string::npos;
       at = feed.find("<entry>", at + 1))
    starts.push_back(at);
  for (int i = entries - 1; i >= 0; --i) {
    const int what = damage[static_cast<std::size_t>(i)];
    if (what == 0) continue;
    const std::size_t from = starts[static_cast<std::size_t>(i)];
    const std::size_t to = feed.find("</entry>", from);
    std::string entry = feed.substr(from, to - from);
    const char* cut[][2] = {{"", ""},
                            {" viewCount='", "'"},
                            {"<published>", "</published>"},
                            {"<content type='text'>", "</content>"},
                            {"<yt:duration seconds='", "'/>"}};
    const std::size_t b = entry.find(cut[what][0]);
    const std::size_t e = entry.find(cut[what][1], b + std::strlen(cut[what][0]));
    entry.erase(b, e + std::strlen(cut[what][1]) - b);
    feed.replace(from, to - from, entry);
  }
  return feed;
}

std::vector<Result> ByEntries(std::string_view feed, FeedReadEnd& end) {
  std::vector<Result> out;
  end = ReadSearchFeed(feed, [&](FeedGroups g) {
    Result r;
    for (std::size_t i = 0; i < 8; ++i) r[i] = std::string(g[i]);
    out.push_back(r);
    return true;
  });
  return out;
}

// The reference: one lazy match after the other over the whole feed.
std::vector<Result> WholeFeed(std::string_view feed, bool& failed) {
  Regex regex(kSearchEntryPattern,
              {.caseInsensitive = true, .dotMatchesNewline = true, .greedy = false});
  std::vector<Result> out;
  for (bool found = regex.Exec(feed); found; found = regex.ExecNext()) {
    Result r;
    for (int i = 0; i < 8; ++i) r[static_cast<std::size_t>(i)] = std::string(regex.Group(i + 1));
    out.push_back(r);
  }
  failed = regex.Failed();
  return out;
}

TEST(SearchFeed, EntryByEntryEqualsTheWholeFeedMatch) {
  std::mt19937 random(20131215);
  for (int round = 0; round < 200; ++round) {
    // Up to two broken entries in a row (a result runs through at most three).
    std::vector<int> damage(20, 0);
    int run = 0;
    for (int& d : damage) {
      d = run < 2 && random() % 3 == 0 ? static_cast<int>(1 + random() % 4) : 0;
      run = d ? run + 1 : 0;
    }
    const std::string feed = Feed(20, 40, damage);
    bool failed = false;
    const auto expected = WholeFeed(feed, failed);
    ASSERT_FALSE(failed);
    FeedReadEnd end;
    EXPECT_EQ(ByEntries(feed, end), expected) << "round " << round;
    EXPECT_EQ(end, FeedReadEnd::Complete);
  }
}

TEST(SearchFeed, PagesWithManyEntriesWithoutViewCountsAreRead) {
  // Every other entry lacks its view count: each merges with the next one.
  for (const std::size_t description : {std::size_t{700}, std::size_t{10}}) {
    std::vector<int> damage(20, 0);
    for (std::size_t i = 0; i < 20; i += 2) damage[i] = 1;
    const std::string feed = Feed(20, description, damage);
    FeedReadEnd end;
    const auto results = ByEntries(feed, end);
    EXPECT_EQ(end, FeedReadEnd::Complete);
    ASSERT_EQ(results.size(), 10u);
    EXPECT_EQ(results[0][1], "Clip 0");  // the broken entry's own title
    EXPECT_EQ(results[0][7], "1001");    // the next entry's view count
    EXPECT_EQ(results[9][1], "Clip 18");
  }
}

}  // namespace
}  // namespace qlm
