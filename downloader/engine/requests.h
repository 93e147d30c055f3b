// The addresses of the video service's requests and the HTTP set-up every request gets from
// the proxy settings.
#pragma once

#include <string>
#include <string_view>

#include "net/http_client.h"
#include "shell/download_config.h"

namespace qlm {

inline constexpr std::string_view kServiceUserAgent = "Mozilla/4.0";
// Answers read into memory (video info, entry, feed, thumbnail) stop here.
inline constexpr std::int64_t kMaxAnswerBytes = 8 << 20;

std::string VideoInfoUrl(std::string_view videoId);
std::string VideoEntryUrl(std::string_view videoId);

// The proxy settings for a request. The user name and password go to the proxy (HTTP proxy
// authentication or SOCKS 5 user/password) and never to the video service; without a proxy
// they are not used.
void ApplyProxy(net::ProxySettings& settings, const TProxyInfo& proxy);
inline void ApplyProxy(net::HttpRequest& request, const TProxyInfo& proxy) {
  ApplyProxy(request.proxy, proxy);
}

}  // namespace qlm
