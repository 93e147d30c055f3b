// Watch addresses reaching the real main window from outside: copied in another program,
// dropped on it, given on the command line or handed over by a second start.
#include <gtest/gtest.h>

#include "base/files.h"
#include "platform/clipboard.h"
#include "ui/add_url_dialog.h"
#include "ui/address_intake.h"
#include "ui/caught_url_notice.h"
#include "ui/search_page.h"
#include "ui/watch_url_request.h"
#include "main_window_fixture.h"

namespace qlm::ui::test {
namespace {

class AddressIntakeWindowTest : public MainWindowTest {
 protected:
  // The window as a user meets it: shown, its saved list back.
  void StartReady(const std::string& extra = "") {
    Start(extra);
    hl::AdvanceClock(1100);
  }
  TCaughtUrlNotice& Notice() { return *main->CaughtNotice; }
  // Pixels of the notice's border colour in the presented picture.
  int NoticeBorderPixels() {
    return CountPixels(Notice().SurfaceRect(),
                       [](int r, int g, int b) { return r == 0x9A && g == 0xA5 && b == 0xB1; });
  }
  // The downloads in the list. The tests name videos the service does not have: they fail
  // and stay, where a real one would finish and leave.
  std::vector<std::string> Urls() const {
    std::vector<std::string> out;
    for (int i = 0; i < main->Manager->JobCount(); ++i)
      out.push_back(main->Manager->GetJob(i)->Info().Url);
    return out;
  }
};

TEST_F(AddressIntakeWindowTest, ACopiedAddressIsOfferedAndDownloadsByteForByte) {
  StartReady();
  EXPECT_FALSE(Notice().Showing());
  EXPECT_TRUE(hl::WatchesClipboard(*w));
  hl::SetForeignClipboardText("have a look: " + Watch("steady01") + " !");
  ASSERT_TRUE(Notice().Showing());
  EXPECT_EQ(Notice().lblHead->Caption(), "Video address copied");
  EXPECT_EQ(Notice().btnDownload->Caption(), "Download");
  EXPECT_EQ(main->Manager->JobCount(), 0);  // asked, not started
  // The address first, the title once the service told it.
  ASSERT_TRUE(WaitFor([&] { return Notice().lblWhat->Caption() == "Steady Stream"; }));
  const int border = NoticeBorderPixels();
  EXPECT_GT(border, 2 * (TCaughtUrlNotice::kWidth + TCaughtUrlNotice::kHeight) - 8);
  Save("main_window_caught_notice.png");
  // A page painted beneath it does not paint it away.
  main->ZelkToolBar1->Select(2);
  hl::RunUntilIdle();
  EXPECT_EQ(NoticeBorderPixels(), border);

  Click(*Notice().btnDownload);
  EXPECT_FALSE(Notice().Showing());
  EXPECT_EQ(NoticeBorderPixels(), 0);  // what lay beneath is back
  EXPECT_EQ(Urls(), std::vector<std::string>{Watch("steady01")});
  ASSERT_TRUE(WaitFor([&] { return main->Manager->JobCount() == 0; }));
  ASSERT_EQ(main->DownloadedFiles.size(), 1u);
  EXPECT_EQ(ReadFileBytes(main->DownloadedFiles[0], 1 << 24).value_or(""),
            Expected("steady01", 18, 900000));
  // Copied once more: not asked again.
  hl::SetForeignClipboardText(Watch("steady01"));
  EXPECT_FALSE(Notice().Showing());
  EXPECT_TRUE(boxes.empty());
}

// The offer follows what happens meanwhile: an address downloaded another way leaves it, one
// finished in this run is not offered, and the notice goes by itself a while after.
TEST_F(AddressIntakeWindowTest, TheOfferForgetsWhatIsDownloadedAndGoesAfterAWhile) {
  StartReady();
  main->AddDownload(DownloadRequest(Watch("plain01")), true);
  ASSERT_TRUE(WaitFor([&] { return main->DownloadedFiles.size() == 1; }));
  // Two copied, one of them finished already: only the other is offered.
  hl::SetForeignClipboardText(Watch("plain01") + " " + Watch("nix01") + " " + Watch("nix02"));
  ASSERT_TRUE(Notice().Showing());
  EXPECT_EQ(Notice().Offered(), (std::vector<std::string>{Watch("nix01"), Watch("nix02")}));
  EXPECT_EQ(Notice().btnDownload->Caption(), "Download all (2)");
  // One of them downloaded another way (Add URL, say): the notice forgets it.
  main->AddDownload(DownloadRequest(Watch("nix01")), true);
  EXPECT_EQ(Notice().Offered(), std::vector<std::string>{Watch("nix02")});
  EXPECT_EQ(Notice().btnDownload->Caption(), "Download");
  main->AddDownload(DownloadRequest(Watch("nix02")), true);
  EXPECT_FALSE(Notice().Showing()) << "nothing left to offer";

  // Left alone, it goes; while the keyboard is on it, it waits.
  hl::SetForeignClipboardText(Watch("nix03"));
  ASSERT_TRUE(Notice().Showing());
  Notice().btnDismiss->SetFocus();
  hl::AdvanceClock(TCaughtUrlNotice::kShownMs + 100);
  EXPECT_TRUE(Notice().Showing()) << "not from under the keys";
  main->EdtSearch->SetFocus();
  hl::AdvanceClock(TCaughtUrlNotice::kShownMs);
  EXPECT_FALSE(Notice().Showing());
  EXPECT_TRUE(Notice().Offered().empty());
}

// The keyboard on a search card at the bottom right: the notice moves up, clear of it, and
// comes back down when the keyboard leaves.
TEST_F(AddressIntakeWindowTest, TheNoticeNeverCoversWhereTheKeyboardIs) {
  for (int i = 1; i <= 8; ++i) {
    videoservice::Video v;
    v.id = "cover" + std::to_string(i);
    v.title = "Covered Card " + std::to_string(i);
    v.seed = static_cast<std::uint32_t>(i * 77);
    service->Videos().Add(v);
  }
  StartReady();
  main->StartOrStopSearch("covered card", 1, 20, true);
  ASSERT_TRUE(WaitFor([&] {
    return main->FrmSearch && !main->Searching && main->FrmSearch->listserach->ItemCount() >= 8;
  }));
  hl::SetForeignClipboardText(Watch("nix01"));
  ASSERT_TRUE(Notice().Showing());
  const Rect home = Notice().SurfaceRect();
  skin::TZelkListView& cards = *main->FrmSearch->listserach;
  cards.SetFocus();
  int covered = -1;
  for (int i = 0; i < cards.ItemCount() && covered < 0; ++i) {
    ASSERT_TRUE(cards.SelectItem(i));
    hl::RunUntilIdle();
    if (!platform::Intersect(cards.FocusMarkRect(), home).Empty()) covered = i;
  }
  ASSERT_GE(covered, 0) << "no card lies under the notice's place";
  EXPECT_TRUE(platform::Intersect(cards.FocusMarkRect(), Notice().SurfaceRect()).Empty());
  EXPECT_LT(Notice().SurfaceRect().top, home.top);
  Save("main_window_notice_moved_up.png");
  ASSERT_TRUE(cards.SelectItem(0));
  hl::RunUntilIdle();
  EXPECT_EQ(Notice().SurfaceRect(), home);
}

TEST_F(AddressIntakeWindowTest, SeveralAtOnceDismissOwnCopiesLongTextsAndAMinimisedWindow) {
  StartReady();
  hl::SetForeignClipboardText(Watch("nix01") + "\r\n" + Watch("nix02"));
  ASSERT_TRUE(Notice().Showing());
  EXPECT_EQ(Notice().lblHead->Caption(), "2 video addresses copied");
  EXPECT_EQ(Notice().btnDownload->Caption(), "Download all (2)");
  Click(*Notice().btnDownload);
  EXPECT_EQ(Urls(), (std::vector<std::string>{Watch("nix01"), Watch("nix02")}));

  hl::SetForeignClipboardText(Watch("nix03"));
  ASSERT_TRUE(Notice().Showing());
  Click(*Notice().btnDismiss);
  EXPECT_FALSE(Notice().Showing());
  EXPECT_EQ(main->Manager->JobCount(), 2);

  platform::SetClipboardText(Watch("nix04"));  // the program's own copy
  hl::RunUntilIdle();
  EXPECT_FALSE(Notice().Showing());
  hl::SetForeignClipboardText(std::string(kMaxIntakeBytes, 'x') + " " + Watch("nix05"));
  EXPECT_FALSE(Notice().Showing());
  EXPECT_EQ(hl::TaskbarFlashes(*w), 0);

  // Minimised: the button flashes once and the notice waits in the window.
  w->Minimize();
  hl::SetForeignClipboardText(Watch("nix06"));
  EXPECT_EQ(hl::TaskbarFlashes(*w), 1);
  EXPECT_EQ(Notice().Offered(), std::vector<std::string>{Watch("nix06")});
  w->Restore();
  EXPECT_TRUE(Notice().Showing());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(AddressIntakeWindowTest, TheSettingsTurnTheCatchOffOrDownloadWithoutAsking) {
  StartReady("CatchClipboard=0\r\n");
  hl::SetForeignClipboardText(Watch("nix01"));
  EXPECT_FALSE(Notice().Showing());
  EXPECT_EQ(main->Manager->JobCount(), 0);
  main->Config.CatchClipboard = true;
  main->Config.DownloadCaughtAtOnce = true;
  hl::SetForeignClipboardText(Watch("nix01") + " " + Watch("nix02"));
  EXPECT_FALSE(Notice().Showing());
  EXPECT_EQ(Urls(), (std::vector<std::string>{Watch("nix01"), Watch("nix02")}));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(AddressIntakeWindowTest, DroppedLinksTextsAndShortcutsAreAdded) {
  StartReady();
  // A link from a browser: its address, then its text.
  ASSERT_TRUE(hl::InjectDrop(*w, {{Watch("nix01"), "Tom & Jerry"}, {}}, {300, 200}));
  EXPECT_EQ(Urls(), std::vector<std::string>{Watch("nix01")});
  EXPECT_TRUE(boxes.empty());
  // An Internet shortcut among other files.
  ASSERT_TRUE(WriteFileAtomic(dir.File("clip.URL"),
                              "[InternetShortcut]\r\nURL=" + Watch("nix02") + "\r\n"));
  ASSERT_TRUE(WriteFileAtomic(dir.File("notes.txt"), Watch("nix03")));
  hl::InjectDrop(*w, {{}, {dir.File("notes.txt"), dir.File("clip.URL")}}, {300, 200});
  EXPECT_EQ(Urls(), (std::vector<std::string>{Watch("nix01"), Watch("nix02")}));
  EXPECT_TRUE(boxes.empty());
  // Nothing usable: one "ErrorUrl" box for the whole drop.
  hl::InjectDrop(*w, {{"just words", "https://example.test/"}, {dir.File("notes.txt")}}, {1, 1});
  EXPECT_EQ(boxes, std::vector<skin::BoxKind>{skin::BoxKind::Error});
  // A link already in the list says so.
  boxes.clear();
  hl::InjectDrop(*w, {{Watch("nix01")}, {}}, {300, 200});
  EXPECT_EQ(boxes, std::vector<skin::BoxKind>{skin::BoxKind::Information});
  EXPECT_EQ(main->Manager->JobCount(), 2);
}

TEST_F(AddressIntakeWindowTest, CommandLineAddressesAndASecondStartsHandOff) {
  startArguments = {Watch("nix01"), "--some-switch", "see " + Watch("nix02") + " too"};
  // With addresses the clipboard is not looked at, even when it holds one.
  platform::SetClipboardText(Watch("nix04"));
  int dialogs = 0;
  When([this] { return main && main->FrmAddUrl && main->FrmAddUrl->IsShowing(); },
       [&] {
         ++dialogs;
         main->FrmAddUrl->Close();
       });
  Start();
  EXPECT_EQ(main->Manager->JobCount(), 0);  // they wait for the saved list
  hl::AdvanceClock(1100);
  EXPECT_EQ(Urls(), (std::vector<std::string>{Watch("nix01"), Watch("nix02")}));
  EXPECT_EQ(dialogs, 0);

  // A second start hands its addresses over; each is tested again here.
  const std::string handed = "junk\n" + Watch("nix03") + "\n" + Watch("nix01") + "\n";
  EXPECT_TRUE(platform::HandDataTo(w->Id(), kAddressHandOffKind, handed, 2000));
  hl::RunUntilIdle();
  EXPECT_EQ(Urls(), (std::vector<std::string>{Watch("nix01"), Watch("nix02"), Watch("nix03")}));
  const std::string tooLong = std::string(kMaxIntakeBytes, 'x') + "\n" + Watch("nix04");
  for (const auto& [kind, data] :
       std::vector<std::pair<std::uint32_t, std::string>>{{1234u, Watch("nix04")},
                                                          {kAddressHandOffKind, "no address"},
                                                          {kAddressHandOffKind, tooLong}})
    EXPECT_FALSE(platform::HandDataTo(w->Id(), kind, data, 2000)) << kind << " " << data.size();
  hl::RunUntilIdle();
  EXPECT_EQ(main->Manager->JobCount(), 3);
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace qlm::ui::test
