#include "shell/public_funs.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/regex.h"
#include "base/text.h"
#ifndef _WIN32
#include "platform/headless/headless.h"
#include "platform/ui_loop.h"
#endif
#include "shell/byte_size.h"
#include "shell/scrambler.h"
#include "shell/service_hosts.h"
#include "support/temp_dir.h"

namespace qlm {
namespace {

TEST(FormatByteSize, BoundariesAndSeparators) {
  const platform::NumberSeparators en{",", "."};
  const platform::NumberSeparators de{".", ","};
  const struct {
    std::int64_t size;
    const char* en;
    const char* de;
  } cases[] = {
      {0, "0 Bytes", "0 Bytes"},
      {1023, "1,023 Bytes", "1.023 Bytes"},
      {1024, "1.0 KB", "1,0 KB"},
      {1536, "1.5 KB", "1,5 KB"},
      {1048575, "1,024.0 KB", "1.024,0 KB"},  // rounds up to the boundary
      {1048576, "1.0 MB", "1,0 MB"},
      {1073741823, "1,024.0 MB", "1.024,0 MB"},
      {5368709120, "5.0 GB", "5,0 GB"},
      {1181116006, "1.1 GB", "1,1 GB"},
      {5000000000000, "4,656.6 GB", "4.656,6 GB"},
      {-1, "-1 Bytes", "-1 Bytes"},
      {-123456, "-123,456 Bytes", "-123.456 Bytes"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatByteSize(c.size, en), c.en) << c.size;
    EXPECT_EQ(FormatByteSize(c.size, de), c.de) << c.size;
  }
  EXPECT_FALSE(FormatByteSize(2048).empty());  // the user's own separators
}

TEST(Scrambler, KnownVectorsComputedFromTheAlgorithm) {
  const struct {
    const char* text;
    const char* key;
    unsigned seed;
    const char* scrambled;
  } cases[] = {
      // 'a': ((16 + 97) mod 255) xor 'K' = 0x3A; 'b': ((0x3A + 98) mod 255) xor 'o' = 0xF3
      {"ab", "KorpQZNV", 0x10, "103AF3"},
      // U+00FF: (0 + 255) mod 255 = 0, xor 'K' = 0x4B (a modulus of 256 would give 0xB4)
      {"\xC3\xBF", "KorpQZNV", 0, "004B"},
      // empty key: the default key "Mosk Tarpin"; 97 xor 'M' = 0x2C
      {"a", "", 0, "002C"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScrambleTextWithSeed(c.text, c.key, c.seed), c.scrambled) << c.text;
    EXPECT_EQ(UnscrambleText(c.scrambled, c.key), c.text) << c.scrambled;
  }
  // An empty text is the seed alone; reading it back still runs the loop once (stored empty
  // passwords are therefore written as empty values, never scrambled).
  EXPECT_EQ(ScrambleTextWithSeed("", "KorpQZNV", 0xAB), "AB");
  EXPECT_EQ(UnscrambleText("AB", "KorpQZNV").size(), 2u);  // one character, U+009F
}

TEST(Scrambler, DashesOnlyForTenCharactersAndRandomSeeds) {
  Regex g = Regex("^[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{6}-[0-9A-F]{4}-[0-9A-F]{4}$");
  const std::string ten = ScrambleText("secret1234", "KorpQZNV");
  EXPECT_TRUE(g.Exec(ten)) << ten;
  // The very next call draws another seed (one between them could draw the first one again).
  const std::string again = ScrambleText("secret1234", "KorpQZNV");
  EXPECT_NE(ten, again);
  const std::string nine = ScrambleText("secret123", "KorpQZNV");
  EXPECT_EQ(nine.size(), 20u);
  EXPECT_EQ(nine.find('-'), std::string::npos);

  EXPECT_EQ(UnscrambleText(ten, "KorpQZNV"), "secret1234");
  EXPECT_EQ(UnscrambleText(again, "KorpQZNV"), "secret1234");
  std::string undashed = ten;
  std::erase(undashed, '-');
  EXPECT_EQ(UnscrambleText(undashed, "KorpQZNV"), "secret1234");
  EXPECT_EQ(UnscrambleText("1-03A-F3", "KorpQZNV"), "ab");  // dashes anywhere
}

TEST(Scrambler, RoundTripsEveryCodeFrom1To255AndOddInput) {
  std::u16string all;
  for (char16_t c = 1; c <= 255; ++c) all += c;
  std::string text;
  for (char16_t c : all) {
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else {
      text += static_cast<char>(0xC0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  for (const char* key : {"KorpQZNV", "", "\xC3\xA9"}) {
    EXPECT_EQ(UnscrambleText(ScrambleText(text, key), key), text) << key;
  }
  // Seed 254 and the code 255 give ((254 + 255) mod 255) XOR 1 = 255; the next 255 gives
  // (255 + 255) mod 255 = 0, which must read back as 255, not as a 0 no text holds.
  EXPECT_EQ(UnscrambleText("FEFF7F", "\x01\x7F"), "\xC3\xBF\xC3\xBF");
  // A last single character of odd-length input is not read; junk pairs read as 0.
  EXPECT_EQ(UnscrambleText("103AF3F", "KorpQZNV"), "ab");
  EXPECT_EQ(UnscrambleText("zz", "KorpQZNV").size(), 1u);  // the loop runs at least once
}

TEST(MatchesPattern, CaseInsensitiveUnanchoredAndSafe) {
  const struct {
    const char* pattern;
    const char* text;
    bool matches;
  } cases[] = {
      {"http://www.example.com/watch\\?v=.*", "see HTTP://WWW.EXAMPLE.COM/watch?v=Ab1 now", true},
      {"http://www.example.com/watch\\?v=.*", "https://www.example.com/watch?v=Ab1", false},
      {"http://www.example.com/watch\\?v=.*", "http://wwwXexampleYcom/watch?v=x", true},  // dots
      {"^end$", "end", true},
      {"^end$", "end\n", false},
      {"a.b", "a\nb", true},
      {"(unclosed", "(unclosed", false},
      {"", "", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesPattern(c.pattern, c.text), c.matches) << c.pattern << " / " << c.text;
}

TEST(WatchUrl, PatternFollowsTheWebHostSetting) {
  SetServiceHosts("127.0.0.1:8123", "127.0.0.1:8123");
  EXPECT_TRUE(IsWatchUrl("HTTP://127.0.0.1:8123/watch?v=abc"));
  EXPECT_FALSE(IsWatchUrl("http://127.0.0.1:8123/watch?feature=x&v=abc"));
  EXPECT_FALSE(IsWatchUrl(""));
  // The host's dots are dots.
  EXPECT_FALSE(IsWatchUrl("http://127 0 0 1:8123/watch?v=abc"));
  EXPECT_FALSE(IsWatchUrl("http://127x0x0x1:8123/watch?v=abc"));
  SetServiceHosts(kDefaultVideoWebHost, kDefaultVideoDataHost);
  EXPECT_EQ(WatchUrlPattern(), "http://www\\.youtube\\.com/watch\\?v=.*");
}

TEST(PathHelpers, IncludeBackslashAndEnvironment) {
  const char sep = PathSeparator();
  EXPECT_EQ(IncludeBackslash(""), "");
  EXPECT_EQ(IncludeBackslash("C:\\Data"), std::string("C:\\Data") + (sep == '\\' ? "\\" : "/"));
  EXPECT_EQ(IncludeBackslash("C:\\Data\\"), "C:\\Data\\");
  EXPECT_EQ(ExpandEnvText("%QLM_SURELY_UNDEFINED%\\videos"), "%QLM_SURELY_UNDEFINED%\\videos");
  EXPECT_EQ(ExpandEnvText("no references"), "no references");
#ifdef _WIN32
  EXPECT_EQ(ToLowerText(ExpandEnvText("%windir%")), "c:\\windows");
#else
  EXPECT_EQ(ExpandEnvText("[%HOME%]"), "[" + std::string(std::getenv("HOME")) + "]");
#endif
  EXPECT_EQ(ProgramFolder().back(), sep);
  EXPECT_EQ(AppDataFolder().back(), sep);
}

TEST(FileHelpers, ExistsWithImpliedExtensionsSizeAndForcedDelete) {
  test::TempDir dir;
  ASSERT_TRUE(WriteFileAtomic(dir.File("tool.cmd"), "@echo off"));
  ASSERT_TRUE(WriteFileAtomic(dir.File("data.txt"), "12345"));
  ASSERT_TRUE(CreateFolders(dir.File("folder")));
  EXPECT_TRUE(FileExistsEx(dir.File("tool")));  // found through ".cmd"
  EXPECT_TRUE(FileExistsEx(dir.File("tool.cmd")));
  EXPECT_FALSE(FileExistsEx(dir.File("data")));      // ".txt" is not tried
  EXPECT_FALSE(FileExistsEx(dir.File("tool.exe")));  // has an extension: no guessing
  EXPECT_TRUE(FileExistsEx(dir.File("folder")));     // folders count
  EXPECT_FALSE(FileExistsEx(""));
  EXPECT_EQ(FileSize64(dir.File("data.txt")), 5);
  EXPECT_EQ(FileSize64(dir.File("missing.txt")), -1);

  EXPECT_TRUE(ForceDeleteFile(dir.File("missing.txt")));  // nothing there: already gone
  EXPECT_TRUE(ForceDeleteFile(dir.File("data.txt")));
  EXPECT_FALSE(FileExists(dir.File("data.txt")));
  EXPECT_FALSE(DeleteOnReboot(dir.File("missing.txt")));
}

TEST(OpenInShell, NothingForBlankTextAndWebAddressCheck) {
  const struct {
    const char* text;
    bool web;
  } cases[] = {{"http://a.example/watch?v=1", true},
               {"HTTPS://a.example/", true},
               {"http://", false},
               {"javascript:alert(1)", false},
               {"file:///c:/x", false},
               {"http://a b", false},
               {"C:\\Videos\\http clip.mp4", false},
               {"", false}};
  for (const auto& c : cases) EXPECT_EQ(IsWebAddress(c.text), c.web) << c.text;
}

#ifndef _WIN32  // the headless shell records what it was asked to open
TEST(OpenInShell, OnlyAnAddressGoesToTheBrowser) {
  // On Windows 8 an address is handed to the browser; a file whose path merely contains
  // "http" is opened as the file it is, and blanks open nothing.
  platform::Application app;
  platform::headless::SetSystemVersion(6, 2);
  const struct {
    const char* text;
    bool browser;
  } cases[] = {{"http://a.example/watch?v=1", true},
               {"HTTPS://a.example/", true},
               {"C:\\Videos\\http clip.mp4", false},
               {"C:\\Videos\\my https video\\", false},
               {"mailto: support@example.com", false}};
  for (const auto& c : cases) {
    const std::size_t before = platform::headless::ShellOpened().size();
    OpenInShell(0, c.text);
    ASSERT_EQ(platform::headless::ShellOpened().size(), before + 1) << c.text;
    const auto& [target, parameters] = platform::headless::ShellOpened().back();
    EXPECT_EQ(target, c.browser ? "IExplore.EXE" : c.text) << c.text;
    EXPECT_EQ(parameters, c.browser ? c.text : "") << c.text;
  }
  const std::size_t before = platform::headless::ShellOpened().size();
  OpenInShell(0, "  \t ");
  EXPECT_EQ(platform::headless::ShellOpened().size(), before);
  platform::headless::SetSystemVersion(10, 0);
}
#endif

}  // namespace
}  // namespace qlm
