#include "net/multipart_downloader.h"

#include <charconv>
#include <cstdio>

#include "net/curl_handles.h"
#include "net/curl_options.h"
#include "platform/file_system.h"
#include "platform/ui_loop.h"

namespace qlm::net {

struct MultipartHttpDownloader::Alive {
  std::atomic<bool> alive{true};
};

namespace {

constexpr std::string_view kStateMagic = "QLMSTATE 1";

std::uint32_t Checksum(std::string_view text) {
  std::uint32_t h = 2166136261u;
  for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

std::optional<std::int64_t> ToInt(std::string_view s) {
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// What one transfer needs and learns; the worker owns it.
struct Transfer {
  std::string url;
  std::string userAgent;
  ProxySettings proxy;
  platform::WritableFile* file = nullptr;
  const std::atomic<int>* stop = nullptr;
  std::atomic<std::int64_t>* received = nullptr;
  std::atomic<std::int64_t>* total = nullptr;
  std::int64_t offset = 0;  // where this request's body goes
  std::string ifRange;      // validator sent with a resumed request
  std::int64_t expectTotal = -1;

  // Learned from the final response.
  int status = 0;
  std::string reason;
  std::int64_t contentLength = -1;
  std::int64_t rangeStart = -1, rangeTotal = -1;
  std::string validator;
  bool bodyStarted = false;
  bool restart = false;  // the server's answer does not continue our data: start over
  bool httpError = false;
  std::string writeError;
  std::int64_t written = 0;  // bytes of this file (offset included)
};

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  std::string line(data, n);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  auto value = [&](std::size_t from) {
    std::string v = line.substr(from);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.erase(0, 1);
    return v;
  };
  if (ParseStatusLine(line, t->status, t->reason)) {
    t->contentLength = t->rangeStart = t->rangeTotal = -1;
    t->validator.clear();
  } else if (StartsWithNoCase(line, "content-length:")) {
    t->contentLength = ToInt(value(15)).value_or(-1);
  } else if (StartsWithNoCase(line, "etag:")) {
    t->validator = value(5);
  } else if (StartsWithNoCase(line, "last-modified:") && t->validator.empty()) {
    t->validator = value(14);
  } else if (StartsWithNoCase(line, "content-range:")) {
    // "bytes first-last/total"
    const std::string v = value(14);
    const auto sp = v.find(' '), dash = v.find('-'), slash = v.find('/');
    if (sp != std::string::npos && dash != std::string::npos && slash != std::string::npos) {
      t->rangeStart = ToInt(std::string_view(v).substr(sp + 1, dash - sp - 1)).value_or(-1);
      t->rangeTotal = ToInt(std::string_view(v).substr(slash + 1)).value_or(-1);
    }
  }
  return n;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (!t->bodyStarted) {
    t->bodyStarted = true;
    if (t->status < 200 || t->status >= 300) {
      t->httpError = true;
      return 0;
    }
    if (t->status == 206) {
      if (t->rangeStart != t->offset || (t->expectTotal >= 0 && t->rangeTotal != t->expectTotal)) {
        t->restart = true;
        return 0;
      }
      t->total->store(t->rangeTotal);
    } else {
      // A whole body: the file starts again at byte 0.
      if (t->offset != 0 && !t->file->Truncate(0)) {
        t->writeError = t->file->Error();
        return 0;
      }
      t->offset = 0;
      t->total->store(t->contentLength);
    }
    if (!t->file->SeekTo(t->offset)) {
      t->writeError = "Cannot seek in the data file.";
      return 0;
    }
    t->written = t->offset;
    t->received->store(t->written);
  }
  if (!t->file->Write(data, n)) {
    t->writeError = t->file->Error();
    return 0;
  }
  t->written += static_cast<std::int64_t>(n);
  t->received->store(t->written);
  return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->stop->load() != 0 ? 1 : 0;
}

struct Outcome {
  int code = 0;
  std::string text;
};

Outcome Perform(Transfer& t) {
  EasyHandle easy = MakeEasy();
  if (!easy) return {errors::kInternal, "The HTTP client could not be created."};
  char errorBuffer[CURL_ERROR_SIZE] = {};
  CURL* h = easy.get();
  SetCommonOptions(h, t.url, t.userAgent, t.proxy, 30, 120, errorBuffer);
  std::string range;
  HeaderList headers;
  if (t.offset > 0) {
    range = std::to_string(t.offset) + "-";
    curl_easy_setopt(h, CURLOPT_RANGE, range.c_str());
    if (!t.ifRange.empty()) {
      headers.reset(curl_slist_append(nullptr, ("If-Range: " + t.ifRange).c_str()));
      curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    }
  }
  SetCallbacks(h, OnHeader, OnBody, OnProgress, &t);
  curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 512L * 1024L);
  const CURLcode rc = curl_easy_perform(h);
  if (rc == CURLE_OK) {
    if (!t.bodyStarted) {  // an empty body
      long code = 0;
      curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
      t.status = static_cast<int>(code);
      if (t.status < 200 || t.status >= 300)
        return {t.status, t.reason.empty() ? "HTTP error" : t.reason};
      t.total->store(t.contentLength);
      if (t.offset != 0) t.file->Truncate(0);
      t.written = 0;
    }
    const std::int64_t total = t.total->load();
    if (total >= 0 && t.written != total)
      return {errors::kConnectionReset, "The stream ended after " + std::to_string(t.written) +
                                            " of " + std::to_string(total) + " bytes."};
    return {200, "OK"};
  }
  if (t.httpError) return {t.status, t.reason.empty() ? "HTTP error" : t.reason};
  if (!t.writeError.empty())
    return {errors::kInternal, "Cannot write the data file: " + t.writeError};
  if (rc == CURLE_PARTIAL_FILE || rc == CURLE_RECV_ERROR)
    return {errors::kConnectionReset, "The connection closed after " + std::to_string(t.written) +
                                          " of " + std::to_string(t.total->load()) + " bytes."};
  return {ErrorNumber(rc), errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc)};
}

}  // namespace

std::string FormatStateFile(const DownloadState& s) {
  std::string body = std::string(kStateMagic) + "\nurl=" + s.url +
                     "\ntotal=" + std::to_string(s.total) + "\nvalidator=" + s.validator +
                     "\noffset=" + std::to_string(s.offset) + "\n";
  char check[32];
  std::snprintf(check, sizeof check, "check=%08X\n", Checksum(body));
  return body + check;
}

std::optional<DownloadState> ParseStateFile(std::string_view text) {
  const auto checkAt = text.rfind("check=");
  if (checkAt == std::string_view::npos || !text.starts_with(kStateMagic)) return std::nullopt;
  char expected[32];
  std::snprintf(expected, sizeof expected, "check=%08X\n", Checksum(text.substr(0, checkAt)));
  if (text.substr(checkAt) != expected) return std::nullopt;
  DownloadState s;
  std::size_t pos = kStateMagic.size() + 1;
  while (pos < checkAt) {
    const auto end = text.find('\n', pos);
    const std::string_view line = text.substr(pos, end - pos);
    const auto eq = line.find('=');
    const std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "url") s.url = std::string(value);
    if (key == "total") s.total = ToInt(value).value_or(-1);
    if (key == "validator") s.validator = std::string(value);
    if (key == "offset") s.offset = ToInt(value).value_or(-1);
    pos = end + 1;
  }
  if (s.url.empty() || s.offset < 0) return std::nullopt;
  return s;
}

MultipartHttpDownloader::MultipartHttpDownloader() : alive_(std::make_shared<Alive>()) {}

MultipartHttpDownloader::~MultipartHttpDownloader() {
  alive_->alive = false;
  StopWorker();
}

void MultipartHttpDownloader::StopWorker() {
  if (!worker_.joinable()) return;
  if (running_) stopRequest_ = 2;
  worker_.join();
}

bool MultipartHttpDownloader::Start() {
  return Launch(0, {});
}

bool MultipartHttpDownloader::Resume() {
  DownloadState state;
  if (!StateFileName.empty()) {
    const auto text = platform::ReadWholeFile(StateFileName, 1 << 16);
    platform::RemoveFile(StateFileName);  // read once
    const auto parsed = text ? ParseStateFile(*text) : std::nullopt;
    const auto size = FileStream && FileStream->IsOpen() ? FileStream->Size() : std::nullopt;
    // Continue only from a state that describes this address and data this file holds.
    if (parsed && parsed->url == URL && size && *size >= parsed->offset) state = *parsed;
  }
  return Launch(state.offset, state);
}

bool MultipartHttpDownloader::Launch(std::int64_t offset, DownloadState resumeFrom) {
  if (running_ || URL.empty() || !FileStream || !FileStream->IsOpen()) return false;
  if (worker_.joinable()) worker_.join();
  auto t = std::make_shared<Transfer>();
  t->url = URL;
  t->userAgent = UserAgent;
  t->proxy = Proxy;
  t->file = FileStream.get();
  t->stop = &stopRequest_;
  t->received = &received_;
  t->total = &total_;
  t->offset = offset;
  if (offset > 0) {
    t->ifRange = resumeFrom.validator;
    t->expectTotal = resumeFrom.total;
  }
  // Afresh means afresh: an older, longer file must not leave its tail behind.
  FileStream->Truncate(offset);
  stopRequest_ = 0;
  received_ = offset;
  total_ = resumeFrom.total;
  running_ = true;
  startedMs_ = lastTickMs_ = platform::TickCountMs();
  lastReceived_ = offset;
  stats_ = {};
  const std::string stateFile = StateFileName;
  std::shared_ptr<Alive> alive = alive_;
  const unsigned generation = ++generation_;
  worker_ = std::thread([this, t, alive, stateFile, generation] {
    Outcome o = Perform(*t);
    if (o.code != 200 && t->restart && t->stop->load() == 0) {
      // The server's range does not continue our data: fetch the whole stream instead.
      t->offset = 0;
      t->ifRange.clear();
      t->expectTotal = -1;
      t->bodyStarted = t->restart = false;
      o = Perform(*t);
    }
    const int stop = t->stop->load();
    if (stop == 1 && o.code != 200) {
      DownloadState s{t->url, t->total->load(), t->validator, t->written};
      t->file->Flush();
      if (!stateFile.empty()) platform::WriteWholeFile(stateFile, FormatStateFile(s));
      o = {204, "Paused"};
    } else if (stop == 2 && o.code != 200) {
      o = {503, "Download aborted"};
    }
    t->file->Close();
    platform::PostTask([this, alive, o, generation] {
      if (alive->alive) Finish(generation, o.code, o.text);
    });
  });
  statsTimer_.Start(StatsIntervalMs, true, [this] { Tick(); });
  return true;
}

void MultipartHttpDownloader::Tick() {
  const unsigned long long now = platform::TickCountMs();
  const std::int64_t received = received_.load();
  const std::int64_t total = total_.load();
  stats_.received = received;
  stats_.contentLength = total > 0 ? total : 0;
  stats_.elapsedDays = static_cast<double>(now - startedMs_) / 86400000.0;
  stats_.speed = now > lastTickMs_ ? static_cast<double>(received - lastReceived_) /
                                         static_cast<double>(now - lastTickMs_)
                                   : 0.0;
  stats_.percentDone =
      total > 0 ? static_cast<double>(received) * 100.0 / static_cast<double>(total) : 0.0;
  lastTickMs_ = now;
  lastReceived_ = received;
  if (OnShowStats) OnShowStats();
}

void MultipartHttpDownloader::Finish(unsigned generation, int code, std::string text) {
  if (generation != generation_) return;  // a discarded transfer
  statsTimer_.Stop();
  if (worker_.joinable()) worker_.join();
  running_ = false;
  stats_.received = received_.load();
  stats_.speed = 0;
  if (code == 200 && total_.load() >= 0) stats_.percentDone = 100.0;
  if (OnRequestDone) OnRequestDone(code, text);
}

void MultipartHttpDownloader::Pause() {
  if (running_) stopRequest_ = 1;
}

void MultipartHttpDownloader::Abort() {
  if (running_) stopRequest_ = 2;
}

void MultipartHttpDownloader::Discard() {
  if (running_) {
    stopRequest_ = 2;
    if (worker_.joinable()) worker_.join();
    statsTimer_.Stop();
    running_ = false;
  }
  ++generation_;
  FileStream.reset();
}

void MultipartHttpDownloader::ReleaseFileStream() {
  if (running_) {
    int none = 0;
    stopRequest_.compare_exchange_strong(none, 2);  // a pause already asked for stays a pause
    if (worker_.joinable()) worker_.join();         // the file is closed when the worker ends
  }
  FileStream.reset();
}

}  // namespace qlm::net
