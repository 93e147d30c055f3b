/*
 * Checks how the settings are found, read, corrected and written back, with real files in a
 * temporary folder. The fixture supplies the program folder, the per-user folder, the screen area
 * and the default save path. A test may first put a config.ini in place, and Load then reads it
 * through a new store. Tests that save use one store for LoadSettings and then SaveSettings, and
 * look for the result at the paths the load put into the record. The last tests cover the list of
 * downloaded files, the choice of a default drive and the printing of the record.
 */
#include "shell/config_store.h"

#include <gtest/gtest.h>

#include "support/record_printers.h"

#include <map>

#include "base/files.h"
#include "base/regex.h"
#include "shell/public_funs.h"
#include "shell/scrambler.h"
#include "shell/service_hosts.h"
#include "support/temp_dir.h"

namespace qlm {
namespace {

// Each test gets its own temporary folder, so no config is carried from one to the next. SetUp
// makes the parent folders but not the data folder itself. A test that plants a config there has
// to create that folder first.
class ConfigStoreTest : public testing::Test {
 protected:
  test::TempDir dir;
  SettingsEnvironment env;

  void SetUp() override {
    CreateFolders(dir.File("prog"));
    CreateFolders(dir.File("appdata"));
    env.programFolder = WithTrailingSeparator(dir.File("prog"));
    env.appDataFolder = WithTrailingSeparator(dir.File("appdata"));
    // The default window position is computed from this area: a height of 760 with a window of 560
    // gives a top of 100.
    env.workArea = {0, 0, 1280, 760};
    env.defaultSavePath = "D:\\videos";
  }
  std::string DataFolder() const { return env.appDataFolder + "Quillmar" + PathSeparator(); }
  // Uses a new store for each call, so what comes back was read from the disk and not remembered
  // from an earlier load or save.
  TDownloadConfig Load() {
    ConfigStore store;
    TDownloadConfig c;
    store.LoadSettings(c, env);
    return c;
  }
};

TEST_F(ConfigStoreTest, MissingFileGivesDefaultsInThePerUserFolder) {
  const TDownloadConfig c = Load();
  EXPECT_EQ(c.AppPath, env.programFolder);
  EXPECT_EQ(c.DataPath, DataFolder());
  EXPECT_TRUE(DirectoryExists(DataFolder()));
  EXPECT_EQ(c.ConfigFile, DataFolder() + "config.ini");
  EXPECT_EQ(c.FileListFile, DataFolder() + "FileListConfig.ini");
  // The environment gives the path without a trailing separator; the load adds it.
  EXPECT_EQ(c.SavePath, std::string("D:\\videos") + PathSeparator());
  EXPECT_EQ(c.Quality, 0);
  EXPECT_EQ(c.ProxyInfo, TProxyInfo{});
  EXPECT_EQ(c.ProxyInfo.Port, "0");
  EXPECT_TRUE(c.CheckUpdate);
  EXPECT_EQ(c.Language, "English");
  EXPECT_EQ(c.FormWidth, 843);
  EXPECT_EQ(c.FormHeight, 560);
  EXPECT_EQ(c.FormTop, (760 - 560) / 2);
  EXPECT_EQ(c.FormLeft, (1280 - 843) / 2);  // 218: rounded toward zero
  EXPECT_FALSE(c.FormIsMax);
}

TEST_F(ConfigStoreTest, ConfigBesideTheProgramMeansPortableMode) {
  // The file's presence beside the program is what selects portable mode. QT=1 differs from the
  // default 0, so the quality below shows that this file was really read.
  ASSERT_TRUE(WriteFileAtomic(env.programFolder + "config.ini", "[Settings]\r\nQT=1\r\n"));
  const TDownloadConfig c = Load();
  EXPECT_EQ(c.DataPath, env.programFolder);
  EXPECT_EQ(c.ConfigFile, env.programFolder + "config.ini");
  EXPECT_EQ(c.FileListFile, env.programFolder + "FileListConfig.ini");
  EXPECT_EQ(c.Quality, 1);
  // In portable mode the per-user folder must not even be created.
  EXPECT_FALSE(DirectoryExists(DataFolder()));
}

TEST_F(ConfigStoreTest, DataFolderThatCannotBeCreatedFallsBackToTheProgramFolder) {
  // A plain file takes the name of the parent, so no folder can be made below it. There is no
  // config beside the program either, so the result comes from the fallback and not from portable
  // mode.
  env.appDataFolder = WithTrailingSeparator(dir.File("blocker"));
  ASSERT_TRUE(WriteFileAtomic(dir.File("blocker"), "a file where a folder should be"));
  const TDownloadConfig c = Load();
  EXPECT_EQ(c.DataPath, env.programFolder);
}

TEST_F(ConfigStoreTest, ValuesNumbersAndSections) {
  CreateFolders(DataFolder());
  // Nearly every entry strays from the plain case: QT and AuthMode do not fit in a byte, ProxyMode
  // and FormHeight are not numbers, FormIsMax is neither 0 nor 1, and Language stands in two
  // sections with different values.
  ASSERT_TRUE(WriteFileAtomic(DataFolder() + "config.ini",
                              "[Settings]\r\nSavePath=E:\\Clips\r\nQT=257\r\nLanguage=French\r\n"
                              "CheckUpdate=0\r\n[ProxySettings]\r\nAuthMode=256\r\nProxyMode=x\r\n"
                              "Port=8080\r\n[Settgins]\r\nLanguage=German\r\n"
                              "[GUI]\r\nFormWidth=900\r\nFormHeight=abc\r\nFormIsMax=5\r\n"
                              "[Service]\r\nWebHost=127.0.0.1:9\r\nDataHost=127.0.0.1:10\r\n"));
  const TDownloadConfig c = Load();
  EXPECT_EQ(c.SavePath, std::string("E:\\Clips") + PathSeparator());
  EXPECT_EQ(c.Quality, 1);                            // low 8 bits of 257
  EXPECT_EQ(c.ProxyInfo.AuthMode, ProxyLogin::None);  // 256 keeps 0
  EXPECT_EQ(c.ProxyInfo.ProxyMode, ProxyKind::None);  // not a number: the default
  EXPECT_EQ(c.ProxyInfo.Port, "8080");
  EXPECT_FALSE(c.CheckUpdate);
  EXPECT_EQ(c.Language, "German");  // only "Settgins" counts
  EXPECT_EQ(c.FormWidth, 900);
  // "abc" is not a number, so the default height stays while the width beside it is taken from the
  // file.
  EXPECT_EQ(c.FormHeight, 560);
  EXPECT_EQ(c.FormLeft, (1280 - 900) / 2);  // uses the width just read
  // Any number but 0 is meant to count as true; 5 stands for them here.
  EXPECT_TRUE(c.FormIsMax);
  EXPECT_EQ(VideoWebHost(), "127.0.0.1:9");
  EXPECT_EQ(VideoDataHost(), "127.0.0.1:10");
  // The load changed the service hosts for the whole program, not just for this record. They are
  // put back so that later tests do not see these addresses.
  SetServiceHosts(kDefaultVideoWebHost, kDefaultVideoDataHost);
}

TEST_F(ConfigStoreTest, SaveWritesANewFileInTableOrderAndReadsBack) {
  ConfigStore store;
  TDownloadConfig c;
  store.LoadSettings(c, env);
  c.SavePath = "F:\\Movies\\";
  c.Quality = 1;
  c.ProxyInfo = {ProxyLogin::Basic, "bob", "", "3128", "proxy.lan", ProxyKind::Http};
  c.LoginUser = "me";
  // Both passwords stay empty because an empty one is stored as it is. A filled one is written in
  // its protected form and could not be spelled out in the expected text.
  c.LoginPassword = "";
  c.Language = "German";
  c.ConnectionsPerDownload = 6;
  c.AskQuality = true;
  c.SpeedLimitOn = true;
  c.SpeedLimitKB = 250;
  c.CatchClipboard = false;  // both away from their defaults, so the read back tells
  c.DownloadCaughtAtOnce = true;
  c.NotifyWhenDone = false;
  c.KeepInTray = true;
  // The first rectangle holds the window's current edges: 910 - 10 gives the width 900 and 620 -
  // 20 the height 600. The window is not maximised, so the second one, all zeros, must not be
  // used.
  const WindowGeometry g{{10, 20, 910, 620}, {0, 0, 0, 0}};
  const auto result = store.SaveSettings(c, g, {});
  EXPECT_TRUE(result.configWritten);
  EXPECT_TRUE(result.fileListWritten);
  // Compared byte for byte, so the order of sections and keys, the line ends and the 0 or 1 for
  // switches are all fixed by this text.
  EXPECT_EQ(*ReadFileBytes(c.ConfigFile),
            "[Settings]\r\nSavePath=F:\\Movies\\\r\nQT=1\r\nLoginUser=me\r\nLoginPWD=\r\n"
            "CheckUpdate=1\r\nConnections=6\r\nAskQuality=1\r\nSpeedLimit=1\r\nSpeedLimitKB=250\r\n"
            "CatchClipboard=0\r\nDownloadCaughtAtOnce=1\r\n"
            "NotifyWhenDone=0\r\nKeepInTray=1\r\n"
            "[ProxySettings]\r\nAuthMode=1\r\nProxyMode=1\r\nUser=bob\r\nPassword=\r\n"
            "Port=3128\r\nHost=proxy.lan\r\n"
            "[Settgins]\r\nLanguage=German\r\n"
            "[GUI]\r\nFormWidth=900\r\nFormHeight=600\r\nFormTop=20\r\nFormLeft=10\r\n"
            "FormIsMax=0\r\n");
  const TDownloadConfig back = Load();
  EXPECT_EQ(back, c);
  // Connections per download outside 1 to 8 are brought into it.
  for (const auto& [stored, read] : {std::pair{"0", 1}, {"99", 8}, {"-3", 1}, {"x", 4}}) {
    // Replaces the whole file with one entry whose line has no line end, and it must still be
    // read. A number out of range goes to the nearer limit, while "x" is no number and gives the
    // default 4.
    ASSERT_TRUE(WriteFileAtomic(c.ConfigFile, std::string("[Settings]\r\nConnections=") + stored));
    EXPECT_EQ(Load().ConnectionsPerDownload, read) << stored;
  }
  // So is a speed limit outside 1 KB/s to 1 GB/s; off is the default.
  for (const auto& [stored, read] :
       {std::pair{"0", 1}, {"2000000", 1048576}, {"-5", 1}, {"x", 1024}, {"64", 64}}) {
    // The upper limit is 1024 * 1024 = 1048576 KB, so 2000000 comes back as that. "x" gives the
    // default 1024, and 64 is in range and stays as it is.
    ASSERT_TRUE(WriteFileAtomic(c.ConfigFile, std::string("[Settings]\r\nSpeedLimitKB=") + stored));
    EXPECT_EQ(Load().SpeedLimitKB, read) << stored;
    EXPECT_FALSE(Load().SpeedLimitOn);
  }
}

TEST_F(ConfigStoreTest, UnknownPartsKeptAndMaximisedWindowStoresNormalBounds) {
  CreateFolders(DataFolder());
  ASSERT_TRUE(WriteFileAtomic(DataFolder() + "config.ini",
                              "; mine\r\n[Plugin]\r\nX=1\r\n[Settings]\r\nExtra=keep\r\n"));
  ConfigStore store;
  TDownloadConfig c;
  store.LoadSettings(c, env);
  c.FormIsMax = true;
  // For a maximised window the second rectangle is stored: 943 - 100 = 843 wide and 610 - 50 = 560
  // high. Storing the first would lose the size the window returns to.
  store.SaveSettings(c, {{0, 0, 1280, 760}, {100, 50, 943, 610}}, {});
  const std::string text = *ReadFileBytes(c.ConfigFile);
  // The foreign comment, section and key must stay where they were, with the program's own entries
  // added after them.
  EXPECT_TRUE(text.starts_with("; mine\r\n[Plugin]\r\nX=1\r\n[Settings]\r\nExtra=keep\r\n"))
      << text;
  const TDownloadConfig back = Load();
  EXPECT_EQ(back.FormLeft, 100);
  EXPECT_EQ(back.FormTop, 50);
  EXPECT_EQ(back.FormWidth, 843);
  EXPECT_EQ(back.FormHeight, 560);
  EXPECT_TRUE(back.FormIsMax);
}

TEST_F(ConfigStoreTest, AConfigThatCannotBeReadIsNotOverwritten) {
  // Larger than the reader takes: the program runs on defaults and leaves the file alone.
  CreateFolders(DataFolder());
  // The filler alone is as long as the limit, so the lines before it push the file over. SavePath
  // comes first and is well formed: a reader that stopped at the limit would return E:\mine and
  // fail the check below.
  const std::string big =
      "[Settings]\r\nSavePath=E:\\mine\r\n; " + std::string(kMaxTextFileBytes, 'x') + "\r\n";
  ASSERT_TRUE(WriteFileAtomic(DataFolder() + "config.ini", big));
  ConfigStore store;
  TDownloadConfig c;
  store.LoadSettings(c, env);
  EXPECT_TRUE(store.ConfigUnreadable());
  EXPECT_EQ(c.SavePath, IncludeBackslash(env.defaultSavePath));
  // The list of files is a separate file, so it is still written when the config is held back.
  const auto result = store.SaveSettings(c, {{0, 0, 843, 560}, {0, 0, 843, 560}}, {"a.mp4"});
  EXPECT_FALSE(result.configWritten);
  EXPECT_TRUE(result.fileListWritten);
  // Needs a limit above the usual one to read the file at all. Comparing inside EXPECT_TRUE keeps
  // a mismatch from printing both long texts.
  EXPECT_TRUE(ReadFileBytes(c.ConfigFile, 2 * kMaxTextFileBytes) == big);
}

TEST_F(ConfigStoreTest, PasswordsAreNeverStoredInTheClear) {
  CreateFolders(DataFolder());
  // An earlier version wrote the proxy password in the clear.
  ASSERT_TRUE(
      WriteFileAtomic(DataFolder() + "config.ini", "[ProxySettings]\r\nPassword=old clear pw\r\n"));
  ConfigStore store;
  TDownloadConfig c;
  store.LoadSettings(c, env);
  // A stored value that is not in the protected form is taken as the password itself, so an old
  // config goes on working until the next save rewrites it.
  EXPECT_EQ(c.ProxyInfo.Password, "old clear pw");
  c.LoginPassword = "0123456789";  // ten characters: the grouped form
  store.SaveSettings(c, {{0, 0, 843, 560}, {}}, {});
  const std::string text = *ReadFileBytes(c.ConfigFile);
  EXPECT_EQ(text.find("old clear pw"), std::string::npos);
  EXPECT_EQ(text.find("0123456789"), std::string::npos);
  // Only the shape is checked here, 22 hex digits in five groups. That the digits open to the
  // right password is shown by loading the file again below.
  Regex grouped("LoginPWD=[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{6}-[0-9A-F]{4}-[0-9A-F]{4}\r\n");
  EXPECT_TRUE(grouped.Exec(text)) << text;

  const TDownloadConfig back = Load();
  EXPECT_EQ(back.ProxyInfo.Password, "old clear pw");
  EXPECT_EQ(back.LoginPassword, "0123456789");
  // Empty passes through unchanged both ways, so "no password" stays an empty entry in the file.
  EXPECT_EQ(OpenStoredPassword(""), "");
  EXPECT_EQ(ProtectPassword(""), "");
}

TEST_F(ConfigStoreTest, TextsOutsideTheCodePageSwitchTheFileToUtf16) {
  ConfigStore store;
  TDownloadConfig c;
  store.LoadSettings(c, env);
  c.SavePath = "C:\\\xE8\xA7\x86\xE9\xA2\x91\\";  // 视频
  store.SaveSettings(c, {{0, 0, 843, 560}, {}}, {});
  // FF FE is the byte order mark of little-endian UTF-16. The load has to recognise it, or the
  // path would not come back the same.
  EXPECT_TRUE(ReadFileBytes(c.ConfigFile)->starts_with("\xFF\xFE"));
  EXPECT_EQ(Load().SavePath, c.SavePath);
}

TEST_F(ConfigStoreTest, GarbageFilesGiveDefaults) {
  CreateFolders(DataFolder());
  std::string junk;
  // 131 is odd, so every run of 256 steps goes through all 256 byte values. The junk is the same
  // on each run, which makes a failure repeatable.
  for (int i = 0; i < 3000; ++i) junk += static_cast<char>((i * 131) & 0xFF);
  // The length 5 is needed because the literal holds a zero byte and would otherwise end there.
  // After the byte order mark three bytes remain, so the last UTF-16 unit is cut in half. The
  // third input is one long line with no key and no line end.
  for (const std::string& bytes :
       {junk, std::string("\xFF\xFE[\0G", 5), std::string(100000, '=')}) {
    ASSERT_TRUE(WriteFileAtomic(DataFolder() + "config.ini", bytes));
    const TDownloadConfig c = Load();
    EXPECT_EQ(c.Language, "English");
    EXPECT_EQ(c.FormWidth, 843);
  }
}

TEST_F(ConfigStoreTest, DownloadedFilesListFormatAndMissingFiles) {
  const std::string a = dir.File("a.mp4"), b = dir.File("b \xC3\xA9.flv");
  ASSERT_TRUE(WriteFileAtomic(a, "x"));
  ASSERT_TRUE(WriteFileAtomic(b, "x"));
  const std::string list = dir.File("FileListConfig.ini");
  // The middle file is never created. It must be missing from the list that is loaded, while the
  // other two keep their order.
  ASSERT_TRUE(SaveDownloadedFiles(list, {a, dir.File("gone.mp4"), b}));
  const std::string bytes = *ReadFileBytes(list);
  EXPECT_TRUE(bytes.starts_with("\xFF\xFE"));
  // In UTF-16 the closing CR LF takes four bytes, so the last entry ends its line too. The
  // explicit length keeps the zero bytes in the expected text.
  EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\r\0\n\0", 4));
  EXPECT_EQ(LoadDownloadedFiles(list), (std::vector<std::string>{a, b}));
  EXPECT_TRUE(LoadDownloadedFiles(dir.File("none.ini")).empty());
}

TEST_F(ConfigStoreTest, UnwritableFileListDoesNotStopTheConfig) {
  ConfigStore store;
  TDownloadConfig c;
  store.LoadSettings(c, env);
  // A folder with the list's own name makes writing that file fail, while the config beside it can
  // still be written. Each result must report its own file only.
  ASSERT_TRUE(CreateFolders(c.FileListFile));  // a folder in the way
  const auto result = store.SaveSettings(c, {{0, 0, 843, 560}, {}}, {"x"});
  EXPECT_TRUE(result.configWritten);
  EXPECT_FALSE(result.fileListWritten);
}

TEST(LargestFixedDrive, MostFreeSpaceEarlierLetterOnTies) {
  // Builds a drive query from a map: a letter in it is a fixed drive, and a value of nullopt means
  // its free space cannot be told. The map is captured by copy, so the query stays valid after
  // this call returns.
  const auto drives = [](std::map<char, std::optional<std::uint64_t>> fixed) {
    return DriveQuery{[fixed](char l) { return fixed.count(l) != 0; },
                      [fixed](char l) {
                        auto it = fixed.find(l);
                        return it == fixed.end() ? std::nullopt : it->second;
                      }};
  };
  EXPECT_EQ(LargestFixedDrive(drives({})), "C:\\");
  EXPECT_EQ(LargestFixedDrive(drives({{'C', 10}, {'D', 20}, {'E', 5}})), "D:\\");
  EXPECT_EQ(LargestFixedDrive(drives({{'D', 20}, {'F', 20}})), "D:\\");
  // A drive with no free space is not chosen over the fallback C, which is also the answer when
  // there are no fixed drives.
  EXPECT_EQ(LargestFixedDrive(drives({{'D', 0}})), "C:\\");
  // A drive of unknown space is passed over, so even a single free byte on Z wins.
  EXPECT_EQ(LargestFixedDrive(drives({{'E', std::nullopt}, {'Z', 1}})), "Z:\\");
  // Not the Windows drive: "videos" at the roomiest drive's root, lower case.
  EXPECT_EQ(DefaultDestinationFolder(drives({{'Q', 99}})),
            std::string("q:\\videos") + PathSeparator());
}

// Google Test prints both records when a comparison of settings fails, so a password in the
// printed form would end up in the test log.
TEST(SettingsRecordPrinter, PrintsEachFieldByNameAndNoSecret) {
  TDownloadConfig c;
  c.SavePath = "D:\\Videos\\";
  c.LoginPassword = "hunter2";
  c.ProxyInfo.Password = "s3cret";
  const std::string printed = testing::PrintToString(c);
  EXPECT_NE(printed.find("SavePath=D:\\Videos\\"), std::string::npos) << printed;
  // This field was not set above, so the printer must show values still at their default as well.
  EXPECT_NE(printed.find("SpeedLimitKB=1024"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("hunter2"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("s3cret"), std::string::npos) << printed;
}

}  // namespace
}  // namespace qlm
