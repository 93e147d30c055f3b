// TFrmSearch: the search results page. Results arrive one at a time from the main window and
// show as 192 x 193 cards: thumbnail with duration, title link (opens the watch page), view
// count and a download link. After a full page a last card asks for the next 20 ("Search More
// Video"); it reads "No More Result" once a page came back short.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/search_feed.h"
#include "gfx/image_strip.h"
#include "platform/timer.h"
#include "skin/zelk_list_view.h"

namespace qlm::ui {

class TFrmQLMMain;

// A card's data: a result card with its own copy of the result, or the more card ("Search
// More Video").
struct TCoreItem : skin::TZelkLvData {
  enum class CardKind : std::uint8_t { Result, More };
  CardKind Kind = CardKind::Result;
  TSearchItem Result;
  int Thumb = 0;  // its thumbnail in the page's list; 0 the placeholder
};

// Where a card's links are, from the card's rectangle: painting and hit testing read the same
// places.
struct CardLayout {
  CardLayout(const platform::Rect& card, TCoreItem::CardKind kind);
  platform::Rect link;      // a result's title; the whole more card
  platform::Rect download;  // a result's download link; empty on the more card
};

class TFrmSearch : public skin::TZelkFrameControl {
 public:
  explicit TFrmSearch(TFrmQLMMain& main);
  ~TFrmSearch() override;

  skin::TZelkListView* listserach = nullptr;
  platform::Timer Timer1;

  void AddResult(const TSearchItem& item);
  void AddMoreRow();
  // Empties the list for a new search and lets the thumbnails of the last one go.
  void ClearResults();
  // The more card: switched off for good ("No More Result"), or redrawn.
  void DisableMoreCard();
  void RepaintMoreCard();
  void TranslateForm();
  int ResultCount() const;  // the cards, without the more card
  static TCoreItem* ItemOf(const skin::TZelkLvItem& card) { return card.DataAs<TCoreItem>(); }

 private:
  void DrawCard(gfx::Bitmap32& canvas, skin::TZelkLvItem& card);
  void DrawResult(gfx::Bitmap32& canvas, const skin::TZelkLvItem& card, const TCoreItem& item);
  void DrawMore(gfx::Bitmap32& canvas, const skin::TZelkLvItem& card);
  // A card's link text: blue, underlined while hot, green while pressed.
  gfx::Font LinkFont(const skin::TZelkLvItem& card) const;
  void DrawEmptyView(gfx::Bitmap32& canvas);
  void MouseMoveOnCard(skin::TZelkLvItem& card, platform::Point at);
  void SetHandCursor(bool hand);
  // The pointer is over `button` of `card` (or none of them now): the hint, the cursor and
  // the cards' looks follow.
  void HoverLink(skin::TZelkLvItem* card, int button, platform::Point at);
  void Download(const TCoreItem& item);
  void OpenLink(const TCoreItem& item);
  void Spin();

  TFrmQLMMain& main_;
  gfx::ImageList backs_, thumbs_, spinner_;
  gfx::Bitmap32 badge_, downloadIcon_, moreSign_, noMoreSign_;
  int spinnerFrame_ = 0;
};

}  // namespace qlm::ui
