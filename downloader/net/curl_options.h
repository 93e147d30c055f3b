// What every transfer of this program sets on a curl handle, and how curl's failures become
// the client's error numbers (net-internal).
#pragma once

#include <curl/curl.h>

#include <string>

#include "net/http_client.h"

namespace qlm::net {

// Address, http/https only (also for redirects), redirects followed, user agent, time limits,
// the proxy (credentials to the proxy only), the error buffer.
void SetCommonOptions(CURL* easy, const std::string& url, const std::string& userAgent,
                      const ProxySettings& proxy, long connectTimeoutSeconds, long stallSeconds,
                      char* errorBuffer);
int ErrorNumber(CURLcode rc);
bool StartsWithNoCase(std::string_view s, std::string_view prefix);

}  // namespace qlm::net
