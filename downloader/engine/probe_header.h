// What one header line of the probe's answer tells a job: the extension from the content
// type, and the server's file name (Content-Disposition) for a job that has none.
#pragma once

#include <string_view>

namespace qlm {

struct TDownloadInfo;

void ApplyProbeHeader(std::string_view line, TDownloadInfo& info);

}  // namespace qlm
