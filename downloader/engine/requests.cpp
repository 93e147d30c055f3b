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
  s = {};
  switch (p.ProxyMode) {
    case 0:
      return;
    case 1:
      s.kind = net::ProxySettings::Kind::Http;
      break;
    default:
      s.kind = net::ProxySettings::Kind::Socks5;
      break;
  }
  s.host = p.Host;
  s.port = p.Port;
  if (p.AuthMode != 0) {
    s.auth = p.AuthMode == 2 ? net::ProxySettings::Auth::Ntlm : net::ProxySettings::Auth::Basic;
    s.user = p.User;
    s.password = p.Password;
  }
}

}  // namespace qlm
