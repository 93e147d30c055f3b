#include "engine/stream_sizes.h"

#include "base/ini_file.h"
#include "engine/requests.h"

namespace qlm {

std::optional<std::int64_t> ProbedTotal(const net::HttpResponse& response) {
  if (response.failed || response.status >= 400) return std::nullopt;
  if (const auto range = response.Header("Content-Range")) {
    const auto slash = range->rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    const auto total = ParseInteger(range->substr(slash + 1));
    if (total && *total >= 0) return total;
    return std::nullopt;  // "*": the server does not know
  }
  if (response.status != 200) return std::nullopt;
  if (const auto length = response.Header("Content-Length"))
    if (const auto n = ParseInteger(*length); n && *n >= 0) return n;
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
    ++pending_;
    client.StartAsync(request, {{}, {}, [this, i, sized](const net::HttpResponse& r) {
                                  --pending_;
                                  static const std::vector<std::string> kNone;
                                  sized(i, ProbedTotal(r).value_or(-1),
                                        r.failed || r.status >= 400 ? kNone : r.headerLines);
                                }});
  }
}

StreamSizeProbe::~StreamSizeProbe() = default;  // each client aborts and waits for its worker

}  // namespace qlm
