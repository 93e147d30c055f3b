// The program seen from outside its window while downloads run: the task-bar button's
// progress, the notices when downloads end, the notification area's icon with its menu and
// the close button hiding the window there, and sleep or shut down when the downloads are
// done. The real window on the headless loop against the local video service.
#include <regex>

#include "engine/download_list.h"
#include "platform/keys.h"
#include "platform/single_instance.h"
#include "main_window_fixture.h"
#include "ui/download_page.h"
#include "ui/settings_dialog.h"
#include "ui/settings_pages.h"
#include "ui/watch_url_request.h"

namespace qlm::ui::test {
namespace {

using platform::TaskbarProgress;

class PresenceTest : public MainWindowTest {
 protected:
  platform::NotificationIcon* Icon() {
    const auto icons = hl::NotificationIcons();
    return icons.empty() ? nullptr : icons.back();
  }
  void ChooseFromTrayMenu(const std::string& name) {
    skin::TZelkPopupMenu& menu = main->TrayIcon->Menu;
    ASSERT_TRUE(menu.Showing());
    const auto& items = menu.Items.Items();
    int index = -1;
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i]->Name == name) index = static_cast<int>(i);
    ASSERT_GE(index, 0) << name;
    const Rect r = menu.EntryRect(0, index);
    const Point at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    platform::TopWindow& level = *menu.LevelWindow(0)->Window();
    hl::InjectMouseMove(level, at);
    hl::InjectMouseDown(level, fw::MouseButton::Left, at);
    hl::InjectMouseUp(level, fw::MouseButton::Left, at);
    hl::RunUntilIdle();
  }
  TaskbarProgress Shown() { return hl::TaskbarProgressOf(*w).state; }
};

TEST(FinishNoticesTest, DownloadsThatEndTogetherMakeOneNotice) {
  platform::Application app;
  SetCurrentLanguageFile("");
  std::vector<Notice> shown;
  FinishNotices notices([&](const Notice& n) { shown.push_back(n); });
  const auto done = [](std::string title, std::string file) {
    return EndedDownload{std::move(title), std::move(file), "", false};
  };
  const EndedDownload a = done("Alpha", "/v/Alpha.mp4");
  const EndedDownload b = done("Beta", "/v/Beta.mp4");
  const EndedDownload broken{"Gamma", "", "Video not found", true};

  // One: after a quiet moment, by its title; the click shows the file.
  notices.Ended(a);
  hl::AdvanceClock(FinishNotices::kQuietMs - 1);
  EXPECT_TRUE(shown.empty()) << "it waits for others first";
  hl::AdvanceClock(1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Downloaded: Alpha");
  EXPECT_EQ(shown[0].text, "Alpha.mp4");
  EXPECT_EQ(shown[0].reveal, "/v/Alpha.mp4");
  EXPECT_EQ(shown[0].kind, platform::BalloonKind::Info);

  // Several within the window: one summary, the last file shown on a click.
  shown.clear();
  notices.Ended(a);
  hl::AdvanceClock(1500);
  notices.Ended(b);
  hl::AdvanceClock(FinishNotices::kQuietMs);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "2 downloads finished");
  EXPECT_EQ(shown[0].text, "Alpha\nBeta");
  EXPECT_EQ(shown[0].reveal, "/v/Beta.mp4");

  // A failure: its error text, an error notice whose click shows the window.
  shown.clear();
  notices.Ended(broken);
  hl::AdvanceClock(FinishNotices::kQuietMs);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Download failed: Gamma");
  EXPECT_EQ(shown[0].text, "Video not found");
  EXPECT_EQ(shown[0].kind, platform::BalloonKind::Error);
  EXPECT_EQ(shown[0].reveal, "");

  // Mixed, and a steady stream of ends is told at the latest kMostMs after the first.
  shown.clear();
  for (int i = 0; i < 6; ++i) {
    notices.Ended(i == 2 ? broken : a);
    hl::AdvanceClock(1500);
  }
  ASSERT_EQ(shown.size(), 1u) << "told within " << FinishNotices::kMostMs << " ms";
  EXPECT_EQ(shown[0].title, "5 downloads finished, 1 failed");
  EXPECT_EQ(shown[0].text, "Gamma");
  hl::AdvanceClock(FinishNotices::kQuietMs);
  EXPECT_EQ(shown.size(), 1u) << "nothing ended after it";

  // More than three titles: the rest are counted.
  shown.clear();
  for (const char* t : {"A", "B", "C", "D", "E"}) notices.Ended(done(t, t));
  hl::AdvanceClock(FinishNotices::kQuietMs);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "A\nB\nC\nand 2 more");

  // Off: nothing, not even later.
  shown.clear();
  notices.Enabled = false;
  notices.Ended(a);
  hl::AdvanceClock(FinishNotices::kMostMs);
  EXPECT_TRUE(shown.empty());
}

TEST_F(PresenceTest, TheTaskbarButtonFollowsTheDownloadsAtMostTwiceASecond) {
  Start();
  EXPECT_EQ(Shown(), TaskbarProgress::None);
  const unsigned long long began = platform::TickCountMs();
  main->AddDownload(DownloadRequest(Watch("steady01")), true);
  ASSERT_TRUE(WaitFor([&] {
    const auto t = hl::TaskbarProgressOf(*w);
    return t.state == TaskbarProgress::Normal && t.total == 900000 && t.done > 0;
  }));
  main->PauseAll();
  ASSERT_TRUE(WaitFor([&] { return Shown() == TaskbarProgress::Paused; }));
  main->AddDownload(DownloadRequest(Watch("missing1")), true);
  ASSERT_TRUE(WaitFor([&] { return Shown() == TaskbarProgress::Error; }))
      << "a failure left and nothing running";
  main->ContinueAll();
  ASSERT_TRUE(WaitFor([&] { return Shown() == TaskbarProgress::Normal; }));
  ASSERT_TRUE(WaitFor([&] { return main->DownloadedFiles.size() == 1; }));
  ASSERT_TRUE(WaitFor([&] { return Shown() == TaskbarProgress::Error; }));
  // The failed row goes: nothing is left to show.
  TDownJob* failed = main->Manager->GetJob(0);
  ASSERT_NE(failed, nullptr);
  failed->Remove();
  ASSERT_TRUE(WaitFor([&] { return Shown() == TaskbarProgress::None; }));
  const auto calls = hl::TaskbarProgressOf(*w).calls;
  const unsigned long long elapsed = platform::TickCountMs() - began;
  EXPECT_LE(calls, static_cast<int>(elapsed / 500) + 1) << "over " << elapsed << " ms";
}

TEST_F(PresenceTest, ANoticeTellsOfEachEndAndItsClickShowsTheFile) {
  Start();
  EXPECT_TRUE(hl::NotificationIcons().empty()) << "no icon unless kept or telling";
  main->AddDownload(DownloadRequest(Watch("steady01")), true);
  ASSERT_TRUE(WaitFor([&] { return !hl::Balloons().empty(); }));
  ASSERT_EQ(main->DownloadedFiles.size(), 1u);
  EXPECT_EQ(hl::Balloons().back().title, "Downloaded: Steady Stream");
  EXPECT_EQ(hl::Balloons().back().text, FileNameOf(main->DownloadedFiles[0]));
  ASSERT_NE(Icon(), nullptr) << "the icon carries the notice";
  hl::InjectBalloonClick(*Icon());
  ASSERT_EQ(hl::Revealed().size(), 1u);
  EXPECT_EQ(hl::Revealed().back(), main->DownloadedFiles[0]);
  hl::AdvanceClock(TTrayIcon::kNoticeIconMs);
  EXPECT_EQ(Icon(), nullptr) << "and goes a while after";

  // A failure: its error text.
  main->AddDownload(DownloadRequest(Watch("missing1")), true);
  ASSERT_TRUE(WaitFor([&] { return hl::Balloons().size() == 2; }));
  EXPECT_EQ(hl::Balloons().back().kind, platform::BalloonKind::Error);
  EXPECT_EQ(hl::Balloons().back().title.rfind("Download failed: ", 0), 0u)
      << hl::Balloons().back().title;
  EXPECT_FALSE(hl::Balloons().back().text.empty());

  // Turned off in the settings: the next download ends without a word.
  When([this] { return main->FrmSettings && main->FrmSettings->IsShowing(); },
       [this] {
         ASSERT_TRUE(main->FrmSettings->FrmGeneral->chknotify->Checked());
         main->FrmSettings->FrmGeneral->chknotify->Click();
         main->FrmSettings->OkClick();
       });
  main->OpenSettings(false);
  EXPECT_FALSE(main->Config.NotifyWhenDone);
  main->AddDownload(DownloadRequest(Watch("plain01")), true);
  ASSERT_TRUE(WaitFor([&] { return main->DownloadedFiles.size() == 2; }));
  hl::AdvanceClock(FinishNotices::kMostMs);
  EXPECT_EQ(hl::Balloons().size(), 2u);
}

TEST_F(PresenceTest, TheIconIsThereWhileDownloadsRunAndGoesWhenNoneDoes) {
  Start("NotifyWhenDone=0\r\n");
  EXPECT_EQ(Icon(), nullptr);
  main->AddDownload(DownloadRequest(Watch("slow01")), true);
  ASSERT_TRUE(WaitFor([&] {
    return Icon() &&
           std::regex_match(hl::TipOf(*Icon()), std::regex("1 downloading, [0-9]+\\.[0-9]{2}%"));
  }));
  main->PauseAll();
  ASSERT_TRUE(WaitFor([&] { return main->Manager->ActiveCount() == 0; }));
  ASSERT_TRUE(WaitFor([&] { return Icon() == nullptr; })) << "nothing runs: the icon goes";
  main->ContinueAll();
  ASSERT_TRUE(WaitFor([&] { return Icon() != nullptr; })) << "and comes back with the download";
}

// The tray menu underlines its access keys when the menu key opened it, not a right click
// (whatever the window's own cues are).
TEST_F(PresenceTest, TheTrayMenuUnderlinesItsKeysOnlyWhenTheKeyboardOpenedIt) {
  Start("KeepInTray=1\r\n");
  ASSERT_NE(Icon(), nullptr);
  main->SetKeyboardCues(true);  // the window was used with keys
  skin::TZelkPopupMenu& menu = main->TrayIcon->Menu;
  for (const bool keyboard : {false, true}) {
    hl::InjectIconMenu(*Icon(), {1200, 740}, keyboard);
    hl::RunUntilIdle();
    ASSERT_TRUE(menu.Showing());
    EXPECT_EQ(menu.ShowsAccessKeys(), keyboard);
    menu.Close();
  }
}

TEST_F(PresenceTest, KeptInTheNotificationAreaTheWindowHidesAndTheDownloadRunsOn) {
  Start("KeepInTray=1\r\n");
  ASSERT_NE(Icon(), nullptr);
  EXPECT_EQ(hl::TipOf(*Icon()), "Quillmar Beta");
  main->AddDownload(DownloadRequest(Watch("steady01")), true);
  main->AddDownload(DownloadRequest(Watch("slow01")), true);
  ASSERT_TRUE(WaitFor([&] {
    return std::regex_match(hl::TipOf(*Icon()), std::regex("2 downloading, [0-9]+\\.[0-9]{2}%"));
  })) << hl::TipOf(*Icon());

  // The close button hides the window; nothing is asked, the downloads go on.
  Click(*main->ZelkForm1->BtnClose());
  EXPECT_FALSE(w->Visible());
  EXPECT_TRUE(boxes.empty());
  ASSERT_TRUE(WaitFor([&] { return main->DownloadedFiles.size() == 1; }));
  EXPECT_EQ(FileSize(main->DownloadedFiles[0]).value_or(-1), 900000);
  EXPECT_FALSE(w->Visible());

  // A double click brings it back; so does starting the program again.
  hl::InjectIconOpen(*Icon());
  EXPECT_TRUE(w->Visible());
  Click(*main->ZelkForm1->BtnClose());
  EXPECT_FALSE(w->Visible());
  platform::SendRestoreCommand(platform::ApplicationWindow());
  hl::RunUntilIdle();
  EXPECT_TRUE(w->Visible());
  Click(*main->ZelkForm1->BtnClose());
  EXPECT_FALSE(w->Visible());

  // The menu: Pause all, Continue all, Exit (which asks while a download runs).
  hl::InjectIconMenu(*Icon(), {1200, 740});
  ChooseFromTrayMenu("pmTrayPause");
  ASSERT_TRUE(WaitFor([&] { return main->Manager->ActiveCount() == 0; }));
  hl::InjectIconMenu(*Icon(), {1200, 740});
  ChooseFromTrayMenu("pmTrayContinue");
  EXPECT_EQ(main->Manager->ActiveCount(), 1);
  answers = {fw::mrNo};
  hl::InjectIconMenu(*Icon(), {1200, 740});
  ChooseFromTrayMenu("pmTrayExit");
  EXPECT_EQ(boxes.size(), 1u);
  int turns = 0;
  EXPECT_TRUE(platform::RunModalLoop([&] { return ++turns > 50; })) << "No: it runs on";
  answers = {fw::mrYes};
  hl::InjectIconMenu(*Icon(), {1200, 740});
  ChooseFromTrayMenu("pmTrayExit");
  turns = 0;
  EXPECT_FALSE(platform::RunModalLoop([&] { return ++turns > 50; })) << "Yes: the loop ends";
  fw::SetMainForm(nullptr);
  main.reset();
  EXPECT_TRUE(hl::NotificationIcons().empty());
  const auto saved = ReadDownloadList(DataFolder());
  ASSERT_EQ(saved.size(), 1u) << "the running download is in the saved list";
  EXPECT_EQ(saved[0].url, Watch("slow01"));
}

TEST_F(PresenceTest, WhenDoneCountsDownAfterTheLastDownloadThenActs) {
  Start();
  main->SetWhenDone(WhenDone::Sleep);
  main->AddDownload(DownloadRequest(Watch("plain01")), true);
  ASSERT_TRUE(WaitFor([&] { return main->FrmCountdown && main->FrmCountdown->IsShowing(); }));
  EXPECT_EQ(main->FrmCountdown->lblhead->Caption(), "The computer will go to sleep in 60 seconds.");
  main->FrmCountdown->ZelkForm1->FlushFrame();
  ASSERT_TRUE(CreateFolders(qlm::test::BuildPath("test-results")));
  EXPECT_TRUE(gfx::SavePng(main->FrmCountdown->Surface(),
                           qlm::test::BuildPath("test-results/when_done_countdown.png")));
  // Nobody's key opened it: its Cancel shows the focus all the same.
  EXPECT_TRUE(main->FrmCountdown->btncancel->FocusMarked());
  const std::size_t eventsBefore = hl::AccessibleEventsOf(*main->FrmCountdown->Window()).size();
  hl::AdvanceClock(30000);
  EXPECT_EQ(main->FrmCountdown->SecondsLeft(), 30);
  EXPECT_EQ(main->FrmCountdown->lblhead->Caption(), "The computer will go to sleep in 30 seconds.");
  // Readers are told each second that the text changed.
  const auto& events = hl::AccessibleEventsOf(*main->FrmCountdown->Window());
  const auto told =
      std::count_if(events.begin() + static_cast<std::ptrdiff_t>(eventsBefore), events.end(),
                    [](const auto& e) { return e.event == platform::AccEvent::NameChange; });
  EXPECT_EQ(told, 30);

  // A download added meanwhile stops the countdown; when it ends, the countdown starts anew.
  main->AddDownload(DownloadRequest(Watch("sigfirst1")), true);
  hl::RunUntilIdle();
  EXPECT_FALSE(main->FrmCountdown && main->FrmCountdown->IsShowing());
  ASSERT_TRUE(WaitFor([&] { return main->FrmCountdown && main->FrmCountdown->IsShowing(); }));
  EXPECT_EQ(main->FrmCountdown->SecondsLeft(), 60);

  // Cancel (Enter on the focused button): nothing happens, the program runs on.
  hl::InjectKeyDown(*main->FrmCountdown->Window(), platform::keys::kReturn);
  hl::RunUntilIdle();
  EXPECT_FALSE(main->FrmCountdown);
  hl::AdvanceClock(61000);
  EXPECT_TRUE(hl::PowerRequests().empty());
  EXPECT_EQ(main->WhenDoneChoice, WhenDone::Sleep) << "cancel keeps the choice";

  // A failure ends the queue as well; left to run out, the list is written, then sleep.
  main->AddDownload(DownloadRequest(Watch("missing1")), true);
  ASSERT_TRUE(WaitFor([&] { return main->FrmCountdown && main->FrmCountdown->IsShowing(); }));
  hl::AdvanceClock(60000);
  ASSERT_EQ(hl::PowerRequests().size(), 1u);
  EXPECT_EQ(hl::PowerRequests()[0], platform::PowerAction::Sleep);
  const auto saved = ReadDownloadList(DataFolder());
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].url, Watch("missing1"));
  EXPECT_EQ(main->WhenDoneChoice, WhenDone::Nothing) << "once, not after every download";
  EXPECT_TRUE(w->Visible());

  // Shut down: the program ends itself after asking the system.
  main->SetWhenDone(WhenDone::ShutDown);
  main->AddDownload(DownloadRequest(Watch("hops01")), true);
  ASSERT_TRUE(WaitFor([&] { return main->FrmCountdown && main->FrmCountdown->IsShowing(); }));
  EXPECT_EQ(main->FrmCountdown->lblhead->Caption(), "The computer will shut down in 60 seconds.");
  hl::AdvanceClock(59000);
  EXPECT_EQ(hl::PowerRequests().size(), 1u);
  int turns = 0;
  EXPECT_FALSE(platform::RunModalLoop([&] {
    hl::AdvanceClock(100);
    return ++turns > 50;
  })) << "the program ends";
  ASSERT_EQ(hl::PowerRequests().size(), 2u);
  EXPECT_EQ(hl::PowerRequests()[1], platform::PowerAction::ShutDown);
}

}  // namespace
}  // namespace qlm::ui::test
