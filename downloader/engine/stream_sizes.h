// The sizes of a video's offered streams, for the user to choose by: one ranged probe (the
// first two bytes) per stream, all at once, each answer's total taken from its Content-Range
// (or the length of a whole answer). A stream whose server does not say, or whose probe
// fails, is unknown (-1). The answers arrive on the UI thread, in any order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/stream_map.h"
#include "net/http_client.h"
#include "shell/download_config.h"

namespace qlm {

// The total of a probe's answer: "bytes 0-1/<total>", or the Content-Length of an answer that
// is not a range; nullopt when it tells none.
std::optional<std::int64_t> ProbedTotal(const net::HttpResponse& response);

class StreamSizeProbe {
 public:
  // `sized(index, size, headerLines)` once for each stream of `streams` (size -1: unknown;
  // the answer's header lines, none when it failed). Destroying the probe aborts what is
  // still in flight; nothing is called afterwards.
  using Sized = std::function<void(std::size_t index, std::int64_t size,
                                   const std::vector<std::string>& headerLines)>;
  StreamSizeProbe(const StreamList& streams, const TProxyInfo& proxy, Sized sized);
  ~StreamSizeProbe();
  StreamSizeProbe(const StreamSizeProbe&) = delete;
  StreamSizeProbe& operator=(const StreamSizeProbe&) = delete;

  // Answers still awaited.
  std::size_t Pending() const { return pending_; }

 private:
  std::vector<std::unique_ptr<net::HttpClient>> clients_;
  std::size_t pending_ = 0;
};

}  // namespace qlm
