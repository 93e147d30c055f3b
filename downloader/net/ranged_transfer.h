// The HTTP side of one stream download, on the downloader's worker thread (net-internal): one
// request, or several byte ranges fetched in parallel into the same file.
//
// A fresh start with more than one part asks for "bytes=0-"; when the server answers with a
// range and a total, the stream is split into equal parts and the first request stops at the
// end of its share. A server without ranges gets one whole request. Every ranged request
// carries the stream's validator (If-Range) and must answer with the range and total asked
// for, under the same validator (a server may ignore If-Range and send another version's
// bytes); otherwise the result says `restart` and nothing more is written.
//
// An answer whose range, length and total disagree writes nothing and fails its part. A part
// whose last byte arrived is complete, whatever its connection does afterwards, and a
// complete part is never asked for again. Before a transfer is called complete, its parts
// must cover the stream and the file must be exactly the stream's length.
//
// With several parts, a part that ends early takes over half of the largest part left (work
// stealing); a part that fails (the connection breaks, times out, 5xx) is asked for again
// after 0.5, 1 and 2 s before the transfer fails; a part the server refuses (429, 503) while
// other parts run waits until one of them ends, so the download goes on with fewer
// connections.
//
// With a budget (rate_budget.h) the transfer is one share of it: while the share is in debt
// its requests' reading is held (nothing is read, so nothing waits in the client), and a
// write the budget refuses pauses its request; both go on when the budget has bytes again. A
// limit set or lifted while the transfer runs holds from then on, on the same connections.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "net/http_client.h"
#include "net/rate_budget.h"
#include "platform/writable_file.h"

namespace qlm::net {

// How many bytes before a part's end its state file vouches for (by their checksum).
inline constexpr std::int64_t kTailBytes = 4096;

// One byte range of the stream and how far it has come.
struct PartState {
  PartState() = default;
  PartState(std::int64_t first_, std::int64_t last_, std::int64_t next_, std::string tail_ = {})
      : first(first_), last(last_), next(next_), tail(std::move(tail_)) {}
  std::int64_t first = 0;
  std::int64_t last = -1;  // inclusive; -1 = to the end of the stream
  std::int64_t next = 0;   // the next byte to write
  // The last min(kTailBytes, next - first) bytes written before `next`: a resume proves the
  // data file still holds them (a claimed end in a hole, or other data, does not).
  std::string tail;
  bool Done() const { return last >= 0 && next > last; }
  // Records `n` bytes just written at `next` (before `next` moves past them).
  void KeepTail(const char* data, std::size_t n);
};

struct TransferSetup {
  std::string url;
  std::string userAgent;
  ProxySettings proxy;
  platform::WritableFile* file = nullptr;
  const std::atomic<int>* stop = nullptr;         // non-zero: end every request now
  std::atomic<std::int64_t>* received = nullptr;  // bytes of the stream in the file
  std::atomic<std::int64_t>* total = nullptr;     // -1 until known
  std::atomic<bool>* bodyArrived = nullptr;       // set with the first stream byte written
  RateBudget* budget = nullptr;                   // the speed limit shared with others; may be null
  int partCount = 1;
  // A resumed transfer: its parts, the validator and the total it had.
  std::vector<PartState> parts;
  std::string validator;
  std::int64_t expectTotal = -1;
  // Called on the worker at least every `checkpointMs` while bytes arrive, after the file was
  // flushed: every byte the parts claim is on disk (first the data, then what says it is there).
  std::function<void(const std::vector<PartState>& parts, const std::string& validator,
                     std::int64_t total)>
      checkpoint;
  int checkpointMs = 1000;
  // The caller's bound on the stream (-1: none): an answer that states a longer stream, or
  // sends more, fails ("more than expected"), and no byte past the bound is written.
  std::int64_t maxBytes = -1;
};

struct TransferResult {
  int code = 0;  // 200 when every part is complete
  std::string text;
  bool restart = false;          // the server's answer does not continue our data
  std::vector<PartState> parts;  // where each part stands now (for a state file)
  std::string validator;
};

TransferResult RunTransfer(const TransferSetup& setup);

// The text of the last failed write to `file`: its folder, why, and what to do.
std::string WriteFailure(const platform::WritableFile& file);

}  // namespace qlm::net
