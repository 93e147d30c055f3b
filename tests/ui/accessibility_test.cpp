// What screen readers read from the real windows: the trees the windows hand out, their roles,
// names, values and states, their actions, and the events they raise.
#include <cstdio>
#include <string>
#include <vector>

#include "framework/form_accessibility.h"
#include "main_window_fixture.h"
#include "platform/keys.h"
#include "skin/zelk_edit.h"
#include "ui/add_url_dialog.h"
#include "ui/download_page.h"
#include "ui/file_page.h"
#include "ui/choose_quality_dialog.h"
#include "ui/home_page.h"
#include "ui/settings_dialog.h"
#include "ui/watch_url_request.h"

namespace qlm::ui::test {
namespace {

using platform::AccEvent;
using platform::AccNode;
using platform::AccRole;
namespace acc = platform::acc;

struct Found {
  std::int32_t id = -1;
  AccNode node;
  int depth = 0;
};

// Every node of a window's tree, depth first.
std::vector<Found> Walk(platform::AccessibleTree& tree, std::int32_t id = 0, int depth = 0) {
  std::vector<Found> out;
  Found self{id, {}, depth};
  if (!tree.Describe(id, self.node)) return out;
  out.push_back(self);
  for (const std::int32_t child : tree.Children(id)) {
    EXPECT_EQ(tree.Parent(child), id) << "the parent of " << child;
    for (Found& f : Walk(tree, child, depth + 1)) out.push_back(std::move(f));
  }
  return out;
}

std::string Dump(const std::vector<Found>& nodes) {
  std::string text;
  for (const Found& f : nodes)
    text += std::string(static_cast<std::size_t>(f.depth) * 2, ' ') + "#" + std::to_string(f.id) +
            " role " + std::to_string(static_cast<int>(f.node.role)) + " \"" + f.node.name +
            "\" = \"" + f.node.value + "\" states " + std::to_string(f.node.states) + "\n";
  return text;
}

const Found* Find(const std::vector<Found>& nodes, AccRole role, const std::string& name) {
  for (const Found& f : nodes)
    if (f.node.role == role && f.node.name == name) return &f;
  return nullptr;
}

class AccessibilityTest : public MainWindowTest {
 protected:
  platform::AccessibleTree& Tree(const platform::TopWindow& window) {
    platform::AccessibleTree* tree = hl::AccessibleTreeOf(window);
    EXPECT_NE(tree, nullptr);
    return *tree;
  }
};

TEST_F(AccessibilityTest, TheMainWindowReadsAsPageTabsAnAddressBoxAndNamedButtons) {
  Start();
  platform::AccessibleTree& tree = Tree(*w);
  const std::vector<Found> nodes = Walk(tree);
  SCOPED_TRACE(Dump(nodes));
  ASSERT_FALSE(nodes.empty());
  EXPECT_EQ(nodes[0].node.name.rfind("Quillmar", 0), 0u) << nodes[0].node.name;

  // The four pages as tabs of one list, the shown one selected.
  const Found* tabs = nullptr;
  for (const Found& f : nodes)
    if (f.node.role == AccRole::PageTabList) tabs = &f;
  ASSERT_NE(tabs, nullptr);
  const std::vector<std::int32_t> tabIds = tree.Children(tabs->id);
  std::vector<std::string> names;
  int selected = 0;
  for (const std::int32_t id : tabIds) {
    AccNode tab;
    ASSERT_TRUE(tree.Describe(id, tab));
    EXPECT_EQ(tab.role, AccRole::PageTab);
    names.push_back(tab.name);
    if (tab.states & acc::kSelected) ++selected;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Home", "Search", "Downloading", "Downloaded"}));
  EXPECT_EQ(selected, 1);

  // Pressing the Downloaded tab through the reader shows that page, from the loop.
  ASSERT_TRUE(tree.DoDefaultAction(tabIds[3]));
  hl::RunUntilIdle();
  AccNode tab;
  ASSERT_TRUE(tree.Describe(tabIds[3], tab));
  EXPECT_TRUE(tab.states & acc::kSelected);
  ASSERT_TRUE(tree.DoDefaultAction(tabIds[0]));
  hl::RunUntilIdle();

  // The home page's address box is editable text named by its label; its value follows
  // what is typed.
  const std::vector<Found> home = Walk(tree);
  const std::int32_t addressId = main->Accessibility()->IdOf(*main->FrmHome->edturl);
  const Found* address = nullptr;
  for (const Found& f : home)
    if (f.id == addressId) address = &f;
  ASSERT_NE(address, nullptr);
  EXPECT_EQ(address->node.role, AccRole::EditableText);
  EXPECT_EQ(address->node.name, main->FrmHome->lblurl->ShownCaption());
  // Every text box has a name.
  for (const Found& f : home)
    if (f.node.role == AccRole::EditableText) {
      EXPECT_FALSE(f.node.name.empty()) << f.id;
    }
  main->FrmHome->edturl->SetFocus();
  for (const char c : std::string("abc")) hl::InjectChar(*w, static_cast<char32_t>(c));
  hl::RunUntilIdle();
  AccNode box;
  ASSERT_TRUE(tree.Describe(addressId, box));
  EXPECT_EQ(box.value, "abc");
  EXPECT_TRUE(box.states & acc::kFocused);
  EXPECT_TRUE(box.states & acc::kFocusable);
  EXPECT_EQ(tree.Focus(), addressId);

  // Every push button has a name a reader can say, and a place inside the window.
  for (const Found& f : Walk(tree)) {
    if (f.node.role != AccRole::PushButton || (f.node.states & acc::kInvisible)) continue;
    EXPECT_FALSE(f.node.name.empty()) << "button #" << f.id;
    EXPECT_FALSE(f.node.bounds.Empty()) << f.node.name;
  }
}

TEST_F(AccessibilityTest, TheAddUrlButtonOpensTheDialogWhichReadsAsADialogWithItsButtons) {
  Start();
  platform::AccessibleTree& tree = Tree(*w);
  const std::vector<Found> nodes = Walk(tree);
  SCOPED_TRACE(Dump(nodes));
  const Found* add = Find(nodes, AccRole::PushButton, "Add URL");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->node.defaultAction, "Press");
  // A point inside the button hits it.
  const Rect b = add->node.bounds;
  EXPECT_EQ(tree.At({(b.left + b.right) / 2, (b.top + b.bottom) / 2}), add->id);

  bool seen = false;
  ASSERT_TRUE(tree.DoDefaultAction(add->id));
  EXPECT_EQ(main->FrmAddUrl, nullptr);  // nothing runs inside the reader's call
  platform::PostTask([&] {
    // Runs inside the dialog's modal loop, which the default action's task started.
    if (!main->FrmAddUrl) return;  // not opened: seen stays false
    struct CloseAfter {
      fw::Form& dialog;
      ~CloseAfter() { dialog.Close(); }
    } closeAfter{*main->FrmAddUrl};
    platform::TopWindow* dialog = main->FrmAddUrl->Window();
    ASSERT_NE(dialog, nullptr);
    platform::AccessibleTree& inner = Tree(*dialog);
    const std::vector<Found> d = Walk(inner);
    SCOPED_TRACE(Dump(d));
    EXPECT_EQ(d[0].node.role, AccRole::Dialog);
    EXPECT_FALSE(d[0].node.name.empty());
    EXPECT_NE(Find(d, AccRole::PushButton, "Cancel"), nullptr);
    bool dialogStart = false;
    for (const auto& e : hl::AccessibleEventsOf(*dialog))
      dialogStart = dialogStart || (e.event == AccEvent::DialogStart && e.id == 0);
    EXPECT_TRUE(dialogStart);
    seen = true;
  });
  hl::RunUntilIdle();
  EXPECT_TRUE(seen);
}

TEST_F(AccessibilityTest, TabRaisesFocusEventsForTheControlItReaches) {
  Start();
  platform::AccessibleTree& tree = Tree(*w);
  const std::size_t before = hl::AccessibleEventsOf(*w).size();
  hl::InjectKeyDown(*w, platform::keys::kTab);
  hl::RunUntilIdle();
  const auto& events = hl::AccessibleEventsOf(*w);
  ASSERT_GT(events.size(), before);
  const auto& last = events.back();
  EXPECT_EQ(last.event, AccEvent::Focus);
  EXPECT_EQ(last.id, tree.Focus());
  AccNode focused;
  ASSERT_TRUE(tree.Describe(last.id, focused));
  EXPECT_TRUE(focused.states & acc::kFocused);
}

TEST_F(AccessibilityTest, AMessageBoxReadsAsAnAlertWithItsTextAndButtons) {
  Start();
  bool read = false;
  std::function<void(skin::TZelkMessageBox&)> ReadBox;
  main->msgbx1.OnBoxShown = [&](skin::TZelkMessageBox& box, skin::BoxKind) {
    platform::PostTask([&] { ReadBox(box); });  // once it is on the screen
  };
  ReadBox = [&](skin::TZelkMessageBox& box) {
    platform::AccessibleTree& tree = Tree(*box.Window()->Window());
    const std::vector<Found> nodes = Walk(tree);
    SCOPED_TRACE(Dump(nodes));
    EXPECT_EQ(nodes[0].node.role, AccRole::Alert);
    if (nodes.size() != 4u) {  // the box, its text, Yes and No
      ADD_FAILURE() << "the box's tree";
      return box.Answer(fw::mrNo);
    }
    EXPECT_EQ(nodes[1].node.role, AccRole::StaticText);
    EXPECT_EQ(nodes[1].node.name, "Remove it?");
    EXPECT_EQ(nodes[2].node.name, "Yes");
    EXPECT_EQ(nodes[3].node.name, "No");
    bool alert = false;
    for (const auto& e : hl::AccessibleEventsOf(*box.Window()->Window()))
      alert = alert || e.event == AccEvent::Alert;
    EXPECT_TRUE(alert);
    read = true;
    EXPECT_TRUE(tree.DoDefaultAction(nodes[2].id));  // Yes, through the reader
  };
  skin::BoxRequest request;
  request.caption = "Quillmar";
  request.text = "Remove it?";
  request.buttons = skin::BoxButtons::YesNo;
  request.kind = skin::BoxKind::Question;
  request.owner = main.get();
  EXPECT_EQ(main->msgbx1.ShowBox(request), fw::mrYes);
  EXPECT_TRUE(read);
}

// Every node of a window's tree a reader would announce has a name: "role #id" of those
// without one (hidden nodes are not announced).
std::vector<std::string> Nameless(platform::AccessibleTree& tree) {
  std::vector<std::string> out;
  for (const Found& f : Walk(tree))
    if (f.node.name.empty() && !(f.node.states & acc::kInvisible))
      out.push_back(std::to_string(static_cast<int>(f.node.role)) + " #" + std::to_string(f.id));
  return out;
}

TEST_F(AccessibilityTest, NoWindowHasANamelessNode) {
  Start();
  main->AddDownload(DownloadRequest(Watch("slow01")), true);
  const std::string file = dir.File("videos") + PathSeparator() + "Done.mp4";
  ASSERT_TRUE(CreateFolders(dir.File("videos")));
  ASSERT_TRUE(WriteFileAtomic(file, "x"));
  main->RecordDownloadedFile(file);
  ASSERT_TRUE(WaitFor([&] { return main->Manager->GetJob(0)->Status() == jsDownloading; }));
  // The main window on each page.
  for (int page = 0; page < 4; ++page) {
    main->ZelkToolBar1->Select(page);
    hl::RunUntilIdle();
    platform::AccessibleTree& tree = Tree(*w);
    EXPECT_EQ(Nameless(tree), std::vector<std::string>{}) << "page " << page << "\n"
                                                          << Dump(Walk(tree));
  }
  // The dialogs, each as it opens.
  const auto check = [&](fw::Form& form) {
    hl::RunUntilIdle();
    platform::AccessibleTree& tree = Tree(*form.Window());
    EXPECT_EQ(Nameless(tree), std::vector<std::string>{}) << form.Name << "\n" << Dump(Walk(tree));
  };
  When([this] { return main->FrmAddUrl && main->FrmAddUrl->IsShowing(); },
       [&] {
         check(*main->FrmAddUrl);
         main->FrmAddUrl->Close();
       });
  main->AddUrlAction();
  When([this] { return main->FrmSettings && main->FrmSettings->IsShowing(); },
       [&] {
         for (skin::TZelkButton* page : {main->FrmSettings->BtnGeneral, main->FrmSettings->btnProxy,
                                         main->FrmSettings->btnabout}) {
           page->Select();
           check(*main->FrmSettings);
         }
         main->FrmSettings->Close();
       });
  main->OpenSettings(false);
  When([this] { return main->FrmChoose && main->FrmChoose->IsShowing(); },
       [&] {
         check(*main->FrmChoose);
         main->FrmChoose->Close();
       });
  TJobInfo asking = DownloadRequest(Watch("plain01"));
  asking.AskQuality = true;
  main->AddDownload(asking, true);
  ASSERT_TRUE(WaitFor([&] { return main->Manager->JobCount() == 1; }));
  When([this] { return main->msgbx1.Showing(); }, [&] { check(*main->msgbx1.Window()); });
  main->ShowBadUrlBox();
}

// Back from a dialog, a message box or a menu, readers are told where the keyboard is: the
// control (or row) that had it, not the window.
TEST_F(AccessibilityTest, TheFocusEventAfterADialogNamesTheFocusedControl) {
  Start();
  const std::string file = dir.File("videos") + PathSeparator() + "Done.mp4";
  ASSERT_TRUE(CreateFolders(dir.File("videos")));
  ASSERT_TRUE(WriteFileAtomic(file, "x"));
  main->RecordDownloadedFile(file);
  main->ZelkToolBar1->Select(3);
  hl::RunUntilIdle();
  skin::TZelkListView& list = *main->FrmFile->listfile;
  ASSERT_TRUE(list.SelectItem(0));
  hl::RunUntilIdle();
  fw::FormAccessibility& tree = *main->Accessibility();
  const std::int32_t row = tree.IdOf(list, 0);
  const auto lastFocus = [&] {
    const auto& events = hl::AccessibleEventsOf(*w);
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->event == AccEvent::Focus) return it->id;
    return std::int32_t{-2};
  };
  When([this] { return main->FrmSettings && main->FrmSettings->IsShowing(); },
       [this] { main->FrmSettings->Close(); });
  main->OpenSettings(false);
  hl::RunUntilIdle();
  EXPECT_EQ(lastFocus(), row) << "after the settings";
  main->ShowBadUrlBox();  // answered OK by the fixture
  hl::RunUntilIdle();
  EXPECT_EQ(lastFocus(), row) << "after a message box";
}

TEST_F(AccessibilityTest, DownloadingRowsSayTheTitleAndWhatTheRowShows) {
  Start();
  main->ZelkToolBar1->Select(2);
  TDownloadManager& m = *main->Manager;
  main->AddDownload(DownloadRequest(Watch("slow01")), true);    // downloading slowly
  main->AddDownload(DownloadRequest(Watch("missing1")), true);  // fails
  ASSERT_TRUE(WaitFor([&] {
    return m.GetJob(0)->Status() == jsDownloading && m.GetJob(0)->Info().Received > 0 &&
           m.GetJob(1)->Status() == jsFailed;
  }));
  main->AddDownload(DownloadRequest(Watch("plain01")), false);  // waits
  hl::RunUntilIdle();
  skin::TZelkListView& list = *main->FrmDownload->listdownload;
  fw::FormAccessibility& tree = *main->Accessibility();
  SCOPED_TRACE(Dump(Walk(tree)));
  AccNode rows[3];
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(tree.Describe(tree.IdOf(list, i), rows[i]));
  // The list's rows are its children, in order.
  EXPECT_EQ(
      tree.Children(tree.IdOf(list)),
      (std::vector<std::int32_t>{tree.IdOf(list, 0), tree.IdOf(list, 1), tree.IdOf(list, 2)}));
  EXPECT_EQ(rows[0].role, AccRole::ListItem);
  EXPECT_EQ(rows[0].name, "Slow");
  EXPECT_NE(rows[0].value.find('%'), std::string::npos) << rows[0].value;
  EXPECT_NE(rows[0].value.find("KB/s"), std::string::npos) << rows[0].value;
  EXPECT_NE(rows[0].value.find("Time Left"), std::string::npos) << rows[0].value;
  EXPECT_NE(rows[1].value.find("Not found"), std::string::npos) << rows[1].value;
  EXPECT_FALSE(rows[2].value.empty());
  EXPECT_EQ(rows[2].value.find('%'), std::string::npos) << rows[2].value;
  // Each row's default action is what Enter (and its button) does in its state.
  EXPECT_EQ(rows[0].defaultAction, "Stop Download");
  EXPECT_EQ(rows[1].defaultAction, "Try Again");
  EXPECT_EQ(rows[2].defaultAction, "Start Download");
  // The value follows the download, and readers are told so, at most once a second a row.
  const std::string before = rows[0].value;
  const std::size_t eventsBefore = hl::AccessibleEventsOf(*w).size();
  const std::uint64_t start = platform::TickCountMs();
  ASSERT_TRUE(WaitFor([&] {
    AccNode now;
    return tree.Describe(tree.IdOf(list, 0), now) && now.value != before &&
           platform::TickCountMs() - start > 3000;
  }));
  const double seconds = static_cast<double>(platform::TickCountMs() - start) / 1000.0;
  int told = 0;
  const auto& events = hl::AccessibleEventsOf(*w);
  for (std::size_t i = eventsBefore; i < events.size(); ++i) {
    if (events[i].event != AccEvent::ValueChange) continue;
    EXPECT_EQ(events[i].id, tree.IdOf(list, 0));  // only the running row
    ++told;
  }
  EXPECT_GE(told, 1);
  EXPECT_LE(told, static_cast<int>(seconds) + 1);
  // Selecting a row through the reader selects it and gives the list the focus.
  ASSERT_TRUE(tree.Select(tree.IdOf(list, 2)));
  hl::RunUntilIdle();
  EXPECT_TRUE(list.ItemAt(2)->Selected());
  EXPECT_EQ(tree.Focus(), tree.IdOf(list, 2));
  AccNode third;
  ASSERT_TRUE(tree.Describe(tree.IdOf(list, 2), third));
  EXPECT_TRUE(third.states & acc::kSelected);
  EXPECT_TRUE(third.states & acc::kFocused);
  // Stopped, the row says so with the share it holds, and no speed or time.
  ASSERT_TRUE(tree.DoDefaultAction(tree.IdOf(list, 0)));  // as a reader presses it
  ASSERT_TRUE(WaitFor([&] { return m.GetJob(0)->Status() == jsPaused; }));
  hl::RunUntilIdle();
  AccNode stopped;
  ASSERT_TRUE(tree.Describe(tree.IdOf(list, 0), stopped));
  EXPECT_EQ(stopped.name, "Slow");
  EXPECT_EQ(stopped.value.rfind("Paused", 0), 0u) << stopped.value;
  EXPECT_NE(stopped.value.find('%'), std::string::npos) << stopped.value;
  EXPECT_EQ(stopped.value.find("KB/s"), std::string::npos) << stopped.value;
  EXPECT_EQ(stopped.defaultAction, "Start Download");
}

// Role and name of the node with the focus, as "role:name".
std::string FocusText(platform::AccessibleTree& tree) {
  AccNode n;
  if (!tree.Describe(tree.Focus(), n)) return "none";
  return std::to_string(static_cast<int>(n.role)) + ":" + n.name;
}

// Tab from the focus until it comes round again: what each stop is.
std::vector<std::string> TabRound(platform::TopWindow& window, platform::AccessibleTree& tree,
                                  bool backwards = false) {
  std::vector<std::string> stops;
  const std::string first = FocusText(tree);
  for (int i = 0; i < 40; ++i) {
    hl::InjectKeyDown(window, platform::keys::kTab, {.shift = backwards});
    hl::RunUntilIdle();
    stops.push_back(FocusText(tree));
    if (stops.back() == first) break;
  }
  return stops;
}

TEST_F(AccessibilityTest, TabGoesRoundEveryControlOfTheHomePageInReadingOrder) {
  Start();
  platform::AccessibleTree& tree = Tree(*w);
  const std::string button = std::to_string(static_cast<int>(AccRole::PushButton)) + ":";
  const std::string text = std::to_string(static_cast<int>(AccRole::EditableText)) + ":";
  const std::string tabs = std::to_string(static_cast<int>(AccRole::PageTab)) + ":";
  const std::vector<std::string> round = TabRound(*w, tree);
  const std::vector<std::string> expected = {
      button + "Download Folder", text + "Search",
      button + "Search",          text + main->FrmHome->lblurl->ShownCaption(),
      button + "Download",        text + main->FrmHome->lblsearch->ShownCaption(),
      button + "Search",          tabs + "Home",
      button + "Add URL"};
  EXPECT_EQ(round, expected);
  // Shift+Tab goes the same way back.
  std::vector<std::string> back = TabRound(*w, tree, true);
  std::vector<std::string> reversed(expected.rbegin() + 1, expected.rend());
  reversed.push_back(expected.back());
  EXPECT_EQ(back, reversed);
}

TEST_F(AccessibilityTest, CtrlTabAndCtrlDigitsGoThroughThePagesAndTheArrowsOnTheTabs) {
  Start();
  platform::AccessibleTree& tree = Tree(*w);
  namespace k = platform::keys;
  const auto page = [&] { return main->ZelkToolBar1->Selected(); };
  hl::InjectKeyDown(*w, k::kTab, {.ctrl = true});
  hl::RunUntilIdle();
  EXPECT_EQ(page(), 1);
  hl::InjectKeyDown(*w, k::kTab, {.shift = true, .ctrl = true});
  hl::InjectKeyDown(*w, k::kTab, {.shift = true, .ctrl = true});
  hl::RunUntilIdle();
  EXPECT_EQ(page(), 3);  // round from the first to the last
  hl::InjectKeyDown(*w, '3', {.ctrl = true});
  hl::RunUntilIdle();
  EXPECT_EQ(page(), 2);
  // The keyboard is never left on a page that went.
  ASSERT_NE(main->ActiveControl(), nullptr);
  EXPECT_TRUE(main->ActiveControl()->Showing());
  // On the tab list the arrows choose the page, and the reader hears the tab.
  main->ZelkToolBar1->SetFocus();
  hl::InjectKeyDown(*w, k::kRight);
  hl::RunUntilIdle();
  EXPECT_EQ(page(), 3);
  hl::InjectKeyDown(*w, k::kHome);
  hl::RunUntilIdle();
  EXPECT_EQ(page(), 0);
  EXPECT_EQ(FocusText(tree), std::to_string(static_cast<int>(AccRole::PageTab)) + ":Home");
}

}  // namespace
}  // namespace qlm::ui::test
