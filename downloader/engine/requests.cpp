/*
 * Builds the request addresses for one video and turns the user's proxy settings into those of the
 * HTTP client. The identifier is put into an address unescaped, so it must already consist of
 * characters an address allows, as IsValidVideoId demands.
 */
#include "engine/requests.h"

#include "shell/service_hosts.h"

namespace qlm {

std::string VideoInfoUrl(std::string_view videoId) {
  return "http://" + VideoWebHost() + "/get_video_info?&video_id=" + std::string(videoId) +
         "&el=detailpage&ps=default&eurl=&gl=US&hl=en";
}

std::string VideoEntryUrl(std::string_view videoId) {
  return "http://" + VideoDataHost() + "/feeds/api/videos/" + std::string(videoId);
}

void ApplyProxy(net::ProxySettings& s, const TProxyInfo& p) {
  // Cleared first, so the early return for no proxy leaves no host or login from an earlier call.
  s = {};
  switch (p.ProxyMode) {
    case ProxyKind::None:
      return;
    case ProxyKind::Http:
      s.kind = net::ProxySettings::Kind::Http;
      break;
    default:
      s.kind = net::ProxySettings::Kind::Socks5;
      break;
  }
  s.host = p.Host;
  s.port = p.Port;
  if (p.AuthMode != ProxyLogin::None) {
    // Every login mode other than None and Ntlm is sent as Basic.
    s.auth = p.AuthMode == ProxyLogin::Ntlm ? net::ProxySettings::Auth::Ntlm
                                            : net::ProxySettings::Auth::Basic;
    s.user = p.User;
    s.password = p.Password;
  }
}

}  // namespace qlm
