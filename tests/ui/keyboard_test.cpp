// The real main window driven by the keyboard alone: rows stopped, continued and removed
// with Enter, Space and Delete, a row's menu at the row from the context-menu key and
// Shift+F10, the window's menu from F10, search cards downloaded with Enter, and the
// Downloaded page's rows opened with Enter.
#include <algorithm>
#include <string>
#include <vector>

#include "framework/form_accessibility.h"
#include "main_window_fixture.h"
#include "platform/keys.h"
#include "ui/download_page.h"
#include "ui/add_url_dialog.h"
#include "ui/ask_dialog.h"
#include "ui/choose_quality_dialog.h"
#include "ui/update_dialog.h"
#include "update/update_feed.h"
#include "ui/caught_url_notice.h"
#include "ui/file_page.h"
#include "ui/home_page.h"
#include "ui/search_page.h"
#include "ui/settings_dialog.h"
#include "ui/settings_pages.h"
#include "ui/watch_url_request.h"

namespace qlm::ui::test {
namespace {

namespace k = platform::keys;
using platform::AccRole;

class KeyboardTest : public MainWindowTest {
 protected:
  void Key(int key, platform::KeyModifiers mods = {}) {
    hl::InjectKeyDown(*w, key, mods);
    hl::InjectKeyUp(*w, key, mods);
    hl::RunUntilIdle();
  }
};

TEST_F(KeyboardTest, RowsAreStoppedContinuedAndRemovedWithKeysAndTheirMenuOpensAtTheRow) {
  Start();
  TDownloadManager& m = *main->Manager;
  main->AddDownload(DownloadRequest(Watch("slow01")), true);
  ASSERT_TRUE(WaitFor([&] { return m.JobCount() == 1 && m.GetJob(0)->Status() == jsDownloading; }));
  Key('3', {.ctrl = true});
  skin::TZelkListView& list = *main->FrmDownload->listdownload;
  ASSERT_EQ(main->ZelkToolBar1->Selected(), 2);
  ASSERT_EQ(main->ActiveControl(), &list);  // the page's list has the keyboard
  Key(k::kHome);
  ASSERT_EQ(list.FocusedItem(), list.ItemAt(0));

  // Enter stops the row, Space continues it: what its button does.
  Key(k::kReturn);
  ASSERT_TRUE(WaitFor([&] { return m.GetJob(0)->Status() == jsPaused; }));
  Key(k::kSpace);
  ASSERT_TRUE(WaitFor([&] { return m.GetJob(0)->Status() == jsDownloading; }));
  // A reader's default action on the row is the same as Enter: it stops it.
  fw::FormAccessibility& tree = *main->Accessibility();
  ASSERT_TRUE(tree.DoDefaultAction(tree.IdOf(list, 0)));
  hl::RunUntilIdle();
  ASSERT_TRUE(WaitFor([&] { return m.GetJob(0)->Status() == jsPaused; }));
  Key(k::kSpace);
  ASSERT_TRUE(WaitFor([&] { return m.GetJob(0)->Status() == jsDownloading; }));

  // The context-menu key and Shift+F10 open the row's menu at the row; Esc closes it.
  for (const auto& [key, mods] :
       {std::pair<int, platform::KeyModifiers>{k::kApps, {}},
        std::pair<int, platform::KeyModifiers>{k::kF10, {.shift = true}}}) {
    Key(key, mods);
    skin::TZelkPopupMenu& menu = main->FrmDownload->pmdownload;
    ASSERT_TRUE(menu.Showing()) << key;
    const Rect row = list.ItemAt(0)->ItemRect;
    const Point rowOnScreen = list.ToScreen({row.left, row.top});
    const Rect at = main->ScreenUnits(hl::Windows().back()->Bounds());  // the menu's level
    EXPECT_GE(at.top, rowOnScreen.y) << "the menu opens on the row, not at the pointer";
    EXPECT_LE(at.top, rowOnScreen.y + row.Height());
    platform::TopWindow* focused = hl::FocusedWindow();
    ASSERT_NE(focused, w);  // the menu has the keyboard
    hl::InjectKeyDown(*focused, k::kEscape);
    hl::RunUntilIdle();
    EXPECT_FALSE(menu.Showing());
  }

  // Delete asks first (the row's cross does the same); Yes removes the row.
  answers = {fw::mrYes};
  const std::size_t asked = boxes.size();
  Key(k::kDelete);
  ASSERT_TRUE(WaitFor([&] { return m.JobCount() == 0; }));
  EXPECT_EQ(list.ItemCount(), 0);
  ASSERT_EQ(boxes.size(), asked + 1);
  EXPECT_EQ(boxes.back(), skin::BoxKind::Question);
}

TEST_F(KeyboardTest, EnterOnAFailedRowTriesAgain) {
  Start();
  TDownloadManager& m = *main->Manager;
  main->AddDownload(DownloadRequest(Watch("missing1")), true);  // the service has no such video
  ASSERT_TRUE(WaitFor([&] { return m.JobCount() == 1 && m.GetJob(0)->Status() == jsFailed; }));
  const auto asked = [&] {
    std::size_t n = 0;
    for (const auto& r : service->Log()) n += r.path.find("missing1") != std::string::npos;
    return n;
  };
  const std::size_t before = asked();
  Key('3', {.ctrl = true});
  Key(k::kHome);
  Key(k::kReturn);  // the row's button: Try Again
  ASSERT_TRUE(WaitFor([&] { return asked() > before && m.GetJob(0)->Status() == jsFailed; }));
  EXPECT_EQ(m.JobCount(), 1);  // the same row, asked again
}

TEST_F(KeyboardTest, DownloadedRowsReadAsTheirFileAndOpenWithEnter) {
  Start();
  const std::string file = dir.File("videos") + PathSeparator() + "A Finished One.mp4";
  ASSERT_TRUE(CreateFolders(dir.File("videos")));
  ASSERT_TRUE(WriteFileAtomic(file, std::string(1000, 'x')));
  main->RecordDownloadedFile(file);
  Key('4', {.ctrl = true});
  skin::TZelkListView& list = *main->FrmFile->listfile;
  ASSERT_EQ(list.ItemCount(), 1);
  ASSERT_EQ(main->ActiveControl(), &list);
  Key(k::kDown);
  fw::FormAccessibility& tree = *main->Accessibility();
  platform::AccNode row;
  ASSERT_TRUE(tree.Describe(tree.IdOf(list, 0), row));
  EXPECT_EQ(row.name, "A Finished One.mp4");
  EXPECT_NE(row.value.find(dir.File("videos")), std::string::npos) << row.value;  // the folder
  const std::size_t opened = hl::ShellOpened().size();
  Key(k::kReturn);
  ASSERT_EQ(hl::ShellOpened().size(), opened + 1);
  EXPECT_EQ(hl::ShellOpened().back().first, file);

  // Delete asks; Enter in the question is its OK (the box left alone): the row goes, the
  // file stays.
  bool asked = false;
  When([&] { return hl::FocusedWindow() && hl::FocusedWindow() != w; },
       [&] {
         platform::TopWindow* question = hl::FocusedWindow();
         asked = true;
         hl::InjectKeyDown(*question, k::kReturn);
         hl::InjectKeyUp(*question, k::kReturn);
         hl::RunUntilIdle();
       });
  Key(k::kDelete);
  EXPECT_TRUE(asked);
  EXPECT_EQ(list.ItemCount(), 0);
  EXPECT_TRUE(FileExists(file));
}

TEST_F(KeyboardTest, F10OpensTheWindowsMenuWithTheKeyboardOnIt) {
  Start();
  Key(k::kF10);
  ASSERT_TRUE(main->pmsys.Showing());
  platform::TopWindow* menu = hl::FocusedWindow();
  ASSERT_NE(menu, w);
  hl::InjectKeyDown(*menu, k::kEscape);
  hl::RunUntilIdle();
  EXPECT_FALSE(main->pmsys.Showing());
  EXPECT_EQ(hl::FocusedWindow(), w);  // the keyboard is back where the menu came from
}

TEST_F(KeyboardTest, AWindowWaitingForItsDialogHandsTheKeyboardToIt) {
  Start();
  platform::TopWindow* dialog = nullptr;
  platform::TopWindow* after = nullptr;
  When([this] { return main->FrmSettings && main->FrmSettings->IsShowing(); },
       [&] {
         dialog = main->FrmSettings->Window();
         w->Activate();  // as a click on the main window's task-bar button would
         hl::RunUntilIdle();
         after = hl::FocusedWindow();
         main->FrmSettings->Close();
       });
  main->OpenSettings(false);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(after, dialog);
}

// Role and name of each stop Tab makes in `form`, round once from where the focus is.
std::vector<std::string> TabStops(fw::Form& form) {
  fw::FormAccessibility& tree = *form.Accessibility();
  std::vector<std::string> stops;
  const auto now = [&] {
    platform::AccNode n;
    return tree.Describe(tree.Focus(), n) ? std::to_string(static_cast<int>(n.role)) + ":" + n.name
                                          : std::string("none");
  };
  const std::string first = now();
  for (int i = 0; i < 40; ++i) {
    hl::InjectKeyDown(*form.Window(), k::kTab);
    hl::RunUntilIdle();
    stops.push_back(now());
    if (stops.back() == first) break;
  }
  return stops;
}

TEST_F(KeyboardTest, TheSettingsTabsAndEachPageGoRoundInReadingOrder) {
  Start();
  std::vector<std::vector<std::string>> rounds;
  platform::AccNode link;
  std::size_t openedBefore = 0, openedAfter = 0;
  When([this] { return main->FrmSettings && main->FrmSettings->IsShowing(); },
       [&] {
         TFrmSettings& d = *main->FrmSettings;
         for (skin::TZelkButton* page : {d.BtnGeneral, d.btnProxy, d.btnabout}) {
           page->SetFocus();
           hl::InjectKeyDown(*d.Window(), k::kReturn);  // the tab pressed from the keyboard
           hl::InjectKeyUp(*d.Window(), k::kReturn);
           hl::RunUntilIdle();
           rounds.push_back(TabStops(d));
         }
         // The About page's site reads as a link, and the reader's action opens it.
         fw::FormAccessibility& tree = *d.Accessibility();
         const std::int32_t site = tree.IdOf(*d.FrmAbout->lblweb);
         tree.Describe(site, link);
         openedBefore = hl::ShellOpened().size();
         tree.DoDefaultAction(site);
         hl::RunUntilIdle();
         openedAfter = hl::ShellOpened().size();
         d.Close();
       });
  main->OpenSettings(false);
  EXPECT_EQ(link.role, AccRole::Link);
  EXPECT_EQ(link.name, "quillmar.example");
  EXPECT_EQ(link.defaultAction, "Click");
  EXPECT_EQ(openedAfter, openedBefore + 1);
  ASSERT_EQ(rounds.size(), 3u);
  const std::string tab = std::to_string(static_cast<int>(AccRole::PageTab)) + ":";
  const std::string button = std::to_string(static_cast<int>(AccRole::PushButton)) + ":";
  for (const auto& round : rounds) {
    // Every round passes the three tabs, OK and Cancel, and comes back where it began.
    for (const std::string& stop :
         {tab + "General", tab + "Proxy", tab + "About", button + "OK", button + "Cancel"})
      EXPECT_NE(std::find(round.begin(), round.end(), stop), round.end()) << stop;
    EXPECT_EQ(std::count(round.begin(), round.end(), std::string("none")), 0);
  }
  // The General page's own controls come between the tabs and OK, the speed limit among them.
  const std::string check = std::to_string(static_cast<int>(AccRole::CheckButton)) + ":";
  EXPECT_NE(std::find(rounds[0].begin(), rounds[0].end(), check + "Limit downloads to"),
            rounds[0].end());
  std::string all;
  for (const std::string& stop : rounds[0]) all += stop + " | ";
  SCOPED_TRACE(all);
  EXPECT_GE(rounds[0].size(), 12u);
}

TEST_F(KeyboardTest, SearchCardsReadAsTheirVideoAndDownloadWithEnter) {
  for (int i = 1; i <= 3; ++i) {
    videoservice::Video v;
    v.id = "keyclip" + std::to_string(i);
    v.title = "Keyboard Clip " + std::to_string(i);
    v.duration = 61 + i;
    v.views = 4000 + i;
    v.seed = static_cast<std::uint32_t>(i * 131);
    service->Videos().Add(v);
  }
  Start();
  // The search box, the word, Enter: the search runs; Ctrl+2 then puts the keyboard on the cards.
  main->EdtSearch->SetFocus();
  for (const char c : std::string("keyboard clip")) hl::InjectChar(*w, static_cast<char32_t>(c));
  hl::InjectChar(*w, U'\r');
  hl::RunUntilIdle();
  ASSERT_TRUE(WaitFor([&] {
    return main->FrmSearch && !main->Searching && main->FrmSearch->listserach->ItemCount() >= 3;
  }));
  Key('2', {.ctrl = true});
  skin::TZelkListView& list = *main->FrmSearch->listserach;
  ASSERT_EQ(main->ActiveControl(), &list);
  Key(k::kHome);
  fw::FormAccessibility& tree = *main->Accessibility();
  platform::AccNode card;
  ASSERT_TRUE(tree.Describe(tree.IdOf(list, 0), card));
  EXPECT_EQ(card.name.rfind("Keyboard Clip", 0), 0u) << card.name;
  EXPECT_NE(card.value.find("00:01:0"), std::string::npos) << card.value;  // its length
  EXPECT_NE(card.value.find("400"), std::string::npos) << card.value;      // its views
  EXPECT_TRUE(card.states & platform::acc::kFocused);
  const int before = main->Manager->JobCount();
  Key(k::kReturn);
  ASSERT_TRUE(WaitFor([&] { return main->Manager->JobCount() == before + 1; }));
}

TEST_F(KeyboardTest, TheCaughtAddressNoticeIsAnAlertAndEscClosesIt) {
  Start();
  hl::AdvanceClock(1100);  // the saved list is back: addresses are caught from now on
  TCaughtUrlNotice& notice = *main->CaughtNotice;
  const std::size_t before = hl::AccessibleEventsOf(*w).size();
  hl::SetForeignClipboardText(Watch("steady01"));
  ASSERT_TRUE(notice.Showing());
  fw::FormAccessibility& tree = *main->Accessibility();
  const std::int32_t id = tree.IdOf(notice);
  platform::AccNode alert;
  ASSERT_TRUE(tree.Describe(id, alert));
  EXPECT_EQ(alert.role, AccRole::Alert);
  EXPECT_EQ(alert.name, notice.lblHead->Caption());
  bool told = false;
  const auto& events = hl::AccessibleEventsOf(*w);
  for (std::size_t i = before; i < events.size(); ++i)
    told = told || (events[i].event == platform::AccEvent::Alert && events[i].id == id);
  EXPECT_TRUE(told);
  Key(k::kEscape);
  EXPECT_FALSE(notice.Showing());
  EXPECT_EQ(main->Manager->JobCount(), 0);  // dismissed, not downloaded
}

TEST_F(KeyboardTest, TheAddUrlDialogGoesRoundItsBoxAndButtonsInReadingOrder) {
  Start();
  std::vector<std::string> round;
  When([this] { return main->FrmAddUrl && main->FrmAddUrl->IsShowing(); },
       [&] {
         round = TabStops(*main->FrmAddUrl);
         main->FrmAddUrl->Close();
       });
  main->AddUrlAction();
  const std::string text = std::to_string(static_cast<int>(AccRole::EditableText)) + ":";
  const std::string button = std::to_string(static_cast<int>(AccRole::PushButton)) + ":";
  ASSERT_EQ(round.size(), 4u);
  EXPECT_EQ(round[0], button + main->FrmAddUrl->BtnDownload->ShownCaption());
  EXPECT_EQ(round[1], button + main->FrmAddUrl->BtnChoose->ShownCaption());
  EXPECT_EQ(round[2], button + main->FrmAddUrl->btnCancel->ShownCaption());
  EXPECT_EQ(round[3], text + main->FrmAddUrl->lblUrl->ShownCaption());  // back at the address
}

TEST_F(KeyboardTest, ReadersHearCheckedAndUnavailableChangeWithSpace) {
  Start();
  platform::AccNode boxBefore, editBefore, boxAfter, editAfter;
  bool checkedEvent = false;
  When([this] { return main->FrmSettings && main->FrmSettings->IsShowing(); },
       [&] {
         TFrmSettings& d = *main->FrmSettings;
         TFrmGeneral& general = *d.FrmGeneral;
         fw::FormAccessibility& tree = *d.Accessibility();
         const std::int32_t box = tree.IdOf(*general.chklimit);
         const std::int32_t edit = tree.IdOf(*general.edtlimit);
         tree.Describe(box, boxBefore);
         tree.Describe(edit, editBefore);
         const std::size_t before = hl::AccessibleEventsOf(*d.Window()).size();
         general.chklimit->SetFocus();
         hl::InjectKeyDown(*d.Window(), k::kSpace);
         hl::InjectKeyUp(*d.Window(), k::kSpace);
         hl::RunUntilIdle();
         tree.Describe(box, boxAfter);
         tree.Describe(edit, editAfter);
         const auto& events = hl::AccessibleEventsOf(*d.Window());
         for (std::size_t i = before; i < events.size(); ++i)
           checkedEvent = checkedEvent || (events[i].event == platform::AccEvent::StateChange &&
                                           events[i].id == box);
         d.Close();
       });
  main->OpenSettings(false);
  EXPECT_EQ(boxBefore.role, AccRole::CheckButton);
  EXPECT_FALSE(boxBefore.states & platform::acc::kChecked);
  EXPECT_TRUE(editBefore.states & platform::acc::kUnavailable);  // the limit's box is off
  EXPECT_TRUE(boxAfter.states & platform::acc::kChecked);
  EXPECT_FALSE(editAfter.states & platform::acc::kUnavailable);
  EXPECT_TRUE(checkedEvent);
  EXPECT_EQ(editAfter.name, boxAfter.name);  // the box in front of it names the number's box
}

TEST_F(KeyboardTest, TypingGoesToTheRowWhoseNameStartsWithIt) {
  Start();
  ASSERT_TRUE(CreateFolders(dir.File("videos")));
  for (const char* name : {"Alpha.mp4", "Beta.mp4", "Bravo.mp4", "Charlie.mp4"}) {
    const std::string file = dir.File("videos") + PathSeparator() + name;
    ASSERT_TRUE(WriteFileAtomic(file, "x"));
    main->RecordDownloadedFile(file);
  }
  Key('4', {.ctrl = true});
  skin::TZelkListView& list = *main->FrmFile->listfile;
  ASSERT_EQ(list.ItemCount(), 4);
  const auto focused = [&] { return list.IndexOf(list.FocusedItem()); };
  const auto type = [&](const std::string& text) {
    for (const char c : text) hl::InjectChar(*w, static_cast<char32_t>(c));
    hl::RunUntilIdle();
  };
  type("b");
  EXPECT_EQ(focused(), 1);  // Beta
  type("b");
  EXPECT_EQ(focused(), 2);  // the same letter again: Bravo
  hl::AdvanceClock(1500);   // a pause starts a new word
  type("CH");
  EXPECT_EQ(focused(), 3);  // Charlie, whatever the case
  hl::AdvanceClock(1500);
  type("br");
  EXPECT_EQ(focused(), 2);  // "br": Bravo, not Beta
  EXPECT_TRUE(list.ItemAt(2)->Selected());
  hl::AdvanceClock(1500);
  type("z");
  EXPECT_EQ(focused(), 2);  // nothing starts so: the row stays
}

TEST_F(KeyboardTest, AltAndTheUnderlinedLetterReachTheMainWindowsAndTheDialogsControls) {
  Start();
  // Held Alt underlines one letter of "Add URL"; letting go takes the line away.
  const Rect add = main->btnaddrul->SurfaceRect();
  const auto pixels = [&] {
    hl::RunUntilIdle();
    std::vector<std::uint32_t> out;
    const hl::PresentedPicture& pic = hl::Picture(*w);
    for (int y = add.top; y < add.bottom; ++y)
      for (int x = add.left; x < add.right; ++x) out.push_back(pic.At(x, y));
    return out;
  };
  // (Alt also shows the focus mark, as any key does: it is shown beforehand, elsewhere.)
  main->FrmHome->edturl->SetFocus();
  main->SetKeyboardCues(true);
  const std::vector<std::uint32_t> plain = pixels();
  hl::InjectKeyDown(*w, k::kMenu, {.alt = true});
  const std::vector<std::uint32_t> held = pixels();
  Save("access_keys_main.png");
  int top = 1 << 20, bottom = -1, left = 1 << 20, right = -1;
  for (std::size_t i = 0; i < plain.size(); ++i)
    if (plain[i] != held[i]) {
      const int x = static_cast<int>(i) % add.Width(), y = static_cast<int>(i) / add.Width();
      top = std::min(top, y), bottom = std::max(bottom, y);
      left = std::min(left, x), right = std::max(right, x);
    }
  ASSERT_GE(bottom, 0) << "nothing is underlined while Alt is held";
  EXPECT_LE(bottom - top, 1);  // a line, not a redrawn caption
  EXPECT_GE(right - left, 4);  // as wide as one letter
  EXPECT_LE(right - left, 12);
  EXPECT_GT(top, add.Height() / 2);  // under the text
  hl::InjectKeyUp(*w, k::kMenu);
  EXPECT_EQ(pixels(), plain);

  // Readers hear the keys: the button's own, and a box's from the label that names it.
  fw::FormAccessibility& tree = *main->Accessibility();
  platform::AccNode node;
  ASSERT_TRUE(tree.Describe(tree.IdOf(*main->btnaddrul), node));
  EXPECT_EQ(node.name, "Add URL");
  EXPECT_EQ(node.keyboardShortcut, "Alt+U");
  ASSERT_TRUE(tree.Describe(tree.IdOf(*main->FrmHome->edturl), node));
  EXPECT_EQ(node.name, "Enter a YouTube video address");
  EXPECT_EQ(node.keyboardShortcut, "Alt+A");

  // A label's letter focuses its box.
  Key('V', {.alt = true});
  EXPECT_EQ(main->ActiveControl(), main->FrmHome->edtkey);
  Key('A', {.alt = true});
  EXPECT_EQ(main->ActiveControl(), main->FrmHome->edturl);

  // A button's letter presses it: Add URL opens, and in it the keys reach its controls.
  std::vector<const fw::Control*> reached;
  When([this] { return main->FrmAddUrl && main->FrmAddUrl->IsShowing(); },
       [&] {
         TFrmAddUrl& d = *main->FrmAddUrl;
         d.btnCancel->SetFocus();
         hl::InjectKeyDown(*d.Window(), 'U', {.alt = true});
         reached.push_back(d.ActiveControl());
         d.Close();
       });
  Key('U', {.alt = true});
  ASSERT_EQ(reached.size(), 1u);
  EXPECT_EQ(reached[0], main->FrmAddUrl->edtUrl);

  // The settings: a page by its letter, a check box toggled, a radio button chosen, the box
  // a label names focused once its check box made it usable.
  bool proxyShown = false, proxyOn = false, generalShown = false, askChosen = false;
  bool newVersionToggled = false, serverFocused = false, languageFocused = false;
  bool siteOpened = false;
  When([this] { return main->FrmSettings && main->FrmSettings->IsShowing(); },
       [&] {
         TFrmSettings& d = *main->FrmSettings;
         platform::TopWindow& dw = *d.Window();
         const auto alt = [&](char letter) {
           hl::InjectKeyDown(dw, letter, {.alt = true});
           hl::RunUntilIdle();
         };
         alt('P');
         proxyShown = d.Frmproxy->Showing();
         alt('U');
         proxyOn = d.Frmproxy->chkproxy->Checked();
         alt('S');
         serverFocused = d.ActiveControl() == d.Frmproxy->edtserver;
         alt('G');
         generalShown = d.FrmGeneral->Showing();
         const bool before = d.FrmGeneral->chknewver->Checked();
         alt('N');
         newVersionToggled = d.FrmGeneral->chknewver->Checked() != before;
         alt('A');
         askChosen = d.FrmGeneral->cbask->Checked();
         alt('L');
         languageFocused = d.ActiveControl() == d.FrmGeneral->cbblang;
         // A label's letter opens the link it names (a link takes no focus).
         alt('B');
         const std::size_t opened = hl::ShellOpened().size();
         alt('S');
         siteOpened = d.FrmAbout->Showing() && hl::ShellOpened().size() == opened + 1;
         hl::InjectKeyDown(dw, k::kMenu, {.alt = true});
         hl::RunUntilIdle();
         d.ZelkForm1->FlushFrame();
         EXPECT_TRUE(gfx::SavePng(d.Surface(),
                                  qlm::test::BuildPath("test-results/access_keys_settings.png")));
         hl::InjectKeyUp(dw, k::kMenu);
         d.Close();
       });
  main->OpenSettings(false);
  EXPECT_TRUE(proxyShown);
  EXPECT_TRUE(proxyOn);
  EXPECT_TRUE(serverFocused);
  EXPECT_TRUE(generalShown);
  EXPECT_TRUE(newVersionToggled);
  EXPECT_TRUE(askChosen);
  EXPECT_TRUE(languageFocused);
  EXPECT_TRUE(siteOpened);

  // In a menu the marked letter chooses its entry: F10, then "a" for About.
  bool aboutShown = false;
  When([this] { return main->FrmSettings && main->FrmSettings->IsShowing(); },
       [&] {
         aboutShown = main->FrmSettings->FrmAbout && main->FrmSettings->FrmAbout->Showing();
         main->FrmSettings->Close();
       });
  Key(k::kF10);
  ASSERT_TRUE(main->pmsys.Showing());
  platform::TopWindow* menu = hl::FocusedWindow();
  ASSERT_NE(menu, w);
  hl::InjectChar(*menu, U'a');
  hl::RunUntilIdle();
  EXPECT_TRUE(aboutShown);
}

TEST_F(KeyboardTest, TheSmallDialogsGoRoundInReadingOrder) {
  Start();
  const std::string button = std::to_string(static_cast<int>(AccRole::PushButton)) + ":";
  const std::string check = std::to_string(static_cast<int>(AccRole::CheckButton)) + ":";
  const std::string radio = std::to_string(static_cast<int>(AccRole::RadioButton)) + ":";
  const std::string text = std::to_string(static_cast<int>(AccRole::EditableText)) + ":";
  {
    bool confirmed = false, deleteFiles = false;
    TFrmAsk ask(main.get(), confirmed, deleteFiles);
    ask.Show();
    hl::RunUntilIdle();
    // From the check box (the first focus) on to OK and Cancel, and back.
    EXPECT_EQ(TabStops(ask), (std::vector<std::string>{button + "Ok", button + "Cancel",
                                                       check + "Delete Video File"}));
  }
  {
    update::UpdateFeed feed;
    feed.note = "Faster.";
    TFrmUpdate update(main.get(), feed);
    update.Show();
    hl::RunUntilIdle();
    // Install, Later, Skip: left to right.
    EXPECT_EQ(TabStops(update),
              (std::vector<std::string>{button + "Later", button + "Skip this version",
                                        button + "Install"}));
  }
  std::vector<std::string> choose;
  When([this] { return main->FrmChoose && main->FrmChoose->IsShowing(); },
       [&] {
         choose = TabStops(*main->FrmChoose);
         main->FrmChoose->Close();
       });
  TJobInfo info = DownloadRequest(Watch("plain01"));
  info.AskQuality = true;
  main->AddDownload(info, true);
  ASSERT_TRUE(WaitFor([&] { return !choose.empty(); }));
  // The streams top to bottom, the name, the folder and its button, the check box, then the
  // dialog's buttons; back to the chosen stream.
  EXPECT_EQ(choose,
            (std::vector<std::string>{
                radio + "MP4 640\xC3\x97"
                        "360p",
                radio + "WebM 640\xC3\x97"
                        "360p",
                text + "File name:", text + "Folder:", button + "Choose the folder",
                check + "Use this quality from now on", button + "Download", button + "Cancel",
                radio + "MP4 1280\xC3\x97"
                        "720p HD"}));
}

}  // namespace
}  // namespace qlm::ui::test
