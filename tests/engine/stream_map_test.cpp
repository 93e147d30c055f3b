/*
 * Checks the way from a text that lists download addresses to one chosen stream. Parsing comes
 * first, with the address before the signature and the other way round, then with texts that yield
 * nothing. Cleaning an address and filling a record from its format number are then tested on
 * their own. The choice among streams runs on lists built by hand, so a failure there does not
 * come from parsing.
 */
#include "engine/stream_map.h"

#include <gtest/gtest.h>

namespace qlm {
namespace {

TEST(ParseStreamMap, AddressFirstLayout) {
  // Commas separate the entries but also occur inside them, in "sparams=id,itag" and in the quoted
  // codecs, so cutting at every comma would give more than three pieces.
  const std::string text =
      "status=ok&url_encoded_fmt_stream_map=url=http://h/v?id=1&itag=22&sparams=id,itag&sig=S1"
      "&type=video/mp4; codecs=\"avc1.64001F, mp4a.40.2\"&quality=hd720&itag=22,"
      "url=http://h/v?id=1&itag=18&sig=S2&type=video/mp4&quality=medium&itag=18,"
      "url=http://h/v?id=1&itag=43&sig=S3&type=video/webm; codecs=\"vp8.0\"&quality=medium&itag=43"
      "&title=x";
  StreamList streams;
  ParseStreamMap(text, streams);
  ASSERT_EQ(streams.size(), 3u);
  // The address ends with its signature: the type, quality and repeated itag behind it are left
  // out.
  EXPECT_EQ(streams[0].Url, "http://h/v?id=1&itag=22&sparams=id,itag&signature=S1");
  EXPECT_EQ(streams[0].Itag, 22);
  EXPECT_EQ(streams[0].MimeType, "video/mp4");
  // The literal is split because a hex escape takes every hex digit after it: "\x97720p" would
  // read 97720 as one value.
  EXPECT_EQ(streams[0].Resolution,
            "1280\xC3\x97"
            "720p");
  EXPECT_TRUE(streams[0].IsHD);
  EXPECT_EQ(streams[0].Extension, ".mp4");
  EXPECT_EQ(streams[1].Itag, 18);
  EXPECT_FALSE(streams[1].IsHD);
  EXPECT_EQ(streams[2].Itag, 43);
  EXPECT_EQ(streams[2].MimeType, "video/webm");
  EXPECT_EQ(streams[2].Extension, ".flv");  // WebM gets ".flv"
  EXPECT_EQ(streams[2].Url, "http://h/v?id=1&itag=43&signature=S3");
}

TEST(ParseStreamMap, SignatureFirstPairsByPositionAndStopsAtTheSignatureCount) {
  // Three signatures (an empty "sig=" does not count) and four address matches.
  const std::string text =
      "url_encoded_fmt_stream_map=sig=S1&url=http://h/a?itag=5&x=1,sig=S2&url=http://h/"
      "b?itag=17&x=1"
      ",sig=S3&url=http://h/c?itag=18&x=1,sig=&url=http://h/d?itag=22&x=1,sig=";
  StreamList streams;
  ParseStreamMap(text, streams);
  ASSERT_EQ(streams.size(), 3u);
  EXPECT_EQ(streams[0].Url, "http://h/a?itag=5&x=1&signature=S1");
  EXPECT_EQ(streams[0].MimeType, "video/x-flv");  // from the table: the map gave no types
  EXPECT_EQ(streams[0].Extension, ".flv");
  EXPECT_EQ(streams[1].Url, "http://h/b?itag=17&x=1&signature=S2");
  EXPECT_EQ(streams[2].Itag, 18);
  EXPECT_EQ(streams[2].Url, "http://h/c?itag=18&x=1&signature=S3");
}

TEST(ParseStreamMap, NoSignatureOrNoMapGivesNoStreams) {
  // The third text has an address and a signature and still gives nothing: the 26 characters cut
  // off are the 20 before "url=" and then "url=ht", so no "url=" is left.
  const char* cases[] = {
      "url_encoded_fmt_stream_map=url=http://h/v?itag=22&type=video/mp4,url=http://h/w?itag=18",
      "url_encoded_fmt_stream_map=sig=&url=http://h/v?itag=22",
      "no map here at all: url=http://h/v?itag=22&sig=X&",
      "",
  };
  for (const char* text : cases) {
    StreamList streams;
    ParseStreamMap(text, streams);
    EXPECT_TRUE(streams.empty()) << text;
  }
  // Without the marker the first 26 characters are cut off and the rest still parses.
  StreamList streams;
  ParseStreamMap("xxxxxxxxxxxxxxxxxxxxxxxxxxurl=http://h/v?itag=18&sig=Z&", streams);
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0].Url, "http://h/v?itag=18&signature=Z");
}

TEST(NormalizeStreamUrl, Table) {
  // The first format number stays and a later one goes even if the values differ, as with 100 and
  // 5. Case is ignored: ITAG=5 counts as the first, so "itag=18" is dropped.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"http://h/v?itag=22&a=1&itag=22&b=2&sig=X", "http://h/v?itag=22&a=1&b=2&signature=X"},
      {"http://h/v?ITAG=5&x=1,itag=18,type=video/mp4,sig=Y",
       "http://h/v?ITAG=5&x=1&type=video/mp4&signature=Y"},
      {"http://h/v?a=1,quality=hd720,fallback_hos=z",
       "http://h/v?a=1&quality=hd720&fallback_hos=z"},
      {"http://h/v?itag=100&x=1&itag=5", "http://h/v?itag=100&x=1"},
      {"no format number", "no format number"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeStreamUrl(c.in), c.out) << c.in;
}

TEST(ClassifyStream, FormatNumberNeedsASeparatorAndTwoDigitsAtMost) {
  // A number that is not accepted leaves Itag at 0 and the resolution empty. The extension then
  // follows the MIME type, or is ".mp4" without one.
  const struct {
    const char* url;
    const char* mime;
    int itag;
    const char* resolution;
    const char* extension;
  } cases[] = {
      {"http://h/v?itag=22&sig=1", "", 22,
       "1280\xC3\x97"
       "720p",
       ".mp4"},
      {"http://h/v?x=1&itag=100&sig=1", "", 0, "", ".mp4"},
      {"http://h/v?x=1&itag=100&sig=1", "video/x-flv", 0, "", ".flv"},
      {"http://h/v?x=1&itag=22", "", 0, "", ".mp4"},  // nothing after the number
      {"http://h/v?x=1&itag=36,y", "", 36,
       "320\xC3\x97"
       "240p",
       ".mp4"},
      {"http://h/v?x=1|itag=45|", "", 45,
       "1280\xC3\x97"
       "720p",
       ".flv"},
      {"http://h/v?x=1&ITAG=37&", "", 37,
       "1920\xC3\x97"
       "1080p",
       ".mp4"},
  };
  for (const auto& c : cases) {
    TDownloadURLInfo s;
    s.Url = c.url;
    s.MimeType = c.mime;
    ClassifyStream(s);
    EXPECT_EQ(s.Itag, c.itag) << c.url;
    EXPECT_EQ(s.Resolution, c.resolution) << c.url;
    EXPECT_EQ(s.Extension, c.extension) << c.url;
  }
  // With no address the record stays as it was, equal to a default one.
  TDownloadURLInfo empty;
  ClassifyStream(empty);
  EXPECT_EQ(empty, TDownloadURLInfo{});
}

TEST(ChooseStream, PreferenceLists) {
  auto list = [](std::initializer_list<int> itags) {
    StreamList l;
    for (int i : itags) {
      TDownloadURLInfo s;
      s.Itag = i;
      l.push_back(s);
    }
    return l;
  };
  const StreamList mixed = list({18, 22, 43});
  EXPECT_EQ(ChooseStream(mixed, 0)->Itag, 22);
  EXPECT_EQ(ChooseStream(mixed, 1)->Itag, 43);
  // A preference of 7 picks the same stream as 1.
  EXPECT_EQ(ChooseStream(mixed, 7)->Itag, 43);
  const StreamList only18 = list({18});
  EXPECT_EQ(ChooseStream(only18, 0)->Itag, 18);
  EXPECT_EQ(ChooseStream(only18, 1)->Itag, 18);
  EXPECT_EQ(ChooseStream(list({5, 37, 46}), 0)->Itag, 37);
  // Neither list position nor the higher number decides: 46 comes first here, yet 36 wins.
  EXPECT_EQ(ChooseStream(list({46, 36}), 1)->Itag, 36);
  EXPECT_EQ(ChooseStream(StreamList{}, 0), nullptr);
  // Comparing addresses shows that the result points into the caller's list, so it is valid only
  // as long as that element.
  EXPECT_EQ(FindStream(mixed, 43), &mixed[2]);
  EXPECT_EQ(FindStream(mixed, 5), nullptr);
}

}  // namespace
}  // namespace qlm
