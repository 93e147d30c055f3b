#include "ui/quality_choice.h"

#include "base/ascii.h"
#include "engine/file_naming.h"
#include "shell/byte_size.h"
#include "shell/language.h"

namespace qlm::ui {

std::string StreamLabel(const TDownloadURLInfo& stream) {
  const std::string mime = AsciiLowered(stream.MimeType);
  std::string kind = mime.find("mp4") != std::string::npos    ? "MP4"
                     : mime.find("webm") != std::string::npos ? "WebM"
                     : mime.find("flv") != std::string::npos  ? "FLV"
                     : mime.find("3gp") != std::string::npos  ? "3GP"
                                                              : std::string();
  if (kind.empty()) {
    kind = stream.Extension.size() > 1 ? stream.Extension.substr(1) : "video";
    for (char& c : kind) c = AsciiUpper(c);
  }
  std::string label = kind;
  if (!stream.Resolution.empty()) label += " " + stream.Resolution;
  if (stream.IsHD) label += " HD";
  return label;
}

std::string StreamSizeText(std::int64_t size, bool probing) {
  if (probing) return "\xE2\x80\xA6";  // …
  if (size < 0) return ReadLanguageText("Translation", "SizeUnknown", "unknown");
  return FormatByteSize(size);
}

std::size_t DefaultChoice(const StreamList& streams, std::uint8_t quality) {
  const TDownloadURLInfo* chosen = ChooseStream(streams, quality);
  for (std::size_t i = 0; i < streams.size(); ++i)
    if (&streams[i] == chosen) return i;
  return 0;
}

std::uint8_t QualityFor(const StreamList& streams, std::size_t index) {
  if (index >= streams.size()) return 0;
  if (DefaultChoice(streams, 0) == index) return 0;
  if (DefaultChoice(streams, 1) == index) return 1;
  return streams[index].IsHD ? 0 : 1;
}

std::string ChosenFileName(std::string_view typed, std::string_view folder,
                           std::string_view streamExtension) {
  std::string name = WindowsSafeName(LastPathComponent(TrimBlanks(typed)));
  if (name.empty()) return {};
  if (!IsVideoExtension(ExtensionOf(name)))
    name = WindowsSafeName(name + std::string(streamExtension));
  return std::string(folder) + name;
}

std::string ClashFreeName(const std::string& fileName, std::string_view ownDataFile) {
  const std::size_t cut = fileName.find_last_of("\\/");
  const std::string folder = cut == std::string::npos ? std::string() : fileName.substr(0, cut + 1);
  const std::string extension = ExtensionOf(fileName);
  const std::string name = fileName.substr(folder.size());
  return UniqueTargetName(fileName, folder, name.substr(0, name.size() - extension.size()),
                          extension, ownDataFile);
}

}  // namespace qlm::ui
