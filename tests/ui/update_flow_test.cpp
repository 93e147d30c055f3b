// "Check for new version" in the real main window on the headless loop, against the local
// service playing the update site (http://updates.test/ through it as the proxy) with feeds
// signed at build time: every answer, Install up to the installer's start, a file that is not
// the named one, and the check at start.
#include "main_window_fixture.h"
#include "platform/file_system.h"
#include "ui/update_dialog.h"
#include "update/update_check.h"
#include "update/update_feed.h"

namespace qlm::ui::test {
namespace {

std::string Fixture(const std::string& name) {
  return ReadFileBytes(qlm::test::BuildPath("tests/update/fixtures/" + name), 16 << 20)
      .value_or("");
}

class UpdateFlowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // A default for the tests: installed for all users and willing to start programs. A test that
    // needs something else overrides it before StartWith.
    hl::SetInstallation(platform::Installation::PerMachine);
    hl::SetStartAnswer(true);
    // The list of started programs is not emptied between tests, so they compare with this count
    // instead of with zero.
    startedBefore = hl::Started().size();
  }
  void TearDown() override {
    // The installation kind is held outside the fixture and would otherwise carry over into tests
    // that expect none.
    hl::SetInstallation(platform::Installation::None);
    MainWindowTest::TearDown();
  }
  void Publish(const std::string& feed, const std::string& signature) {
    // Feed and signature are named separately so that a test can serve a pair that does not belong
    // together. The installer's bytes are the same for all feeds.
    service->SetFixedAnswer("/feed.txt", "text/plain", Fixture(feed));
    service->SetFixedAnswer("/feed.txt.sig", "application/octet-stream", Fixture(signature));
    service->SetFixedAnswer("/files/setup.exe", "application/octet-stream", Fixture("payload.bin"));
  }
  // The window with the feed at updates.test, reached through the service as the proxy.
  void StartWith(const std::string& updateLines = "", const std::string& settingsLines = "") {
    // The position of the two arguments decides their section: updateLines comes last and so falls
    // under [Update], while settingsLines stands ahead of the first header here to keep its keys
    // out of [ProxySettings].
    Start(settingsLines + "[ProxySettings]\r\nProxyMode=1\r\nHost=127.0.0.1\r\nPort=" +
          std::to_string(service->Port()) +
          "\r\n[Update]\r\nFeedURL=http://updates.test/feed.txt\r\n" + updateLines);
    // Pins the running version, so that 9.0.0 counts as newer whatever the build's own version is.
    // It is set before the clock is moved on, hence before the check at start compares anything.
    main->Updates->running = *update::ParseVersion("1.0.0");
  }
  int FeedRequests() const {
    int n = 0;
    // Adds one for each match. The signature has a path of its own, so one check counts once.
    for (const auto& r : service->Log()) n += r.path == "/feed.txt";
    return n;
  }
  void CheckFromMenu() { main->Updates->CheckFromMenu(); }
  // The saved file is named after the version in the feed, not after setup.exe, the name it is
  // served under.
  std::string InstallerPath() const { return DataFolder() + "Update/Quillmar-Setup-9.0.0.exe"; }
  std::size_t startedBefore = 0;

  // The update dialog is on the screen with its picture composed.
  bool DialogDrawn() const {
    // A visible window may still have no picture; the width test holds back callers that save the
    // surface until there is one.
    TFrmUpdate* d = main->Updates->Dialog();
    return d && d->Window() && d->Window()->Visible() && d->Surface().Width() > 0;
  }

  // The menu's check, Install in the dialog, and the dialog's last word once the file's fate
  // is known (then Later closes it).
  std::string InstallAndReadStatus() {
    // Empty means that no result has been read yet; the wait at the end relies on this.
    std::string status;
    // Two stages: the outer reaction presses Install as soon as the dialog exists, and then
    // registers the inner one, which waits for the result of that press.
    When([&] { return main->Updates->Dialog() != nullptr; },
         [&] {
           TFrmUpdate& d = *main->Updates->Dialog();
           d.btninstall->OnClick(*d.btninstall);
           When(
               [&] {
                 // A caption with a percent sign is progress, as in a running download, and not
                 // the final word. Without this test the helper could return such an intermediate
                 // text.
                 return !main->Updates->Busy() && !d.lblstatus->Caption().empty() &&
                        d.lblstatus->Caption().find('%') == std::string::npos;
               },
               [&] {
                 // The caption is copied before Later is pressed, because the dialog may be gone
                 // afterwards.
                 status = d.lblstatus->Caption();
                 d.btnlater->OnClick(*d.btnlater);
               });
         });
    CheckFromMenu();
    EXPECT_TRUE(WaitFor([&] { return !status.empty(); }));
    return status;
  }
};

TEST_F(UpdateFlowTest, TheMenuAlwaysAnswersInABox) {
  struct Case {
    const char* feed;
    const char* signature;
    skin::BoxKind kind;
    const char* text;
  } cases[] = {
      {"older.txt", "older.txt.sig", skin::BoxKind::Information,
       "You have the newest version (1.0.0)."},
      {"newer.txt", "newer.txt.other-sig", skin::BoxKind::Error,
       "The update could not be verified."},
      {"newer.txt", "older.txt.sig", skin::BoxKind::Error, "The update could not be verified."},
  };
  StartWith();
  for (const auto& c : cases) {
    Publish(c.feed, c.signature);
    const std::size_t shown = boxes.size();
    CheckFromMenu();
    ASSERT_TRUE(WaitFor([&] { return boxes.size() > shown; })) << c.feed;
    EXPECT_EQ(boxes.back(), c.kind) << c.feed;
    EXPECT_EQ(main->msgbx1.Text(), c.text) << c.feed;
  }
  main->Config.UpdateFeedUrl = "http://updates.test/none.txt";  // not there: 404
  const std::size_t shown = boxes.size();
  CheckFromMenu();
  ASSERT_TRUE(WaitFor([&] { return boxes.size() > shown; }));
  EXPECT_EQ(boxes.back(), skin::BoxKind::Error);
  // The program's words and the number; nothing of the server's own text.
  EXPECT_EQ(main->msgbx1.Text(), "The update could not be checked: the update server answered 404");
  EXPECT_EQ(hl::Started().size(), startedBefore) << "nothing was run";
}

TEST_F(UpdateFlowTest, InstallFetchesProvesAndStartsTheInstallerThenTheWindowCloses) {
  StartWith();
  Publish("newer.txt", "newer.txt.sig");
  bool sawDialog = false;
  When([&] { return DialogDrawn(); },
       [&] {
         TFrmUpdate& d = *main->Updates->Dialog();
         sawDialog = true;
         EXPECT_EQ(d.lblhead->Caption(), "Quillmar 9.0.0 is available.");
         EXPECT_EQ(d.mmonote->Text(), "Faster downloads.\nFixes.");
         hl::RunUntilIdle();
         EXPECT_TRUE(CreateFolders(qlm::test::BuildPath("test-results")));
         EXPECT_TRUE(
             gfx::SavePng(d.Surface(), qlm::test::BuildPath("test-results/update_dialog.png")));
         d.btninstall->OnClick(*d.btninstall);
       });
  CheckFromMenu();
  ASSERT_TRUE(WaitFor([&] { return hl::Started().size() > startedBefore; }));
  EXPECT_TRUE(sawDialog);
  const hl::StartedProgram& run = hl::Started().back();
  EXPECT_EQ(run.program, InstallerPath());
  EXPECT_EQ(run.parameters.rfind("/S /UPDATE /D=", 0), 0u) << run.parameters;
  EXPECT_TRUE(run.elevated) << "installed for every user: the elevation prompt";
  EXPECT_TRUE(ReadFileBytes(InstallerPath(), 16 << 20) == Fixture("payload.bin"))
      << "the file proven";
  // The window closes the normal way and the program ends (its loop is asked to quit).
  int turns = 0;
  EXPECT_FALSE(platform::RunModalLoop([&] { return ++turns > 200; }));
  EXPECT_FALSE(main->Window()->Visible());
}

// Installed for this user: the installer runs as the user (no elevation prompt). An installer
// the system refuses to start says so, and the program runs on.
TEST_F(UpdateFlowTest, PerUserRunsWithoutElevationAndARefusedStartIsSaid) {
  hl::SetInstallation(platform::Installation::PerUser);
  hl::SetStartAnswer(false);
  StartWith();
  Publish("newer.txt", "newer.txt.sig");
  EXPECT_EQ(InstallAndReadStatus(), "The installer could not be started.");
  // A refused start is recorded as well, so this proves that an attempt was made and lets the next
  // line look at its elevation.
  ASSERT_GT(hl::Started().size(), startedBefore);
  EXPECT_FALSE(hl::Started().back().elevated);
  EXPECT_TRUE(main->Window()->Visible());
}

TEST_F(UpdateFlowTest, AFileThatIsNotTheNamedOneIsNeverRunAndIsGone) {
  StartWith();
  // This feed comes with its own signature, so the check gets as far as the dialog and Install; it
  // is the downloaded file that fails. The user reads the same sentence as for a bad signature.
  Publish("badhash.txt", "badhash.txt.sig");
  EXPECT_EQ(InstallAndReadStatus(), "The update could not be verified.");
  EXPECT_EQ(hl::Started().size(), startedBefore);
  EXPECT_FALSE(platform::FileExists(InstallerPath()));
  // The partial download has its own name and must be gone too, not just the finished file.
  EXPECT_FALSE(platform::FileExists(InstallerPath() + ".part"));
}

TEST_F(UpdateFlowTest, TheCheckAtStartOffersOnlyWhatIsNewAndNotSkipped) {
  // asks tells whether the feed is fetched, offers whether the notice appears. A skipped version
  // is still fetched, as its number is known from the feed alone. A last check 3600 seconds ago or
  // CheckUpdate=0 stops the fetch itself.
  struct Case {
    std::string settings;
    std::string updateLines;
    bool asks;
    bool offers;
  } cases[] = {
      {"", "", true, true},
      {"", "SkipVersion=9.0.0\r\n", true, false},
      {"", "LastCheck=" + std::to_string(std::time(nullptr) - 3600) + "\r\n", false, false},
      {"CheckUpdate=0\r\n", "", false, false},
  };
  for (const auto& c : cases) {
    if (main) {
      // The framework lets go of the old window before it is destroyed, so it is not left with a
      // pointer to a dead form when the next one starts.
      fw::SetMainForm(nullptr);
      main.reset();
    }
    service->ClearLog();
    Publish("newer.txt", "newer.txt.sig");
    StartWith(c.updateLines, c.settings);
    // Moves the clock past the delay of the check at start, so the test need not wait for it in
    // real time.
    hl::AdvanceClock(6000);
    hl::RunUntilIdle();
    if (c.asks) {
      // Not being busy is also true before the check has begun, so the wait asks for a logged
      // request as well.
      ASSERT_TRUE(WaitFor([&] { return FeedRequests() > 0 && !main->Updates->Busy(); }));
      hl::RunUntilIdle();
    }
    EXPECT_EQ(FeedRequests() > 0, c.asks) << c.settings << c.updateLines;
    EXPECT_EQ(main->UpdateNotice->Visible(), c.offers) << c.settings << c.updateLines;
    if (c.offers) {
      EXPECT_EQ(main->UpdateNotice->lblHead->Caption(), "Quillmar 9.0.0 is available.");
      Save("update_notice.png");
      // The time of the check is saved, which is what holds back the next start. A minute of slack
      // covers the time the test takes.
      EXPECT_GE(main->Config.UpdateLastCheck, std::time(nullptr) - 60);
    }
  }
}

TEST_F(UpdateFlowTest, AStartCheckWithoutAVerdictIsTriedAgainAndTheMenuGetsItsAnswer) {
  // The feed is not there (404): no verdict, so the next start checks again.
  StartWith();
  hl::AdvanceClock(6000);
  hl::RunUntilIdle();
  ASSERT_TRUE(WaitFor([&] { return FeedRequests() > 0 && !main->Updates->Busy(); }));
  hl::RunUntilIdle();
  EXPECT_EQ(main->Config.UpdateLastCheck, 0);
  EXPECT_TRUE(boxes.empty());  // at start, only an offer says a word
  // A slow feed at start, and the menu's check meanwhile: the menu's box comes when the
  // check under way ends (its signature address names no signature: not verified).
  fw::SetMainForm(nullptr);
  main.reset();
  Publish("newer.txt", "newer.txt.sig");
  StartWith("LastCheck=0\r\n");
  main->Config.UpdateFeedUrl = "http://updates.test/feed.txt?qlm_delay=1500";
  hl::AdvanceClock(6000);
  hl::RunUntilIdle();
  ASSERT_TRUE(main->Updates->Busy());
  answers = {0};  // the user leaves the "Checking…" box alone: the answer ends it
  CheckFromMenu();
  ASSERT_TRUE(WaitFor([&] { return boxes.size() == 2; }));
  EXPECT_EQ(boxTexts, (std::vector<std::string>{"Checking for a new version\u2026",
                                                "The update could not be verified."}));
  EXPECT_EQ(boxes, (std::vector<skin::BoxKind>{skin::BoxKind::Information, skin::BoxKind::Error}));

  // Its OK pressed before the answer: the answer comes on its own; a second ask waits too.
  fw::SetMainForm(nullptr);
  main.reset();
  boxes.clear();
  boxTexts.clear();
  StartWith("LastCheck=0\r\n");
  main->Config.UpdateFeedUrl = "http://updates.test/feed.txt?qlm_delay=1500";
  hl::AdvanceClock(6000);
  hl::RunUntilIdle();
  ASSERT_TRUE(main->Updates->Busy());
  CheckFromMenu();
  CheckFromMenu();
  ASSERT_TRUE(WaitFor([&] { return boxes.size() == 3; }));
  EXPECT_EQ(boxTexts.back(), "The update could not be verified.");
  EXPECT_EQ(boxTexts.front(), "Checking for a new version\u2026");
}

// Pictures of every box, the dialog and the notice in English and German (test-results/).
TEST_F(UpdateFlowTest, EveryAnswerIsDrawnInBothLanguages) {
  StartWith();
  ASSERT_TRUE(CreateFolders(qlm::test::BuildPath("test-results")));
  for (const std::string language : {"English", "German"}) {
    main->SwitchLanguage(language);
    const std::pair<const char*, const char*> boxFeeds[] = {
        {"older.txt", "older.txt.sig"}, {"newer.txt", "older.txt.sig"}, {"none", ""}};
    for (const auto& [feed, signature] : boxFeeds) {
      if (std::string(feed) == "none")
        main->Config.UpdateFeedUrl = "http://updates.test/none.txt";
      else
        Publish(feed, signature);
      // Also numbers the pictures: with three boxes per language the counts 0, 1, 2 and 3, 4, 5
      // both give 0, 1, 2 after the remainder, so the two languages get matching file names.
      const std::size_t shown = boxes.size();
      CheckFromMenu();
      ASSERT_TRUE(WaitFor([&] { return boxes.size() > shown; }));
      EXPECT_TRUE(
          gfx::SavePng(main->msgbx1.BoxPicture(),
                       qlm::test::BuildPath("test-results/update_box_" + std::to_string(shown % 3) +
                                            "_" + language + ".png")));
      // Undoes the address of the missing feed; otherwise the dialog below and the next language
      // would get the 404 again.
      main->Config.UpdateFeedUrl = "http://updates.test/feed.txt";
    }
    Publish("newer.txt", "newer.txt.sig");
    std::string head;
    When([&] { return DialogDrawn(); },
         [&] {
           TFrmUpdate& d = *main->Updates->Dialog();
           hl::RunUntilIdle();
           head = d.lblhead->Caption();
           EXPECT_TRUE(gfx::SavePng(
               d.Surface(),
               qlm::test::BuildPath("test-results/update_dialog_" + language + ".png")));
           EXPECT_TRUE(CaptionsThatDoNotFit(*d.ZelkForm1).empty()) << language;
           d.btnlater->OnClick(*d.btnlater);
         });
    CheckFromMenu();
    // The head is filled in by the reaction above, so a non-empty text means that the dialog was
    // drawn and dismissed.
    ASSERT_TRUE(WaitFor([&] { return !head.empty(); }));
    EXPECT_EQ(head, language == "English" ? "Quillmar 9.0.0 is available."
                                          : "Quillmar 9.0.0 ist verfügbar.");
    hl::RunUntilIdle();
    // The menu answers with the dialog, so the notice is given the parsed feed directly to get its
    // picture.
    main->UpdateNotice->Offer(*update::ParseUpdateFeed(Fixture("newer.txt")).feed);
    hl::RunUntilIdle();
    Save("update_notice_" + language + ".png");
    // Takes the notice away so that the next language starts without it.
    main->UpdateNotice->Dismiss();
  }
}

TEST_F(UpdateFlowTest, SkipThisVersionIsRemembered) {
  StartWith();
  Publish("newer.txt", "newer.txt.sig");
  // Pressing Skip stores the offered version in the config, where the check at start looks for it.
  // The wait below is for that value, not for the dialog to close.
  When([&] { return main->Updates->Dialog() != nullptr; },
       [&] { main->Updates->Dialog()->btnskip->OnClick(*main->Updates->Dialog()->btnskip); });
  CheckFromMenu();
  ASSERT_TRUE(WaitFor([&] { return main->Config.UpdateSkipVersion == "9.0.0"; }));
}

TEST_F(UpdateFlowTest, APortableCopyStagesTheZipTheFeedNamesForIt) {
  // Not installed, its settings beside it: Install fetches the portable zip (its own size and
  // hash, not the installer's), proves it and stages it for the next start.
  StartWith();
  hl::SetInstallation(platform::Installation::None);
  const std::string copy = dir.File("portable") + PathSeparator();
  ASSERT_TRUE(CreateFolders(copy));
  main->Config.AppPath = main->Config.DataPath = copy;
  Publish("newer.txt", "newer.txt.sig");
  service->SetFixedAnswer("/files/portable.zip", "application/zip", Fixture("portable.zip"));
  std::string refused;  // the dialog's word when it could not stage the zip
  When([&] { return DialogDrawn(); },
       [&] {
         TFrmUpdate& d = *main->Updates->Dialog();
         d.btninstall->OnClick(*d.btninstall);
         When([&] { return !main->Updates->Busy() && !d.lblstatus->Caption().empty(); },
              [&] {
                refused = d.lblstatus->Caption();
                d.btnlater->OnClick(*d.btnlater);
              });
       });
  CheckFromMenu();
  ASSERT_TRUE(WaitFor([&] { return !boxTexts.empty() || !refused.empty(); }));
  ASSERT_EQ(refused, "") << "the zip was not staged";
  EXPECT_EQ(boxTexts.back(),
            "Quillmar 9.0.0 is ready: it starts the next time you start Quillmar.");
  const std::string staged = copy + "Update" + PathSeparator() + "staged" + PathSeparator();
  EXPECT_TRUE(platform::FileExists(staged + "ready"));
  EXPECT_EQ(ReadFileBytes(staged + "Glimtip.exe", 100).value_or(""), "new glimtip");
  EXPECT_EQ(hl::Started().size(), startedBefore) << "nothing is run now";
}

TEST_F(UpdateFlowTest, ALongNoteScrollsAndIsNeverCut) {
  StartWith();
  update::UpdateFeed feed;
  feed.version = *update::ParseVersion("9.0.0");
  for (int i = 1; i <= 12; ++i)
    feed.note += (i > 1 ? "\n" : "") + std::string("Change number ") + std::to_string(i) + ".";
  bool seen = false;
  When([&] { return DialogDrawn(); },
       [&] {
         TFrmUpdate& d = *main->Updates->Dialog();
         hl::RunUntilIdle();
         skin::TZelkMemo& memo = *d.mmonote;
         EXPECT_EQ(memo.Text(), feed.note);
         ASSERT_GT(static_cast<int>(memo.Lines().size()), memo.VisibleLines());
         EXPECT_TRUE(memo.ScrollBar().Visible()) << "a note longer than its place shows its bar";
         EXPECT_TRUE(memo.TabStop) << "and the keyboard can reach it to scroll";
         EXPECT_TRUE(
             gfx::SavePng(d.Surface(), qlm::test::BuildPath("test-results/update_long_note.png")));
         memo.MouseWheel(-120 * 20, {}, {10, 10});
         EXPECT_EQ(memo.TopLine() + memo.VisibleLines(), static_cast<int>(memo.Lines().size()))
             << "the wheel reaches the last line";
         // A long reason in the status line stays whole.
         d.SetStatus(
             "The update could not be downloaded: The server sent more than the 1234567 bytes "
             "expected.");
         hl::RunUntilIdle();
         EXPECT_TRUE(CaptionsThatDoNotFit(*d.ZelkForm1).empty());
         EXPECT_TRUE(gfx::SavePng(d.Surface(),
                                  qlm::test::BuildPath("test-results/update_long_note_end.png")));
         seen = true;
         d.btnlater->OnClick(*d.btnlater);
       });
  main->Updates->OfferInstall(feed);
  EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace qlm::ui::test
