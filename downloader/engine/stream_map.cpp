/*
 * Turns the text of a video-info answer into stream records and picks one to download.
 * ParseStreamMap finds the addresses, and for each one AddStream runs NormalizeStreamUrl and then
 * ClassifyStream, which needs the cleaned address to find the format number. ChooseStream later
 * searches the finished list by that number. The format table and preference lists are constant,
 * so the only thing changed is the caller's list.
 */
#include "engine/stream_map.h"

#include <array>
#include <charconv>

#include "base/ascii.h"
#include "base/regex.h"
#include "base/text.h"

namespace qlm {
namespace {

// The resolutions hold the UTF-8 bytes of U+00D7. The literals are split after \x97 because a hex
// escape takes in all hex digits that follow, so "\x97240p" would be read as one oversized escape.
constexpr std::array<FormatRow, 12> kFormats = {{
    {5, "video/x-flv",
     "400\xC3\x97"
     "240p",
     false},
    {17, "video/3gpp",
     "176\xC3\x97"
     "144p",
     false},
    {18, "video/mp4",
     "640\xC3\x97"
     "360p",
     false},
    {22, "video/mp4",
     "1280\xC3\x97"
     "720p",
     true},
    {34, "video/x-flv",
     "640\xC3\x97"
     "360p",
     false},
    {35, "video/x-flv",
     "854\xC3\x97"
     "480p",
     false},
    {36, "video/3gpp",
     "320\xC3\x97"
     "240p",
     false},
    {37, "video/mp4",
     "1920\xC3\x97"
     "1080p",
     true},
    {43, "video/webm",
     "640\xC3\x97"
     "360p",
     false},
    {44, "video/webm",
     "854\xC3\x97"
     "480p",
     false},
    {45, "video/webm",
     "1280\xC3\x97"
     "720p",
     true},
    {46, "video/webm",
     "1920\xC3\x97"
     "1080p",
     true},
}};

// Tried from left to right by ChooseStream. Formats 5, 17 and 18 are in neither list, so they are
// chosen only as the first record of a list without a preferred format.
constexpr std::array<std::int32_t, 7> kBestQuality = {37, 46, 22, 45, 35, 43, 44};
constexpr std::array<std::int32_t, 7> kSmallSize = {36, 34, 35, 43, 44, 22, 45};

constexpr std::string_view kMarker = "url_encoded_fmt_stream_map=";

// Byte offset after `count` characters from `from` (or the end).
std::size_t SkipCharacters(std::string_view s, std::size_t from, std::size_t count) {
  std::size_t i = from;
  while (count > 0 && i < s.size()) {
    // One character is its first byte plus the continuation bytes (10xxxxxx) after it, so a cut
    // never falls inside a UTF-8 sequence.
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    --count;
  }
  return i;
}

void AddStream(std::string url, const std::vector<std::string>& types, std::size_t i,
               StreamList& streams) {
  TDownloadURLInfo stream;
  stream.Url = NormalizeStreamUrl(url);
  // Types are matched to addresses by position. With fewer types than addresses the rest stay
  // empty here, and ClassifyStream fills them from the table when the format is known.
  if (i < types.size()) stream.MimeType = types[i];
  ClassifyStream(stream);
  streams.push_back(std::move(stream));
}

}  // namespace

const FormatRow* FindFormat(std::int32_t itag) {
  for (const FormatRow& row : kFormats)
    if (row.itag == itag) return &row;
  return nullptr;
}

void ParseStreamMap(std::string_view text, StreamList& streams) {
  if (text.empty()) return;
  RegexOptions lazy;
  lazy.caseInsensitive = true;
  lazy.greedy = false;

  Regex matcher("url_encoded_fmt_stream_map=(.*sig=[^&,]+)[&|,]", lazy);
  bool sigFirst = false;
  if (matcher.Exec(text)) {
    const std::string_view head = matcher.Group(1);
    // Looks at the text between the marker and the end of the first signature. "sig=AB" with no
    // "url=" before it means the entries put the signature first; without a match the other layout
    // is assumed.
    sigFirst = !head.empty() && head.find("url=") == std::string_view::npos;
  }

  const std::size_t marker = FindNoCase(text, kMarker);
  const std::string_view rest = marker != std::string_view::npos
                                    ? text.substr(marker + kMarker.size())
                                    : text.substr(SkipCharacters(text, 0, 26));

  std::vector<std::string> types;
  matcher = Regex("&type=([^;,&]+)[;|,|&]", lazy);
  for (bool ok = matcher.Exec(rest); ok; ok = matcher.ExecNext())
    types.emplace_back(matcher.Group(1));

  // A matcher of its own for the entries, independent of the other searches.
  if (sigFirst) {
    std::vector<std::string_view> sigs;
    matcher = Regex("sig=([^&,]+)[&|,]", lazy);
    for (bool ok = matcher.Exec(rest); ok; ok = matcher.ExecNext())
      sigs.push_back(matcher.Group(1));
    // No signature means no usable address, so the caller's list stays as it was.
    if (sigs.empty()) return;
    Regex entries("url=(http[^\\|]+)[,|&]sig=", lazy);
    std::size_t i = 0;
    // The n-th address is joined with the n-th signature, and the loop ends when either runs out.
    // The "&signature=" added here passes through NormalizeStreamUrl unchanged, as it does not
    // contain "&sig=".
    for (bool ok = entries.Exec(rest); ok && i < sigs.size(); ok = entries.ExecNext(), ++i) {
      std::string url(entries.Group(1));
      url += "&signature=";
      url += sigs[i];
      AddStream(std::move(url), types, i, streams);
    }
  } else {
    // Here the signature follows its address and is captured with it; NormalizeStreamUrl renames
    // the key afterwards.
    Regex entries("url=(http[^\\|]+[&|,]sig=[^&,]+)[&|,]", lazy);
    std::size_t i = 0;
    for (bool ok = entries.Exec(rest); ok; ok = entries.ExecNext(), ++i)
      AddStream(std::string(entries.Group(1)), types, i, streams);
  }
}

std::string NormalizeStreamUrl(std::string_view url) {
  std::string result(url);
  if (const std::size_t at = FindNoCase(url, "itag="); at != std::string_view::npos) {
    // Skips the 5 bytes of "itag=" and two characters of number, so "itag=22" stays in the head
    // and only repeats in the tail are removed.
    const std::size_t headEnd = SkipCharacters(url, at + 5, 2);
    std::string head(url.substr(0, headEnd));
    std::string tail(url.substr(headEnd));
    if (tail.find("&itag=") != std::string::npos)
      tail = Regex("&itag=\\d{1,2}").ReplaceAll(tail, "");
    else if (tail.find(",itag=") != std::string::npos)
      tail = Regex(",itag=\\d{1,2}").ReplaceAll(tail, "");
    result = head + tail;
  }
  static constexpr std::pair<std::string_view, std::string_view> kSeparators[] = {
      {",type=", "&type="},     {",quality=", "&quality="}, {",fallback_hos=", "&fallback_hos="},
      {"&sig=", "&signature="}, {",sig=", "&signature="},
  };
  for (const auto& [what, with] : kSeparators) result = ReplaceAllLiteral<char>(result, what, with);
  return result;
}

void ClassifyStream(TDownloadURLInfo& stream) {
  if (stream.Url.empty()) return;
  RegexOptions ci;
  ci.caseInsensitive = true;
  Regex itag("[&|?]itag=(\\d{1,2})[&|,]", ci);
  // The number counts only when a separator follows it. Otherwise Itag keeps its value, and the
  // default 0 has no table row, which leaves Resolution empty and IsHD false.
  if (itag.Exec(stream.Url)) {
    const std::string_view digits = itag.Group(1);
    std::from_chars(digits.data(), digits.data() + digits.size(), stream.Itag);
  }
  stream.IsHD = false;
  if (const FormatRow* row = FindFormat(stream.Itag)) {
    // A type given by the answer wins over the table's.
    if (stream.MimeType.empty()) stream.MimeType = std::string(row->mimeType);
    stream.Resolution = std::string(row->resolution);
    stream.IsHD = row->isHD;
  }
  const std::string lower = ToLowerText(stream.MimeType);
  // WebM shares ".flv" with Flash video; any other type, even an empty one, gets ".mp4".
  stream.Extension =
      (lower.find("flv") != std::string::npos || lower.find("webm") != std::string::npos) ? ".flv"
                                                                                          : ".mp4";
}

const TDownloadURLInfo* FindStream(const StreamList& streams, std::int32_t itag) {
  for (const TDownloadURLInfo& s : streams)
    if (s.Itag == itag) return &s;
  // The result points into the caller's list and is invalid once that list grows or is destroyed.
  return nullptr;
}

const TDownloadURLInfo* ChooseStream(const StreamList& streams, std::uint8_t quality) {
  if (streams.empty()) return nullptr;
  // Any quality but 0 means the small list. For formats 18, 35 and 22, quality 0 gives 22 and
  // quality 1 gives 35.
  const auto& order = quality == 0 ? kBestQuality : kSmallSize;
  for (std::int32_t itag : order)
    if (const TDownloadURLInfo* s = FindStream(streams, itag)) return s;
  return &streams.front();
}

}  // namespace qlm
