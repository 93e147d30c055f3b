// The main window with its home page, Add-URL dialog and downloading page, driven as a user
// would: clicks and keys on the headless loop, real downloads from the local video service.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/files.h"
#include "base/ini_file.h"
#include "engine/download_list.h"
#include "platform/clipboard.h"
#include "platform/keys.h"
#include "shell/config_store.h"
#include "shell/run_once.h"
#include "ui/add_url_dialog.h"
#include "ui/download_page.h"
#include "ui/home_page.h"
#include "ui/watch_url_request.h"
#include "main_window_fixture.h"

namespace qlm::ui::test {
namespace {

namespace k = platform::keys;

TEST_F(MainWindowTest, StartsOnTheHomePageWithFourTabs) {
  Start();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(main->ZelkForm1->Caption(), "Quillmar Beta");
  ASSERT_TRUE(main->FrmHome);
  EXPECT_TRUE(main->FrmHome->Showing());
  EXPECT_FALSE(main->FrmDownload);  // made on first use
  ASSERT_EQ(main->ZelkToolBar1->Items().size(), 4u);
  EXPECT_EQ(main->ZelkToolBar1->Selected(), 0);
  EXPECT_EQ(main->ZelkToolBar1->Items()[2].Text, "Downloading");
  EXPECT_EQ(main->btnaddrul->ShownCaption(), "Add URL");
  Save("main_window_home.png");
  // The Downloading tab shows its (empty) page.
  Click(*main->ZelkToolBar1);  // over no item: nothing changes
  main->ZelkToolBar1->Select(2);
  hl::RunUntilIdle();
  ASSERT_TRUE(main->FrmDownload);
  EXPECT_TRUE(main->FrmDownload->Showing());
  EXPECT_FALSE(main->FrmHome->Showing());
  Save("main_window_downloading_empty.png");
}

// Follows one download through its whole life: the text box, a job in the manager with a row on
// the page, then, once finished, no job and no row but one entry in DownloadedFiles.
TEST_F(MainWindowTest, APastedUrlDownloadsAndEndsAsAFinishedFile) {
  Start();
  TFrmHome& home = *main->FrmHome;
  Click(*home.edturl);
  Type("  " + Watch("steady01") + "  ");
  // A carriage return in the text box submits the address, so the download button is not needed
  // here.
  hl::InjectChar(*w, U'\r');
  ASSERT_TRUE(main->FrmDownload);
  ASSERT_EQ(main->FrmDownload->listdownload->ItemCount(), 1);
  EXPECT_TRUE(main->ZelkToolBar1->Bouncing(2));  // attention, not a page change
  EXPECT_TRUE(home.Showing());
  EXPECT_EQ(home.edturl->Text(), "  " + Watch("steady01") + "  ");  // the box keeps its text
  // This pointer is used just while the job is still in the manager. After the wait for an empty
  // job list the checks go through DownloadedFiles instead.
  TDownJob* job = main->Manager->GetJob(0);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->Info().Url, Watch("steady01"));  // handed on without the blanks

  main->ZelkToolBar1->Select(2);
  // Waiting for received bytes as well as the status makes sure the saved picture shows a transfer
  // under way and not one that has just begun.
  ASSERT_TRUE(WaitFor([&] { return job->Status() == jsDownloading && job->Info().Received > 0; }));
  // The page shows progress about once a second, so the list is refreshed by hand to bring the
  // bytes received so far into the picture.
  main->FrmDownload->listdownload->RefreshView();
  hl::RunUntilIdle();
  Save("main_window_downloading.png");
  ASSERT_TRUE(WaitFor([&] { return main->Manager->JobCount() == 0; }));
  EXPECT_EQ(main->FrmDownload->listdownload->ItemCount(), 0);
  ASSERT_EQ(main->DownloadedFiles.size(), 1u);
  EXPECT_TRUE(FileExistsEx(main->DownloadedFiles[0]));
  // The finished file is on disk in "FileListConfig.ini" while the window still runs (a
  // crash must not forget it).
  EXPECT_TRUE(WaitFor(
      [&] { return LoadDownloadedFiles(main->Config.FileListFile) == main->DownloadedFiles; }));
  // A missing file yields -1, which fails the comparison with a clear value instead of reading an
  // empty optional.
  EXPECT_EQ(FileSize(main->DownloadedFiles[0]).value_or(-1), 900000);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(MainWindowTest, BadUrlsAndDuplicatesAreRefusedWithABox) {
  Start();
  TFrmHome& home = *main->FrmHome;
  struct Case {
    std::string text;
    bool accepted;
  };
  const std::vector<Case> cases{
      {"", false},
      {"https://" + service->Authority() + "/watch?v=plain01", false},
      // slow01 stays listed while the rest are tried.
      {"see HTTP://" + service->Authority() + "/WATCH?v=slow01 now", true},
      {"http://" + service->Authority() + "/watch?v=", false},  // no identifier
      {"http://" + service->Authority() + "/watch?v=" + std::string(2048, 'a'), false},
      {"see HTTP://" + service->Authority() + "/WATCH?v=slow01 now", false},  // a duplicate
      {"http://" + service->Authority() + "/watch?v=slow01#t=42", false},     // the same video
  };
  int rows = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    boxes.clear();
    if (c.text.size() > 2048) saveBoxAs = "address_too_long_box.png";
    home.edturl->SetText(c.text);
    Click(*home.btndownload);
    rows += c.accepted ? 1 : 0;
    EXPECT_EQ(main->FrmDownload ? main->FrmDownload->listdownload->ItemCount() : 0, rows);
    const bool duplicate = c.text.find("slow01") != std::string::npos;
    EXPECT_EQ(boxes, c.accepted ? std::vector<skin::BoxKind>{}
                                : std::vector<skin::BoxKind>{duplicate ? skin::BoxKind::Information
                                                                       : skin::BoxKind::Error});
    // Too long is said as such, not as a wrong address.
    if (!boxTexts.empty()) {
      EXPECT_EQ(boxTexts.back().find("longer than 2048") != std::string::npos,
                c.text.size() > 2048);
    }
    boxTexts.clear();
  }
}

TEST_F(MainWindowTest, AListThatCannotBeReadIsKeptAsideWithOneNotice) {
  // Over the reader's bound: the start keeps it aside, says so once (with where it is), and
  // the downloads added from then on are saved again.
  ASSERT_TRUE(CreateFolders(DataFolder()));
  const std::string list = DownloadListPath(DataFolder());
  ASSERT_TRUE(WriteFileAtomic(list, "[x]\r\nURL=" + Watch("plain01") + "\r\n"));
  std::filesystem::resize_file(list, static_cast<std::uintmax_t>(kMaxTextFileBytes) + 1);
  saveBoxAs = "list_set_aside_box.png";
  Start();
  ASSERT_TRUE(WaitFor([&] { return !boxes.empty(); }));
  ASSERT_EQ(boxes, std::vector<skin::BoxKind>{skin::BoxKind::Information});
  const std::string aside = DataFolder() + "DownloadList (unreadable).ini";
  EXPECT_NE(boxTexts[0].find("\"" + aside + "\""), std::string::npos) << boxTexts[0];
  EXPECT_EQ(FileSize(aside), kMaxTextFileBytes + 1);
  main->AddDownload(DownloadRequest(Watch("slow01")), false);
  ASSERT_TRUE(WaitFor([&] { return ReadDownloadList(DataFolder()).size() == 1; }));
  EXPECT_EQ(boxes.size(), 1u);  // one notice, not one per write
}

// The dialog runs its own loop, so the click that opens it returns after it has closed. What to do
// inside must therefore be registered with When beforehand, and the checked flag proves that it
// ran.
TEST_F(MainWindowTest, AddUrlDialogTakesTheClipboardAndClosing) {
  Start();
  platform::SetClipboardText("nothing to see");
  bool checked = false;
  const auto dialogUp = [this] { return main->FrmAddUrl && main->FrmAddUrl->IsShowing(); };
  When(dialogUp, [&] {
    // The dialog is up: its box is empty, since the clipboard holds no watch URL.
    EXPECT_EQ(main->FrmAddUrl->edtUrl->Text(), "");
    main->FrmAddUrl->btnCancel->Click();
    checked = true;
  });
  Click(*main->btnaddrul);
  EXPECT_TRUE(checked);
  EXPECT_FALSE(main->FrmAddUrl->IsShowing());

  // Another instance asks the window to look at the clipboard: the dialog opens with it.
  platform::SetClipboardText(Watch("plain01"));
  // Reset, or the value left by the first dialog would let the check below pass without a second
  // one.
  checked = false;
  When(dialogUp, [&] {
    EXPECT_EQ(main->FrmAddUrl->edtUrl->Text(), Watch("plain01"));
    main->FrmAddUrl->BtnDownload->Click();
    checked = true;
  });
  hl::InjectUserMessage(*w, WM_PASTE_WATCH_URL);
  EXPECT_TRUE(checked);
  ASSERT_TRUE(main->FrmDownload);
  EXPECT_EQ(main->FrmDownload->listdownload->ItemCount(), 1);
  // An https address on the clipboard does nothing: the dialog is not shown at all (it would
  // be seen while its own loop runs, and closed).
  int shown = 0;
  // Nothing should trigger this. If the dialog did open, cancelling it keeps the test from hanging
  // in the dialog's loop, and the counter reports it.
  When(dialogUp, [&] {
    ++shown;
    main->FrmAddUrl->btnCancel->Click();
  });
  platform::SetClipboardText("https://" + service->Authority() + "/watch?v=plain01");
  hl::InjectUserMessage(*w, WM_PASTE_WATCH_URL);
  // The watcher polls every 10 ms on the loop's clock, so this gives it time to notice a dialog
  // that opened late.
  hl::AdvanceClock(100);
  EXPECT_EQ(shown, 0);
}

TEST_F(MainWindowTest, AddUrlsPrefilledAddressIsReplacedByAPasteAndTwoAddressesAreRefused) {
  Start();
  platform::SetClipboardText(Watch("plain01"));
  const auto dialogUp = [this] { return main->FrmAddUrl && main->FrmAddUrl->IsShowing(); };
  std::string afterPaste, afterTyping;
  When(dialogUp, [&] {
    skin::TZelkEdit& box = *main->FrmAddUrl->edtUrl;
    platform::TopWindow& dialog = *main->FrmAddUrl->Window();
    EXPECT_EQ(box.SelText(), Watch("plain01")) << "the pre-filled address is selected";
    hl::InjectKeyDown(dialog, platform::keys::kV, {.ctrl = true});
    afterPaste = box.Text();
    // Two addresses typed together are refused with the bad address's box.
    box.SetText(Watch("plain01") + Watch("sigfirst1"));
    main->FrmAddUrl->BtnDownload->Click();
    afterTyping = box.Text();
    main->FrmAddUrl->btnCancel->Click();
  });
  Click(*main->btnaddrul);
  EXPECT_EQ(afterPaste, Watch("plain01"));
  EXPECT_EQ(afterTyping, Watch("plain01") + Watch("sigfirst1")) << "the dialog stayed up";
  EXPECT_EQ(boxes, std::vector<skin::BoxKind>{skin::BoxKind::Error});
  EXPECT_EQ(main->Manager->JobCount(), 0);
}

// CloseQuery gives back the user's decision without closing anything, which is why the same window
// can be asked three times, even after a Yes.
TEST_F(MainWindowTest, ClosingAsksWhileDownloadsRun) {
  Start();
  main->AddDownload(DownloadRequest(Watch("slow01")), true);
  main->AddDownload(DownloadRequest(Watch("steady01")), true);
  ASSERT_EQ(main->Manager->ActiveCount(), 2);
  answers = {fw::mrNo};
  EXPECT_FALSE(main->CloseQuery());
  EXPECT_EQ(main->msgbx1.Text(), "2 downloads are running. Exit Quillmar now?");
  answers = {fw::mrYes};
  EXPECT_TRUE(main->CloseQuery());
  // One download: the singular form.
  main->Manager->GetJob(1)->Stop();
  // The job need not have ended when Stop returns, so the new count is waited for.
  ASSERT_TRUE(WaitFor([&] { return main->Manager->ActiveCount() == 1; }));
  answers = {fw::mrNo};
  EXPECT_FALSE(main->CloseQuery());
  EXPECT_EQ(main->msgbx1.Text(), "1 download is running. Exit Quillmar now?");
}

// A close the system asks for (the taskbar's Close window, Alt+F4) ends the program as the
// close button does, once the question is answered Yes; No keeps it running and shown.
TEST_F(MainWindowTest, ACloseAskedByTheSystemEndsTheProgram) {
  Start();
  main->AddDownload(DownloadRequest(Watch("slow01")), true);
  ASSERT_EQ(main->Manager->ActiveCount(), 1);
  // Counts how often the loop evaluates its condition. The condition holds on the 51st evaluation
  // and the loop then returns true; false means that the program's end broke the loop off first.
  int turns = 0;
  answers = {fw::mrNo};
  hl::InjectCloseRequest(*w);
  EXPECT_TRUE(platform::RunModalLoop([&] { return ++turns > 50; })) << "No: it runs on";
  EXPECT_TRUE(w->Visible());
  answers = {fw::mrYes};
  // Without the reset the condition would hold at once and the loop would return true before the
  // close request could end it.
  turns = 0;
  hl::InjectCloseRequest(*w);
  EXPECT_FALSE(platform::RunModalLoop([&] { return ++turns > 50; })) << "the loop ends";
}

// Of the three sections, the one whose Url is no watch address is dropped, which leaves two jobs.
// A Working value that cannot be read counts as true, so that download starts.
TEST_F(MainWindowTest, TheSavedListLoadsASecondAfterTheFirstShow) {
  ASSERT_TRUE(CreateFolders(DataFolder()));
  IniFile list;
  list.WriteString("0", "Url", Watch("plain01"));
  list.WriteString("0", "Title", "Tom &amp;amp; Jerry");
  list.WriteInteger("0", "Time", 212);
  list.WriteBool("0", "Working", false);
  list.WriteString("1", "Url", "not a watch address");
  list.WriteString("2", "Url", Watch("slow01"));
  list.WriteString("2", "Working", "maybe");
  ASSERT_TRUE(list.Save(DataFolder() + "DownloadList.ini"));
  Start();
  // The clock is moved by hand to both sides of the one-second delay: at 900 ms nothing is loaded,
  // at 1100 ms the list is there.
  hl::AdvanceClock(900);
  EXPECT_EQ(main->Manager->JobCount(), 0);
  hl::AdvanceClock(200);
  ASSERT_EQ(main->Manager->JobCount(), 2);
  EXPECT_EQ(main->Manager->GetJob(0)->Status(), jsWaiting);  // "Working" was false
  EXPECT_EQ(main->Manager->GetJob(0)->Info().Url, Watch("plain01"));
  EXPECT_NE(main->Manager->GetJob(1)->Status(), jsWaiting);  // unreadable: started
}

TEST_F(MainWindowTest, ADownloadThatFinishedAsTheProgramDiedJoinsTheDownloadedPageOnce) {
  // Renamed to its final name, then killed before the saved list was written: the row still
  // names its data file, which is gone, and the file has the size the row says.
  ASSERT_TRUE(CreateFolders(DataFolder()));
  const std::string videos = WithTrailingSeparator(dir.File("videos"));
  ASSERT_TRUE(CreateFolders(videos));
  const std::string file = videos + "plain01.mp4";
  ASSERT_TRUE(WriteFileAtomic(file, std::string(300000, 'v')));
  // A state file left beside the video, which has to be cleaned up when the row is settled.
  ASSERT_TRUE(WriteFileAtomic(file + ".bkd.Status", "state"));
  IniFile list(TextEncoding::Utf16LE);
  list.WriteString("plain01", "URL", Watch("plain01"));
  list.WriteString("plain01", "File", file);
  list.WriteString("plain01", "VideoID", "plain01");
  // The row still claims to be downloading although its data file was never written here, so the
  // finished file has to be recognised by its path and its size of 300000 bytes.
  list.WriteString("plain01", "Status", "downloading");
  list.WriteString("plain01", "DataFile", file + ".bkd");
  list.WriteInteger("plain01", "Size", 300000);
  ASSERT_TRUE(list.Save(DataFolder() + "DownloadList.ini"));
  // The finished-files list had recorded it already (the step before).
  ASSERT_TRUE(SaveDownloadedFiles(DataFolder() + "FileListConfig.ini", {file}));
  Start();
  hl::AdvanceClock(1100);
  hl::RunUntilIdle();
  EXPECT_EQ(main->Manager->JobCount(), 0);  // never fetched again
  // The same path comes from the finished list and from the row, yet it must appear once, both in
  // memory and in the file.
  EXPECT_EQ(main->DownloadedFiles, std::vector<std::string>{file});
  EXPECT_EQ(LoadDownloadedFiles(DataFolder() + "FileListConfig.ini"),
            std::vector<std::string>{file});
  EXPECT_FALSE(FileExists(DataFolder() + "DownloadList.ini"));
  EXPECT_FALSE(FileExists(file + ".bkd.Status"));
  // The service's log shows that settling the row took no request for this video, neither for its
  // page nor for its data.
  for (const auto& r : service->Log()) EXPECT_EQ(r.path.find("plain01"), std::string::npos);
}

TEST_F(MainWindowTest, TheLanguageMenuSwitchesEveryText) {
  Start();
  skin::TZelkMenuItem* languages = main->pmsys.Items.Find("pmLang");
  ASSERT_NE(languages, nullptr);
  skin::TZelkMenuItem* german = nullptr;
  for (const auto& e : languages->Items())
    if (e->Value == "German") german = e.get();
  ASSERT_NE(german, nullptr);
  german->OnClick(*german);
  hl::RunUntilIdle();
  EXPECT_EQ(main->Config.Language, "German");
  EXPECT_EQ(main->btnaddrul->ShownCaption(), "URL einfügen");
  EXPECT_EQ(main->FrmHome->btndownload->ShownCaption(), "Download");
  EXPECT_EQ(main->FrmHome->btnSearch->Caption(), "Suchen");
  EXPECT_EQ(main->ZelkToolBar1->Items()[3].Text, "Heruntergeladen");
  EXPECT_EQ(main->pmsys.Items.Find("pmAbout")->ShownCaption(), "Über..");
  Save("main_window_german.png");
  // The German captions fit their controls on every page.
  for (const int tab : {0, 1, 2, 3}) {
    main->ZelkToolBar1->Select(tab);
    hl::RunUntilIdle();
    EXPECT_EQ(CaptionsThatDoNotFit(*main), std::vector<std::string>{}) << "tab " << tab;
  }
}

}  // namespace
}  // namespace qlm::ui::test

namespace qlm::ui::test {
namespace {

// The saved place is the normal one even when the window starts maximised. Restoring must lead
// back to it: left 100 plus width 900 gives right 1000, and top 60 plus height 600 gives bottom
// 660.
TEST_F(MainWindowTest, StartsMaximisedAndRestoresTheSavedPlace) {
  Start(
      "[GUI]\r\nFormLeft=100\r\nFormTop=60\r\nFormWidth=900\r\nFormHeight=600\r\nFormIsMax=1\r\n");
  EXPECT_EQ(main->ZelkForm1->FormState(), skin::ZelkFormState::Maximized);
  const Rect max = main->Bounds();
  // Lower bounds, not exact sizes: the fixture's work area is 1280 by 800.
  EXPECT_GE(max.Width(), 1280);
  EXPECT_GE(max.Height(), 760);
  ASSERT_NE(main->ZelkForm1->BtnRestore(), nullptr);
  main->ZelkForm1->BtnRestore()->Click();
  hl::RunUntilIdle();
  EXPECT_EQ(main->ZelkForm1->FormState(), skin::ZelkFormState::Normal);
  EXPECT_EQ(main->Bounds(), (Rect{100, 60, 1000, 660}));
  EXPECT_FALSE(main->Config.FormIsMax);
  // The page and the tab band follow the window's size.
  EXPECT_EQ(main->PnlTabs->Bounds().right, 900 - 11);
  // The page has to be as wide as its panel again after the window has shrunk.
  EXPECT_EQ(main->FrmHome->Width(), main->Pnlwork->Width());
}

// A saved list of two downloads that are not to start at once.
void WriteSavedList(const std::string& path, const std::string& first, const std::string& second) {
  IniFile list(TextEncoding::Utf16LE);
  list.WriteString("plain01", "URL", first);
  // Stored with its HTML entity; the loaded title is expected to read "Tom & Jerry".
  list.WriteString("plain01", "Title", "Tom &amp; Jerry");
  list.WriteInteger("plain01", "Time", 212);
  list.WriteString("plain01", "VideoID", "plain01");
  // Keeps the download waiting after loading, so nothing fetched from the service can change the
  // row under test.
  list.WriteString("plain01", "Working", "0");
  list.WriteString("sigfirst1", "URL", second);
  list.WriteString("sigfirst1", "Title", "Signature First");
  list.WriteInteger("sigfirst1", "Time", 30);
  list.WriteString("sigfirst1", "VideoID", "sigfirst1");
  list.WriteString("sigfirst1", "Working", "0");
  // A fatal failure in this helper leaves just the helper. The calling test is marked as failed
  // but goes on.
  ASSERT_TRUE(list.Save(path));
}

// Until the list is read the manager holds no jobs, so saving at that moment would replace two
// downloads with none. Closing after 500 ms must leave the file untouched, byte for byte.
TEST_F(MainWindowTest, ClosingBeforeTheSavedListIsReadKeepsItWhole) {
  ASSERT_TRUE(CreateFolders(DataFolder()));
  const std::string path = DataFolder() + "DownloadList.ini";
  WriteSavedList(path, Watch("plain01"), Watch("sigfirst1"));
  const auto before = ReadFileBytes(path);
  Start();
  hl::AdvanceClock(500);  // the list is read a second after the first show
  // The framework is told to let go of the main form before the window is destroyed, in the same
  // order as in TearDown.
  fw::SetMainForm(nullptr);
  main.reset();
  EXPECT_EQ(ReadFileBytes(path), before);
  // Read and closed again: the same two downloads are written back.
  Start();
  // The second window works on the same data folder, and this time the clock passes the one-second
  // delay before it closes.
  hl::AdvanceClock(1100);
  ASSERT_EQ(main->Manager->JobCount(), 2);
  fw::SetMainForm(nullptr);
  main.reset();
  // The file has been rewritten by now, so the entries are counted and the bytes are not compared.
  EXPECT_EQ(ReadDownloadList(DataFolder()).size(), 2u);
}

TEST_F(MainWindowTest, SavedDownloadsShowTheirTitleAndDurationAtOnce) {
  ASSERT_TRUE(CreateFolders(DataFolder()));
  WriteSavedList(DataFolder() + "DownloadList.ini", Watch("plain01"), Watch("sigfirst1"));
  Start();
  hl::AdvanceClock(1100);
  ASSERT_EQ(main->Manager->JobCount(), 2);
  const TDownloadInfo& info = main->Manager->GetJob(0)->Info();
  // The job is still waiting, so the title and the duration come from the saved list and not from
  // the service.
  EXPECT_EQ(main->Manager->GetJob(0)->Status(), jsWaiting);
  EXPECT_EQ(info.Title, "Tom & Jerry");
  EXPECT_EQ(info.Duration, 212);
  main->ZelkToolBar1->Select(2);
  hl::RunUntilIdle();
  Save("main_window_saved_rows.png");
}

TEST_F(MainWindowTest, BadgesFollowEveryCountAndShow99Plus) {
  // BadgeText needs no window, so the limit is checked first: 99 is still written out, 100 becomes
  // "99+".
  for (const auto& [count, text] :
       std::vector<std::pair<int, std::string>>{{1, "1"}, {99, "99"}, {100, "99+"}, {1000, "99+"}})
    EXPECT_EQ(TFrmQLMMain::BadgeText(count), text) << count;
  Start();
  main->AddDownload(DownloadRequest(Watch("plain01")), false);
  main->AddDownload(DownloadRequest(Watch("sigfirst1")), false);
  hl::AdvanceClock(3000);  // the tab's bounce ends
  EXPECT_GT(BadgePixels(2), 0);
  main->ZelkToolBar1->Select(2);
  hl::RunUntilIdle();
  for (int i = 0; i < 2; ++i) main->FrmDownload->listdownload->ItemAt(i)->SetSelected(true);
  // The answer must be queued before the deletion, which asks its question while DeleteSelection
  // runs.
  answers = {fw::mrYes};
  main->FrmDownload->DeleteSelection();
  hl::RunUntilIdle();
  EXPECT_EQ(main->FrmDownload->listdownload->ItemCount(), 0);
  // The tab's badge is checked in the presented picture, so a count that went to zero without a
  // repaint would fail here.
  EXPECT_EQ(BadgePixels(2), 0);
  Save("main_window_badge_after_delete.png");
}

// A second message must wait for the open box and not replace it. Both have been shown by the time
// ShowBadUrlBox returns, since the count is checked without running the loop again.
TEST_F(MainWindowTest, AMessageThatArrivesWhileABoxIsOpenIsShownAfterIt) {
  Start();
  main->AddDownload(DownloadRequest(Watch("plain01")), false);
  std::vector<std::string> texts;
  // Replaces the fixture's handler, so the answers list has no effect here and this handler has to
  // close each box itself.
  main->msgbx1.OnBoxShown = [&](skin::TZelkMessageBox& box, skin::BoxKind) {
    texts.push_back(box.Text());
    // "Already in the list" while the first box is open.
    if (texts.size() == 1) main->AddDownload(DownloadRequest(Watch("plain01")), true);
    // The answer is posted, so it reaches the box from the loop after this handler has returned.
    platform::PostTask([&box] { box.Answer(fw::mrOk); });
  };
  main->ShowBadUrlBox();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1], ReadLanguageText("Message", "VideoHasDownlonging", ""));
  EXPECT_FALSE(main->msgbx1.Showing());
}

TEST_F(MainWindowTest, SeveralMessagesWhileABoxIsOpenAreShownInTheOrderTheyCame) {
  Start();
  main->AddDownload(DownloadRequest(Watch("plain01")), false);
  std::vector<std::string> texts;
  main->msgbx1.OnBoxShown = [&](skin::TZelkMessageBox& box, skin::BoxKind) {
    texts.push_back(box.Text());
    // Limited to the first box; otherwise each box shown would add three more and the test would
    // not end.
    if (texts.size() == 1) {  // three more while the first one is open
      main->AddDownload(DownloadRequest(Watch("plain01")), true);
      main->ShowMessageBox("second", "Information", skin::BoxButtons::Ok,
                           skin::BoxKind::Information);
      main->ShowMessageBox("third", "Information", skin::BoxButtons::Ok,
                           skin::BoxKind::Information);
    }
    platform::PostTask([&box] { box.Answer(fw::mrOk); });
  };
  main->ShowMessageBox("first", "Information", skin::BoxButtons::Ok, skin::BoxKind::Information);
  // The duplicate notice comes first because its download was added before the other two messages.
  // Together with the first box that makes four texts in order of arrival.
  EXPECT_EQ(texts, (std::vector<std::string>{"first",
                                             ReadLanguageText("Message", "VideoHasDownlonging", ""),
                                             "second", "third"}));
  EXPECT_FALSE(main->msgbx1.Showing());
}

// The wheel is turned at three places outside the list: over the tab band, in the header and on a
// button.
TEST_F(MainWindowTest, TheWheelAnywhereOverTheWindowScrollsThePagesList) {
  Start();
  // Enough rows to make the list taller than its view, as there would be nothing to scroll
  // otherwise. Each copy has its own id, so none is refused as a duplicate.
  for (const std::string& id : CopiesOf("plain01", 12))
    main->AddDownload(DownloadRequest(Watch(id)), false);
  main->ZelkToolBar1->Select(2);
  hl::RunUntilIdle();
  skin::TZelkListView& list = *main->FrmDownload->listdownload;
  ASSERT_EQ(list.VerticalOffset(), 0);
  const Point band = Centre(*main->ZelkToolBar1);
  const Point header{main->ZelkImage1->SurfaceRect().right + 150, Centre(*main->btnaddrul).y};
  int last = 0;
  for (const Point p : {band, header, Centre(*main->btnaddrul)}) {
    hl::InjectMouseMove(*w, p);
    hl::InjectWheel(*w, -120, p);
    hl::RunUntilIdle();
    // The offset starts at 0 and becomes negative as the list scrolls down, so each turn must give
    // a smaller value than the one before.
    EXPECT_LT(list.VerticalOffset(), last) << p.x << "," << p.y;
    last = list.VerticalOffset();
  }
}

// Checks the button's state and its pixels separately, since a state that changes without a
// repaint would leave the red face on the screen.
TEST_F(MainWindowTest, ACaptionButtonLosesItsHoverWhenThePointerMovesOn) {
  Start();
  skin::TDFButton& close = *main->ZelkForm1->BtnClose();
  hl::InjectMouseMove(*w, Centre(close));
  hl::RunUntilIdle();
  EXPECT_EQ(close.State(), skin::FaceState::Hot);
  const auto red = [](int r, int g, int b) { return r > 0xB0 && g < 0x50 && b < 0x50; };
  EXPECT_GT(CountPixels(close.SurfaceRect(), red), 0);
  hl::InjectMouseMove(*w, Centre(*main->FrmHome->edturl));  // into the page
  // CountPixels reads the last presented picture, so the loop has to run until idle before the red
  // can be expected to be gone.
  hl::RunUntilIdle();
  EXPECT_NE(close.State(), skin::FaceState::Hot);
  EXPECT_EQ(CountPixels(close.SurfaceRect(), red), 0);
  Save("main_window_close_unhovered.png");
}

}  // namespace
}  // namespace qlm::ui::test
