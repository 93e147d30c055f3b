#include "pages.h"

#include <cstdio>

namespace qlm::videoservice {
namespace {

std::string Quality(int itag) {
  switch (itag) {
    case 37:
    case 46:
      return "hd1080";
    case 22:
    case 45:
      return "hd720";
    case 35:
    case 44:
      return "large";
    case 17:
    case 36:
      return "small";
    default:
      return "medium";
  }
}

std::string Codecs(const std::string& type) {
  if (type == "video/mp4") return "; codecs=\"avc1.64001F, mp4a.40.2\"";
  if (type == "video/webm") return "; codecs=\"vp8.0, vorbis\"";
  if (type == "video/3gpp") return "; codecs=\"mp4v.20.3, mp4a.40.2\"";
  return {};
}

std::string Clock(int seconds) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return buf;
}

std::string Entry(std::string_view authority, const Video& v) {
  const std::string a(authority);
  std::string x;
  x += "<entry><id>http://" + a + "/feeds/api/videos/" + v.id + "</id>";
  x += "<published>" + v.published + "</published><updated>" + v.published + "</updated>";
  x += "<category scheme='http://schemas.google.com/g/2005#kind' "
       "term='http://gdata.youtube.com/schemas/2007#video'/>";
  x += "<title type='text'>" + v.title + "</title><content type='text'>" + v.description +
       "</content>";
  x += "<link rel='alternate' type='text/html' href='http://" + a + "/watch?v=" + v.id +
       "&amp;feature=youtube_gdata'/>";
  x += "<author><name>" + v.author + "</name><uri>http://" + a +
       "/feeds/api/users/samples</uri>"
       "</author>";
  x += "<media:group><media:category label='Film'>Film</media:category>";
  x += "<media:player url='http://" + a + "/watch?v=" + v.id +
       "&amp;feature=youtube_gdata_player'/>";
  x += "<media:thumbnail url='http://" + a + "/vi/" + v.id +
       "/hqdefault.jpg' height='360' width='480' time='" + Clock(v.duration / 2) + "'/>";
  x += "<media:thumbnail url='http://" + a + "/vi/" + v.id +
       "/default.jpg' height='90' width='120' time='" + Clock(v.duration / 4) + "'/>";
  x += "<media:thumbnail url='http://" + a + "/vi/" + v.id +
       "/1.jpg' height='90' width='120' time='" + Clock(v.duration / 3) + "'/>";
  x += "<yt:duration seconds='" + std::to_string(v.duration) + "'/></media:group>";
  x += "<gd:rating average='4.8' max='5' min='1' numRaters='12' "
       "rel='http://schemas.google.com/g/2005#overall'/>";
  x += "<yt:statistics favoriteCount='0' viewCount='" + std::to_string(v.views) + "'/></entry>";
  return x;
}

}  // namespace

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string PercentDecode(std::string_view text) {
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      out += text[i] == '+' ? ' ' : text[i];
    }
  }
  return out;
}

std::string StreamSignature(const Video& v, int itag) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%08X.%08X", v.seed ^ 0x5A5A5A5Au,
                static_cast<unsigned>(itag) * 2654435761u);
  return buf;
}

std::string StreamUrl(std::string_view authority, const Video& v, const CatalogueStream& s,
                      std::uint64_t lease) {
  return "http://" + std::string(authority) + "/videoplayback?id=" + v.id +
         "&itag=" + std::to_string(s.itag) +
         "&sparams=id,itag,source&source=youtube&expire=1367000000&key=yt1" +
         (lease ? "&lease=" + std::to_string(lease) : std::string()) +
         "&fallback_host=tc.v1.cache1.c.example.com";
}

std::string VideoInfoAnswer(std::string_view authority, const Video& v, std::uint64_t lease) {
  std::string map;
  for (std::size_t i = 0; i < v.streams.size(); ++i) {
    const CatalogueStream& s = v.streams[i];
    if (i) map += ',';
    const std::string sig = StreamSignature(v, s.itag);
    const std::string type = PercentEncode(s.type + Codecs(s.type));
    if (v.sigFirst)
      map += "sig=" + sig + "&itag=" + std::to_string(s.itag) + "&type=" + type +
             "&quality=" + Quality(s.itag) +
             "&url=" + PercentEncode(StreamUrl(authority, v, s, lease));
    else
      map += "url=" + PercentEncode(StreamUrl(authority, v, s, lease)) + "&sig=" + sig +
             "&type=" + type + "&quality=" + Quality(s.itag) + "&itag=" + std::to_string(s.itag);
  }
  std::string fmtList;
  for (std::size_t i = 0; i < v.streams.size(); ++i)
    fmtList += (i ? "," : "") + std::to_string(v.streams[i].itag) + "/1280x720/9/0/115";
  return "status=ok&account_playback_token=&video_id=" + v.id +
         "&length_seconds=" + std::to_string(v.duration) + "&title=" + PercentEncode(v.title) +
         "&author=" + PercentEncode(v.author) + "&view_count=" + std::to_string(v.views) +
         "&fmt_list=" + PercentEncode(fmtList) +
         "&url_encoded_fmt_stream_map=" + PercentEncode(map) + "&thumbnail_url=" +
         PercentEncode("http://" + std::string(authority) + "/vi/" + v.id + "/default.jpg") +
         "&timestamp=1367000000";
}

std::string VideoEntryXml(std::string_view authority, const Video& v) {
  return "<?xml version='1.0' encoding='UTF-8'?>"
         "<entry xmlns='http://www.w3.org/2005/Atom' xmlns:media='http://search.yahoo.com/mrss/' "
         "xmlns:gd='http://schemas.google.com/g/2005' "
         "xmlns:yt='http://gdata.youtube.com/schemas/2007'>" +
         Entry(authority, v).substr(7);
}

std::string SearchFeedXml(std::string_view authority, const std::vector<const Video*>& found,
                          int start, int size) {
  std::string x =
      "<?xml version='1.0' encoding='UTF-8'?>"
      "<feed xmlns='http://www.w3.org/2005/Atom' xmlns:media='http://search.yahoo.com/mrss/' "
      "xmlns:gd='http://schemas.google.com/g/2005' "
      "xmlns:yt='http://gdata.youtube.com/schemas/2007'>";
  x += "<id>http://" + std::string(authority) + "/feeds/api/videos</id>";
  x += "<title type='text'>Search results</title>";
  for (int i = start - 1; i >= 0 && i < static_cast<int>(found.size()) && i < start - 1 + size; ++i)
    x += Entry(authority, *found[static_cast<std::size_t>(i)]);
  x += "</feed>";
  return x;
}

}  // namespace qlm::videoservice
