#include "net/ranged_transfer.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include "base/ascii.h"
#include "base/files.h"
#include "net/curl_handles.h"
#include "net/curl_options.h"
#include "net/header_line.h"

namespace qlm::net {

std::string WriteFailure(const platform::WritableFile& file) {
  return platform::WriteFailureText(file.Failure(), FolderOf(file.Path()), file.Error());
}

void PartState::KeepTail(const char* data, std::size_t n) {
  constexpr auto kKeep = static_cast<std::size_t>(kTailBytes);
  if (n >= kKeep) {
    tail.assign(data + n - kKeep, kKeep);
    return;
  }
  if (tail.size() + n > kKeep) tail.erase(0, tail.size() + n - kKeep);
  tail.append(data, n);
}
namespace {

// Below this share a split costs more in requests than it gains.
constexpr std::int64_t kMinPartBytes = 256 * 1024;
// A part that ends early takes over half of the largest remaining part when that half is
// at least this long.
constexpr std::int64_t kMinStealBytes = 256 * 1024;
// A part that fails is asked for again after these pauses, then the download fails.
constexpr int kRetryDelaysMs[] = {500, 1000, 2000};
constexpr long kBufferBytes = 512L * 1024L;
// Under a limit a write is taken whole: writes of about a sixteenth of a second's worth keep
// the rate close to the limit without more calls than needed.
constexpr long kLimitedBufferMin = 64L * 1024L;

struct Shared;

// One HTTP request serving one part.
struct Request {
  Shared* shared = nullptr;
  std::size_t part = 0;
  EasyHandle easy;
  HeaderList headers;
  std::string range;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  // Learned from the final response.
  int status = 0;
  std::string reason;
  std::int64_t contentLength = -1, rangeStart = -1, rangeLast = -1, rangeTotal = -1;
  std::string validator;
  bool bodyStarted = false;
  bool httpError = false;
  bool restart = false;
  bool inconsistent = false;  // range, length and total of the answer disagree
  bool tooLong = false;       // the answer says or sends more than the caller's bound
  bool reachedEnd = false;    // the part is complete; the rest of the answer is not ours
  bool paused = false;        // its last write waits for the budget, or its reading is held
  std::string writeError;
};

struct Shared {
  const TransferSetup& setup;
  std::vector<PartState> parts;
  std::string validator;
  std::int64_t total = -1;
  std::int64_t filePos = -1;  // where the file's position is, to skip needless seeks
  bool splitDecided = false;
  std::vector<std::size_t> toStart;    // parts created by a split, not yet requested
  RateBudget::Share* share = nullptr;  // this transfer's part of the speed limit, if any
  double slack = 0;  // the debt a write may run into: the next ones wait while it is paid
  bool anyPaused = false;
};

void PublishTotal(Shared& s, std::int64_t total) {
  s.total = total;
  s.setup.total->store(total);
}

// A partial answer's range lies inside its total, and its length (when told) is the range's.
bool RangeAddsUp(const Request& r) {
  if (r.rangeStart < 0 || r.rangeLast < r.rangeStart || r.rangeTotal <= r.rangeLast) return false;
  return r.contentLength < 0 || r.contentLength == r.rangeLast - r.rangeStart + 1;
}

// The first answer tells whether the server serves ranges and how long the stream is.
void DecideSplit(Shared& s, const Request& r) {
  if (s.splitDecided || r.part != 0 || r.status != 206 || r.rangeStart != 0 || r.rangeTotal <= 0 ||
      !RangeAddsUp(r))
    return;
  s.splitDecided = true;
  const std::int64_t n = s.setup.partCount, total = r.rangeTotal;
  if (n <= 1 || total < n * kMinPartBytes) return;
  const std::int64_t share = total / n;
  s.parts[0].last = share - 1;
  for (std::int64_t i = 1; i < n; ++i) {
    const std::int64_t first = i * share;
    s.parts.push_back({first, i == n - 1 ? total - 1 : first + share - 1, first});
    s.toStart.push_back(static_cast<std::size_t>(i));
  }
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* r = static_cast<Request*>(user);
  const std::size_t n = size * count;
  std::string line(data, n);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  if (ParseStatusLine(line, r->status, r->reason)) {
    r->contentLength = r->rangeStart = r->rangeLast = r->rangeTotal = -1;
    r->validator.clear();
  } else if (line.empty()) {  // the end of a response's head
    Shared& s = *r->shared;
    if (r->status >= 200 && r->status < 300 && r->part == 0 && s.validator.empty())
      s.validator = r->validator;
    DecideSplit(s, *r);
  } else if (const auto length = HeaderValue(line, "content-length")) {
    r->contentLength = ParseDecimal(*length).value_or(-1);
  } else if (const auto etag = HeaderValue(line, "etag")) {
    r->validator = std::string(*etag);
  } else if (const auto modified = HeaderValue(line, "last-modified")) {
    if (r->validator.empty()) r->validator = std::string(*modified);
  } else if (const auto range = HeaderValue(line, "content-range")) {
    // "bytes first-last/total"
    const std::string_view v = *range;
    const auto sp = v.find(' '), dash = v.find('-'), slash = v.find('/');
    if (sp != std::string::npos && dash != std::string::npos && slash != std::string::npos) {
      r->rangeStart = ParseDecimal(v.substr(sp + 1, dash - sp - 1)).value_or(-1);
      r->rangeLast = ParseDecimal(v.substr(dash + 1, slash - dash - 1)).value_or(-1);
      r->rangeTotal = ParseDecimal(v.substr(slash + 1)).value_or(-1);
    }
  }
  return n;
}

// Checks the first bytes of an answer against what we asked for; false stops the request.
bool AcceptBody(Request& r) {
  Shared& s = *r.shared;
  PartState& part = s.parts[r.part];
  // Only a whole stream or the range asked for is data (a 204 or 203 is not).
  if (r.status != 200 && r.status != 206) {
    r.httpError = true;
    return false;
  }
  const std::int64_t bound = s.setup.maxBytes;
  if (bound >= 0 && (r.status == 206 ? r.rangeTotal : r.contentLength) > bound) {
    r.tooLong = true;
    return false;
  }
  if (r.status == 206) {
    const std::int64_t expected = s.total >= 0 ? s.total : s.setup.expectTotal;
    const bool otherVersion = !s.validator.empty() && r.validator != s.validator;
    if (!RangeAddsUp(r)) {
      r.inconsistent = true;  // a server that lies about the size gets no byte written
      return false;
    }
    if (r.rangeStart != part.next || (expected >= 0 && r.rangeTotal != expected) || otherVersion) {
      r.restart = true;
      return false;
    }
    PublishTotal(s, r.rangeTotal);
    return true;
  }
  // The whole stream from byte 0: only one part can take it.
  if (s.parts.size() > 1) {
    r.restart = true;
    return false;
  }
  if (part.next != 0) {
    if (!s.setup.file->Truncate(0)) {
      r.writeError = WriteFailure(*s.setup.file);
      return false;
    }
    s.filePos = 0;
    s.setup.received->store(0);
  }
  part = {0, -1, 0};
  s.splitDecided = true;
  PublishTotal(s, r.contentLength);
  return true;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* r = static_cast<Request*>(user);
  Shared& s = *r->shared;
  const std::size_t n = size * count;
  if (s.share && !s.share->Take(n, s.slack)) {
    if (s.setup.stop->load() != 0) return 0;  // stopped while it waited: the request ends
    r->paused = s.anyPaused = true;
    return CURL_WRITEFUNC_PAUSE;  // the same bytes come again once it is resumed
  }
  if (!r->bodyStarted) {
    r->bodyStarted = true;
    if (!AcceptBody(*r)) return 0;
  }
  PartState& part = s.parts[r->part];
  if (s.setup.maxBytes >= 0 && part.next + static_cast<std::int64_t>(n) > s.setup.maxBytes &&
      part.last < 0) {
    r->tooLong = true;  // an answer without a length that goes on past the bound
    return 0;
  }
  std::size_t take = n;
  if (part.last >= 0) {
    const std::int64_t allowed = part.last + 1 - part.next;
    if (allowed <= 0) {
      r->reachedEnd = true;
      return 0;
    }
    take = static_cast<std::size_t>(std::min<std::int64_t>(allowed, static_cast<std::int64_t>(n)));
  }
  platform::WritableFile& file = *s.setup.file;
  if (s.filePos != part.next) {
    if (!file.SeekTo(part.next)) {
      r->writeError = WriteFailure(file);
      return 0;
    }
    s.filePos = part.next;
  }
  if (!file.Write(data, take)) {
    r->writeError = WriteFailure(file);
    return 0;
  }
  part.KeepTail(data, take);
  part.next += static_cast<std::int64_t>(take);
  s.filePos += static_cast<std::int64_t>(take);
  s.setup.received->fetch_add(static_cast<std::int64_t>(take));
  if (s.setup.bodyArrived && take > 0) s.setup.bodyArrived->store(true);
  if (part.Done()) r->reachedEnd = true;
  return take == n ? n : 0;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Request*>(user)->shared->setup.stop->load() != 0 ? 1 : 0;
}

std::unique_ptr<Request> MakeRequest(Shared& s, std::size_t index) {
  auto r = std::make_unique<Request>();
  r->shared = &s;
  r->part = index;
  r->easy = MakeEasy();
  if (!r->easy) return nullptr;
  CURL* h = r->easy.get();
  const TransferSetup& setup = s.setup;
  SetCommonOptions(h, setup.url, setup.userAgent, setup.proxy, 30, 120, r->errorBuffer);
  const PartState& p = s.parts[index];
  // A fresh single request asks for everything; otherwise for the part's bytes.
  if (p.next > 0 || p.last >= 0 || setup.partCount > 1) {
    r->range = std::to_string(p.next) + "-" + (p.last >= 0 ? std::to_string(p.last) : "");
    curl_easy_setopt(h, CURLOPT_RANGE, r->range.c_str());
    if (p.next > 0 && !s.validator.empty()) {
      r->headers.reset(curl_slist_append(nullptr, ("If-Range: " + s.validator).c_str()));
      curl_easy_setopt(h, CURLOPT_HTTPHEADER, r->headers.get());
    }
  }
  SetCallbacks(h, OnHeader, OnBody, OnProgress, r.get());
  const std::int64_t limit = setup.budget ? setup.budget->Limit() : 0;
  const long buffer =
      limit > 0
          ? static_cast<long>(std::clamp<std::int64_t>(limit / 16, kLimitedBufferMin, kBufferBytes))
          : kBufferBytes;
  curl_easy_setopt(h, CURLOPT_BUFFERSIZE, buffer);
  if (limit > 0) s.slack = static_cast<double>(buffer);
  curl_easy_setopt(h, CURLOPT_PRIVATE, r.get());
  return r;
}

std::string Progress(const Shared& s) {
  const std::string received = std::to_string(s.setup.received->load());
  if (s.total < 0) return received + " bytes.";  // the server never told the length
  return received + " of " + std::to_string(s.total) + " bytes.";
}

struct Outcome {
  bool ok = false;
  int code = 0;
  std::string text;
  bool restart = false;
};

Outcome Evaluate(Request& r, CURLcode rc) {
  Shared& s = *r.shared;
  PartState& part = s.parts[r.part];
  if (r.tooLong)
    return {
        false, errors::kInvalidServerResponse,
        "The server sent more than the " + std::to_string(s.setup.maxBytes) + " bytes expected."};
  // Every byte of a bounded part arrived: a connection that broke afterwards costs nothing,
  // and asking for the part again would ask for an empty range.
  if (r.bodyStarted && !r.inconsistent && !r.restart && !r.httpError && r.writeError.empty() &&
      part.Done())
    return {true, 200, "OK"};
  if (rc == CURLE_OK || (rc == CURLE_WRITE_ERROR && r.reachedEnd)) {
    if (!r.bodyStarted) {  // an empty body
      long code = 0;
      curl_easy_getinfo(r.easy.get(), CURLINFO_RESPONSE_CODE, &code);
      r.status = static_cast<int>(code);
      if (r.status != 200 && r.status != 206)
        return {false, r.status, r.reason.empty() ? "HTTP error" : r.reason};
      if (r.status == 200 && s.parts.size() == 1) {
        if (part.next != 0) s.setup.file->Truncate(0);
        part = {0, -1, 0};
        s.setup.received->store(0);
        PublishTotal(s, r.contentLength);
      }
    }
    const bool complete = part.last >= 0 ? part.Done() : (s.total < 0 || part.next == s.total);
    if (!complete)
      return {false, errors::kConnectionReset, "The stream ended after " + Progress(s)};
    return {true, 200, "OK"};
  }
  if (r.httpError) return {false, r.status, r.reason.empty() ? "HTTP error" : r.reason};
  if (r.restart) return {false, errors::kInvalidServerResponse, "The server's data changed.", true};
  if (r.inconsistent)
    return {false, errors::kInvalidServerResponse,
            "The server's answer does not add up: bytes " + std::to_string(r.rangeStart) + "-" +
                std::to_string(r.rangeLast) + " of " + std::to_string(r.rangeTotal) + ", " +
                std::to_string(r.contentLength) + " bytes long."};
  if (!r.writeError.empty()) return {false, errors::kInternal, r.writeError};
  if (rc == CURLE_PARTIAL_FILE || rc == CURLE_RECV_ERROR)
    return {false, errors::kConnectionReset, "The connection closed after " + Progress(s)};
  return {false, ErrorNumber(rc), r.errorBuffer[0] ? r.errorBuffer : curl_easy_strerror(rc)};
}

// The requests in flight, taken out of the multi handle on every path.
class Flight {
 public:
  explicit Flight(CURLM* multi) : multi_(multi) {}
  ~Flight() {
    for (auto& r : requests_) curl_multi_remove_handle(multi_, r->easy.get());
  }
  Flight(const Flight&) = delete;
  Flight& operator=(const Flight&) = delete;
  bool Add(std::unique_ptr<Request> r) {
    if (!r || curl_multi_add_handle(multi_, r->easy.get()) != CURLM_OK) return false;
    requests_.push_back(std::move(r));
    return true;
  }
  std::unique_ptr<Request> Take(CURL* easy) {
    for (auto it = requests_.begin(); it != requests_.end(); ++it)
      if ((*it)->easy.get() == easy) {
        curl_multi_remove_handle(multi_, easy);
        std::unique_ptr<Request> r = std::move(*it);
        requests_.erase(it);
        return r;
      }
    return nullptr;
  }
  bool Empty() const { return requests_.empty(); }
  // Offers the waiting writes of paused requests again (a write may pause its request anew).
  // Holds every request's reading while the budget is in debt: nothing is read, so nothing
  // is buffered to be handed over again later.
  void HoldReading() {
    for (auto& r : requests_)
      if (!r->paused) {
        r->paused = true;
        curl_easy_pause(r->easy.get(), CURLPAUSE_RECV);
      }
  }
  void ResumePaused() {
    for (auto& r : requests_)
      if (r->paused) {
        r->paused = false;
        curl_easy_pause(r->easy.get(), CURLPAUSE_CONT);
      }
  }

 private:
  CURLM* multi_;
  std::vector<std::unique_ptr<Request>> requests_;
};

// A failure a part may be asked for again after: the connection broke or timed out, or the
// server had a passing trouble (5xx, 429). Not a changed stream or a refusal of the address.
bool Retriable(const Outcome& o) {
  if (o.restart) return false;
  if (o.code >= 500 && o.code <= 599) return true;
  return o.code == 429 || o.code == errors::kInvalidServerResponse ||
         o.code == errors::kConnectionReset || o.code == errors::kConnectionAborted ||
         o.code == errors::kTimeout || o.code == errors::kCannotConnect;
}

// Halves the largest part still being fetched: the new half is the caller's to request.
std::optional<std::size_t> Steal(Shared& s) {
  std::optional<std::size_t> largest;
  std::int64_t most = 0;
  for (std::size_t i = 0; i < s.parts.size(); ++i) {
    const PartState& p = s.parts[i];
    if (p.last < 0 || p.Done()) continue;
    // A part not asked for yet gains nothing from being cut.
    if (std::find(s.toStart.begin(), s.toStart.end(), i) != s.toStart.end()) continue;
    if (const std::int64_t left = p.last + 1 - p.next; left > most) {
      most = left;
      largest = i;
    }
  }
  if (!largest || most < 2 * kMinStealBytes) return std::nullopt;
  PartState& victim = s.parts[*largest];
  const std::int64_t mid = victim.next + most / 2;
  const PartState half{mid, victim.last, mid};
  victim.last = mid - 1;  // its request stops there
  s.parts.push_back(half);
  return s.parts.size() - 1;
}

// Why a transfer that every request called complete is not: the parts leave a byte out, or
// the file's length is not the stream's. Empty when it is whole.
std::string CompletionGap(const Shared& s) {
  if (s.total < 0) return {};  // a server that never told the length: what came is all
  std::int64_t covered = 0;
  for (const PartState& p : s.parts) covered += p.next - p.first;
  const std::int64_t size = s.setup.file->Size().value_or(-1);
  if (covered == s.total && size == s.total) return {};
  return "The data file holds " + std::to_string(size) + " bytes of " + std::to_string(s.total) +
         ".";
}

}  // namespace

TransferResult RunTransfer(const TransferSetup& setup) {
  Shared s{setup,
           setup.parts.empty() ? std::vector<PartState>{{0, -1, 0}} : setup.parts,
           setup.validator,
           -1,
           -1,
           false,
           {}};
  s.total = setup.expectTotal;
  std::optional<RateBudget::Share> share;
  if (setup.budget) s.share = &share.emplace(*setup.budget);
  s.splitDecided = !setup.parts.empty() || setup.partCount <= 1;  // resumed parts stay as they are
  std::int64_t have = 0;
  for (const PartState& p : s.parts) have += p.next - p.first;
  setup.received->store(have);
  setup.total->store(s.total);

  auto finish = [&](Outcome o) {
    return TransferResult{o.code, std::move(o.text), o.restart, s.parts, s.validator};
  };
  MultiHandle multi = MakeMulti();
  if (!multi) return finish({false, errors::kInternal, "The HTTP client could not be created."});
  Flight flight(multi.get());
  // A resumed part that already holds every byte is not asked for again (the answer would be
  // an empty range, or a refusal).
  const auto complete = [&](const PartState& p) {
    return p.Done() || (p.last < 0 && s.total > 0 && p.next == s.total);
  };
  for (std::size_t i = 0; i < s.parts.size(); ++i)
    if (!complete(s.parts[i]) && !flight.Add(MakeRequest(s, i)))
      return finish({false, errors::kInternal, "The HTTP client could not be created."});

  using Clock = std::chrono::steady_clock;
  auto nextCheckpoint = Clock::now() + std::chrono::milliseconds(setup.checkpointMs);
  std::int64_t checkpointed = have;
  const auto checkpoint = [&] {
    nextCheckpoint = Clock::now() + std::chrono::milliseconds(setup.checkpointMs);
    const std::int64_t now = setup.received->load();
    if (!setup.checkpoint || now == checkpointed || !setup.file->Flush()) return;
    checkpointed = now;
    setup.checkpoint(s.parts, s.validator, s.total);
  };

  // Several parts: a part that fails is asked for again (after a pause), one the server
  // refuses while others run waits for one of them to end, and a part that ends early takes
  // half of the largest one left.
  std::optional<Outcome> failure;
  const bool several = setup.partCount > 1 || s.parts.size() > 1;
  std::vector<int> retries(s.parts.size(), 0);
  std::vector<std::pair<Clock::time_point, std::size_t>> retryAt;
  std::vector<std::size_t> waiting;  // refused while others ran
  const auto handle = [&](Request& r, Outcome o) {
    if (o.ok) {
      if (!waiting.empty()) {
        s.toStart.push_back(waiting.back());
        waiting.pop_back();
      } else if (several && s.splitDecided && !setup.stop->load()) {
        if (const auto half = Steal(s)) s.toStart.push_back(*half);
      }
      return;
    }
    if (!several || !Retriable(o) || setup.stop->load()) {
      if (!failure) failure = std::move(o);
      return;
    }
    retries.resize(s.parts.size(), 0);
    if ((o.code == 429 || o.code == 503) && !flight.Empty()) {
      waiting.push_back(r.part);  // fewer connections, not a failure
    } else if (retries[r.part] < static_cast<int>(std::size(kRetryDelaysMs))) {
      const int delay = kRetryDelaysMs[retries[r.part]++];
      retryAt.push_back({Clock::now() + std::chrono::milliseconds(delay), r.part});
    } else if (!failure) {
      failure = std::move(o);
    }
  };

  while (!failure) {
    const auto now = Clock::now();
    for (auto it = retryAt.begin(); it != retryAt.end();)
      if (it->first <= now) {
        s.toStart.push_back(it->second);
        it = retryAt.erase(it);
      } else {
        ++it;
      }
    if (flight.Empty() && s.toStart.empty() && !waiting.empty()) {
      s.toStart.push_back(waiting.back());  // alone now: the server may take it
      waiting.pop_back();
    }
    for (std::size_t i : std::exchange(s.toStart, {}))
      if (!s.parts[i].Done() && !flight.Add(MakeRequest(s, i)))
        failure = Outcome{false, errors::kInternal, "The HTTP client could not be created."};
    int running = 0;
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK && !failure)
      failure = Outcome{false, errors::kInternal, "The HTTP client failed."};
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi.get(), &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      const CURLcode rc = msg->data.result;
      std::unique_ptr<Request> r = flight.Take(msg->easy_handle);
      if (!r) continue;
      handle(*r, Evaluate(*r, rc));
    }
    if (flight.Empty() && s.toStart.empty() && retryAt.empty() && waiting.empty()) break;
    if (!failure && Clock::now() >= nextCheckpoint) checkpoint();
    int waitMs = 100;
    if (s.share && setup.budget->Limit() > 0 && !s.anyPaused && !failure &&
        setup.stop->load() == 0 && s.share->Wait(Clock::now()).count() > 0) {
      s.anyPaused = true;  // in debt: held until it is paid
      flight.HoldReading();
    }
    if (s.anyPaused && !failure) {
      // Offered again once the budget has bytes (at once when the limit was lifted or a stop
      // was asked for: the write then ends the request).
      const auto wait = setup.stop->load() != 0 ? std::chrono::milliseconds{0}
                                                : s.share->WaitForBurst(Clock::now());
      if (wait.count() == 0) {
        s.anyPaused = false;
        flight.ResumePaused();
      } else {
        waitMs = static_cast<int>(wait.count());  // a held download sleeps until its burst
      }
    }
    if (!failure) curl_multi_poll(multi.get(), nullptr, 0, waitMs, nullptr);
  }
  if (failure) return finish(std::move(*failure));
  if (const std::string gap = CompletionGap(s); !gap.empty())
    return finish({false, errors::kInvalidServerResponse, gap});
  return finish({true, 200, "OK"});
}

}  // namespace qlm::net
