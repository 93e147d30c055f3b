/*
 * Checks how StringList moves between its public lines vector and text: Save writes the lines to a
 * file, Load reads them back and notes the encoding, and SetText splits text without a file.
 */
#include "base/string_list.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "support/temp_dir.h"

namespace qlm {
namespace {

using namespace std::string_literals;

TEST(StringList, SavesUtf16LittleEndianWithBomAndCrLf) {
  test::TempDir dir;
  StringList list;
  list.lines = {"C:\\a.mp4", "\xC3\xA9"};
  ASSERT_TRUE(list.Save(dir.File("list.ini")));
  // The s suffix keeps the NUL bytes. The literal is broken before "C" and "4" because either
  // would otherwise be read as part of the escape before it.
  EXPECT_EQ(*ReadFileBytes(dir.File("list.ini")),
            "\xFF\xFE"
            "C\0:\0\\\0a\0.\0m\0p\0"
            "4\0\r\0\n\0\xE9\0\r\0\n\0"s);

  StringList back;
  ASSERT_TRUE(back.Load(dir.File("list.ini")));
  EXPECT_EQ(back.lines, list.lines);
  EXPECT_EQ(back.LoadedEncoding(), TextEncoding::Utf16LE);
}

TEST(StringList, SplitsEveryKindOfLineEnd) {
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\r\n", {"one"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\n\nb\n", {"a", "", "b"}},
  };
  // A final line break ends the last line and opens no empty one, while an empty line in the
  // middle stays.
  for (const auto& c : cases) {
    StringList list;
    list.SetText(c.text);
    EXPECT_EQ(list.lines, c.lines) << testing::PrintToString(c.text);
  }
}

TEST(StringList, LoadsWithoutBomAsAnsiAndFailsOnMissingFile) {
  test::TempDir dir;
  ASSERT_TRUE(WriteFileAtomic(dir.File("plain.txt"), "x\r\ny"));
  StringList list;
  ASSERT_TRUE(list.Load(dir.File("plain.txt")));
  EXPECT_EQ(list.lines, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(list.LoadedEncoding(), TextEncoding::Ansi);
  EXPECT_FALSE(list.Load(dir.File("missing.txt")));
  // The failed Load also drops the two lines of the earlier one.
  EXPECT_TRUE(list.lines.empty());
}

}  // namespace
}  // namespace qlm
