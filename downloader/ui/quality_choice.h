// What the choose-quality dialog shows and what it makes of the user's answer, apart from its
// controls: each offered stream's line, the stream the preference would take, the file name
// the user typed under the program's naming rules, and the preference a choice stands for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/stream_map.h"

namespace qlm::ui {

// "MP4 1280×720p HD": the container, the resolution label (when the format table knows it) and
// the high-definition mark.
std::string StreamLabel(const TDownloadURLInfo& stream);
// A stream's size for the list: "…" while it is probed, the translated "unknown" when the
// server did not say (size < 0), else the size as the pages show sizes.
std::string StreamSizeText(std::int64_t size, bool probing);
// The stream the preference `quality` takes (what a download without the dialog gets).
std::size_t DefaultChoice(const StreamList& streams, std::uint8_t quality);
// The preference that takes stream `index`: best quality (0) or small size (1); a stream
// neither takes counts as best when it is high definition.
std::uint8_t QualityFor(const StreamList& streams, std::size_t index);

// The file the download goes to for what the user typed in `folder` (ending in a separator):
// only a name (no folder of its own), made safe; the stream's extension added when it has none
// of a video; "" when nothing is left of it. The file it would be saved as when that name is
// taken (a finished file or another download's data) is ClashFreeName's.
std::string ChosenFileName(std::string_view typed, std::string_view folder,
                           std::string_view streamExtension);
std::string ClashFreeName(const std::string& fileName, std::string_view ownDataFile = {});

}  // namespace qlm::ui
