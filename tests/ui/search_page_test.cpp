// The search flow on the real main window against the local video service: a keyword, the
// result cards, paging with the more card, a failed page, and the cards' two links.
#include <gtest/gtest.h>

#include <cstdio>

#include "ui/download_page.h"
#include "ui/search_page.h"
#include "main_window_fixture.h"

namespace qlm::ui::test {
namespace {

class SearchPageTest : public MainWindowTest {
 protected:
  // `count` videos whose titles hold "clip".
  void AddClips(int count) {
    for (int i = 1; i <= count; ++i) {
      videoservice::Video v;
      char id[16];
      std::snprintf(id, sizeof id, "clip%02d", i);
      v.id = id;
      v.title = "Clip " + std::to_string(i) + " of a long series with a rather long title";
      v.duration = 59 + i;
      v.views = 1000 + i;
      v.seed = static_cast<std::uint32_t>(i * 7919);
      service->Videos().Add(v);
    }
  }
  TFrmSearch& Page() { return *main->FrmSearch; }
  int Rows() { return Page().listserach->ItemCount(); }
  skin::TZelkLvItem& Card(int i) { return *Page().listserach->ItemAt(i); }
  // The search asked for has started (its page is up) and ended.
  bool Idle() {
    return main->FrmSearch && !main->Searching && main->Searcher->State != ssSearching;
  }
  static CardLayout Layout(const skin::TZelkLvItem& card) {
    return CardLayout(card.ItemRect, TFrmSearch::ItemOf(card)->Kind);
  }
  // Clicks a link of a card (CardLayout::link or ::download) where the card is once in view.
  void ClickAt(const skin::TZelkLvItem& card, Rect CardLayout::*part) {
    Page().listserach->ScrollIntoView(card);
    hl::RunUntilIdle();
    const Rect r = Layout(card).*part;
    const Point p = Page().listserach->ToSurface({r.left + 3, r.top + 3});
    hl::InjectMouseMove(*w, p);
    hl::InjectMouseMove(*w, {p.x + 1, p.y});
    hl::InjectMouseDown(*w, fw::MouseButton::Left, {p.x + 1, p.y});
    hl::InjectMouseUp(*w, fw::MouseButton::Left, {p.x + 1, p.y});
  }
  void ClickMore() {
    skin::TZelkLvItem& more = Card(Rows() - 1);
    ClickAt(more, &CardLayout::link);
  }
};

TEST_F(SearchPageTest, PagesOfTwentyAndTheMoreCard) {
  AddClips(25);
  Start();
  EXPECT_FALSE(main->Searchani->Visible()) << "no spinner before a search";
  main->EdtSearch->SetText("clip");
  Click(*main->btnSearch);
  ASSERT_TRUE(WaitFor([&] { return Idle(); }));
  EXPECT_FALSE(main->Searchani->Visible()) << "none after it";
  EXPECT_TRUE(Page().Showing());
  ASSERT_EQ(Rows(), 21);  // twenty cards and the more card
  EXPECT_TRUE(main->MoreMode);
  EXPECT_EQ(Page().ResultCount(), 20);
  EXPECT_EQ(main->ZelkToolBar1->Selected(), 1);
  EXPECT_EQ(main->btnSearch->Caption(), "Search");
  Page().listserach->RefreshView();
  hl::RunUntilIdle();
  Save("search_page_results.png");

  // The more card asks from index 21 on; five more come, the card ends as "No More Result".
  ClickMore();
  ASSERT_TRUE(WaitFor([&] { return Idle(); }));
  EXPECT_EQ(main->SearchQuery.StartIndex, 21);
  ASSERT_EQ(Rows(), 26);
  EXPECT_EQ(TFrmSearch::ItemOf(Card(25))->Kind, TCoreItem::CardKind::More);
  EXPECT_FALSE(Card(25).Enabled);
  EXPECT_EQ(TFrmSearch::ItemOf(Card(24))->Result.Title,
            "Clip 25 of a long series with a rather long title");
  Page().listserach->ScrollIntoView(Card(25));
  hl::RunUntilIdle();
  Save("search_page_no_more.png");
  // A new search empties the list first.
  main->StartOrStopSearch("Clip 7", 1, 20, true);
  ASSERT_TRUE(WaitFor([&] { return Idle() && Rows() == 1; }));
  EXPECT_EQ(Rows(), 1);
  EXPECT_FALSE(main->MoreMode);
}

TEST_F(SearchPageTest, AnEmptyOrFailedMorePage) {
  AddClips(40);
  Start();
  main->StartOrStopSearch("clip", 1, 20, true);
  ASSERT_TRUE(WaitFor([&] { return Idle(); }));
  ClickMore();
  ASSERT_TRUE(WaitFor([&] { return Idle(); }));
  ASSERT_EQ(Rows(), 41);  // a full second page: the card stays
  EXPECT_TRUE(Card(40).Enabled);
  // The service goes away: the error box, the rows stay and the card can be used again.
  const std::string authority = service->Authority();
  service.reset();
  ClickMore();
  ASSERT_TRUE(WaitFor([&] { return Idle(); }));
  EXPECT_EQ(boxes, std::vector<skin::BoxKind>{skin::BoxKind::Error});
  EXPECT_EQ(Rows(), 41);
  EXPECT_TRUE(Card(40).Enabled);
}

TEST_F(SearchPageTest, AMorePageStoppedByTheUserLeavesTheCardUsable) {
  AddClips(40);
  Start();
  main->StartOrStopSearch("clip", 1, 20, true);
  ASSERT_TRUE(WaitFor([&] { return Idle(); }));
  ASSERT_EQ(Rows(), 21);
  // The next page is slow to come; the user stops it (the search button while it runs).
  service->SetSearchDelay(60000);
  ClickMore();
  ASSERT_TRUE(WaitFor([&] { return main->Searcher->State == ssSearching; }));
  EXPECT_TRUE(main->Searchani->Visible() && main->Searchani->Active()) << "the spinner runs";
  main->StartOrStopSearch("clip", 1, 20, false);
  ASSERT_TRUE(WaitFor([&] { return Idle(); }));
  EXPECT_FALSE(main->Searchani->Visible()) << "stopped, the spinner is gone";
  EXPECT_TRUE(boxes.empty());  // a stop is no error
  EXPECT_EQ(Rows(), 21);
  EXPECT_TRUE(Card(20).Enabled);
  // The card works again, for the page that was stopped.
  service->SetSearchDelay(0);
  ClickMore();
  ASSERT_TRUE(WaitFor([&] { return Idle(); }));
  EXPECT_EQ(Rows(), 41);
  EXPECT_EQ(TFrmSearch::ItemOf(Card(20))->Result.Title,
            "Clip 21 of a long series with a rather long title");
}

TEST_F(SearchPageTest, TheDownloadAndTitleLinksOfACard) {
  AddClips(3);
  Start();
  main->StartOrStopSearch("clip", 1, 20, true);
  ASSERT_TRUE(WaitFor([&] { return Idle(); }));
  ASSERT_EQ(Rows(), 3);
  EXPECT_FALSE(main->MoreMode);
  ClickAt(Card(0), &CardLayout::download);
  ASSERT_TRUE(main->FrmDownload);
  ASSERT_EQ(main->FrmDownload->listdownload->ItemCount(), 1);
  EXPECT_EQ(main->Manager->GetJob(0)->Info().Url.rfind(Watch("clip01"), 0), 0u);
  EXPECT_TRUE(Page().Showing());  // the page stays; the Downloading tab bounces
  const std::size_t opened = hl::ShellOpened().size();
  ClickAt(Card(1), &CardLayout::link);
  ASSERT_EQ(hl::ShellOpened().size(), opened + 1);
  EXPECT_EQ(hl::ShellOpened().back().first.rfind(Watch("clip02"), 0), 0u);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SearchPageTest, LinksAreBlueAndTheWholeMoreCardIsItsTarget) {
  AddClips(21);
  Start();
  main->StartOrStopSearch("clip", 1, 20, true);
  ASSERT_TRUE(WaitFor([&] { return Idle(); }));
  ASSERT_EQ(Rows(), 21);
  Page().listserach->RefreshView();
  hl::RunUntilIdle();
  // The title link is the blue RGB 2D75CF, not its byte-swapped orange.
  const Rect r = Layout(Card(0)).link;
  const Point a = Page().listserach->ToSurface({r.left, r.top});
  const Point b = Page().listserach->ToSurface({r.right, r.bottom});
  const Rect title{a.x, a.y, b.x, b.y};
  EXPECT_GT(CountPixels(title, [](int red, int, int blue) { return blue > red + 100; }), 20);
  EXPECT_EQ(CountPixels(title, [](int red, int, int blue) { return red > blue + 100; }), 0);
  // A click on the more card's big sign (its middle, far from its text) asks for more, with
  // the hand pointer over it.
  skin::TZelkLvItem& more = Card(Rows() - 1);
  Page().listserach->ScrollIntoView(more);
  hl::RunUntilIdle();
  const Rect card = more.ItemRect;
  const Point sign = Page().listserach->ToSurface({(card.left + card.right) / 2, card.top + 86});
  hl::InjectMouseMove(*w, sign);
  hl::InjectMouseMove(*w, {sign.x + 1, sign.y});
  EXPECT_EQ(hl::CursorOf(*w), platform::CursorShape::Hand);
  hl::InjectMouseDown(*w, fw::MouseButton::Left, {sign.x + 1, sign.y});
  hl::InjectMouseUp(*w, fw::MouseButton::Left, {sign.x + 1, sign.y});
  ASSERT_TRUE(WaitFor([&] { return Idle(); }));
  EXPECT_EQ(main->SearchQuery.StartIndex, 21);
  EXPECT_EQ(Rows(), 22);  // the 21st clip came
}

TEST_F(SearchPageTest, AnEmptyNewSearchClearsTheBadge) {
  AddClips(3);
  Start();
  main->StartOrStopSearch("clip", 1, 20, true);
  ASSERT_TRUE(WaitFor([&] { return Idle(); }));
  hl::AdvanceClock(3000);  // the tab's bounce ends
  EXPECT_GT(BadgePixels(1), 0);
  EXPECT_TRUE(Page().Showing());
  main->StartOrStopSearch("nothing matches this", 1, 20, true);
  ASSERT_TRUE(WaitFor([&] { return Idle() && Rows() == 0; }));
  hl::RunUntilIdle();
  EXPECT_EQ(BadgePixels(1), 0);
}

}  // namespace
}  // namespace qlm::ui::test
