/*
 * Covers a search from query to results: SearchQueryUrl makes the address of one page,
 * ReadSearchFeed cuts the answer into matches, and BuildSearchItem turns the eight groups of a
 * match into a TSearchItem. The groups are passed as views, so a callback must copy what it keeps,
 * as BuildSearchItem does. No state is held between calls.
 */
#include "engine/search_feed.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "base/ascii.h"
#include "base/regex.h"
#include "base/text.h"
#include "engine/text_helpers.h"
#include "shell/service_hosts.h"

namespace qlm {
namespace {

std::int32_t ToInt32(std::string_view text) {
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number that fits: "12a", an empty text and an overflowing value all
  // give 0.
  return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

}  // namespace

// The order of the capture groups is fixed by BuildSearchItem, which reads them by number, and by
// the array of eight in ReadSearchFeed.
const std::string_view kSearchEntryPattern =
    "<entry>+.*<published>(.*)</published>+.*<title type='text'>([^<>]+)</title>"
    "<content type='text'>([^<>]+)</content>.*<author><name>([^<]+)</name>.*"
    "<media:player url='([^']+)'/>+.*<media:thumbnail url='([^']+)' height='90'+.*"
    "<yt:duration seconds='(\\d+)'/>+.*viewCount='(\\d+)'/></entry>";

std::string PercentEncodeUtf8(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (char ch : text) {
    // Without the unsigned cast a byte above 127 could be negative and index outside kHex. "A" is
    // 0x41 and becomes "%41".
    const auto c = static_cast<unsigned char>(ch);
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

std::string SearchQueryUrl(const TSearchData& d) {
  std::string url = "http://" + VideoDataHost() +
                    "/feeds/api/videos?vq=" + PercentEncodeUtf8(d.Keyword) +
                    "&start-index=" + std::to_string(d.StartIndex) +
                    "&max-results=" + std::to_string(d.MaxResults);
  // Only the keyword and the author are encoded; the other text keys go in as they are and must be
  // ready for an address.
  if (!d.OrderBy.empty()) url += "&orderby=" + d.OrderBy;
  if (!d.Author.empty()) url += "&author=" + PercentEncodeUtf8(d.Author);
  if (!d.Alt.empty()) url += "&alt=" + d.Alt;
  if (d.Format != 0) url += "&format=" + std::to_string(d.Format);
  if (!d.Restriction.empty()) url += "&restriction=" + d.Restriction;
  if (!d.Time.empty()) url += "&time=" + d.Time;
  return url;
}

TSearchItem BuildSearchItem(FeedGroups g) {
  // Counts from 1 as the pattern does; a group that is not there reads as empty.
  auto group = [&](std::size_t n) { return n <= g.size() ? g[n - 1] : std::string_view(); };
  TSearchItem item;
  // "2013-04-27T08:00:01.000Z" becomes "2013-04-27 08:00:01".
  item.Published =
      ReplaceAllLiteral<char>(ReplaceAllLiteral<char>(group(1), "T", " "), ".000Z", "");
  item.Title = BoundedText(CleanUpText(group(2)), kMaxTitleBytes);
  item.Description = CleanUpText(group(3));
  item.Author = std::string(group(4));
  item.Url = ReplaceAllLiteral<char>(group(5), "movie?", "watch?");
  item.ThumbnailUrl = std::string(group(6));
  item.Duration = ToInt32(group(7));
  item.ViewCount = ExtractNumber(group(8));
  return item;
}

FeedReadEnd ReadSearchFeed(std::string_view feed, const std::function<bool(FeedGroups)>& onEntry) {
  Regex regex(kSearchEntryPattern,
              {.caseInsensitive = true, .dotMatchesNewline = true, .greedy = false});
  std::array<std::string_view, 8> groups;
  constexpr std::string_view kEnd = "</entry>";
  std::size_t pos = 0;
  for (;;) {
    const std::size_t start = FindNoCase(feed, "<entry>", pos);
    if (start == std::string_view::npos) return FeedReadEnd::Complete;
    // The entry alone, then with the next ones: a match ends at a "</entry>", and the first
    // window that holds one is where the whole-feed match would have ended.
    std::size_t windowEnd = start;
    bool matched = false;
    // Each round keeps the start and moves the end to the next "</entry>". If entry 1 lacks its
    // view count, the first window fails and the second, holding entries 1 and 2, can match with
    // the count of entry 2.
    for (int merged = 0; merged < kMaxMergedEntries && !matched; ++merged) {
      const std::size_t end = FindNoCase(feed, kEnd, windowEnd);
      if (end == std::string_view::npos) break;
      windowEnd = end + kEnd.size();
      const std::string_view window = feed.substr(start, windowEnd - start);
      matched = regex.Exec(window);
      // Must be asked before the next round, since giving up would otherwise pass for an ordinary
      // mismatch.
      if (regex.Failed()) return FeedReadEnd::Failed;
    }
    if (!matched) {
      pos = start + 1;  // no result starts here; look from the next entry on
      continue;
    }
    for (int n = 1; n <= 8; ++n) groups[static_cast<std::size_t>(n - 1)] = regex.Group(n);
    if (!onEntry(groups)) return FeedReadEnd::Stopped;
    // Group offsets count from the window, hence the added start. Going on after the match also
    // skips the entries it ran through.
    pos = start + regex.GroupOffset(0) + regex.Group(0).size();
  }
}

}  // namespace qlm
