// The local video service's catalogue: videos, their streams and their test behaviours.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlm::videoservice {

struct CatalogueStream {
  int itag = 18;
  std::string type = "video/mp4";  // MIME type (the map adds a codecs list)
  std::int64_t size = 0;
};

// Switches for tests; the same names work per request as query keys "qlm_<name>".
struct Behaviour {
  bool noRange = false;            // ignore Range, no Accept-Ranges
  int streamStatus = 0;            // answer stream requests with this status
  int infoStatus = 0;              // answer the video-info request with this status
  int entryStatus = 0;             // answer the video-entry request with this status
  std::int64_t throttle = 0;       // stream bytes per second (0 = unlimited)
  std::int64_t dropAfter = -1;     // close the connection after this many body bytes
  std::int64_t lengthDelta = 0;    // announce this many bytes more than are sent
  int redirects = 0;               // 302 hops before a stream answers
  std::int64_t infoDelay = 0;      // milliseconds before the video-info answer
  bool ignoreIfRange = false;      // serve a Range even when If-Range names another version
  std::int64_t streamDelay = 0;    // milliseconds before a stream's GET is answered
  bool noLength = false;           // a stream's answer without Content-Length (ends at close)
  std::string fileName;            // the stream's Content-Disposition name ("" = id + extension)
  int maxConnections = 0;          // stream requests of a video served at once; more get 503
  bool rangeOnlyFromZero = false;  // a Range that starts later gets the whole stream (200)
  std::int64_t totalDelta = 0;     // Content-Range states a total this much off the real size
  bool breakAfterRange = false;    // a range with a last byte: one byte more announced, the
                                   // connection closed right after the range's last byte
  bool noFileName = false;         // a stream's answer without a Content-Disposition name
  std::int64_t rangeShift = 0;     // a Range from a later byte is answered this many further on
  std::int64_t slowFrom = -1;      // ranges that start at or after this byte are paced
  std::int64_t slowThrottle = 0;   //   at this many bytes per second
  int sendBuffer = 0;              // a stream socket's send buffer (bytes; 0 = the system's):
                                   // small, "sent" is close to what the client has read
  // Stream addresses that expire, as a service's signed ones do: each video-info answer gives
  // fresh ones, and an address stops working (its connections closed, then 403) once it has
  // served this many bytes (-1: never) or this many seconds after it was given (0: never).
  std::int64_t expireAfter = -1;
  std::int64_t expireSeconds = 0;
};

struct Video {
  std::string id;
  std::string title;  // as it appears in the XML (entities allowed)
  std::string author = "Quillmar Samples";
  std::string description = "A sample video of the local video service.";
  std::string published = "2013-04-27T08:00:01.000Z";
  int duration = 60;
  std::int64_t views = 1000;
  bool sigFirst = false;  // the stream map's layout
  std::vector<CatalogueStream> streams;
  Behaviour behaviour;
  std::uint32_t seed = 0;  // of the stream bytes and the thumbnail colours
};

class Catalogue {
 public:
  // INI text: one section per video id; keys Title, Author, Description, Published,
  // Duration, Views, Layout (urlfirst|sigfirst), Streams ("22:video/mp4:2000000, 18:..."),
  // and the behaviour keys NoRange, StreamStatus, InfoStatus, EntryStatus, Throttle,
  // DropAfter, LengthDelta, Redirects, InfoDelay, IgnoreIfRange,
  // StreamDelay, NoLength, FileName, MaxConnections, RangeOnlyFromZero, TotalDelta,
  // BreakAfterRange, NoFileName, RangeShift, SlowFrom, SlowThrottle, SendBuffer, ExpireAfter,
  // ExpireSeconds.
  static Catalogue Parse(std::string_view iniText);
  static Catalogue Sample();  // the demo's catalogue

  void Add(Video v);
  const Video* Find(std::string_view id) const;
  // Videos whose title or description contains `keyword` (without case); all for "".
  std::vector<const Video*> Search(std::string_view keyword) const;
  const std::vector<Video>& Videos() const { return videos_; }

 private:
  std::vector<Video> videos_;
};

// The byte at `offset` of a video's stream: deterministic, so any range can be checked.
inline std::uint8_t StreamByte(std::uint32_t seed, std::int64_t offset) {
  const auto o = static_cast<std::uint64_t>(offset);
  return static_cast<std::uint8_t>(((o * 2654435761u) >> 13) ^ (o >> 17) ^ seed);
}

// The seed of one stream's bytes; a new revision of the service's streams gives other bytes.
inline std::uint32_t StreamSeed(const Video& v, int itag, std::uint32_t revision = 0) {
  return v.seed ^ static_cast<std::uint32_t>(itag) ^ (revision * 0x9E3779B9u);
}

// The same bytes for a whole range at once, without per-byte multiplications (the server
// sends gigabytes in benchmarks).
void FillStream(std::uint32_t seed, std::int64_t offset, char* out, std::size_t count);

}  // namespace qlm::videoservice
