/*
 * Exercises IniFile on text held in memory and on files in a temporary folder. Parse or Load fills
 * the object, the Read calls query it, WriteString, DeleteKey and EraseSection change it, and
 * ToText or Save turns it back into text that is compared exactly. The expected output ends its
 * lines with CR LF even where the input had a bare LF. Some tests parse the output again with a
 * second IniFile, so that a written name or value is judged by what a reader would find.
 */
#include "base/ini_file.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "support/temp_dir.h"

namespace qlm {
namespace {

TEST(IniFile, ReadsWithoutCaseAndKeepsUnknownPartsInOrder) {
  IniFile ini;
  ini.Parse(
      "; written by hand\r\n"
      "[Settings]\r\n"
      "SavePath = C:\\Videos\\ \r\n"
      "Mystery=42\r\n"
      "\r\n"
      "[Plugin]\r\n"
      "# a comment\r\n"
      "Key=Value=with=equals\r\n"
      "not a pair\r\n");
  // Blanks around the value are dropped: the source line has one after the equals sign and one
  // after the last backslash, and neither comes back.
  EXPECT_EQ(ini.ReadString("settings", "SAVEPATH", "x"), "C:\\Videos\\");
  // Only the first equals sign separates key from value; the later ones belong to the value.
  EXPECT_EQ(ini.ReadString("PLUGIN", "key", ""), "Value=with=equals");
  EXPECT_EQ(ini.ReadString("Plugin", "missing", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("Nope", "Key", "dflt"), "dflt");

  ini.WriteString("Settings", "QT", "1");           // new key: after the last entry of its section
  ini.WriteString("settings", "savepath", "D:\\");  // existing key keeps its place and spelling
  ini.WriteString("GUI", "FormWidth", "843");       // new section: at the end
  // Untouched lines return as they were, even the comment and the line that is not a pair. The
  // rewritten line is built anew, so "SavePath = ..." loses the blanks around its equals sign, and
  // QT lands ahead of the blank line that closes its section.
  EXPECT_EQ(ini.ToText(),
            "; written by hand\r\n"
            "[Settings]\r\n"
            "SavePath=D:\\\r\n"
            "Mystery=42\r\n"
            "QT=1\r\n"
            "\r\n"
            "[Plugin]\r\n"
            "# a comment\r\n"
            "Key=Value=with=equals\r\n"
            "not a pair\r\n"
            "[GUI]\r\n"
            "FormWidth=843\r\n");
  EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"Settings", "Plugin", "GUI"}));
}

TEST(IniFile, RepeatedSectionsMergeAndFirstKeyWins) {
  IniFile ini;
  // "[a]" reopens "[A]", so j=3 is found under A, while its k=2 loses to the k=1 read earlier.
  ini.Parse("[A]\nk=1\n[B]\nx=0\n[a]\nk=2\nj=3\n");
  EXPECT_EQ(ini.ReadString("A", "k", ""), "1");
  EXPECT_EQ(ini.ReadString("A", "j", ""), "3");
  EXPECT_EQ(ini.SectionNames().size(), 2u);
}

TEST(IniFile, RepeatsOfAKeyGoAndRunsOfOtherLinesComeBackLineForLine) {
  std::string text = "; top\n; of file\n[S]\nkey=first\n";
  // The repeats differ from "key" only in letter case, so they count as the same key. None of them
  // is in the expected text below, unlike the junk lines, which have no equals sign and are kept
  // in order.
  for (int i = 0; i < 100000; ++i) text += "KEY=again\n";
  for (int i = 0; i < 3; ++i) text += "junk " + std::to_string(i) + "\n";
  text += "\n[T]\nx=1\n";
  IniFile ini;
  ini.Parse(text);
  EXPECT_EQ(ini.ReadString("S", "key", ""), "first");
  EXPECT_EQ(ini.KeyNames("S"), std::vector<std::string>{"key"});
  EXPECT_TRUE(ini.WriteString("S", "added", "1"));  // ahead of the trailing blank line
  EXPECT_EQ(ini.ToText(),
            "; top\r\n; of file\r\n[S]\r\nkey=first\r\njunk 0\r\njunk 1\r\njunk 2\r\n"
            "added=1\r\n\r\n[T]\r\nx=1\r\n");
}

TEST(IniFile, IntegersAndBooleans) {
  IniFile ini;
  // A dollar sign or 0x marks a hexadecimal number: $10 is 16 and 0x1F is 31. The value of i has
  // twenty digits and does not fit in 64 bits, so it gives the default and not a clamped number.
  ini.Parse("[S]\na=12\nb=abc\nc=\nd=$10\ne= 7 \nf=-3\ng=256\nh=0x1F\ni=99999999999999999999\n");
  const struct {
    const char* key;
    std::int64_t expected;
  } cases[] = {{"a", 12}, {"b", -1},  {"c", -1}, {"d", 16}, {"e", 7},
               {"f", -3}, {"g", 256}, {"h", 31}, {"i", -1}, {"missing", -1}};
  for (const auto& c : cases) EXPECT_EQ(ini.ReadInteger("S", c.key, -1), c.expected) << c.key;
  // 12 reads as true, so truth is not tied to the value 1 that WriteBool stores.
  EXPECT_TRUE(ini.ReadBool("S", "a", false));
  // No key of this name was parsed, so the result is the default passed in.
  EXPECT_FALSE(ini.ReadBool("S", "zero", false));
  EXPECT_TRUE(ini.ReadBool("S", "b", true));  // not a number: the default
  ini.WriteBool("S", "flag", true);
  EXPECT_EQ(ini.ReadString("S", "flag", ""), "1");
}

TEST(IniFile, ValuesWithLineBreaksStayOnOneLine) {
  IniFile ini;
  // Written raw, this value would come back as three lines: the key, a section header and a pair
  // inside that section. The test leaves open what the breaks turn into and asks only that no new
  // section or key appears.
  ini.WriteString("S", "k", "line1\r\n[Evil]\nx=1");
  IniFile back;
  back.Parse(ini.ToText());
  EXPECT_FALSE(back.SectionExists("Evil"));
  EXPECT_EQ(back.KeyNames("S"), (std::vector<std::string>{"k"}));
}

TEST(IniFile, SaveKeepsTheFileEncodingAndNewFilesAreAnsi) {
  test::TempDir dir;
  for (TextEncoding e : {TextEncoding::Utf16LE, TextEncoding::Utf8Bom, TextEncoding::Ansi}) {
    const std::string path = dir.File("enc.ini");
    // The é takes a different byte form in UTF-16 than in UTF-8, so saving in another encoding
    // than the loaded one shows up in the byte comparison below.
    ASSERT_TRUE(WriteFileAtomic(path, EncodeText("[S]\r\nName=Caf\xC3\xA9\r\n", e)));
    IniFile ini;
    ASSERT_TRUE(ini.Load(path));
    EXPECT_EQ(ini.ReadString("S", "Name", ""), "Caf\xC3\xA9");
    ini.WriteString("S", "More", "x");
    ASSERT_TRUE(ini.Save(path));
    const auto bytes = ReadFileBytes(path);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, EncodeText("[S]\r\nName=Caf\xC3\xA9\r\nMore=x\r\n", e));
    // The temporary file beside the target must be gone once Save has succeeded.
    EXPECT_FALSE(FileExists(path + ".tmp"));
  }
  IniFile fresh;
  // A failed Load leaves the object usable: it can still be filled and saved as a new file.
  EXPECT_FALSE(fresh.Load(dir.File("missing.ini")));
  fresh.WriteString("Settings", "QT", "0");
  ASSERT_TRUE(fresh.Save(dir.File("new.ini")));
  EXPECT_EQ(*ReadFileBytes(dir.File("new.ini")), "[Settings]\r\nQT=0\r\n");  // no BOM
}

TEST(IniFile, GarbageInputGivesDefaultsNotACrash) {
  test::TempDir dir;
  std::string junk;
  // 7919 is odd, so its multiples run through all 256 byte values before repeating, and 4096 steps
  // make sixteen such rounds. The input is the same on every run.
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919) & 0xFF);
  // The UTF-16 row needs its explicit length because it contains NUL bytes. Eleven bytes follow
  // the two-byte mark, so the last unit is only half there.
  const std::string cases[] = {
      junk,
      std::string("\xFF\xFE[\0S\0]\0\n\0k\0=\0v", 13),  // truncated UTF-16
      std::string(200000, 'x'),                         // one huge line
      "k=v\nno sections at all\n",
      "[unterminated\n=novalue\n[]\n",
  };
  for (const auto& bytes : cases) {
    ASSERT_TRUE(WriteFileAtomic(dir.File("junk.ini"), bytes));
    IniFile ini;
    // The result is ignored on purpose of the case: whatever Load says, reads must give defaults
    // and a write must still be saved over the file.
    ini.Load(dir.File("junk.ini"));
    EXPECT_EQ(ini.ReadInteger("Settings", "QT", 0), 0);
    EXPECT_EQ(ini.ReadString("Settgins", "Language", "English"), "English");
    ini.WriteString("Settings", "QT", "1");
    EXPECT_TRUE(ini.Save(dir.File("junk.ini")));
  }
}

TEST(IniFile, DeleteKeyAndEraseSection) {
  IniFile ini;
  ini.Parse("[A]\nx=1\ny=2\n[B]\nz=3\n");
  ini.DeleteKey("a", "X");
  ini.EraseSection("b");
  // The header of an erased section goes together with its entries.
  EXPECT_EQ(ini.ToText(), "[A]\r\ny=2\r\n");
  EXPECT_FALSE(ini.ValueExists("A", "x"));
  // The index follows every change: erased, added again, keys before trailing blank lines.
  ini.Parse("[A]\nx=1\n\n\n[B]\nz=3\n[C]\nw=4\n");
  ini.EraseSection("B");
  // Erasing B moves C up, so a lookup that still used the old line positions would miss this key.
  EXPECT_EQ(ini.ReadString("c", "W", ""), "4");
  EXPECT_TRUE(ini.WriteString("a", "New", "5"));
  EXPECT_TRUE(ini.WriteString("A", "x", "6"));
  EXPECT_EQ(ini.ReadString("A", "NEW", ""), "5");
  EXPECT_EQ(ini.ReadString("A", "X", ""), "6");
  EXPECT_TRUE(ini.WriteString("B", "z", "7"));
  // B was erased and then written again, so it counts as new and comes last.
  EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"A", "C", "B"}));
  // Nothing of the first Parse, such as y=2, is left: a second Parse replaces the content.
  EXPECT_EQ(ini.ToText(), "[A]\r\nx=6\r\nNew=5\r\n\r\n\r\n[C]\r\nw=4\r\n[B]\r\nz=7\r\n");
}

TEST(IniFile, NamesThatWouldBreakTheFormatAreRefused) {
  // A name from outside (a video identifier from a search result, say) must not add
  // sections or keys: what is written is read back as the same name, or not written at all.
  const struct {
    const char* section;
    const char* key;
    // Gives both the expected result of WriteString and whether anything may appear in the text.
    bool stored;
  } cases[] = {
      {"abc\r\n[zz]\r\nUrl=http://x/watch?v=OTHER\r\nWorking=1", "URL", false},
      {"a]b", "k", false},
      {"a[b", "k", false},
      {" padded", "k", false},
      {"", "k", false},
      {"S", "k=v", false},
      {"S", "k\nj", false},
      {"S", ";comment", false},
      {"S", "[x]", false},
      {"S", "", false},
      {"S", "key ", false},
      {"Video_Id-09", "Working", true},
      {"S p a c e", "a b", true},
  };
  for (const auto& c : cases) {
    IniFile ini;
    EXPECT_EQ(ini.WriteString(c.section, c.key, "v"), c.stored) << c.section << " / " << c.key;
    IniFile back;
    back.Parse(ini.ToText());
    if (c.stored) {
      EXPECT_EQ(back.SectionNames(), std::vector<std::string>{c.section});
      EXPECT_EQ(back.KeyNames(c.section), std::vector<std::string>{c.key});
    } else {
      // A refused key must not leave its section header behind either, so the output has to be
      // free of sections.
      EXPECT_TRUE(back.SectionNames().empty()) << c.section << " / " << c.key;
    }
  }
}

}  // namespace
}  // namespace qlm
