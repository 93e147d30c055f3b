// What every transfer of this program sets on a curl handle, and how curl's failures become
// the client's error numbers (net-internal).
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/http_client.h"

namespace qlm::net {

// Address, http/https only (also for redirects), redirects followed, user agent, time limits,
// the proxy (credentials to the proxy only), the error buffer.
// The schemes a redirect may lead to from `url`: "https" only from an https address.
const char* RedirectProtocols(std::string_view url);
void SetCommonOptions(CURL* easy, const std::string& url, const std::string& userAgent,
                      const ProxySettings& proxy, long connectTimeoutSeconds, long stallSeconds,
                      char* errorBuffer);
int ErrorNumber(CURLcode rc);

using CurlDataCallback = std::size_t (*)(char*, std::size_t, std::size_t, void*);
using CurlProgressCallback = int (*)(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
// Header lines, body data and progress (for aborting) all go to callbacks with `user`.
void SetCallbacks(CURL* easy, CurlDataCallback onHeader, CurlDataCallback onBody,
                  CurlProgressCallback onProgress, void* user);
// The whole of `s` as a plain decimal number (header values, state files); nullopt otherwise.
std::optional<std::int64_t> ParseDecimal(std::string_view s);
// The longest reason phrase kept (a server chooses its length); a longer one is cut.
inline constexpr std::size_t kMaxReasonPhraseBytes = 200;
// "HTTP/1.1 206 Partial Content" → 206 and "Partial Content"; false for other lines.
bool ParseStatusLine(const std::string& line, int& status, std::string& reason);

}  // namespace qlm::net
