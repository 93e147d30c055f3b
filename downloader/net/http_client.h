// The HTTP client (over libcurl): blocking requests into memory for worker threads, and
// asynchronous requests whose header lines, location changes and completion arrive as events
// on the UI thread. Only http and https, for requests and redirects. Bodies read into memory
// are capped. A connection failure gives a WinINet-style error number as the status and a
// readable reason.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/alive_token.h"

namespace qlm::net {

// Error numbers for failed connections (the system's Internet-library numbering, so that its
// message table can name them).
namespace errors {
inline constexpr int kTimeout = 12002;
inline constexpr int kInternal = 12004;
inline constexpr int kInvalidUrl = 12005;
inline constexpr int kUnrecognizedScheme = 12006;
inline constexpr int kNameNotResolved = 12007;
inline constexpr int kCancelled = 12017;
inline constexpr int kCannotConnect = 12029;
inline constexpr int kConnectionAborted = 12030;
inline constexpr int kConnectionReset = 12031;
inline constexpr int kInvalidServerResponse = 12152;
inline constexpr int kRedirectFailed = 12156;
inline constexpr int kSecureChannel = 12157;
inline constexpr int kResponseTooLarge = 12004;  // reported as an internal error, with a reason
}  // namespace errors

inline constexpr std::int64_t kDefaultBodyCap = 16 << 20;
inline constexpr std::string_view kDefaultUserAgent = "Mozilla/4.0 (compatible; ICS)";

struct ProxySettings {
  enum class Kind : std::uint8_t { None, Http, Socks5 };
  enum class Auth : std::uint8_t { None, Basic, Ntlm };
  Kind kind = Kind::None;
  std::string host;
  std::string port;
  Auth auth = Auth::None;  // credentials go to the proxy only, never to the server
  std::string user;
  std::string password;
};

struct HttpRequest {
  std::string url;
  bool head = false;
  std::optional<std::pair<std::int64_t, std::int64_t>> range;  // first and last byte
  std::string userAgent{kDefaultUserAgent};
  ProxySettings proxy;
  std::int64_t maxBodyBytes = kDefaultBodyCap;
  long connectTimeoutSeconds = 30;
  // A stalled transfer (below `minBytesPerSecond` for this long) fails instead of waiting for
  // ever.
  long stallSeconds = 120;
  long minBytesPerSecond = 1;
  long totalSeconds = 0;  // the whole request's time limit (0: none)
};

struct HttpResponse {
  int status = 0;      // HTTP status; an error number (errors::) when the request failed
  std::string reason;  // reason phrase; the failure's text when it failed
  std::string body;
  std::vector<std::string> headerLines;  // of the final response, without line ends
  std::string effectiveUrl;
  bool failed = false;  // no HTTP answer (connection, protocol, cap or abort)
  std::optional<std::string> Header(std::string_view name) const;  // first, without case
};

class HttpClient {
 public:
  HttpClient();
  ~HttpClient();  // aborts and waits for an asynchronous request
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Blocking; on any thread (one request at a time per client).
  HttpResponse Perform(const HttpRequest& request);

  struct Events {
    std::function<void(const std::string& line)> onHeaderLine;
    std::function<void(const std::string& newUrl)> onLocationChange;
    std::function<void(const HttpResponse& response)> onDone;
  };
  // Starts the request on a worker; the events run on the UI thread, never after the client
  // is destroyed or after Abort() returned. UI thread only.
  void StartAsync(const HttpRequest& request, Events events);
  bool AsyncBusy() const { return asyncBusy_; }

  // Ends the request in flight (blocking or asynchronous) as cancelled. Any thread.
  void Abort();

 private:
  std::atomic<bool> abort_{false};
  bool asyncBusy_ = false;
  platform::AliveToken alive_;
  std::thread worker_;
};

}  // namespace qlm::net
