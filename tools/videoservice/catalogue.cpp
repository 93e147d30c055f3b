#include "catalogue.h"

#include <algorithm>

#include "base/ini_file.h"
#include "base/text.h"

namespace qlm::videoservice {
namespace {

// The 32-bit FNV-1a hash, wrapping at 2^32. Unlike std::hash it is fixed, so an id keeps its
// content across runs and platforms. The cast stops negative chars from changing the high bits.
std::uint32_t SeedOf(std::string_view id) {
  std::uint32_t h = 2166136261u;
  for (char c : id) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

// Reads entries of the form itag:type:size, separated by commas. In "18:video/mp4:16000000" the
// colons are at 2 and 12, which leaves the nine letters "video/mp4" between them.
std::vector<CatalogueStream> ParseStreams(std::string_view text) {
  std::vector<CatalogueStream> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view item = text.substr(start, end - start);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    // The first and the last colon are used, so a type may itself hold a colon. An item with fewer
    // than two colons is dropped without an error.
    const auto c1 = item.find(':');
    const auto c2 = item.rfind(':');
    if (c1 != std::string_view::npos && c2 != c1) {
      CatalogueStream s;
      // An itag that isn't a number becomes 18, and below a bad size becomes 0; the entry is kept
      // in both cases.
      s.itag = static_cast<int>(ParseInteger(item.substr(0, c1)).value_or(18));
      s.type = std::string(item.substr(c1 + 1, c2 - c1 - 1));
      s.size = ParseInteger(item.substr(c2 + 1)).value_or(0);
      out.push_back(s);
    }
    // Steps over the comma. After the last item this is one past the text's size, which ends the
    // loop.
    start = end + 1;
  }
  return out;
}

}  // namespace

void Catalogue::Add(Video v) {
  // A seed of 0 means not set; any other value is kept as given.
  if (v.seed == 0) v.seed = SeedOf(v.id);
  videos_.push_back(std::move(v));
}

Catalogue Catalogue::Parse(std::string_view iniText) {
  IniFile ini;
  ini.Parse(iniText);
  Catalogue c;
  for (const std::string& id : ini.SectionNames()) {
    Video v;
    v.id = id;
    v.title = ini.ReadString(id, "Title", id);
    v.author = ini.ReadString(id, "Author", v.author);
    v.description = ini.ReadString(id, "Description", v.description);
    v.published = ini.ReadString(id, "Published", v.published);
    v.duration = static_cast<int>(ini.ReadInteger(id, "Duration", v.duration));
    v.views = ini.ReadInteger(id, "Views", v.views);
    v.sigFirst = SameTextNoCase(ini.ReadString(id, "Layout", "urlfirst"), "sigfirst");
    v.streams = ParseStreams(ini.ReadString(id, "Streams", "18:video/mp4:1000000"));
    Behaviour& b = v.behaviour;
    b.noRange = ini.ReadBool(id, "NoRange", false);
    b.streamStatus = static_cast<int>(ini.ReadInteger(id, "StreamStatus", 0));
    b.infoStatus = static_cast<int>(ini.ReadInteger(id, "InfoStatus", 0));
    b.infoDelay = ini.ReadInteger(id, "InfoDelay", 0);
    b.entryStatus = static_cast<int>(ini.ReadInteger(id, "EntryStatus", 0));
    b.throttle = ini.ReadInteger(id, "Throttle", 0);
    b.dropAfter = ini.ReadInteger(id, "DropAfter", -1);
    b.lengthDelta = ini.ReadInteger(id, "LengthDelta", 0);
    b.redirects = static_cast<int>(ini.ReadInteger(id, "Redirects", 0));
    b.ignoreIfRange = ini.ReadBool(id, "IgnoreIfRange", false);
    b.streamDelay = ini.ReadInteger(id, "StreamDelay", 0);
    b.noLength = ini.ReadBool(id, "NoLength", false);
    b.fileName = ini.ReadString(id, "FileName", "");
    b.maxConnections = static_cast<int>(ini.ReadInteger(id, "MaxConnections", 0));
    b.rangeOnlyFromZero = ini.ReadBool(id, "RangeOnlyFromZero", false);
    b.totalDelta = ini.ReadInteger(id, "TotalDelta", 0);
    b.breakAfterRange = ini.ReadBool(id, "BreakAfterRange", false);
    b.noFileName = ini.ReadBool(id, "NoFileName", false);
    b.rangeShift = ini.ReadInteger(id, "RangeShift", 0);
    b.slowFrom = ini.ReadInteger(id, "SlowFrom", -1);
    b.slowThrottle = ini.ReadInteger(id, "SlowThrottle", 0);
    b.sendBuffer = static_cast<int>(ini.ReadInteger(id, "SendBuffer", 0));
    b.expireAfter = ini.ReadInteger(id, "ExpireAfter", -1);
    b.expireSeconds = ini.ReadInteger(id, "ExpireSeconds", 0);
    c.Add(std::move(v));
  }
  return c;
}

// Goes through Parse like any other catalogue text, so the same defaults and seeds apply. Some
// titles are written with HTML entities, and one video has a throttle set.
Catalogue Catalogue::Sample() {
  return Parse(
      "[qlmDemo0001]\nTitle=Mountain Lake at Dawn\nDuration=212\nViews=1204577\n"
      "Streams=22:video/mp4:48000000, 18:video/mp4:16000000, 43:video/webm:14000000, "
      "36:video/3gpp:4000000\n"
      "[qlmDemo0002]\nTitle=Tom &amp; Jerry &quot;Classic&quot; Chase\nDuration=425\n"
      "Views=98321\nStreams=37:video/mp4:96000000, 22:video/mp4:52000000, 18:video/mp4:18000000\n"
      "[qlmDemo0003]\nTitle=City Lights Timelapse (HD)\nDuration=95\nViews=5521\n"
      "Streams=45:video/webm:30000000, 35:video/x-flv:12000000, 34:video/x-flv:8000000\n"
      "[qlmDemo0004]\nTitle=Ocean Waves &#39;Relax&#39;\nDuration=3600\nViews=77\nThrottle=400000\n"
      "Streams=18:video/mp4:60000000\n"
      "[qlmDemo0005]\nTitle=Learning C++ Lesson 1 - Intro\nDuration=1500\nViews=43210\n"
      "Streams=22:video/mp4:70000000, 18:video/mp4:25000000\n");
}

// Needs the exact id, letter case included. With duplicate ids the one added first wins, and an
// unknown id gives nullptr.
const Video* Catalogue::Find(std::string_view id) const {
  for (const Video& v : videos_)
    if (v.id == id) return &v;
  return nullptr;
}

// Ignores letter case and looks in the title and the description. An empty keyword returns the
// whole catalogue, in the order of adding.
std::vector<const Video*> Catalogue::Search(std::string_view keyword) const {
  std::vector<const Video*> out;
  const std::string k = ToLowerText(keyword);
  for (const Video& v : videos_)
    if (k.empty() || ToLowerText(v.title).find(k) != std::string::npos ||
        ToLowerText(v.description).find(k) != std::string::npos)
      out.push_back(&v);
  return out;
}

void FillStream(std::uint32_t seed, std::int64_t offset, char* out, std::size_t count) {
  // The multiplied term only depends on the offset's low 21 bits; the shifted one is constant
  // over each 2^17-byte block.
  constexpr std::size_t kPeriod = std::size_t{1} << 21;
  // Built on the first call and shared by later ones. It takes 2 MiB and holds the bytes for seed
  // 0 without their shifted part: XOR with o >> 17 a second time cancels it out.
  static const std::vector<std::uint8_t> table = [] {
    std::vector<std::uint8_t> t(kPeriod);
    for (std::size_t o = 0; o < kPeriod; ++o)
      t[o] = StreamByte(0, static_cast<std::int64_t>(o)) ^ static_cast<std::uint8_t>(o >> 17);
    return t;
  }();
  auto o = static_cast<std::uint64_t>(offset);
  while (count > 0) {
    // The end of the 2^17-byte block that holds o. For o = 131000 it is 131072, so this round
    // writes at most 72 bytes; at 131072 a full block is open again.
    const std::uint64_t blockEnd = (o | ((std::uint64_t{1} << 17) - 1)) + 1;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, blockEnd - o));
    // Constant for the whole block, which keeps the inner loop to a single XOR. Just the low 8
    // bits of the seed matter here.
    const auto mix = static_cast<std::uint8_t>((o >> 17) ^ seed);
    // The table is 16 whole blocks long and a run stays within one block, so from[i] can't pass
    // its end.
    const std::uint8_t* from = table.data() + (o & (kPeriod - 1));
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>(from[i] ^ mix);
    out += n;
    o += n;
    count -= n;
  }
}

}  // namespace qlm::videoservice
