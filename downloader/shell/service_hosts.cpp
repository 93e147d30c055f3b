/*
 * Keeps both host names in one process-wide object and builds the watch-address pattern anew for
 * each test, so a changed web host counts from the next test on.
 */
#include "shell/service_hosts.h"

#include "base/regex.h"
#include "shell/public_funs.h"

namespace qlm {
namespace {

struct Hosts {
  std::string web{kDefaultVideoWebHost};
  std::string data{kDefaultVideoDataHost};
};

Hosts& TheHosts() {
  static Hosts hosts;
  return hosts;
}

}  // namespace

const std::string& VideoWebHost() {
  return TheHosts().web;
}
const std::string& VideoDataHost() {
  return TheHosts().data;
}

// References returned earlier by the getters show the new text; there is no lock, so no other
// thread may be reading.
void SetServiceHosts(std::string_view webHost, std::string_view dataHost) {
  TheHosts().web = std::string(webHost);
  TheHosts().data = std::string(dataHost);
}

std::string WatchUrlPattern() {
  // The host is matched as written: its dots are dots.
  return "http://" + RegexLiteral(VideoWebHost()) + "/watch\\?v=.*";
}

bool IsWatchUrl(std::string_view text) {
  return !text.empty() && MatchesPattern(WatchUrlPattern(), text);
}

}  // namespace qlm
