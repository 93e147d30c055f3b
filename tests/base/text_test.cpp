/*
 * Checks the conversions between UTF-8, UTF-16 and the ANSI code page, the choice of encoding by
 * byte order mark, the shortening of text, and two families of name comparison. Text is held as
 * UTF-8, and the other encodings appear where bytes are decoded or encoded. Broken input never
 * makes a conversion fail here; it yields replacement characters. SameTextNoCase and ToLowerText
 * fold letters beyond ASCII, while the helpers from ascii.h fold only A-Z.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include "base/ascii.h"

namespace qlm {
namespace {

using namespace std::string_literals;

struct Utf8Case {
  std::string utf8;
  std::u16string utf16;
};

TEST(Text, Utf8AndUtf16RoundTrip) {
  // The clip row needs a surrogate pair in UTF-16 and four bytes in UTF-8. The last row gives its
  // length of 10 so that the NUL inside does not end the string.
  const Utf8Case cases[] = {
      {"", u""},
      {"plain ASCII", u"plain ASCII"},
      {"caf\xC3\xA9 \xC3\x97", u"caf\u00E9 \u00D7"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xF0\x9F\x8E\xAC clip", u"\U0001F3AC clip"},
      {std::string("nul\0inside", 10), std::u16string(u"nul\0inside", 10)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
  }
}

TEST(Text, BrokenInputBecomesReplacementCharacters) {
  const struct {
    std::string in;
    std::u16string out;
  } cases[] = {
      {"\xFF", u"\uFFFD"},
      {"a\xC3", u"a\uFFFD"},                              // truncated sequence at the end
      {"\xC3(", u"\uFFFD("},                              // continuation byte missing
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong encoding
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xEF\xBF\xBD", u"\uFFFD"},                        // a real U+FFFD stays one
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.in), c.out) << testing::PrintToString(c.in);
  // Lone surrogates in UTF-16 also become U+FFFD.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
  // A low surrogate with no high one before it is as broken as the reverse.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

TEST(Text, BoundedTextIsCutAtACharacterAndStaysAsItIs) {
  const struct {
    std::string text;
    // Limit in bytes, with the three dots included.
    std::size_t max;
    std::string want;
  } cases[] = {
      {"short", 10, "short"},
      {"exactly10!", 10, "exactly10!"},
      {"eleven char", 10, "eleven ..."},
      {"caf\xc3\xa9s caf\xc3\xa9s", 7, "caf..."},  // not inside the two bytes of é
      {"\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac", 8, "\xe2\x82\xac..."},
      {"abcdef", 2, ".."},
      {"abcdef", 0, ""},
  };
  for (const auto& c : cases) {
    // With a limit of 7, four bytes are left for text. The fourth byte of the "caf\xc3\xa9s" row
    // is the first half of é, so the cut moves back to "caf" and the result has six bytes. Under a
    // limit of 3 only as many dots remain as fit.
    const std::string once = BoundedText(c.text, c.max);
    EXPECT_EQ(once, c.want) << c.text;
    EXPECT_LE(once.size(), c.max);
    EXPECT_EQ(BoundedText(once, c.max), once) << c.text;  // a bounded text stays
    // Repair finds nothing to change, which shows that the cut left no partial character.
    EXPECT_EQ(RepairUtf8(once), once) << c.text;
  }
}

TEST(Text, AnsiRoundTripOfAscii) {
  EXPECT_EQ(AnsiToUtf8("Quillmar 1.0"), "Quillmar 1.0");
  EXPECT_EQ(Utf8ToAnsi("Quillmar 1.0"), "Quillmar 1.0");
  // A character no single-byte code page holds.
  EXPECT_EQ(Utf8ToAnsi("\xE4\xB8\xAD"), "?");
}

#ifndef _WIN32
// Bytes 80 and 9F tell Windows-1252 from Latin-1, where they are control characters; here they are
// the euro sign and Ÿ. The test is left out on Windows, where the ANSI code page depends on the
// system.
TEST(Text, HeadlessAnsiIsWindows1252) {
  EXPECT_EQ(AnsiToUtf8("\x80\xE9\x9F"), "\xE2\x82\xAC\xC3\xA9\xC5\xB8");
  EXPECT_EQ(Utf8ToAnsi("\xE2\x82\xAC\xC3\xA9\xC5\xB8"), "\x80\xE9\x9F");
}
#endif

TEST(Text, DecodeBytesByByteOrderMark) {
  const struct {
    std::string bytes;
    // Encoding assumed when the bytes carry no mark; a mark overrides it, as in the UTF-16 rows
    // that pass Ansi.
    TextEncoding fallback;
    std::string text;
    TextEncoding encoding;
  } cases[] = {
      {"\xFF\xFE"
       "a\0\xE9\0"s,
       TextEncoding::Ansi, "a\xC3\xA9", TextEncoding::Utf16LE},
      {"\xFE\xFF\0a\0\xE9"s, TextEncoding::Ansi, "a\xC3\xA9", TextEncoding::Utf16BE},
      {"\xEF\xBB\xBF"
       "a\xC3\xA9",
       TextEncoding::Ansi, "a\xC3\xA9", TextEncoding::Utf8Bom},
      {"abc", TextEncoding::Ansi, "abc", TextEncoding::Ansi},
      {"a\xC3\xA9", TextEncoding::Utf8, "a\xC3\xA9", TextEncoding::Utf8},
      {"\xFF\xFE"
       "a\0b"s,
       TextEncoding::Ansi, "a", TextEncoding::Utf16LE},  // odd byte dropped
      {"\xEF\xBB\xBF\xFF", TextEncoding::Ansi, "\xEF\xBF\xBD", TextEncoding::Utf8Bom},
      {"", TextEncoding::Ansi, "", TextEncoding::Ansi},
  };
  for (const auto& c : cases) {
    // The mark decides the encoding and is not part of the decoded text.
    const DecodedText d = DecodeBytes(c.bytes, c.fallback);
    EXPECT_EQ(d.text, c.text) << testing::PrintToString(c.bytes);
    EXPECT_EQ(d.encoding, c.encoding) << testing::PrintToString(c.bytes);
  }
}

TEST(Text, EncodeThenDecodeKeepsTextAndEncoding) {
  const std::string text = "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xAC\r\nline 2";
  // These three write a mark, which is how DecodeBytes recovers the encoding without being given a
  // fallback.
  for (TextEncoding e : {TextEncoding::Utf8Bom, TextEncoding::Utf16LE, TextEncoding::Utf16BE}) {
    const DecodedText d = DecodeBytes(EncodeText(text, e));
    EXPECT_EQ(d.text, text);
    EXPECT_EQ(d.encoding, e);
  }
  // Six bytes: the mark and two units. The literal is split because the "a" would otherwise be
  // taken as another hex digit of the escape.
  EXPECT_EQ(EncodeText("ab", TextEncoding::Utf16LE), std::string("\xFF\xFE"
                                                                 "a\0b\0",
                                                                 6));
}

TEST(Text, CaseInsensitiveNames) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"Settgins", "SETTGINS", true},
      {"ProxySettings", "proxysettings", true},
      {"Settings", "Settgins", false},
      {"\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", true},                // Été / éTÉ
      {"\xD0\x9F\xD1\x80\xD0\xBE", "\xD0\xBF\xD0\xA0\xD0\x9E", true},  // Про / пРО
      {"a", "ab", false},
      {"", "", true},
  };
  // Accented Latin and Cyrillic letters fold too, but the length must agree: "a" is not the same
  // name as "ab".
  for (const auto& c : cases) EXPECT_EQ(SameTextNoCase(c.a, c.b), c.same) << c.a << " / " << c.b;
  EXPECT_EQ(ToLowerText("C:\\Windows\\\xC3\x89"), "c:\\windows\\\xC3\xA9");
}

// Only A-Z fold, so byte positions stay (UTF-8 letters are left alone); blanks are the space and
// the control characters.
TEST(Ascii, FoldFindAndTrim) {
  EXPECT_EQ(AsciiLowered("Content-LENGTH: 5 \xC3\x89"), "content-length: 5 \xC3\x89");
  const struct {
    std::string_view hay, needle;
    // The search starts at byte from, yet at counts from the start of hay: the second row skips
    // the match at 0 and finds the one at 7. An empty needle is found at from itself, even at the
    // very end.
    std::size_t from, at;
  } finds[] = {
      {"<feed><ENTRY>", "<entry>", 0, 6},
      {"<entry><Entry>", "<entry>", 1, 7},
      {"<entr", "<entry>", 0, std::string_view::npos},
      {"abc", "", 3, 3},
      {"\xC3\x89T\xC3\xA9", "\xC3\xA9", 0, 3},  // É is no é: only ASCII folds
  };
  for (const auto& f : finds)
    EXPECT_EQ(FindNoCase(f.hay, f.needle, f.from), f.at) << f.hay << " / " << f.needle;
  EXPECT_TRUE(StartsWithNoCase("ETag: x", "etag:"));
  // A text shorter than the prefix does not match, although all its letters agree.
  EXPECT_FALSE(StartsWithNoCase("ETa", "etag:"));
  EXPECT_TRUE(EndsWithNoCase("English.INI", ".ini"));
  EXPECT_FALSE(EndsWithNoCase("ini", ".ini"));
  const struct {
    std::string_view in, out;
  } trims[] = {
      {" \t\r\n 3128 \r\n", "3128"},
      {"\x01\x1F name \x7F", "name \x7F"},  // DEL is no blank
      {"a b", "a b"},
      {" \t ", ""},
      {"", ""},
  };
  // Only the ends are trimmed: the blank in "a b" stays, and a text of nothing but blanks becomes
  // empty.
  for (const auto& t : trims) EXPECT_EQ(TrimBlanks(t.in), t.out) << t.in;
}

}  // namespace
}  // namespace qlm
