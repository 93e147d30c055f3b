// The downloaded-files page: its rows from the saved list and from finished downloads, and
// removing rows through the prompt, with and without deleting the files.
#include <gtest/gtest.h>

#include "base/files.h"
#include "platform/keys.h"
#include "shell/byte_size.h"
#include "shell/config_store.h"
#include "ui/ask_dialog.h"
#include "ui/file_page.h"
#include "ui/watch_url_request.h"
#include "main_window_fixture.h"

namespace qlm::ui::test {
namespace {

namespace k = platform::keys;

class FilePageTest : public MainWindowTest {
 protected:
  std::string Video(const std::string& name, std::size_t bytes) {
    const std::string path = dir.File("videos") + PathSeparator() + name;
    EXPECT_TRUE(CreateFolders(dir.File("videos")));
    EXPECT_TRUE(WriteFileAtomic(path, std::string(bytes, 'v')));
    return path;
  }
  TFrmFile& Page() { return *main->FrmFile; }
  // Answers the prompt with keys once it is up: Space on the check box first when asked.
  void AnswerPrompt(bool ok, bool tickDelete) {
    When([this] { return hl::FocusedWindow() && hl::FocusedWindow() != w; },
         [ok, tickDelete] {
           platform::TopWindow& prompt = *hl::FocusedWindow();
           if (tickDelete) {  // the check box has the focus
             hl::InjectKeyDown(prompt, k::kSpace);
             hl::InjectKeyUp(prompt, k::kSpace);
           }
           hl::InjectKeyDown(prompt, ok ? k::kReturn : k::kEscape);
         });
  }
  void SelectRows(std::initializer_list<int> rows) {
    for (int i = 0; i < Page().listfile->ItemCount(); ++i)
      Page().listfile->ItemAt(i)->SetSelected(false);
    for (int i : rows) Page().listfile->ItemAt(i)->SetSelected(true);
  }
};

TEST_F(FilePageTest, RowsPromptAndRemoval) {
  const std::string a = Video("clip.FLV", 1500), b = Video("lake.mp4", 2048),
                    gone = dir.File("videos") + PathSeparator() + "gone.mp4";
  ASSERT_TRUE(CreateFolders(DataFolder()));
  ASSERT_TRUE(SaveDownloadedFiles(DataFolder() + "FileListConfig.ini", {a, gone, b, a}));
  Start();
  EXPECT_EQ(main->DownloadedFiles, (std::vector<std::string>{a, b, a}));  // the gone one dropped
  main->ZelkToolBar1->Select(3);
  hl::RunUntilIdle();
  ASSERT_TRUE(main->FrmFile);
  ASSERT_EQ(Page().listfile->ItemCount(), 3);
  EXPECT_EQ(Page().listfile->ItemAt(0)->ImageIndex(), 0);  // FLV, whatever its case
  EXPECT_EQ(Page().listfile->ItemAt(1)->ImageIndex(), 1);
  EXPECT_EQ(Page().listfile->ItemAt(1)->SubItemAt(0)->Text(), "lake.mp4");
  EXPECT_EQ(Page().listfile->ItemAt(1)->SubItemAt(1)->Text(), FormatByteSize(2048));
  Page().listfile->ItemAt(1)->SetSelected(true);
  hl::RunUntilIdle();
  Save("downloaded_files_page.png");

  // Cancel removes nothing, whatever the box says.
  SelectRows({1});
  AnswerPrompt(false, true);
  Page().DeleteSelectedFiles();
  EXPECT_EQ(Page().listfile->ItemCount(), 3);
  EXPECT_TRUE(FileExistsEx(b));
  // OK without the box: the rows go, the files stay; the same path twice takes both entries.
  SelectRows({0, 2});
  AnswerPrompt(true, false);
  Page().DeleteSelectedFiles();
  EXPECT_EQ(Page().listfile->ItemCount(), 1);
  EXPECT_EQ(main->DownloadedFiles, std::vector<std::string>{b});
  EXPECT_TRUE(FileExistsEx(a));
  // OK with the box ticked: the file is deleted from disk too.
  SelectRows({0});
  AnswerPrompt(true, true);
  Page().DeleteSelectedFiles();
  EXPECT_EQ(Page().listfile->ItemCount(), 0);
  EXPECT_TRUE(main->DownloadedFiles.empty());
  EXPECT_FALSE(FileExistsEx(b));
  hl::RunUntilIdle();
  Save("downloaded_files_empty.png");
}

TEST_F(FilePageTest, OpenRunsOnlyVideosAndEverythingElseIsShownInItsFolder) {
  // A server could have put any file in the video folder: Open hands only a video to the
  // shell; a program (or a file without extension) is only revealed, selected in its folder.
  const struct {
    const char* name;
    bool opened;
  } cases[] = {{"clip.mp4", true},  {"lake.FLV", true},   {"film.webm", true},
               {"clip.exe", false}, {"clip.bat", false},  {"clip.lnk", false},
               {"setup", false},    {"movie.scr", false}, {"trick.mp4.exe", false}};
  std::vector<std::string> paths;
  for (const auto& c : cases) paths.push_back(Video(c.name, 10));
  ASSERT_TRUE(CreateFolders(DataFolder()));
  ASSERT_TRUE(SaveDownloadedFiles(DataFolder() + "FileListConfig.ini", paths));
  Start();
  main->ZelkToolBar1->Select(3);
  hl::RunUntilIdle();
  ASSERT_EQ(Page().listfile->ItemCount(), static_cast<int>(std::size(cases)));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    SelectRows({static_cast<int>(i)});
    const std::size_t opened = hl::ShellOpened().size(), revealed = hl::Revealed().size();
    Page().OpenFile();
    EXPECT_EQ(hl::ShellOpened().size(), opened + (cases[i].opened ? 1 : 0));
    EXPECT_EQ(hl::Revealed().size(), revealed + (cases[i].opened ? 0 : 1));
    if (cases[i].opened) {
      EXPECT_EQ(hl::ShellOpened().back().first, paths[i]);
    } else {
      EXPECT_EQ(hl::Revealed().back(), paths[i]);
    }
    // Open File Path shows the file itself in its folder, whatever it is.
    Page().OpenFileFolder();
    ASSERT_EQ(hl::Revealed().size(), revealed + (cases[i].opened ? 1 : 2));
    EXPECT_EQ(hl::Revealed().back(), paths[i]);
  }
  // A file gone meanwhile is neither opened nor revealed; and a gone "setup" is not found as
  // the "setup.exe" beside it (the shell would run that).
  ASSERT_TRUE(RemoveFile(paths[0]));
  ASSERT_TRUE(RemoveFile(paths[6]));
  Video("setup.exe", 10);
  for (int row : {0, 6}) {
    SelectRows({row});
    const std::size_t opened = hl::ShellOpened().size(), revealed = hl::Revealed().size();
    Page().OpenFile();
    EXPECT_EQ(hl::ShellOpened().size(), opened);
    EXPECT_EQ(hl::Revealed().size(), revealed);
  }
}

TEST_F(FilePageTest, ADownloadWithoutALengthIsListedWithItsRealSize) {
  Start();
  main->AddDownload(DownloadRequest(Watch("nolength1")), true);
  ASSERT_TRUE(WaitFor([&] { return main->DownloadedFiles.size() == 1; }));
  main->ZelkToolBar1->Select(3);
  hl::RunUntilIdle();
  ASSERT_EQ(Page().listfile->ItemCount(), 1);
  EXPECT_EQ(Page().listfile->ItemAt(0)->SubItemAt(1)->Text(), FormatByteSize(70000));
}

}  // namespace
}  // namespace qlm::ui::test
