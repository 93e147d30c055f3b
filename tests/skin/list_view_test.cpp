// The skinned list view on a real frame, driven by injected mouse and keys on the headless
// loop: selection rules, item events, header, scrolling, and handlers that delete items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/ui_loop.h"
#include "skin/zelk_list_view.h"
#include "skin/zelk_popup_menu.h"
#include "skin_fixture.h"

#ifndef _WIN32
#include "platform/headless/headless.h"

namespace qlm::skin::test {
namespace {

namespace hl = platform::headless;
namespace k = platform::keys;
using platform::KeyModifiers;

class ListViewTest : public SkinTest {
 protected:
  platform::TopWindow* w = nullptr;
  TZelkListView* list = nullptr;
  std::vector<std::string> log;

  // A list of `rows` items named "row0"... in a 400 x 300 frame.
  void MakeList(TZelkListViewStyle style, int rows, bool multi = true) {
    MakeHost(400, 300, false);
    list = &frame->Add<TZelkListView>();
    list->SetBounds({20, 40, 320, 240});
    list->ViewStyle = style;
    list->ItemHeight = style == TZelkListViewStyle::WvsIcon ? 60 : 24;
    list->ItemWidth = style == TZelkListViewStyle::WvsIcon ? 60 : 32;
    list->MultiSelect = multi;
    list->SupportRightSelect = multi;
    list->VerScrollBar = true;
    list->BeginUpdate();
    for (int i = 0; i < rows; ++i)
      list->AddItem(std::make_unique<TZelkLvItem>("row" + std::to_string(i)));
    list->EndUpdate();
    list->OnItemDataDelete = [this](TZelkListView&, TZelkLvItem& i) {
      log.push_back("delete " + i.Caption());
    };
    host->Show();
    w = host->Window();
    hl::RunUntilIdle();
  }
  Point At(int index, int dy = 0) const {
    const Rect r = list->ItemAt(index)->ItemRect;
    return list->ToSurface({(r.left + r.right) / 2, (r.top + r.bottom) / 2 + dy});
  }
  void Click(int index, KeyModifiers mods = {}, fw::MouseButton b = fw::MouseButton::Left) {
    hl::InjectMouseMove(*w, At(index), mods);
    hl::InjectMouseDown(*w, b, At(index), mods);
    hl::InjectMouseUp(*w, b, At(index), mods);
  }
  std::string Selection() const {
    std::string s;
    for (int i = 0; i < list->ItemCount(); ++i)
      if (list->ItemAt(i)->Selected()) s += std::to_string(i);
    return s;
  }
};

TEST_F(ListViewTest, ClickSelectionRules) {
  MakeList(TZelkListViewStyle::WvsList, 6);
  struct Step {
    int index;
    KeyModifiers mods;
    fw::MouseButton button;
    std::string selection;
  };
  const fw::MouseButton L = fw::MouseButton::Left, R = fw::MouseButton::Right;
  const std::vector<Step> script{
      {1, {}, L, "1"},
      {4, {.shift = true}, L, "1234"},  // a range from the plain click, inclusive
      {2, {.shift = true}, L, "12"},    // the range end moves
      {5, {}, L, "5"},
      {3, {.ctrl = true}, L, "3"},  // a press selects at once on such lists
      {2, {}, L, "2"},
      {0, {.shift = true}, L, "012"},
      {1, {}, R, "012"},  // a right press inside the selection keeps it for the menu
      {4, {}, R, "4"},    // outside it, only that item
  };
  for (const Step& s : script) {
    Click(s.index, s.mods, s.button);
    EXPECT_EQ(Selection(), s.selection) << "after a click on " << s.index;
  }
  // A press on empty space deselects everything.
  hl::InjectMouseMove(*w, list->ToSurface({100, 190}));
  hl::InjectMouseDown(*w, L, list->ToSurface({100, 190}));
  hl::InjectMouseUp(*w, L, list->ToSurface({100, 190}));
  EXPECT_EQ(Selection(), "");
  EXPECT_EQ(list->SelectedCount(), 0);
}

TEST_F(ListViewTest, ItemEventsAndWhatCancelsAClick) {
  MakeList(TZelkListViewStyle::WvsList, 10);
  const auto note = [this](const char* what) {
    return [this, what](TZelkListView&, Bitmap32&, TZelkLvItem& i, const TZelkLvMouse&) {
      log.push_back(std::string(what) + " " + i.Caption());
    };
  };
  list->OnItemMouseDown = note("down");
  list->OnItemMouseUP = note("up");
  list->OnItemClick = [this](TZelkListView&, TZelkLvItem& i) {
    log.push_back("click " + i.Caption());
  };
  Click(2);
  EXPECT_EQ(log, (std::vector<std::string>{"down row2", "up row2", "click row2"}));
  EXPECT_EQ(list->HotItem(), list->ItemAt(2));
  EXPECT_EQ(list->PressedItem(), nullptr);

  // Press, drag more than 10 pixels down, release: no up, no click, selection as pressed.
  log.clear();
  hl::InjectMouseMove(*w, At(4));
  hl::InjectMouseDown(*w, fw::MouseButton::Left, At(4));
  hl::InjectMouseMove(*w, At(4, 12));
  hl::InjectMouseUp(*w, fw::MouseButton::Left, At(4, 12));
  EXPECT_EQ(log, std::vector<std::string>{"down row4"});
  EXPECT_EQ(Selection(), "4");

  // Without SupportRightSelect a right press does nothing to items.
  log.clear();
  list->SupportRightSelect = false;
  Click(6, {}, fw::MouseButton::Right);
  EXPECT_EQ(log, std::vector<std::string>{});
  EXPECT_EQ(Selection(), "4");

  // Released away from the pressed row: up, but no click.
  hl::InjectMouseMove(*w, At(1));
  hl::InjectMouseDown(*w, fw::MouseButton::Left, At(1));
  hl::InjectMouseMove(*w, At(1, 8));
  const Point aside = list->ToSurface({-15, list->ItemAt(1)->ItemRect.top + 2});
  hl::InjectMouseMove(*w, aside);
  hl::InjectMouseUp(*w, fw::MouseButton::Left, aside);
  EXPECT_EQ(log, (std::vector<std::string>{"down row1", "up row1"}));
}

TEST_F(ListViewTest, HoverRepaintsOnlyTheTwoRows) {
  MakeList(TZelkListViewStyle::WvsList, 5);
  std::vector<std::string> drawn;
  list->OnItemOwnerDraw = [&](TZelkListView& l, Bitmap32& c, int, TZelkLvItem& i, bool& def) {
    drawn.push_back(i.Caption());
    c.FillRect(i.ItemRect, gfx::Opaque(&i == l.HotItem() ? 0xCCE4F7 : 0xFFFFFF));
    def = false;
  };
  hl::InjectMouseMove(*w, At(1));
  drawn.clear();
  hl::InjectMouseMove(*w, At(3));
  EXPECT_EQ(drawn, (std::vector<std::string>{"row1", "row3"}));
  // One flush for the move: from the row left to the row entered.
  const Rect row1 = list->ItemAt(1)->ItemRect, row3 = list->ItemAt(3)->ItemRect;
  const Point origin = list->ToSurface({0, 0});
  EXPECT_EQ(hl::Picture(*w).lastDirty, (Rect{origin.x + row1.left, origin.y + row1.top,
                                             origin.x + row3.right, origin.y + row3.bottom}));
  EXPECT_EQ(hl::Picture(*w).At(At(3).x, At(3).y), gfx::Opaque(0xCCE4F7));
  EXPECT_EQ(hl::Picture(*w).At(At(1).x, At(1).y), gfx::Opaque(0xFFFFFF));
}

TEST_F(ListViewTest, HandlersMayDeleteItemsAndClearTheList) {
  struct Case {
    const char* name;
    std::function<void(TZelkListView&, TZelkLvItem&)> inUp;
    std::string left;
  };
  const std::vector<Case> cases{
      {"pressed row", [](TZelkListView& l, TZelkLvItem& i) { l.DeleteItem(&i); }, "row0 row1 row3"},
      {"whole list",
       [](TZelkListView& l, TZelkLvItem&) {
         l.BeginUpdate();
         l.Clear();
         l.EndUpdate();
       },
       ""},
      {"other rows",
       [](TZelkListView& l, TZelkLvItem&) {
         l.DeleteItem(l.ItemAt(0));
         l.DeleteItem(l.ItemAt(0));
       },
       "row2 row3"},
      {"from a modal loop",
       [this](TZelkListView& l, TZelkLvItem& i) {
         // As a confirmation box would: a nested loop, in which the row goes and the mouse
         // moves over the list again.
         bool done = false;
         platform::PostTask([&] {
           l.DeleteItem(&i);
           hl::InjectMouseMove(*w, l.ToSurface({100, 5}));
           done = true;
         });
         platform::RunModalLoop([&] { return done; });
       },
       "row0 row1 row3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    MakeList(TZelkListViewStyle::WvsList, 4);
    list->OnItemMouseUP = [&](TZelkListView& l, Bitmap32&, TZelkLvItem& i, const TZelkLvMouse&) {
      c.inUp(l, i);
    };
    list->OnItemClick = [this](TZelkListView&, TZelkLvItem& i) {
      log.push_back("click " + i.Caption());
    };
    list->OnItemSelectChange = [this](TZelkListView&, TZelkLvItem& i) { (void)i.Caption(); };
    Click(2);
    std::string left;
    for (int i = 0; i < list->ItemCount(); ++i)
      left += (left.empty() ? "" : " ") + list->ItemAt(i)->Caption();
    EXPECT_EQ(left, c.left);
    for (TZelkLvItem* ref : {list->HotItem(), list->PressedItem(), list->FocusedItem()})
      if (ref) {
        EXPECT_TRUE(list->Contains(ref));
      }
    // The list goes on working: hover, click and keys over what is left.
    hl::InjectMouseMove(*w, list->ToSurface({100, 5}));
    hl::InjectKeyDown(*w, k::kDown);
    hl::InjectKeyDown(*w, k::kEnd, {.shift = true});
    if (list->ItemCount() > 0) Click(0);
    log.clear();
  }
}

TEST_F(ListViewTest, KeyboardMovesTheFocusAndScrollsItIntoView) {
  MakeList(TZelkListViewStyle::WvsList, 30);
  Click(0);
  EXPECT_EQ(list->VerticalOffset(), 0);
  ASSERT_TRUE(list->VerticalBar().Visible());
  hl::InjectKeyDown(*w, k::kEnd);
  EXPECT_EQ(Selection(), "29");
  const Rect last = list->ItemAt(29)->ItemRect;
  EXPECT_LE(last.bottom, list->Height());
  EXPECT_GE(last.top, 0);
  hl::InjectKeyDown(*w, k::kUp, {.shift = true});
  hl::InjectKeyDown(*w, k::kUp, {.shift = true});
  EXPECT_EQ(Selection(), "272829");
  hl::InjectKeyDown(*w, k::kA, {.ctrl = true});
  EXPECT_EQ(list->SelectedCount(), 30);
  hl::InjectKeyDown(*w, k::kHome);
  EXPECT_EQ(Selection(), "0");
  EXPECT_EQ(list->VerticalOffset(), 0);
  // The wheel scrolls by a row a notch and stops at the end.
  const Point over = At(3);
  for (int i = 0; i < 100; ++i) hl::InjectWheel(*w, -120, over);
  EXPECT_EQ(list->VerticalOffset(), -(list->ContentHeight() - list->ViewHeight() + 1));
}

// With a margin above the rows (the pages draw theirs 4 units down), Home brings the list back
// to its very top, margin and all, as it stood before it scrolled.
TEST_F(ListViewTest, HomeShowsTheMarginAboveTheFirstRow) {
  for (const auto style : {TZelkListViewStyle::WvsList, TZelkListViewStyle::WvsIcon}) {
    MakeList(style, 40);
    list->OnItemsDrawOffSet = [](TZelkListView&, int& left, int& top) {
      left = 4;
      top = 4;
    };
    list->RefreshView();
    hl::RunUntilIdle();
    Click(0);
    const int firstTop = list->ItemAt(0)->ItemRect.top;
    EXPECT_EQ(firstTop, 4 + (style == TZelkListViewStyle::WvsIcon ? list->MarginItem : 0));
    hl::InjectKeyDown(*w, k::kEnd);
    hl::RunUntilIdle();
    ASSERT_LT(list->VerticalOffset(), 0);
    hl::InjectKeyDown(*w, k::kHome);
    hl::RunUntilIdle();
    EXPECT_EQ(list->VerticalOffset(), 0) << static_cast<int>(style);
    EXPECT_EQ(list->ItemAt(0)->ItemRect.top, firstTop) << static_cast<int>(style);
    host.reset();
  }
}

TEST_F(ListViewTest, OperationsOnItems) {
  MakeList(TZelkListViewStyle::WvsList, 3);
  auto spare = std::make_unique<TZelkLvItem>("spare");
  EXPECT_EQ(list->InsertItem(std::move(spare), 3), nullptr);  // not at the end position
  ASSERT_TRUE(spare);                                         // the caller keeps it
  EXPECT_EQ(list->InsertItem(std::move(spare), -1), nullptr);
  TZelkLvItem* in = list->InsertItem(std::move(spare), 1);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(list->IndexOf(in), 1);
  EXPECT_EQ(list->ItemAt(4), nullptr);
  TZelkLvItem stranger("stranger");
  list->DeleteItem(&stranger);
  EXPECT_EQ(list->ItemCount(), 4);
  EXPECT_EQ(log, std::vector<std::string>{});
  list->ItemAt(2)->SetSelected(true);
  EXPECT_EQ(list->SelectedItem(), list->ItemAt(2));
  list->BeginUpdate();
  list->Clear();
  list->EndUpdate();
  EXPECT_EQ(
      log, (std::vector<std::string>{"delete row2", "delete row1", "delete spare", "delete row0"}));
  EXPECT_EQ(list->SelectedItem(), nullptr);
}

TEST_F(ListViewTest, ReportHeaderResizesSortsAndShowsCutTexts) {
  MakeList(TZelkListViewStyle::WvsReport, 3);
  list->BeginUpdate();
  auto& name = list->AddHeadItem(std::make_unique<TZelkLvHeadItem>("File Name", 120));
  name.AutoSize = true;
  auto& size = list->AddHeadItem(std::make_unique<TZelkLvHeadItem>("Size", 80));
  size.ShowSortArrow = true;
  list->ItemAt(0)->SetCaption("a caption far too long for its one hundred and twenty pixels");
  list->ItemAt(0)->AddSubItem("12.5 MB and a note that does not fit");
  list->EndUpdate();
  hl::RunUntilIdle();
  std::vector<int> clicks;
  list->OnHeadClickEvent = [&](TZelkListView&, TZelkLvHeadItem&, int i) { clicks.push_back(i); };

  // A click on a cell cycles its sort arrow: 1, 2, 1.
  const Point sizeCell = list->ToSurface({size.ColumnRect.left + 20, 10});
  for (int i = 0; i < 3; ++i) hl::InjectClick(*w, sizeCell);
  EXPECT_EQ(clicks, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(size.SortState, TZelkLvHeadItem::SortArrow::First);

  // Dragging the split mark: limits 30 pixels and 9 < x <= width - 20.
  struct Drag {
    int toX;
    int width;
  };
  for (const Drag d : {Drag{60, 60}, Drag{20, 60}, Drag{5, 60}, Drag{290, 60}, Drag{200, 200}}) {
    const Point grab = list->ToSurface({name.SplitRect.left, 10});
    hl::InjectMouseMove(*w, grab);
    EXPECT_EQ(hl::CursorOf(*w), platform::CursorShape::SizeWE);
    hl::InjectMouseDown(*w, fw::MouseButton::Left, grab);
    hl::InjectMouseMove(*w, list->ToSurface({d.toX + 1, 10}));
    hl::InjectMouseUp(*w, fw::MouseButton::Left, list->ToSurface({d.toX + 1, 10}));
    hl::RunUntilIdle();
    if (d.toX > 9 && d.toX + 1 <= list->Width() - 20 && d.toX >= 30) {
      EXPECT_EQ(name.Width, d.width) << d.toX;
    }
  }
  EXPECT_EQ(name.Width, 200);
  // Widening the list widens the AutoSize column by as much.
  list->SetBounds({20, 40, 360, 240});
  hl::RunUntilIdle();
  EXPECT_EQ(name.Width, 240);
  name.Width = 120;
  list->RefreshView();
  hl::RunUntilIdle();

  // Cut texts show whole as a hint: the caption and a cell.
  hl::InjectMouseMove(*w, list->ToSurface({40, list->ItemAt(0)->ItemRect.top + 5}));
  ASSERT_NE(host->HintShown(), nullptr);
  EXPECT_EQ(*host->HintShown(), list->ItemAt(0)->Caption());
  const Rect cell = list->ItemAt(0)->SubItemAt(0)->SubItemRect;
  EXPECT_TRUE(list->ItemAt(0)->SubItemAt(0)->Truncated);
  hl::InjectMouseMove(*w, list->ToSurface({cell.left + 5, cell.top + 5}));
  hl::InjectMouseMove(*w, list->ToSurface({cell.left + 6, cell.top + 5}));
  ASSERT_NE(host->HintShown(), nullptr);
  // Moving onto a row whose texts fit closes it.
  hl::InjectMouseMove(*w, At(1));
  EXPECT_EQ(host->HintShown(), nullptr);
  frame->FlushFrame();  // what waits for the loop
  Save(frame->Surface(), "list_view_report.png");
}

TEST_F(ListViewTest, IconViewLaysTilesInRowsAndScrollsToTheLastRow) {
  MakeList(TZelkListViewStyle::WvsIcon, 14, false);
  list->MarginItem = 4;
  list->RefreshView();
  hl::RunUntilIdle();
  // 300 wide: 300 - 8 - 17 (the bar's room) = 275 -> 4 tiles of 64.
  EXPECT_EQ(list->IconColumns(), 4);
  EXPECT_EQ(list->ItemAt(4)->ItemRect.left, list->ItemAt(0)->ItemRect.left);
  EXPECT_EQ(list->ItemAt(4)->ItemRect.top, list->ItemAt(0)->ItemRect.top + 64);
  EXPECT_EQ(list->ContentHeight(), 4 + 4 * 64);
  hl::InjectKeyDown(*w, k::kEnd);
  Click(13);
  EXPECT_EQ(Selection(), "13");
  EXPECT_LE(list->ItemAt(13)->ItemRect.bottom, list->Height());
  hl::InjectKeyDown(*w, k::kUp);
  EXPECT_EQ(Selection(), "9");
  frame->FlushFrame();  // what waits for the loop
  Save(frame->Surface(), "list_view_icons.png");
}

}  // namespace
}  // namespace qlm::skin::test

#endif
