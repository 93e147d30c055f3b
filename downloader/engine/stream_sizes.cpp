/*
 * Asks for the size of each stream with a HEAD request for a two-byte range and reads the total
 * from the answer's headers. The constructor starts all requests, one client per stream, and each
 * completion passes through ProbedTotal before it reaches the caller's callback with the stream's
 * index.
 */
#include "engine/stream_sizes.h"

#include "net/curl_options.h"
#include "engine/requests.h"

namespace qlm {

std::optional<std::int64_t> ProbedTotal(const net::HttpResponse& response) {
  if (response.failed || response.status >= 400) return std::nullopt;
  if (const auto range = response.Header("Content-Range")) {
    // "bytes FIRST-LAST/TOTAL" in plain decimals; a total the range does not fit in is no total.
    const auto slash = range->rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    const auto total = net::ParseDecimal(range->substr(slash + 1));
    const auto dash = range->rfind('-', slash);
    const auto last = dash == std::string::npos
                          ? std::nullopt
                          : net::ParseDecimal(range->substr(dash + 1, slash - dash - 1));
    // "bytes 0-1/5000" gives 5000; "bytes 0-1/1" is refused, because last byte 1 needs a total of
    // at least 2.
    if (total && last && *last >= 0 && *total > *last) return total;
    return std::nullopt;  // "*": the server does not know
  }
  // Without a Content-Range, only a 200 describes the whole file; the length in a partial answer
  // would be that of the part.
  if (response.status != 200) return std::nullopt;
  if (const auto length = response.Header("Content-Length"))
    if (const auto n = net::ParseDecimal(*length); n && *n >= 0) return n;
  return std::nullopt;
}

StreamSizeProbe::StreamSizeProbe(const StreamList& streams, const TProxyInfo& proxy, Sized sized) {
  for (std::size_t i = 0; i < streams.size(); ++i) {
    auto& client = *clients_.emplace_back(std::make_unique<net::HttpClient>());
    net::HttpRequest request;
    request.url = streams[i].Url;
    request.head = true;
    request.range = {{0, 1}};
    request.userAgent = std::string(kServiceUserAgent);
    request.stallSeconds = 30;
    ApplyProxy(request, proxy);
    // Counted before the start, so that the completion has something to take off.
    ++pending_;
    client.StartAsync(request, {{}, {}, [this, i, sized](const net::HttpResponse& r) {
                                  // Lowered before the callback runs, so the last answer's
                                  // callback already sees Pending() at 0.
                                  --pending_;
                                  // Being a named constant vector, it lets the choice below pass a
                                  // reference instead of copying the header lines.
                                  static const std::vector<std::string> kNone;
                                  sized(i, ProbedTotal(r).value_or(-1),
                                        r.failed || r.status >= 400 ? kNone : r.headerLines);
                                }});
  }
}

StreamSizeProbe::~StreamSizeProbe() = default;  // each client aborts and waits for its worker

}  // namespace qlm
