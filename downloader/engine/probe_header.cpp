/*
 * Gathers an extension and a target path from the header lines of a probe's answer into a
 * TDownloadInfo. ApplyProbeHeader takes one line at a time, and NameFromTitle comes after the last
 * line, since it uses the extension those lines may have set. UnchosenFileName runs this sequence
 * on a temporary record and returns just the path.
 */
#include "engine/probe_header.h"

#include "base/text.h"
#include "engine/download_job.h"
#include "engine/file_naming.h"

namespace qlm {

void ApplyProbeHeader(std::string_view line, TDownloadInfo& info,
                      std::string_view streamExtension) {
  // The lower-case copy serves only the type tests; the name is cut from the original line and
  // keeps its letter case.
  const std::string lower = ToLowerText(line);
  if (lower.find("video/x-flv") != std::string::npos ||
      lower.find("video/webm") != std::string::npos)
    info.Extension = ".flv";
  else if (lower.find("video/mp4") != std::string::npos ||
           lower.find("video/3gpp") != std::string::npos)
    info.Extension = ".mp4";
  const auto at = line.find("filename=");
  if (at == std::string_view::npos) return;
  std::string name(line.substr(at + 9));
  if (!name.empty() && name.front() == '"') name.erase(0, 1);
  if (!name.empty() && name.back() == '"') name.pop_back();
  // No folder or drive of the server's text reaches the target path.
  name = WindowsSafeName(LastPathComponent(name));
  const std::string extension = ExtensionOf(name);
  if (!IsVideoExtension(extension)) {
    // With ".mp4" as the stream's extension, "setup.exe" is cut to "setup" and becomes
    // "setup.mp4". If the cut leaves nothing, FileName stays as it was.
    name.resize(name.size() - extension.size());
    if (!name.empty()) name = WindowsSafeName(name + std::string(streamExtension));
  } else if (extension.size() == 4) {
    info.Extension = extension;
  }
  // A name already set is kept, unless the title is "unknow" in any letter case: then the server's
  // name replaces it.
  if (!name.empty() && (info.FileName.empty() || ToLowerText(info.Title) == "unknow"))
    info.FileName = info.Folder + name;
}

void NameFromTitle(TDownloadInfo& info, std::string_view streamExtension) {
  info.SafeTitle = SafeTitleFor(info.Title);
  if (info.Extension.empty()) info.Extension = std::string(streamExtension);
  info.FileName = info.Folder + info.SafeTitle + info.Extension;
}

std::string UnchosenFileName(std::string_view folder, std::string_view title,
                             std::span<const std::string> headerLines,
                             std::string_view streamExtension) {
  TDownloadInfo info;
  info.Folder = std::string(folder);
  info.Title = std::string(title);
  for (const std::string& line : headerLines) ApplyProbeHeader(line, info, streamExtension);
  if (info.FileName.empty()) NameFromTitle(info, streamExtension);
  return info.FileName;
}

}  // namespace qlm
