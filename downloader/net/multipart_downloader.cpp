#include "net/multipart_downloader.h"

#include <algorithm>

#include "base/checksum.h"
#include "net/curl_options.h"
#include "net/ranged_transfer.h"
#include "platform/file_system.h"
#include "platform/ui_loop.h"

namespace qlm::net {

namespace {

// Version 2 vouches for the bytes before each part's end; version 1 (earlier runs) does not.
constexpr std::string_view kStateMagic = "QLMSTATE 2", kStateMagicV1 = "QLMSTATE 1";

std::vector<std::string_view> SplitFields(std::string_view text, char by) {
  std::vector<std::string_view> out;
  for (std::size_t at = 0;;) {
    const std::size_t end = std::min(text.find(by, at), text.size());
    out.push_back(text.substr(at, end - at));
    if (end == text.size()) return out;
    at = end + 1;
  }
}

// Exactly eight hexadecimal digits.
std::optional<std::uint32_t> ParseHex32(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  std::uint32_t v = 0;
  for (const char c : text) {
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return std::nullopt;
    v = v << 4 | static_cast<std::uint32_t>(d);
  }
  return v;
}

// The bytes of `path` before `end`, as many as a tail holds; nullopt when they are not there.
std::optional<std::string> TailBefore(std::string_view path, std::int64_t first, std::int64_t end) {
  const std::int64_t n = std::min(kTailBytes, end - first);
  if (n <= 0) return std::string();
  auto bytes = platform::ReadFileRange(path, end - n, static_cast<std::size_t>(n));
  if (!bytes || static_cast<std::int64_t>(bytes->size()) != n) return std::nullopt;
  return bytes;
}

DownloadState StateOf(const std::string& url, const std::string& identity, std::int64_t total,
                      const std::string& validator, const std::vector<PartState>& parts) {
  DownloadState s;
  s.url = url;
  s.total = total;
  s.validator = validator;
  s.identity = identity;
  if (parts.size() == 1 && parts[0].first == 0) {
    s.offset = parts[0].next;
    s.offsetTail = parts[0].tail;
  } else {
    s.parts = parts;
  }
  return s;
}

// The parts cover the stream [0, total) exactly once: sorted, each starting where the one
// before ended, the last ending at the stream's end.
bool PartsCoverTheStream(std::vector<PartState>& parts, std::int64_t total) {
  if (parts.empty()) return true;
  if (total <= 0) return false;
  std::sort(parts.begin(), parts.end(),
            [](const PartState& a, const PartState& b) { return a.first < b.first; });
  std::int64_t expected = 0;
  for (const PartState& p : parts) {
    if (p.first != expected || p.last < p.first || p.last >= total) return false;
    expected = p.last + 1;
  }
  return expected == total;
}

// Every byte the state claims lies inside the data file, and the file is no longer than the
// stream: otherwise what it holds is not what the state says.
bool DataBearsOut(const DownloadState& s, std::int64_t size) {
  if (s.total >= 0 && size > s.total && !s.parts.empty()) return false;
  if (s.offset > size) return false;
  for (const PartState& p : s.parts)
    if (p.next > p.first && p.next > size) return false;  // a part with no byte needs none
  return true;
}

}  // namespace

std::string FormatStateFile(const DownloadState& s) {
  std::string body = std::string(kStateMagic) + "\nurl=" + s.url +
                     (s.identity.empty() ? "" : "\nidentity=" + s.identity) +
                     "\ntotal=" + std::to_string(s.total) + "\nvalidator=" + s.validator +
                     "\noffset=" + std::to_string(s.offset) + "\n";
  if (s.offset > 0) body += "tail=" + ChecksumHex(s.offsetTail) + "\n";
  for (const PartState& p : s.parts)
    body += "part=" + std::to_string(p.first) + "," + std::to_string(p.last) + "," +
            std::to_string(p.next) + "," + ChecksumHex(p.tail) + "\n";
  return body + "check=" + ChecksumHex(body) + "\n";
}

std::optional<DownloadState> ParseStateFile(std::string_view text) {
  const auto checkAt = text.rfind("check=");
  const bool v2 = text.starts_with(std::string(kStateMagic) + "\n");
  if (checkAt == std::string_view::npos ||
      !(v2 || text.starts_with(std::string(kStateMagicV1) + "\n")))
    return std::nullopt;
  if (text.substr(checkAt) != "check=" + ChecksumHex(text.substr(0, checkAt)) + "\n")
    return std::nullopt;
  DownloadState s;
  std::size_t pos = kStateMagic.size() + 1;
  while (pos < checkAt) {
    const auto end = text.find('\n', pos);
    const std::string_view line = text.substr(pos, end - pos);
    const auto eq = line.find('=');
    const std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "url") s.url = std::string(value);
    if (key == "identity") s.identity = std::string(value);
    if (key == "total") s.total = ParseDecimal(value).value_or(-1);
    if (key == "validator") s.validator = std::string(value);
    if (key == "offset") s.offset = ParseDecimal(value).value_or(-1);
    if (key == "tail" && !(s.offsetTailCheck = ParseHex32(value))) return std::nullopt;
    if (key == "part") {
      const std::vector<std::string_view> f = SplitFields(value, ',');
      if (f.size() != (v2 ? 4u : 3u)) return std::nullopt;
      const auto first = ParseDecimal(f[0]), last = ParseDecimal(f[1]), next = ParseDecimal(f[2]);
      // No stream reaches the largest number: a last byte there is damage (and would overflow).
      if (!first || !last || !next || *first < 0 || *last < -1 || *last == INT64_MAX ||
          *next < *first || (*last >= 0 && *next > *last + 1))
        return std::nullopt;
      s.parts.push_back({*first, *last, *next, {}});
      if (v2) {
        const auto check = ParseHex32(f[3]);
        if (!check) return std::nullopt;
        s.tailChecks.push_back(*check);
      }
    }
    pos = end + 1;
  }
  if (s.url.empty() || s.offset < 0 || (s.total >= 0 && s.offset > s.total)) return std::nullopt;
  if (v2 && s.offset > 0 && !s.offsetTailCheck) return std::nullopt;
  s.vouched = v2;
  if (!PartsCoverTheStream(s.parts, s.total)) return std::nullopt;
  return s;
}

bool TakeTails(DownloadState& state, std::string_view path) {
  const auto take = [&](std::int64_t first, std::int64_t end, std::optional<std::uint32_t> check,
                        std::string& into) {
    auto bytes = TailBefore(path, first, end);
    if (!bytes || (state.vouched && (!check || Fnv1a32(*bytes) != *check))) return false;
    into = std::move(*bytes);
    return true;
  };
  if (state.offset > 0 && !take(0, state.offset, state.offsetTailCheck, state.offsetTail))
    return false;
  if (state.vouched && state.tailChecks.size() != state.parts.size()) return false;
  for (std::size_t i = 0; i < state.parts.size(); ++i) {
    PartState& p = state.parts[i];
    const auto check = state.vouched ? std::optional(state.tailChecks[i]) : std::nullopt;
    if (!take(p.first, p.next, check, p.tail)) return false;
  }
  return true;
}

MultipartHttpDownloader::MultipartHttpDownloader() = default;

MultipartHttpDownloader::~MultipartHttpDownloader() {
  alive_.Revoke();
  StopWorker();
}

void MultipartHttpDownloader::StopWorker() {
  if (!worker_.joinable()) return;
  if (running_) stopRequest_ = kAbort;
  worker_.join();
}

bool MultipartHttpDownloader::Start() {
  return Launch({});
}

bool MultipartHttpDownloader::Resume() {
  DownloadState state;
  if (!StateFileName.empty()) {
    const auto text = platform::ReadWholeFile(StateFileName, 1 << 16);
    const auto parsed = text ? ParseStateFile(*text) : std::nullopt;
    const auto size = FileStream && FileStream->IsOpen() ? FileStream->Size() : std::nullopt;
    // Continue only from a state that describes this stream and data this file holds. A
    // stream is known by its identity when both sides have one (its address expires).
    const bool same = parsed && (!parsed->identity.empty() && !StreamIdentity.empty()
                                     ? parsed->identity == StreamIdentity
                                     : parsed->url == URL);
    if (same && size) state = *parsed;
    // The bytes it claims are in the file, and those before each end are the ones it wrote.
    if (!same || !size || !DataBearsOut(state, *size) || !TakeTails(state, FileStream->Path())) {
      state = {};
      platform::RemoveFile(StateFileName);  // it describes nothing that is here
    }
  }
  return Launch(std::move(state));
}

bool MultipartHttpDownloader::Launch(DownloadState resumeFrom) {
  if (running_ || URL.empty() || !FileStream || !FileStream->IsOpen()) return false;
  if (worker_.joinable()) worker_.join();
  TransferSetup setup;
  setup.url = URL;
  setup.userAgent = UserAgent;
  setup.proxy = Proxy;
  setup.budget = Budget;
  setup.file = FileStream.get();
  setup.stop = &stopRequest_;
  setup.received = &received_;
  setup.total = &total_;
  setup.bodyArrived = &bodyArrived_;
  setup.partCount = std::max(1, PartCount);
  if (!resumeFrom.parts.empty()) {
    setup.parts = resumeFrom.parts;
  } else if (resumeFrom.offset > 0) {
    setup.parts = {{0, -1, resumeFrom.offset, std::move(resumeFrom.offsetTail)}};
    // Bytes after the offset are not known to be good.
    FileStream->Truncate(resumeFrom.offset);
  } else {
    // Afresh means afresh: an older, longer file must not leave its tail behind. A new,
    // empty file is left alone: truncating it makes some file systems flush it all at close.
    if (FileStream->Size().value_or(1) > 0) FileStream->Truncate(0);
  }
  if (!setup.parts.empty()) {
    setup.validator = resumeFrom.validator;
    setup.expectTotal = resumeFrom.total;
  }
  stopRequest_ = kRunOn;
  received_ = 0;
  for (const PartState& p : setup.parts) received_ += p.next - p.first;
  total_ = setup.expectTotal;
  bodyArrived_ = false;
  running_ = true;
  startedMs_ = lastTickMs_ = platform::TickCountMs();
  lastReceived_ = received_.load();
  stats_ = {};
  const std::string stateFile = StateFileName;
  if (!stateFile.empty())
    setup.checkpoint = [stateFile, url = URL, identity = StreamIdentity](
                           const std::vector<PartState>& parts, const std::string& validator,
                           std::int64_t total) {
      platform::ReplaceFileWhole(stateFile,
                                 FormatStateFile(StateOf(url, identity, total, validator, parts)));
    };
  const platform::AliveToken::Watch alive = alive_.Watched();
  const unsigned generation = ++generation_;
  worker_ = std::thread([this, setup = std::move(setup), alive, stateFile, generation,
                         identity = StreamIdentity]() mutable {
    TransferResult r = RunTransfer(setup);
    if (r.code != 200 && r.restart && setup.stop->load() == 0) {
      // The server's answer does not continue our data (another version, or a part answered
      // with the whole stream): fetch the whole stream again, over one connection.
      setup.file->Truncate(0);
      setup.parts.clear();
      setup.validator.clear();
      setup.expectTotal = -1;
      setup.partCount = 1;
      r = RunTransfer(setup);
    }
    const int stop = setup.stop->load();
    DownloadEnd end = r.code == 200 ? DownloadEnd::Completed : DownloadEnd::Failed;
    // The data is on disk before anyone renames it; the state file stays until the owner
    // has recorded the finished file (a crash before that must not fetch it all again).
    if (r.code == 200 && !setup.file->Flush()) {
      end = DownloadEnd::Failed;
      r.code = errors::kInternal;
      r.text = WriteFailure(*setup.file);
    } else if (r.code == 200 && !stateFile.empty()) {
      // What says every byte is there, so a crash before the rename fetches nothing again.
      platform::ReplaceFileWhole(
          stateFile,
          FormatStateFile(StateOf(setup.url, identity, setup.total->load(), r.validator, r.parts)));
    }
    if (stop == 1 && r.code != 200) {
      setup.file->Flush();
      if (!stateFile.empty())
        platform::ReplaceFileWhole(stateFile,
                                   FormatStateFile(StateOf(setup.url, identity, setup.total->load(),
                                                           r.validator, r.parts)));
      end = DownloadEnd::Paused;
      r.code = 0;
      r.text = "Paused";
    } else if (stop == 2 && r.code != 200) {
      end = DownloadEnd::Aborted;
      r.code = 0;
      r.text = "Download aborted";
    } else if (r.code >= 400 && r.code < 600 && !r.restart && !stateFile.empty() &&
               setup.file->Flush()) {
      // A server that refuses (an address that expired, say) keeps what was fetched described
      // to its last byte: a try with a fresh address continues there, not at the last
      // checkpoint.
      platform::ReplaceFileWhole(
          stateFile,
          FormatStateFile(StateOf(setup.url, identity, setup.total->load(), r.validator, r.parts)));
    }
    setup.file->Close();
    platform::PostTask([this, alive, end, code = r.code, text = r.text, generation] {
      if (alive.Alive()) Finish(generation, end, code, text);
    });
  });
  statsTimer_.Start(StatsIntervalMs, true, [this] { Tick(); });
  return true;
}

void MultipartHttpDownloader::Tick() {
  const unsigned long long now = platform::TickCountMs();
  // The flag first: once it is seen set, the bytes that set it are counted too.
  const bool bodyArrived = bodyArrived_.load();
  const std::int64_t received = received_.load();
  const std::int64_t total = total_.load();
  stats_.received = received;
  stats_.contentLength = total >= 0 ? total : -1;
  stats_.bodyArrived = bodyArrived;
  stats_.elapsed = std::chrono::milliseconds(now - startedMs_);
  stats_.speed =
      now > lastTickMs_
          ? TransferRate::BytesPerMillisecond(static_cast<double>(received - lastReceived_) /
                                              static_cast<double>(now - lastTickMs_))
          : TransferRate{};
  stats_.percentDone =
      total > 0 ? static_cast<double>(received) * 100.0 / static_cast<double>(total) : 0.0;
  lastTickMs_ = now;
  lastReceived_ = received;
  if (OnShowStats) OnShowStats();
}

void MultipartHttpDownloader::Finish(unsigned generation, DownloadEnd end, int code,
                                     std::string text) {
  if (generation != generation_) return;  // a discarded transfer
  statsTimer_.Stop();
  if (worker_.joinable()) worker_.join();
  running_ = false;
  stats_.received = received_.load();
  stats_.bodyArrived = bodyArrived_.load();
  if (const std::int64_t total = total_.load(); total >= 0) stats_.contentLength = total;
  stats_.speed = {};
  // The figure of the bytes it ends with, not of the last report.
  if (const std::int64_t total = total_.load(); total > 0)
    stats_.percentDone = static_cast<double>(stats_.received) * 100.0 / static_cast<double>(total);
  if (end == DownloadEnd::Completed && total_.load() >= 0) stats_.percentDone = 100.0;
  if (OnRequestDone) OnRequestDone(end, code, text);
}

void MultipartHttpDownloader::Pause() {
  if (running_) stopRequest_ = kPause;
}

void MultipartHttpDownloader::PauseAndWait() {
  if (!running_) return;
  stopRequest_ = kPause;
  if (worker_.joinable()) worker_.join();  // the state file is written when the worker ends
  statsTimer_.Stop();
  running_ = false;
  stats_.received = received_.load();
  if (const std::int64_t total = total_.load(); total >= 0) stats_.contentLength = total;
  stats_.speed = {};
  ++generation_;  // its end is not reported
}

void MultipartHttpDownloader::Abort() {
  if (running_) stopRequest_ = kAbort;
}

void MultipartHttpDownloader::Discard() {
  if (running_) {
    stopRequest_ = kAbort;
    if (worker_.joinable()) worker_.join();
    statsTimer_.Stop();
    running_ = false;
  }
  ++generation_;
  FileStream.reset();
}

void MultipartHttpDownloader::ReleaseFileStream() {
  if (running_) {
    int none = kRunOn;
    stopRequest_.compare_exchange_strong(none, kAbort);  // a pause already asked for stays a pause
    if (worker_.joinable()) worker_.join();              // the file is closed when the worker ends
  }
  FileStream.reset();
}

}  // namespace qlm::net
