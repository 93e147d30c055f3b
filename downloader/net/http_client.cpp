#include "net/http_client.h"

#include <cstring>

#include "base/ascii.h"
#include "net/curl_handles.h"
#include "net/curl_options.h"
#include "net/header_line.h"
#include "platform/ui_loop.h"

namespace qlm::net {

namespace {

// State the callbacks reach through curl's user pointer. Its pointers are borrowed from Run, which
// stays on the stack until the transfer has ended.
struct Transfer {
  CURL* easy = nullptr;
  const HttpRequest* request = nullptr;
  HttpResponse* response = nullptr;
  const std::atomic<bool>* abort = nullptr;
  // Curl reports only a write error when OnBody refuses data; this flag keeps the real cause.
  bool tooLarge = false;
  int currentStatus = 0;
  std::function<void(const std::string&)> onHeaderLine;
  std::function<void(const std::string&)> onLocationChange;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // Checked before appending, so the stored body stays within the limit. With a limit of 10 and 8
  // bytes held, 2 more pass and 3 are refused.
  if (static_cast<std::int64_t>(t->response->body.size() + n) > t->request->maxBodyBytes) {
    t->tooLarge = true;
    return 0;  // ends the transfer with a write error
  }
  t->response->body.append(data, n);
  return n;
}

std::string ResolveLocation(CURL* easy, std::string_view location) {
  char* base = nullptr;
  curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &base);
  UrlHandle url(curl_url());
  if (!url) return {};
  if (base) curl_url_set(url.get(), CURLUPART_URL, base, 0);
  const std::string loc(location);
  // Setting a relative address on a handle that already holds one resolves it against that one:
  // "c" on the path /a/b gives /a/c.
  if (curl_url_set(url.get(), CURLUPART_URL, loc.c_str(), 0) != CURLUE_OK) return {};
  char* full = nullptr;
  if (curl_url_get(url.get(), CURLUPART_URL, &full, 0) != CURLUE_OK || !full) return {};
  std::string out(full);
  curl_free(full);
  return out;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  std::string line(data, n);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  // currentStatus changes only on a status line, so it still describes the right response when a
  // location header arrives later.
  if (ParseStatusLine(line, t->currentStatus, t->response->reason)) {
    // A new response begins (after a redirect or an interim answer).
    t->response->headerLines.clear();
  }
  // The blank line ending the head is not stored, but n must be returned: any other count makes
  // curl abort.
  if (line.empty()) return n;
  t->response->headerLines.push_back(line);
  if (t->onHeaderLine) t->onHeaderLine(line);
  const auto location = HeaderValue(line, "location");
  if (t->currentStatus >= 300 && t->currentStatus < 400 && location) {
    const std::string resolved = ResolveLocation(t->easy, *location);
    if (!resolved.empty() && t->onLocationChange) t->onLocationChange(resolved);
  }
  return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A nonzero result makes curl stop with CURLE_ABORTED_BY_CALLBACK.
  return static_cast<Transfer*>(user)->abort->load() ? 1 : 0;
}

HttpResponse Run(const HttpRequest& request, const std::atomic<bool>& abort,
                 std::function<void(const std::string&)> onHeaderLine,
                 std::function<void(const std::string&)> onLocationChange) {
  HttpResponse response;
  EasyHandle easy = MakeEasy();
  if (!easy) {
    response.failed = true;
    response.status = errors::kInternal;
    response.reason = "The HTTP client could not be created.";
    return response;
  }
  Transfer t{easy.get(),
             &request,
             &response,
             &abort,
             false,
             0,
             std::move(onHeaderLine),
             std::move(onLocationChange)};
  char errorBuffer[CURL_ERROR_SIZE] = {};
  CURL* h = easy.get();
  SetCommonOptions(h, request.url, request.userAgent, request.proxy, request.connectTimeoutSeconds,
                   request.stallSeconds, errorBuffer);
  if (request.minBytesPerSecond > 1)
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, request.minBytesPerSecond);
  if (request.totalSeconds > 0) curl_easy_setopt(h, CURLOPT_TIMEOUT, request.totalSeconds);
  if (request.head) curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  std::string range;
  if (request.range) {
    range = std::to_string(request.range->first) + "-" + std::to_string(request.range->second);
    curl_easy_setopt(h, CURLOPT_RANGE, range.c_str());
  }
  SetCallbacks(h, OnHeader, OnBody, OnProgress, &t);

  const CURLcode rc = curl_easy_perform(h);
  char* effective = nullptr;
  if (curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
    response.effectiveUrl = effective;
  if (rc == CURLE_OK) {
    long code = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
    response.status = static_cast<int>(code);
    return response;
  }
  response.failed = true;
  response.body.clear();
  if (t.tooLarge) {
    response.status = errors::kResponseTooLarge;
    response.reason =
        "The answer is larger than " + std::to_string(request.maxBodyBytes) + " bytes.";
  } else if (abort.load()) {
    response.status = errors::kCancelled;
    response.reason = "The request was cancelled.";
  } else {
    response.status = ErrorNumber(rc);
    response.reason = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
  }
  return response;
}

}  // namespace

std::optional<std::string> HttpResponse::Header(std::string_view name) const {
  // The first matching line wins when a header is repeated.
  for (const std::string& line : headerLines)
    if (const auto value = HeaderValue(line, name)) return std::string(*value);
  return std::nullopt;
}

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
  // Revoked first, so tasks already posted do nothing when they run. The join must follow, because
  // the worker reads abort_ from this object.
  alive_.Revoke();
  abort_ = true;
  if (worker_.joinable()) worker_.join();
}

HttpResponse HttpClient::Perform(const HttpRequest& request) {
  abort_ = false;
  return Run(request, abort_, nullptr, nullptr);
}

void HttpClient::StartAsync(const HttpRequest& request, Events events) {
  if (worker_.joinable()) {
    // Assigning to a thread that is still joinable would end the process, so the old worker is
    // stopped and waited for. The flag is cleared only after the join, or the old transfer could
    // miss it.
    abort_ = true;
    worker_.join();
  }
  abort_ = false;
  asyncBusy_ = true;
  const platform::AliveToken::Watch alive = alive_.Watched();
  auto onHeader = [alive, cb = events.onHeaderLine](const std::string& line) {
    if (cb)
      platform::PostTask([alive, cb, line] {
        if (alive.Alive()) cb(line);
      });
  };
  auto onLocation = [alive, cb = events.onLocationChange](const std::string& url) {
    if (cb)
      platform::PostTask([alive, cb, url] {
        if (alive.Alive()) cb(url);
      });
  };
  // The request is captured by value, since the caller's object may be gone while the worker runs.
  worker_ = std::thread([this, request, alive, onHeader, onLocation, done = events.onDone] {
    HttpResponse response = Run(request, abort_, onHeader, onLocation);
    platform::PostTask([this, alive, done, response = std::move(response)] {
      if (!alive.Alive()) return;
      // Cleared before the callback, so done already finds the client idle.
      asyncBusy_ = false;
      if (done) done(response);
    });
  });
}

void HttpClient::Abort() {
  // Returns at once; the transfer stops at curl's next progress call, and onDone is still
  // delivered while the client lives.
  abort_ = true;
}

}  // namespace qlm::net
