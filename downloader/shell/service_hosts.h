// The video service's host names, from which every address of the service is built
// ("http://" + host + path). Compiled-in defaults, overridden from "config.ini" [Service].
// Set once at start-up, before any worker thread runs; read from any thread afterwards.
#pragma once

#include <string>
#include <string_view>

namespace qlm {

inline constexpr std::string_view kDefaultVideoWebHost = "www.youtube.com";
inline constexpr std::string_view kDefaultVideoDataHost = "gdata.youtube.com";

const std::string& VideoWebHost();
const std::string& VideoDataHost();
void SetServiceHosts(std::string_view webHost, std::string_view dataHost);

// "http://" + VideoWebHost + "/watch\?v=.*": a watch address anywhere in a text (the host
// matched as written, its dots only dots).
std::string WatchUrlPattern();
// The pattern test of WatchUrlPattern (case-insensitive, not anchored).
bool IsWatchUrl(std::string_view text);

}  // namespace qlm
