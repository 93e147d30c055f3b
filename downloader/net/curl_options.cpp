#include "net/curl_options.h"

#include <charconv>
#include <cstdlib>

#include "base/text.h"

namespace qlm::net {
namespace {

void SetProxy(CURL* easy, const ProxySettings& p) {
  if (p.kind == ProxySettings::Kind::None || p.host.empty()) {
    curl_easy_setopt(easy, CURLOPT_PROXY, "");  // also ignores proxy variables of the environment
    return;
  }
  curl_easy_setopt(easy, CURLOPT_PROXY, p.host.c_str());
  curl_easy_setopt(easy, CURLOPT_PROXYPORT, std::atol(p.port.c_str()));
  // With SOCKS5_HOSTNAME the proxy resolves the target's name, so no local lookup is made for it.
  curl_easy_setopt(easy, CURLOPT_PROXYTYPE,
                   p.kind == ProxySettings::Kind::Http
                       ? static_cast<long>(CURLPROXY_HTTP)
                       : static_cast<long>(CURLPROXY_SOCKS5_HOSTNAME));
  if (p.auth != ProxySettings::Auth::None) {
    curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, p.user.c_str());
    curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, p.password.c_str());
    // The choice between NTLM and Basic applies to HTTP proxies only; SOCKS5 negotiates the user
    // name and password in its own handshake.
    if (p.kind == ProxySettings::Kind::Http)
      curl_easy_setopt(easy, CURLOPT_PROXYAUTH,
                       p.auth == ProxySettings::Auth::Ntlm ? CURLAUTH_NTLM : CURLAUTH_BASIC);
  }
}

}  // namespace

std::optional<std::int64_t> ParseDecimal(std::string_view s) {
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Parsing must succeed and use up the input: "12a" stops early, while an empty string, a leading
  // blank or a value beyond 64 bits fails. "-5" is accepted, so callers that need a non-negative
  // number must check.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

int ErrorNumber(CURLcode rc) {
  switch (rc) {
    case CURLE_COULDNT_CONNECT:
      return errors::kCannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
      return errors::kTimeout;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return errors::kNameNotResolved;
    case CURLE_ABORTED_BY_CALLBACK:
      return errors::kCancelled;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return errors::kUnrecognizedScheme;
    case CURLE_URL_MALFORMAT:
      return errors::kInvalidUrl;
    case CURLE_TOO_MANY_REDIRECTS:
      return errors::kRedirectFailed;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
      return errors::kInvalidServerResponse;
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
      return errors::kConnectionReset;
    case CURLE_SEND_ERROR:
      return errors::kConnectionAborted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
      return errors::kSecureChannel;
    default:
      // A write error lands here too. OnBody causes one when a body is too large, so Run tests for
      // that case before it asks for a number.
      return errors::kInternal;
  }
}

bool ParseStatusLine(const std::string& line, int& status, std::string& reason) {
  // Leaves status and reason untouched for other lines; OnHeader relies on this to remember the
  // current status while it reads the headers that follow.
  if (!line.starts_with("HTTP/")) return false;
  const auto sp1 = line.find(' ');
  // In "HTTP/1.1 206 Partial Content" the blanks are at 8 and 12. Without a second blank, as in
  // "HTTP/2 200", the reason is empty.
  const auto sp2 = sp1 == std::string::npos ? sp1 : line.find(' ', sp1 + 1);
  status = sp1 == std::string::npos ? 0 : std::atoi(line.c_str() + sp1 + 1);
  // A server's words: bounded before anyone stores or shows them.
  reason = sp2 == std::string::npos
               ? std::string()
               : BoundedText(std::string_view(line).substr(sp2 + 1), kMaxReasonPhraseBytes);
  return true;
}

void SetCallbacks(CURL* h, CurlDataCallback onHeader, CurlDataCallback onBody,
                  CurlProgressCallback onProgress, void* user) {
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, user);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, user);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, user);
  // Curl leaves progress reports off by default, and without them onProgress would not be called
  // and could not stop a transfer.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
}

const char* RedirectProtocols(std::string_view url) {
  // A secure address never goes on over plain http: a redirect there is refused.
  return url.size() >= 8 && SameTextNoCase(url.substr(0, 8), "https://") ? "https" : "http,https";
}

void SetCommonOptions(CURL* h, const std::string& url, const std::string& userAgent,
                      const ProxySettings& proxy, long connectTimeoutSeconds, long stallSeconds,
                      char* errorBuffer) {
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, RedirectProtocols(url));
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(h, CURLOPT_USERAGENT, userAgent.c_str());
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, stallSeconds);
  SetProxy(h, proxy);
}

}  // namespace qlm::net
