// What one header line of the probe's answer tells a job: the extension from the content
// type, and the server's file name (Content-Disposition) for a job that has none. A server's
// name keeps its extension only when it is a video one; any other (".exe", ".lnk" ...) gives
// way to `streamExtension`, so a server can never name a program into the user's folder.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace qlm {

struct TDownloadInfo;

void ApplyProbeHeader(std::string_view line, TDownloadInfo& info, std::string_view streamExtension);
// A job that has no name yet once its probe is done: the safe title with the extension the
// answer's type told (else the stream's) in its folder.
void NameFromTitle(TDownloadInfo& info, std::string_view streamExtension);
// The file a download of a stream gets in `folder` when nobody names it, from its probe's
// answer: the server's name by ApplyProbeHeader's rules, else NameFromTitle's.
std::string UnchosenFileName(std::string_view folder, std::string_view title,
                             std::span<const std::string> headerLines,
                             std::string_view streamExtension);

}  // namespace qlm
