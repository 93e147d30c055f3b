/*
 * Creates libcurl easy and multi handles in owning pointers, running curl's global setup once
 * beforehand even when several threads call together.
 */
#include "net/curl_handles.h"

#include <mutex>

namespace qlm::net {

void EnsureCurlInitialised() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

EasyHandle MakeEasy() {
  EnsureCurlInitialised();
  return EasyHandle(curl_easy_init());
}

MultiHandle MakeMulti() {
  EnsureCurlInitialised();
  return MultiHandle(curl_multi_init());
}

}  // namespace qlm::net
