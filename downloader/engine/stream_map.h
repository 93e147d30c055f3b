// The streams of a video-info answer ("url_encoded_fmt_stream_map"), the format table that
// names them, and the choice of the stream to download.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlm {

struct TDownloadURLInfo {
  std::string Url;  // with "&signature=" in it
  std::int32_t Itag = 0;
  std::string MimeType;
  std::string Extension;   // ".flv" or ".mp4"
  std::string Resolution;  // "1280×720p" (U+00D7); empty for unknown formats
  bool IsHD = false;
  friend bool operator==(const TDownloadURLInfo&, const TDownloadURLInfo&) = default;
};

using StreamList = std::vector<TDownloadURLInfo>;

struct FormatRow {
  std::int32_t itag;
  std::string_view mimeType;
  std::string_view resolution;
  bool isHD;
};
// The format table row of a format number, if it has one.
const FormatRow* FindFormat(std::int32_t itag);

// Appends one record per stream of the (decoded) video-info text, in the text's order.
void ParseStreamMap(std::string_view text, StreamList& streams);
// Keeps only the first format number of an address and makes its separators "&".
std::string NormalizeStreamUrl(std::string_view url);
// Fills Itag, MimeType, Resolution, IsHD and Extension from the address and the table.
void ClassifyStream(TDownloadURLInfo& stream);
// The first record with that format number.
const TDownloadURLInfo* FindStream(const StreamList& streams, std::int32_t itag);
// The first format of the preference list of `quality` that the list holds, else the first
// record; null for an empty list.
const TDownloadURLInfo* ChooseStream(const StreamList& streams, std::uint8_t quality);

}  // namespace qlm
