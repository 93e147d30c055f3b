// What one header line of the probe's answer tells a job: the extension from the content
// type, and the server's file name (Content-Disposition) for a job that has none. A server's
// name keeps its extension only when it is a video one; any other (".exe", ".lnk" ...) gives
// way to `streamExtension`, so a server can never name a program into the user's folder.
#pragma once

#include <string_view>

namespace qlm {

struct TDownloadInfo;

void ApplyProbeHeader(std::string_view line, TDownloadInfo& info, std::string_view streamExtension);

}  // namespace qlm
