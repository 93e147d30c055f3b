// The search query and its answer: the query record, the result record, the address of one
// page of the data API's video feed, and the reading of that feed into results.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace qlm {

struct TSearchData {
  std::string Keyword;  // a search with no keyword is refused
  std::string OrderBy;  // the optional keys below are sent only when set
  std::int32_t StartIndex = 1;
  std::int32_t MaxResults = 20;
  std::string Author;
  std::string Alt;
  std::int32_t Format = 0;
  std::string Restriction;
  std::string Time;
};

struct TSearchItem {
  std::string Url;  // the watch address
  std::string ThumbnailUrl;
  std::string ThumbnailFile;  // the cached copy; "" when it could not be fetched
  std::string Title;
  std::string Description;
  std::string ViewCount;
  std::string Published;  // "2013-04-27 08:00:01"
  std::int32_t Duration = 0;
  std::string Author;
};

// Every byte of the UTF-8 text as "%XX", letters and digits included.
std::string PercentEncodeUtf8(std::string_view text);
// "http://" + data host + "/feeds/api/videos?vq=..." with the optional keys that are set.
std::string SearchQueryUrl(const TSearchData& data);

// Groups 1..8 of one feed match: published, title, content, author, player address,
// thumbnail address, duration, view count.
using FeedGroups = std::span<const std::string_view>;
// A result from one match, without its thumbnail file.
TSearchItem BuildSearchItem(FeedGroups groups);

enum class FeedReadEnd : std::uint8_t {
  Complete,  // no further entry
  Stopped,   // `onEntry` asked to stop
  Failed,    // the matcher gave up (a limit): the answer could not be read whole
};
// The pattern of one result (lazy, case-insensitive, "." across lines): from an "<entry>" to
// the first "</entry>" that directly follows a view count. An entry that lacks a part runs
// on into the following entries and takes the part from there.
extern const std::string_view kSearchEntryPattern;
// The most entries one result may run through.
inline constexpr int kMaxMergedEntries = 4;

// Calls `onEntry` for every result of the feed in order, while it returns true. The pattern is
// applied entry by entry (an entry, then that entry and the next, ...), so the work grows
// with the feed's size, not with its square; Failed only when one entry is absurd enough for
// the matcher to give up.
FeedReadEnd ReadSearchFeed(std::string_view feed, const std::function<bool(FeedGroups)>& onEntry);

}  // namespace qlm
