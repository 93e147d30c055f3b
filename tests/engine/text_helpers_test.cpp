#include "engine/text_helpers.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>

#include "base/regex.h"
#include "base/text.h"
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
      // The identifier's characters, up to the first that cannot be one: a time mark, a
      // slash, a percent-encoding, a blank or a character beyond ASCII are not part of it.
      {"http://www.example.com/watch?v=abc#t=30", "abc"},
      {"http://www.example.com/watch?v=abc/", "abc"},
      {"http://www.example.com/watch?v=a-b_C9?x=1", "a-b_C9"},
      {"http://www.example.com/watch?v=ab%43", "ab"},
      {"http://www.example.com/watch?v=ab cd&x", "ab"},
      {"http://www.example.com/watch?v=ab\xc5\xbf", "ab"},  // long s (U+017F)
      {"http://www.example.com/watch?v=\xe2\x84\xaa"
       "1",
       ""},  // Kelvin sign (U+212A)
      // Lines are no address (a line break could smuggle a row into a list).
      {"http://www.example.com/watch?v=abc\r\n[x]", ""},
      {"http://www.example.com/watch?v=abc\x7f", ""},
      {"see http://wwwXexampleYcom/watch?v=dots", "dots"},  // host dots match anything
      {"http://www.example.com/watch?v=", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExtractVideoId(c.url), c.id) << c.url;
  // As long as an address may be, and one character longer.
  const std::string start = "http://www.example.com/watch?v=";
  const std::string id(kMaxAddressBytes - start.size(), 'a');
  EXPECT_EQ(ExtractVideoId(start + id), id);
  EXPECT_EQ(ExtractVideoId(start + id + "a"), "");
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

// The rule as written: one whole pass over the text per token (slow, but plainly right).
std::string DecodeByWholePasses(std::string_view text) {
  std::u16string s = Utf8ToUtf16(text);
  auto hex = [](char16_t c) {
    return c >= u'0' && c <= u'9'   ? c - u'0'
           : c >= u'A' && c <= u'F' ? c - u'A' + 10
           : c >= u'a' && c <= u'f' ? c - u'a' + 10
                                    : -1;
  };
  for (std::size_t pct = s.find(u'%'); pct != std::u16string::npos; pct = s.find(u'%')) {
    const std::u16string token = s.substr(pct, 3);
    std::u16string with;
    const int d1 = token.size() > 1 ? hex(token[1]) : -1;
    const int d2 = token.size() > 2 ? hex(token[2]) : -1;
    if (d1 >= 0 && d2 >= 0)
      with.assign(1, static_cast<char16_t>(d1 * 16 + d2));
    else if (d1 >= 0 && token.size() > 2 && token[2] == u' ')
      with.assign(1, static_cast<char16_t>(d1));
    s = ReplaceAllLiteral<char16_t>(s, token, with);
  }
  return Regex(",\\d{1,2}").ReplaceAll(Utf16ToUtf8(s), "");
}

TEST(UrlDecodeAll, SameAsWholePassesOnRandomTexts) {
  // Short texts over the characters that matter: "%" in every position, hex digits of both
  // cases, blanks, commas, other letters.
  const std::u16string alphabet = u"%%%2525AaFf0 ,G\u00e9";
  std::mt19937 random(42);
  for (int round = 0; round < 20000; ++round) {
    std::u16string s(1 + random() % 24, u' ');
    for (char16_t& c : s) c = alphabet[random() % alphabet.size()];
    const std::string text = Utf16ToUtf8(s);
    ASSERT_EQ(UrlDecodeAll(text), DecodeByWholePasses(text)) << text;
  }
  // Texts made of whole tokens and nested ones, where levels decode at once, with a few
  // pieces that spoil a level.
  const char* pieces[] = {"%25", "%41", "%2541", "%253D", "%3D", "A", "4",    "1",
                          "%2",  "%",   "%4 ",   "%%",    ",1",  "G", "%252", "%2525"};
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (int k = 1 + static_cast<int>(random() % 12); k > 0; --k)
      text += pieces[random() % (round % 2 ? 16 : 8)];  // every other round: clean pieces only
    ASSERT_EQ(UrlDecodeAll(text), DecodeByWholePasses(text)) << text;
  }
  // Deep nesting: "%25" twenty-five times over.
  std::string nested = "%41";
  for (int i = 0; i < 25; ++i) nested = ReplaceAllLiteral<char>(nested, "%", "%25");
  EXPECT_EQ(UrlDecodeAll(nested), "A");
  const std::string chain = "%" + [] {
    std::string s;
    for (int i = 0; i < 2000; ++i) s += "25";
    return s;
  }() + "41x";
  EXPECT_EQ(UrlDecodeAll(chain), DecodeByWholePasses(chain));
}

TEST(UrlDecodeAll, LargeTwiceEncodedAnswersDecodeWhole) {
  // 2 MB of key=value text, percent-encoded twice: every "%" goes, the text comes back.
  std::mt19937 random(7);
  std::string plain, encoded;
  static constexpr char kHex[] = "0123456789ABCDEF";
  while (plain.size() < (2u << 20)) {
    const char c = static_cast<char>(33 + random() % 94);
    if (c == '%' || c == ',') continue;
    plain += c;
    if (std::isalnum(static_cast<unsigned char>(c))) {
      encoded += c;
    } else {
      encoded += "%25";
      encoded += kHex[static_cast<unsigned char>(c) >> 4];
      encoded += kHex[c & 15];
    }
  }
  EXPECT_TRUE(UrlDecodeAll(encoded) == plain);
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
  // Every one of \ / : * ? " < > | - ( ) . [ ] goes, the dot included (the extension is added
  // afterwards); blanks stay, so " - " leaves two.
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
