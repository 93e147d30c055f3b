#include "shell/language.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/files.h"
#include "base/ini_file.h"
#include "base/text.h"
#include "platform/file_failure.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace qlm {
namespace {

class LanguageTest : public testing::Test {
 protected:
  test::TempDir dir;
  std::string appPath;

  // Starts from no language, whatever ran before in this process.
  void SetUp() override {
    appPath = WithTrailingSeparator(dir.Path());
    CreateFolders(appPath + "Languages");
    SetCurrentLanguageFile("");
    ReloadLanguageFile();
  }
  // Clears the language again, so that tests outside this fixture do not see texts from a file in
  // the temporary folder.
  void TearDown() override {
    SetCurrentLanguageFile("");
    ReloadLanguageFile();
  }
  // Takes the text as UTF-8 and stores it in the given encoding. The ASSERT leaves only this
  // helper: when writing fails the test is marked as failed but its body goes on.
  void Write(const std::string& base, std::string_view text, TextEncoding e) {
    ASSERT_TRUE(WriteFileAtomic(LanguageFilePath(appPath, base), EncodeText(text, e)));
  }
  // Both calls are needed, in this order: the path is set first, then the file it names is loaded.
  void Use(const std::string& base) {
    SetCurrentLanguageFile(LanguageFilePath(appPath, base));
    ReloadLanguageFile();
  }
};

TEST_F(LanguageTest, LookupsFallBackToTheBuiltInText) {
  EXPECT_EQ(ReadLanguageText("Message", "ErrorUrl", "dflt"), "dflt");  // no language yet
  EXPECT_EQ(LanguageFontName(), "Tahoma");
  EXPECT_EQ(LanguageFontSize(), 8);
  EXPECT_EQ(LanguageCharset(), kDefaultCharset);

  // Section and key are in lower case here and in mixed case in the lookups, so names must match
  // without regard to case. Font name and charset are left out on purpose.
  Write("Test", "[message]\nerrorurl=Bad address\nEmpty=\n[Translation]\nDefaultFontSize=12\n",
        TextEncoding::Ansi);
  Use("Test");
  EXPECT_EQ(ReadLanguageText("Message", "ErrorUrl", "dflt"), "Bad address");
  EXPECT_EQ(ReadLanguageText("Message", "Empty", "dflt"), "");  // present but empty
  EXPECT_EQ(ReadLanguageText("Message", "Missing", "dflt"), "dflt");
  // An empty section or key name finds nothing and gives the default.
  EXPECT_EQ(ReadLanguageText("", "ErrorUrl", "dflt"), "dflt");
  EXPECT_EQ(ReadLanguageText("Message", "", "dflt"), "dflt");
  // Each font setting falls back on its own: the size comes from the file, the missing name from
  // the built-in default.
  EXPECT_EQ(LanguageFontName(), "Tahoma");
  EXPECT_EQ(LanguageFontSize(), 12);
  EXPECT_EQ(LanguageCharset(), 0);  // "ANSI_CHARSET" by default
}

TEST_F(LanguageTest, EveryEncodingReadsRight) {
  // The literal is split before the final "e" because a hex escape takes every hex digit that
  // follows; \x9Fe would be read as one escape.
  const std::string text =
      "[Translation]\nX=Gr\xC3\xBC\xC3\x9F"
      "e\n";
  const struct {
    TextEncoding encoding;
    const char* expected;
  } cases[] = {
      {TextEncoding::Utf8Bom,
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
      {TextEncoding::Utf16LE,
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
      {TextEncoding::Utf16BE,
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
      {TextEncoding::Ansi,
       "Gr\xC3\xBC\xC3\x9F"
       "e"},
      // UTF-8 without a byte-order mark is read in the ANSI code page, as documented.
      {TextEncoding::Utf8, nullptr},
  };
  for (const auto& c : cases) {
    // Every case overwrites the same file, so the path stays the same and only a real reload
    // brings in the new text.
    Write("Enc", text, c.encoding);
    Use("Enc");
    const std::string got = ReadLanguageText("Translation", "X", "");
    // With no byte-order mark the result depends on the machine's code page, so the expected text
    // is computed from the same bytes instead of being written down.
    if (c.expected)
      EXPECT_EQ(got, c.expected);
    else
      EXPECT_EQ(got, AnsiToUtf8("Gr\xC3\xBC\xC3\x9F"
                                "e"));
  }
}

TEST_F(LanguageTest, CharsetNamesAndFontKeys) {
  // The value -1 marks a name that must give no charset. The lower-case entry shows that case does
  // not matter.
  const struct {
    const char* name;
    int value;
  } cases[] = {{"ANSI_CHARSET", 0},       {"gb2312_charset", 134},     {"RUSSIAN_CHARSET", 204},
               {"SHIFTJIS_CHARSET", 128}, {"EASTEUROPE_CHARSET", 238}, {"NOT_A_CHARSET", -1}};
  for (const auto& c : cases) {
    const auto v = CharsetFromName(c.name);
    EXPECT_EQ(v ? int(*v) : -1, c.value) << c.name;
  }
  // One usable value and two bad ones: the font name is taken, while the size "big" and the
  // unknown charset fall back to their defaults.
  Write("Fonts", "[Translation]\nDefaultFont=Arial\nDefaultFontSize=big\nDefaultCharSet=KLINGON\n",
        TextEncoding::Utf8Bom);
  Use("Fonts");
  EXPECT_EQ(LanguageFontName(), "Arial");
  EXPECT_EQ(LanguageFontSize(), 8);
  EXPECT_EQ(LanguageCharset(), kDefaultCharset);
}

TEST_F(LanguageTest, ErrorTableIsExactAndTranslated) {
  // Even without a language file a known message is exchanged for the built-in wording, which here
  // differs only by the missing period.
  EXPECT_EQ(ErrorMessageText("Fail to get search data."), "Fail to get search data");
  EXPECT_EQ(ErrorMessageText("Can not create work thread."), "Fail to create work thread.");
  EXPECT_EQ(ErrorMessageText("fail to get search data."), "fail to get search data.");  // case
  EXPECT_EQ(ErrorMessageText("Something else"), "Something else");
  EXPECT_EQ(ErrorMessageText(""), "");
  // The table links the message "Download time out." to the key DownLoadTimeOut, and a text in the
  // file under that key wins over the built-in one.
  Write("Err", "[Message]\nDownLoadTimeOut=Zeit abgelaufen\n", TextEncoding::Ansi);
  Use("Err");
  EXPECT_EQ(ErrorMessageText("Download time out."), "Zeit abgelaufen");
}

TEST_F(LanguageTest, EngineTextsAreTranslatedWithTheirNumbersFilledInLiterally) {
  // Without a language file the engine's own English comes back unchanged.
  for (const char* text : {"The connection closed after 1048581 of 3145745 bytes.",
                           "The connection closed after 2796208 bytes.", "Service Unavailable",
                           "Cannot write the data file: disk full"})
    EXPECT_EQ(ErrorMessageText(text), text);
  // The shipped German file.
  SetCurrentLanguageFile(
      LanguageFilePath(WithTrailingSeparator(test::SourcePath("downloader")), "German"));
  ReloadLanguageFile();
  EXPECT_EQ(ErrorMessageText("The connection closed after 1048581 of 3145745 bytes."),
            "Die Verbindung brach nach 1048581 von 3145745 Bytes ab.");
  EXPECT_EQ(ErrorMessageText("The connection closed after 2796208 bytes."),
            "Die Verbindung brach nach 2796208 Bytes ab.");
  EXPECT_EQ(ErrorMessageText("Service Unavailable"), "Dienst nicht verfügbar");
  EXPECT_EQ(ErrorMessageText("Cannot write the data file: disk full"),
            "Die Datendatei kann nicht geschrieben werden: disk full");
  EXPECT_EQ(ErrorMessageText("Some reason a server made up"), "Some reason a server made up");
  // Write failures: the folder (with its colon) filled in, the specific reason before the
  // one that takes any.
  const std::string folder = "D:\\Videos";
  const struct {
    platform::FileFailure kind;
    const char* german;
  } writes[] = {
      {platform::FileFailure::ReadOnly,
       "In D:\\Videos kann nicht geschrieben werden: Der Ordner ist schreibgeschützt. Wählen Sie "
       "einen anderen Ordner."},
      {platform::FileFailure::DiskFull,
       "In D:\\Videos kann nicht geschrieben werden: Der Datenträger ist voll. Geben Sie "
       "Speicherplatz frei und versuchen Sie es erneut."},
      {platform::FileFailure::Other,
       "In D:\\Videos kann nicht geschrieben werden: The file is locked."},
  };
  for (const auto& w : writes)
    EXPECT_EQ(
        ErrorMessageText(platform::WriteFailureText(w.kind, folder + "\\", "The file is locked.")),
        w.german);
  // A translation with format directives is filled literally: nothing is read or written.
  Write("Odd", "[Message]\nConnectionClosedOf=%s%n %2/%1 %d %9\n", TextEncoding::Utf8Bom);
  Use("Odd");
  EXPECT_EQ(ErrorMessageText("The connection closed after 5 of 7 bytes."), "%s%n 7/5 %d %9");
}

TEST_F(LanguageTest, LoadLanguageSwitchesFallsBackAndFailsFatally) {
  // Each exit adds 1 plus its code, so a total of 1 proves a single call with code 0; one call
  // with code 1 would give 2.
  int translations = 0, exits = 0;
  std::string shown;
  // The hooks stand in for the message box, the retranslation of the windows and the end of the
  // program. The exit hook returns here, so the test can go on after the fatal case.
  LanguageHooks hooks{[&](const std::string& text, const std::string&) { shown = text; },
                      [&] { ++translations; }, [&](int code) { exits += 1 + code; }};
  TDownloadConfig c;
  // LoadLanguage looks for the Languages folder below this path.
  c.AppPath = appPath;

  // Neither the language nor English: the fixed error, then the end.
  LoadLanguage(c, "German", hooks);
  EXPECT_EQ(shown, kLanguageFatalText);
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(translations, 0);

  Write("English", "[Lang]\nNativeLanguage=English\n[GUI]\nButtonYes=Yes\n", TextEncoding::Ansi);
  LoadLanguage(c, "German", hooks);  // missing: English texts, the name stays
  EXPECT_EQ(c.Language, "English");  // (its default value)
  // The config keeps the path of the language asked for, while the file in use is the English one.
  EXPECT_EQ(c.LanguageFile, LanguageFilePath(appPath, "German"));
  EXPECT_EQ(CurrentLanguageFile(), LanguageFilePath(appPath, "English"));
  EXPECT_EQ(translations, 1);

  // The same request succeeds once the file exists; the earlier miss is not remembered.
  Write("German", "[GUI]\nButtonYes=Ja\n", TextEncoding::Utf8Bom);
  LoadLanguage(c, "German", hooks);
  EXPECT_EQ(c.Language, "German");
  EXPECT_EQ(ReadLanguageText("GUI", "ButtonYes", "?"), "Ja");
  EXPECT_EQ(translations, 2);
  // Still the one exit from the first call: neither the fallback nor the switch ends the program.
  EXPECT_EQ(exits, 1);
}

TEST_F(LanguageTest, EnumerateAndNativeNames) {
  Write("English", "[Lang]\nNativeLanguage=English\n", TextEncoding::Ansi);
  Write("French",
        "[Lang]\nNativeLanguage=Fran\xC3\xA7"
        "ais\n",
        TextEncoding::Utf16LE);
  Write("Plain", "[Other]\nx=1\n", TextEncoding::Ansi);
  WriteFileAtomic(appPath + "Languages" + PathSeparator() + "readme.txt", "not a language");
  // Sorted because the order in which a folder lists its files is not fixed. readme.txt must not
  // appear among the names.
  std::vector<std::string> names = EnumerateLanguages(appPath);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"English", "French", "Plain"}));
  EXPECT_EQ(NativeLanguageName(appPath, "French"),
            "Fran\xC3\xA7"
            "ais");
  // Without a NativeLanguage entry, or without the file at all, the name passed in is returned.
  EXPECT_EQ(NativeLanguageName(appPath, "Plain"), "Plain");
  EXPECT_EQ(NativeLanguageName(appPath, "Missing"), "Missing");
  EXPECT_TRUE(EnumerateLanguages(appPath + "nowhere" + PathSeparator()).empty());
}

TEST(ShippedLanguages, EveryFixedKeyIsInEveryShippedFile) {
  const std::string languages = test::SourcePath("downloader/");
  // These keys must be found in the files as they are spelled here, HintConitue and
  // VideoHasDownlonging included. Changing a spelling means changing the language files and the
  // code that looks it up together.
  const std::vector<std::pair<const char*, std::vector<const char*>>> fixed = {
      {"Translation",
       {"DefaultFont", "DefaultFontSize", "DefaultCharSet", "Information",    "Error",
        "Confirm",     "btnHome",         "btnSearch",      "btnDownloading", "btnDownloaded",
        "pmHelp",      "pmHome",          "pmCheckNew",     "pmLang",         "pmAbout",
        "pmcut",       "pmcopy",          "pmpaste",        "pmdelete",       "pmselectall",
        "pmOpen",      "pmOpenFilePath",  "pmDeleteFile",   "pmSelectAll",    "pmUnSelectAll",
        "pmDelete"}},
      {"Message",
       {"ErrorUrl",
        "NoKeyWord",
        "Searching",
        "StartSearch",
        "StopSearch",
        "SearchMore",
        "HintSearchMore",
        "NoSearch",
        "NoMoreResult",
        "OpenUrl",
        "ViewTimes",
        "Download",
        "ErrorFound",
        "ExitProgram",
        "VideoHasDownlonging",
        "TranslateTo",
        "SelectSaveDir",
        "ErrorSaveDir",
        "DeleteJob",
        "DeleteSelectJob",
        "DeleteFile",
        "DeleteVideo",
        "BtnOk",
        "BtnCancel",
        "NoDownloading",
        "NoFile",
        "FailLogin",
        "FailCreateThread",
        "FailToStartDownload",
        "FailSearch",
        "DownLoadTimeOut",
        "FailGetVideoInfo"}},
      {"GUI",
       {"ButtonYes", "ButtonNo", "ButtonOK", "ButtonMinimize", "ButtonMaximize", "ButtonClose",
        "ButtonRestore", "ButtonMenu", "ButtonSkin"}},
      {"Header", {"FileName", "Quality", "Size", "LeftTime", "Speed", "Format", "FilePath"}},
      {"Download",
       {"Loading", "Wait", "Error", "ErrorCode", "HintStart", "HintStop", "HintReTry",
        "HintConitue", "HintDel"}},
      {"Lang", {"NativeLanguage"}},
  };
  const std::vector<std::string> names = EnumerateLanguages(languages);
  // Guards the loop below: with an empty list, from a wrong path for example, it would check
  // nothing and pass.
  ASSERT_NE(std::find(names.begin(), names.end(), "English"), names.end());
  ASSERT_GE(names.size(), 2u);
  for (const std::string& name : names) {
    IniFile ini;
    // A file that does not load ends the test here, since each of its keys would otherwise be
    // reported as missing.
    ASSERT_TRUE(ini.Load(LanguageFilePath(languages, name))) << name;
    for (const auto& [section, keys] : fixed)
      for (const char* key : keys)
        EXPECT_TRUE(ini.ValueExists(section, key)) << name << ": " << section << "/" << key;
  }
  EXPECT_EQ(NativeLanguageName(languages, "German"), "Deutsch");
}

}  // namespace
}  // namespace qlm
