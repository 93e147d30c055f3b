#include "engine/text_helpers.h"

#include <gtest/gtest.h>

#include "net/http_client.h"
#include "shell/service_hosts.h"

namespace qlm {
namespace {

class HostScope {
 public:
  explicit HostScope(std::string_view web) { SetServiceHosts(web, "data.example.com"); }
  ~HostScope() { SetServiceHosts(kDefaultVideoWebHost, kDefaultVideoDataHost); }
};

TEST(ExtractVideoId, Table) {
  HostScope hosts("www.example.com");
  const struct {
    const char* url;
    const char* id;
  } cases[] = {
      {"http://www.example.com/watch?v=abc123", "abc123"},
      {"http://www.example.com/watch?v=abc123&feature=related", "abc123"},
      {"https://www.example.com/watch?v=abc123", ""},
      {"http://www.example.com/watch?feature=x&v=abc123", ""},
      {"HTTP://WWW.EXAMPLE.COM/watch?v=AbC123", "AbC123"},
      {"http://www.example.com/watch?v=abc#t=30", "abc#t=30"},
      {"see http://wwwXexampleYcom/watch?v=dots", "dots"},  // host dots match anything
      {"http://www.example.com/watch?v=", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExtractVideoId(c.url), c.id) << c.url;
}

TEST(DecodeText, StopsAtZeroAndRepairsBrokenUtf8) {
  EXPECT_EQ(DecodeText(std::string("ab\0cd", 5)), "ab");
  EXPECT_EQ(DecodeText("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(DecodeText("bad\xFF\xC3"), "bad\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(DecodeText(""), "");
}

TEST(UrlDecodeAll, Table) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"a%253Db", "a=b"},
      {"id,12x", "idx"},
      {"id,123", "id3"},
      {"100%", "100"},
      {"%zz1", "1"},
      {"%2F%2f", "//"},
      {"%4 x", "\x04x"},
      {"plain", "plain"},
      {"%C3%A9", "\xC3\x83\xC2\xA9"},  // byte values become characters; no UTF-8 decoding
      {"url%3Dhttp%253A%252F%252Fh%252Fv%253Fitag%253D22", "url=http://h/v?itag=22"},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlDecodeAll(c.in), c.out) << c.in;
}

TEST(CleanUpText, Table) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"&amp;lt;b&amp;gt;", "<b>"},
      {"Tom &amp;amp; Jerry", "Tom &amp; Jerry"},
      {"A YouTube; B youtube;", "A B youtube;"},
      {"it&#39;s &quot;new&quot;&nbsp;x", "it's \"new\" x"},
      {"  \n line\nbreaks \t ", "linebreaks"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanUpText(c.in), c.out) << c.in;
}

TEST(MakeSafeFileName, RemovesReservedAndPunctuation) {
  EXPECT_EQ(MakeSafeFileName("Lesson 1 - Intro (HD).mp4"), "Lesson 1  Intro HDmp4");
  EXPECT_EQ(MakeSafeFileName("a\\b/c:d*e?f\"g<h>i|j[k]l"), "abcdefghijkl");
  EXPECT_EQ(MakeSafeFileName("\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9"),
            "\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9");
  EXPECT_EQ(MakeSafeFileName("..."), "");
}

TEST(ExtractNumber, Table) {
  EXPECT_EQ(ExtractNumber("1,234,567 views"), "1234567");
  EXPECT_EQ(ExtractNumber("no views"), "no views");
  EXPECT_EQ(ExtractNumber("a,b"), "ab");
}

TEST(InternetErrorText, ConnectionFailuresHaveReadableTexts) {
  for (int code :
       {net::errors::kCannotConnect, net::errors::kTimeout, net::errors::kNameNotResolved}) {
    const std::string text = InternetErrorText(code);
    EXPECT_FALSE(text.empty()) << code;
    if (!text.empty()) {
      EXPECT_NE(text.back(), '.') << text;
    }
  }
}

}  // namespace
}  // namespace qlm
