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
#include "shell/byte_size.h"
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

TEST_F(KeyboardTest, DeleteActsOnTheSelectionAndTheKeyboardStaysOnARow) {
  Start();
  TDownloadManager& m = *main->Manager;
  for (const char* id : {"slow01", "slow02", "missing1", "nostreams1"})
    main->AddDownload(DownloadRequest(Watch(id)), true);
  ASSERT_TRUE(WaitFor([&] { return m.JobCount() == 4; }));
  Key('3', {.ctrl = true});
  skin::TZelkListView& list = *main->FrmDownload->listdownload;
  ASSERT_EQ(main->ActiveControl(), &list);
  skin::TZelkMessageBox& box = main->msgbx1;

  // Three of four selected with Shift+Down: Delete asks about the selection and takes all three.
  Key(k::kHome);
  Key(k::kDown, {.shift = true});
  Key(k::kDown, {.shift = true});
  ASSERT_EQ(list.SelectedCount(), 3);
  const skin::TZelkLvItem* keep = list.ItemAt(3);
  answers = {fw::mrYes};
  Key(k::kDelete);
  ASSERT_TRUE(WaitFor([&] { return m.JobCount() == 1; }));
  EXPECT_EQ(box.Text(), "Do you want to remove the selected downloads?");
  ASSERT_EQ(list.ItemCount(), 1);
  EXPECT_EQ(list.ItemAt(0), keep) << "the row left out of the selection stays";
  // The keyboard is on the row that is left: Delete asks about that one and takes it.
  ASSERT_EQ(list.FocusedItem(), list.ItemAt(0));
  answers = {fw::mrYes};
  Key(k::kDelete);
  ASSERT_TRUE(WaitFor([&] { return m.JobCount() == 0; }));
  EXPECT_EQ(box.Text(), "Do you want to remove this download and its file?");
}

TEST_F(KeyboardTest, CtrlAAndDeleteTwiceTakeEveryRowEachTime) {
  Start();
  TDownloadManager& m = *main->Manager;
  for (const char* id : {"slow01", "slow02"}) main->AddDownload(DownloadRequest(Watch(id)), true);
  ASSERT_TRUE(WaitFor([&] { return m.JobCount() == 2; }));
  Key('3', {.ctrl = true});
  skin::TZelkListView& list = *main->FrmDownload->listdownload;
  Key(k::kHome);
  Key(k::kA, {.ctrl = true});
  answers = {fw::mrNo};  // asked, kept
  Key(k::kDelete);
  EXPECT_EQ(main->msgbx1.Text(), "Do you want to remove the selected downloads?");
  EXPECT_EQ(m.JobCount(), 2);
  for (const char* id : {"missing1", "nostreams1"})
    main->AddDownload(DownloadRequest(Watch(id)), true);
  ASSERT_TRUE(WaitFor([&] { return m.JobCount() == 4; }));
  answers = {fw::mrYes};
  Key(k::kA, {.ctrl = true});
  Key(k::kDelete);
  ASSERT_TRUE(WaitFor([&] { return m.JobCount() == 0; }));
  EXPECT_EQ(list.ItemCount(), 0);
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

// The focus mark's blue in a window's last picture.
int FocusBluePixels(const platform::TopWindow& window) {
  const hl::PresentedPicture& pic = hl::Picture(window);
  int n = 0;
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) n += (pic.At(x, y) & 0xFFFFFF) == 0x0078D7;
  return n;
}

// A dialog opened from the keyboard shows where the keyboard is at once; opened with the
// mouse it does not, until a key moves the focus.
TEST_F(KeyboardTest, ADialogOpenedFromTheKeyboardShowsItsFocusAtOnce) {
  Start();
  bool marked = true, onGeneral = false;
  const auto settingsUp = [this] { return main->FrmSettings && main->FrmSettings->IsShowing(); };
  When(settingsUp, [&] {
    marked = main->FrmSettings->ActiveControl()->FocusMarked();
    main->FrmSettings->Close();
  });
  Click(*main->ZelkForm1->BtnSkin());  // the caption's settings button
  EXPECT_FALSE(marked) << "opened with the mouse";
  When(settingsUp, [&] {
    fw::Control* focus = main->FrmSettings->ActiveControl();
    marked = focus && focus->FocusMarked();
    onGeneral = focus == main->FrmSettings->BtnGeneral;
    main->FrmSettings->Close();
  });
  Key(k::kF10);
  hl::InjectChar(*hl::FocusedWindow(), U's');  // the menu's "Settings..."
  hl::RunUntilIdle();
  EXPECT_TRUE(marked) << "opened from the menu by keys";
  EXPECT_TRUE(onGeneral);
  // Opened on About from the menu: the keyboard is on the About tab.
  bool onAbout = false;
  When(settingsUp, [&] {
    onAbout = main->FrmSettings->ActiveControl() == main->FrmSettings->btnabout;
    main->FrmSettings->Close();
  });
  Key(k::kF10);
  hl::InjectChar(*hl::FocusedWindow(), U'a');
  hl::RunUntilIdle();
  EXPECT_TRUE(onAbout);

  // The Downloaded page's delete question, from Delete on a row.
  const std::string file = dir.File("videos") + PathSeparator() + "Kept.mp4";
  ASSERT_TRUE(CreateFolders(dir.File("videos")));
  ASSERT_TRUE(WriteFileAtomic(file, "x"));
  main->RecordDownloadedFile(file);
  Key('4', {.ctrl = true});
  Key(k::kDown);
  int blue = -1;
  When([&] { return hl::FocusedWindow() && hl::FocusedWindow() != w; },
       [&] {
         platform::TopWindow* question = hl::FocusedWindow();
         blue = FocusBluePixels(*question);
         hl::InjectKeyDown(*question, k::kEscape);
         hl::RunUntilIdle();
       });
  Key(k::kDelete);
  EXPECT_GT(blue, 20) << "the question's focus mark";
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

TEST_F(KeyboardTest, NoWindowOfTheProgramHidesWhileItHasTheFocus) {
  // A focused window that hides hands the focus to whatever window the system picks (another
  // program's, which the foreground may then never leave): the menu, the dialog it opens, a
  // message box and a drop-down list each give the focus back before they hide.
  Start();
  hl::ClearFocusTrail();
  When([this] { return main->FrmSettings && main->FrmSettings->IsShowing(); },
       [&] {
         skin::TZelkComboBox& language = *main->FrmSettings->FrmGeneral->cbblang;
         language.DropDown();
         hl::RunUntilIdle();
         language.CloseUp();
         hl::RunUntilIdle();
         main->FrmSettings->Close();
       });
  Key(k::kF10);
  hl::InjectChar(*hl::FocusedWindow(), U's');  // the menu's "Settings..."
  hl::RunUntilIdle();
  main->ShowMessageBox("A word.", "Information", skin::BoxButtons::Ok, skin::BoxKind::Information);
  Key(k::kF10);
  hl::InjectKeyDown(*hl::FocusedWindow(), k::kEscape);  // the menu closed unused
  hl::RunUntilIdle();
  const std::vector<platform::WindowId> trail = hl::FocusTrail();
  ASSERT_GE(trail.size(), 7u) << "menu, main, settings, list, settings, main, box, main...";
  std::string seen;  // the trail, for the failure's message
  for (const platform::WindowId id : trail)
    seen += (id == w->Id() ? "main" : std::to_string(id)) + " ";
  EXPECT_EQ(std::count(trail.begin(), trail.end(), platform::WindowId{0}), 0)
      << "a moment with none of the program's windows focused: " << seen;
  EXPECT_EQ(hl::FocusedWindow(), w);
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
  std::vector<std::string> generalOrder;
  platform::AccNode link;
  std::size_t openedBefore = 0, openedAfter = 0;
  When([this] { return main->FrmSettings && main->FrmSettings->IsShowing(); },
       [&] {
         TFrmSettings& d = *main->FrmSettings;
         // The General page's controls as they read: each row left to right, the rows top to
         // bottom; of the quality's radio group only its checked item.
         TFrmGeneral& g = *d.FrmGeneral;
         for (const fw::Control* c : std::initializer_list<const fw::Control*>{
                  g.chknewver, g.chknotify, g.chkcatch, g.chkcatchnow, g.cbquality, g.edtPath,
                  g.btnbrowse, g.cbblang, g.cbbconn, g.chktray, g.chklimit}) {
           platform::AccNode n;
           d.Accessibility()->Describe(d.Accessibility()->IdOf(*c), n);
           generalOrder.push_back(std::to_string(static_cast<int>(n.role)) + ":" + n.name);
         }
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
  // The About page's links are stops of their own.
  const std::string linkRole = std::to_string(static_cast<int>(AccRole::Link)) + ":";
  EXPECT_NE(std::find(rounds[2].begin(), rounds[2].end(), linkRole + "quillmar.example"),
            rounds[2].end());
  std::vector<std::string> pageStops;  // the round's stops that are the page's, in its order
  for (const std::string& stop : rounds[0])
    if (std::find(generalOrder.begin(), generalOrder.end(), stop) != generalOrder.end())
      pageStops.push_back(stop);
  EXPECT_EQ(pageStops, generalOrder);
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
  // From no card, the first Right lands on the first card.
  ASSERT_EQ(list.SelectedItem(), nullptr);
  Key(k::kRight);
  EXPECT_EQ(list.IndexOf(list.FocusedItem()), 0);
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

TEST_F(KeyboardTest, TypingOnTheDownloadingPageFindsTheNameTheRowShows) {
  Start();
  TDownloadManager& m = *main->Manager;
  main->AddDownload(DownloadRequest(Watch("slow02")), true);  // "Slow Too"
  TJobInfo renamed = DownloadRequest(Watch("slow01"));        // "Slow", saved as Zulu.mp4
  renamed.FileName = dir.File("videos") + PathSeparator() + "Zulu.mp4";
  main->AddDownload(renamed, true);
  ASSERT_TRUE(WaitFor([&] { return m.JobCount() == 2; }));
  Key('3', {.ctrl = true});
  skin::TZelkListView& list = *main->FrmDownload->listdownload;
  ASSERT_EQ(list.FocusedItem(), nullptr);
  const auto type = [&](char c) {
    hl::InjectChar(*w, static_cast<char32_t>(c));
    hl::RunUntilIdle();
  };
  type('s');
  EXPECT_EQ(list.IndexOf(list.FocusedItem()), 0) << "from no row, the first that fits";
  hl::AdvanceClock(1500);
  type('z');
  EXPECT_EQ(list.IndexOf(list.FocusedItem()), 1) << "the shown name, not the title";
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
  // The streams are one stop (the chosen one), then the name, the folder and its button, the
  // check box and the dialog's buttons; back to the chosen stream.
  ASSERT_FALSE(choose.empty());
  EXPECT_EQ(choose.back().rfind(radio + "MP4 1280\xC3\x97"
                                        "720p HD",
                                0),
            0u)
      << choose.back();
  choose.pop_back();
  EXPECT_EQ(choose,
            (std::vector<std::string>{
                text + "File name:", text + "Folder:", button + "Choose the folder",
                check + "Use this quality from now on", button + "Download", button + "Cancel"}));
}

// A radio group is one Tab stop; the arrows move the check and the focus inside it, round
// from the last to the first, and readers hear each stream with its size.
TEST_F(KeyboardTest, TheArrowsMoveInsideARadioGroup) {
  Start();
  std::vector<std::size_t> selected;
  std::vector<std::string> names, read;
  bool sized = false;
  When([this] { return main->FrmChoose && main->FrmChoose->IsShowing(); },
       [&] {
         TFrmChooseQuality& d = *main->FrmChoose;
         sized = WaitFor([&] {
           return std::none_of(
               d.sizeLabels.begin(), d.sizeLabels.end(),
               [](const skin::TZelkLabel* l) { return l->Caption() == "\xE2\x80\xA6"; });
         });
         fw::FormAccessibility& tree = *d.Accessibility();
         for (const int key : {k::kDown, k::kDown, k::kDown, k::kUp, k::kLeft, k::kRight}) {
           hl::InjectKeyDown(*d.Window(), key);
           hl::RunUntilIdle();
           selected.push_back(d.Selected());
           names.push_back(d.edtname->Text());
           platform::AccNode n;
           tree.Describe(tree.Focus(), n);
           read.push_back(n.name);
           EXPECT_EQ(d.ActiveControl(), d.streamButtons[d.Selected()]);
         }
         d.Close();
       });
  TJobInfo info = DownloadRequest(Watch("plain01"));
  info.AskQuality = true;
  main->AddDownload(info, true);
  ASSERT_TRUE(WaitFor([&] { return !selected.empty(); }));
  EXPECT_TRUE(sized);
  EXPECT_EQ(selected, (std::vector<std::size_t>{1, 2, 0, 2, 1, 2}));
  EXPECT_EQ(names[1], "plain01.flv") << "the name follows the stream the arrow checked";
  EXPECT_EQ(read[0],
            "MP4 640\xC3\x97"
            "360p, " +
                FormatByteSize(200000));

  // The same in the settings: the quality's radios.
  std::vector<bool> ask;
  When([this] { return main->FrmSettings && main->FrmSettings->IsShowing(); },
       [&] {
         TFrmGeneral& g = *main->FrmSettings->FrmGeneral;
         g.cbquality->SetFocus();
         for (const int key : {k::kRight, k::kRight}) {
           hl::InjectKeyDown(*main->FrmSettings->Window(), key);
           hl::RunUntilIdle();
           ask.push_back(g.cbask->Checked());
         }
         main->FrmSettings->Close();
       });
  main->OpenSettings(false);
  EXPECT_EQ(ask, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace qlm::ui::test
