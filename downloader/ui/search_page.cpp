#include "ui/search_page.h"

#include <algorithm>

#include "gfx/picture.h"
#include "platform/keys.h"
#include "shell/language.h"
#include "shell/public_funs.h"
#include "ui/form_controls.h"
#include "ui/form_translation.h"
#include "ui/format_clock.h"
#include "ui/main_window.h"
#include "ui/ui_pictures.h"
#include "ui/watch_url_request.h"
#include "skin/skin_pictures.h"

namespace qlm::ui {

using gfx::Bitmap32;
using platform::Point;

namespace {

constexpr int kCardWidth = 192, kCardHeight = 193;
// RGB: the link blue (0x2D75CF, written blue-green-red as 0xCF752D) and the pressed green.
constexpr std::uint32_t kLinkColor = 0x2D75CF, kPressedColor = 0x008000;

// The links drawn on a card.
constexpr int kDownloadButton = 0, kLinkButton = 1;

std::string Message(const char* key, const char* text) {
  return ReadLanguageText("Message", key, text);
}

}  // namespace

CardLayout::CardLayout(const Rect& card, TCoreItem::CardKind kind) {
  const int L = card.left, T = card.top;
  if (kind == TCoreItem::CardKind::More) {
    link = card;  // the whole card asks for more, not only its text
    return;
  }
  link = {L + 23, T + 95, L + 168, T + 125};
  download = {L + 36, T + 160, L + 145, T + 185};
}

TFrmSearch::TFrmSearch(TFrmQLMMain& main)
    : main_(main),
      backs_(Strip("CARD_BACK", kCardWidth, kCardHeight)),
      thumbs_(Strip("CARD_THUMB", 145, 80)),
      spinner_(Strip("SEARCH_ANIM", 22, 22)),
      badge_(Picture("DURATION_BADGE")) {
  if (const auto strip = Picture("CARD_ICONS"); !strip.Empty()) {
    downloadIcon_ = strip.Copy({0, 0, 12, 12});
    moreSign_ = strip.Copy({12, 0, 60, 48});
    noMoreSign_ = strip.Copy({60, 0, 108, 48});
  }
  auto& list = MakeListPage(*this, "FrmSearch", "listserach", skin::TZelkListViewStyle::WvsIcon);
  listserach = &list;
  list.ItemWidth = kCardWidth;
  list.ItemHeight = kCardHeight;
  list.MarginItem = 4;
  list.MultiSelect = false;
  list.SupportRightSelect = false;
  list.BorderColor.reset();
  list.VerScrollBar = true;
  list.Font = FormFont();
  list.OnItemsDrawOffSet = [](skin::TZelkListView& l, int& left, int& top) {
    left = (l.Width() % (kCardWidth + 4) - 15) / 2;
    top = 0;
  };
  list.OnItemOwnerDraw = [this](skin::TZelkListView&, Bitmap32& c, int, skin::TZelkLvItem& card,
                                bool& defaultDraw) {
    if (!ItemOf(card)) return;
    defaultDraw = false;
    DrawCard(c, card);
  };
  list.OnDrawBackGround = [this](skin::TZelkListView& l, Bitmap32& c, const Rect&) {
    if (l.ItemCount() == 0) DrawEmptyView(c);
  };
  // A result card reads as its title, then its length and views; the more card as its text.
  list.OnDescribeItem = [](const skin::TZelkListView&, const skin::TZelkLvItem& card,
                           fw::AccNode& node) {
    const TCoreItem* item = ItemOf(card);
    if (!item) return;
    if (item->Kind == TCoreItem::CardKind::More) {
      node.name = card.Enabled ? Message("SearchMore", "Search More Video")
                               : Message("NoMoreResult", "No More Result");
      node.value.clear();
      return;
    }
    node.name = item->Result.Title;
    node.value = FormatClock(item->Result.Duration) + ", " + Message("ViewTimes", "ViewTimes:") +
                 " " + item->Result.ViewCount;
    node.defaultAction = Message("Download", "DownloadVideo");
  };
  // Enter and Space download a result (the more card searches on); the action may clear the
  // list, so it works on a copy.
  list.OnItemKey = [this](skin::TZelkListView&, skin::TZelkLvItem& card, int& key) {
    namespace k = platform::keys;
    const TCoreItem* item = ItemOf(card);
    if (!item || (key != k::kReturn && key != k::kSpace)) return;
    key = 0;
    const TCoreItem what = *item;
    if (what.Kind == TCoreItem::CardKind::More) {
      if (card.Enabled) OpenLink(what);
    } else {
      Download(what);
    }
  };
  list.OnItemMouseMove = [this](skin::TZelkListView&, Bitmap32&, skin::TZelkLvItem& card,
                                const skin::TZelkLvMouse& m) { MouseMoveOnCard(card, m.at); };
  list.OnItemMouseDown = [this](skin::TZelkListView& l, Bitmap32&, skin::TZelkLvItem& card,
                                const skin::TZelkLvMouse& m) {
    if (m.button == fw::MouseButton::Right || !ItemOf(card)) return;
    MouseMoveOnCard(card, m.at);  // the press finds its link where it is
    if (l.RowButtons().Press(card)) l.RepaintItem(&card, true);
  };
  list.OnItemMouseUP = [this](skin::TZelkListView& l, Bitmap32&, skin::TZelkLvItem& card,
                              const skin::TZelkLvMouse&) {
    const TCoreItem* item = ItemOf(card);
    if (!item) return;
    // A copy: the action may clear the list (a new search) or open a modal box.
    const TCoreItem what = *item;
    const auto released = l.RowButtons().ReleaseOn(card);
    l.RepaintItem(&card, true);
    if (!released.click) return;
    if (released.pressed.button == kDownloadButton) Download(what);
    if (released.pressed.button == kLinkButton) OpenLink(what);
  };
  list.OnMouseLeave = [this](fw::Control&) {
    HoverLink(nullptr, skin::TZelkRowButtons::kNone, {});
  };
  Timer1.Start(50, true, [this] { Spin(); });
}

TFrmSearch::~TFrmSearch() {
  // The timer's callback holds this, so it must not fire while the members are being destroyed.
  Timer1.Stop();
}

// The more card is a row but not a result: 21 rows in MoreMode count as 20 on the tab's badge.
int TFrmSearch::ResultCount() const {
  return listserach->ItemCount() - (main_.MoreMode ? 1 : 0);
}

// ---- what the main window calls

void TFrmSearch::AddResult(const TSearchItem& result) {
  auto item = std::make_unique<TCoreItem>();
  item->Result = result;
  // A file that is missing or cannot be read as a picture is no error: the item then keeps the
  // Thumb index it was created with.
  if (!result.ThumbnailFile.empty() && FileExistsEx(result.ThumbnailFile))
    if (const auto picture = gfx::LoadThumbnail(result.ThumbnailFile);
        picture && !picture->Empty()) {
      Bitmap32 scaled;  // with the pixels of the box on the screen
      scaled.SetScaledSize(145, 80, skin::ArtScale());
      scaled.Stretch(*picture, picture->Bounds(), scaled.Bounds(), gfx::CombineMode::Copy);
      item->Thumb = thumbs_.Add(scaled);
    }
  auto card = std::make_unique<skin::TZelkLvItem>();
  // Before SetData, because item is moved away there and can no longer be read.
  card->SetImageIndex(item->Thumb);
  card->SetData(std::move(item));
  // Goes in front of the more card: with 21 rows the new card is inserted at index 20 and the more
  // card moves to 21. DisableMoreCard and RepaintMoreCard look for it in the last place.
  if (main_.MoreMode && listserach->ItemCount() > 0)
    listserach->InsertItem(std::move(card), listserach->ItemCount() - 1);
  else
    listserach->AddItem(std::move(card));
}

void TFrmSearch::AddMoreRow() {
  auto item = std::make_unique<TCoreItem>();
  item->Kind = TCoreItem::CardKind::More;
  auto card = std::make_unique<skin::TZelkLvItem>(Message("SearchMore", "Search More Video"));
  card->SetData(std::move(item));
  listserach->AddItem(std::move(card));
}

void TFrmSearch::ClearResults() {
  listserach->BeginUpdate();
  listserach->Clear();
  listserach->EndUpdate();
  // The thumbnails of the last search go with its cards; the placeholder stays.
  gfx::ImageList kept(145, 80);
  // The cards are gone by now, so no index into the old list is left in use. The placeholder goes
  // in first and so keeps index 0.
  if (const Bitmap32* placeholder = thumbs_.Get(0)) kept.Add(*placeholder);
  thumbs_ = std::move(kept);
}

void TFrmSearch::DisableMoreCard() {
  // Tests the kind, so a result card in the last place is not disabled. A disabled more card is
  // drawn as "No More Result" and no longer reacts as a link.
  if (skin::TZelkLvItem* last = listserach->ItemAt(listserach->ItemCount() - 1);
      last && ItemOf(*last) && ItemOf(*last)->Kind == TCoreItem::CardKind::More) {
    last->Enabled = false;
    listserach->RefreshView();
  }
}

void TFrmSearch::RepaintMoreCard() {
  listserach->RepaintItem(listserach->ItemAt(listserach->ItemCount() - 1), true);
}

void TFrmSearch::TranslateForm() {
  const FormTranslation t(Name, Font);
  CopyFontBasics(Font, listserach->Font);
  listserach->AccessibleName = t.Text("SearchResults", "Search results");
  if (Showing()) listserach->RefreshView();
}

// ---- drawing

void TFrmSearch::DrawCard(Bitmap32& c, skin::TZelkLvItem& card) {
  const TCoreItem& item = *ItemOf(card);
  if (item.Kind == TCoreItem::CardKind::Result)
    DrawResult(c, card, item);
  else
    DrawMore(c, card);
}

// Blue at rest, underlined under the mouse, green and underlined while pressed. Both kinds of card
// use it, for the title and for the more text.
gfx::Font TFrmSearch::LinkFont(const skin::TZelkLvItem& card) const {
  gfx::Font f = listserach->Font;
  f.sizePt = 9;
  f.bold = true;
  const skin::TZelkRowButtons& buttons = listserach->RowButtons();
  const bool pressed = buttons.IsPressed(card, kLinkButton);
  f.color = pressed ? kPressedColor : kLinkColor;
  f.underline = buttons.IsHot(card, kLinkButton) || pressed;
  return f;
}

void TFrmSearch::DrawResult(Bitmap32& c, const skin::TZelkLvItem& card, const TCoreItem& item) {
  const int L = card.ItemRect.left, T = card.ItemRect.top;
  const CardLayout layout(card.ItemRect, item.Kind);
  backs_.Draw(c, 0, {L, T});
  thumbs_.Draw(c, item.Thumb, {L + 23, T + 10});
  const Rect badge{L + 118, T + 75, L + 168, T + 90};
  if (!badge_.Empty()) c.Stretch(badge_, badge_.Bounds(), badge, gfx::CombineMode::Merge);
  gfx::Font f = listserach->Font;
  f.color = 0xFFFFFF;
  f.bold = true;
  f.sizePt = 7;  // "00:00:00" must fit the 50-pixel badge
  gfx::DrawAlphaText(
      c, f, badge,
      {.align = gfx::HAlign::Center, .valign = gfx::VAlign::Center, .singleLine = true},
      FormatClock(item.Result.Duration));

  const gfx::Font title = LinkFont(card);
  const skin::TZelkRowButtons& buttons = listserach->RowButtons();
  gfx::DrawAlphaText(c, title, layout.link, {.wordWrap = true, .endEllipsis = true},
                     item.Result.Title);

  gfx::Font plain = listserach->Font;
  plain.color = kTextColor;
  const std::string label = Message("ViewTimes", "ViewTimes:");
  const int labelWidth = gfx::MeasureText(plain, label).width;
  const int lineHeight = gfx::LineHeight(plain);
  gfx::DrawAlphaText(c, plain, {L + 23, T + 140, L + 27 + labelWidth, T + 140 + lineHeight},
                     {.singleLine = true}, label);
  gfx::DrawAlphaText(c, plain, {L + 27 + labelWidth, T + 140, L + 170, T + 140 + lineHeight},
                     {.singleLine = true, .endEllipsis = true}, item.Result.ViewCount);

  if (!downloadIcon_.Empty())
    c.Stretch(downloadIcon_, downloadIcon_.Bounds(), {L + 23, T + 161, L + 34, T + 173},
              gfx::CombineMode::Merge);
  gfx::Font link = listserach->Font;
  link.color = kPressedColor;
  link.underline = buttons.IsHot(card, kDownloadButton) || buttons.IsPressed(card, kDownloadButton);
  const Rect& download = layout.download;
  gfx::DrawAlphaText(
      c, link, {download.left, download.top - 1, download.right, download.top - 1 + lineHeight},
      {.singleLine = true, .endEllipsis = true}, Message("Download", "DownloadVideo"));
}

void TFrmSearch::DrawMore(Bitmap32& c, const skin::TZelkLvItem& card) {
  const int L = card.ItemRect.left, T = card.ItemRect.top, R = card.ItemRect.right;
  backs_.Draw(c, 1, {L, T});
  if (main_.Searching) {
    spinner_.Draw(c, spinnerFrame_, {L + 85, T + 75});
  } else {
    const Bitmap32& sign = card.Enabled ? moreSign_ : noMoreSign_;
    if (!sign.Empty())
      c.Stretch(sign, sign.Bounds(), {L + 72, T + 62, L + 120, T + 110}, gfx::CombineMode::Merge);
  }
  gfx::Font f = LinkFont(card);
  std::string text = Message("SearchMore", "Search More Video");
  if (!card.Enabled) {
    text = Message("NoMoreResult", "No More Result");
    f.color = kTextColor;
    f.underline = false;
  } else if (main_.Searching) {
    text = Message("Searching", "Searching Video...");
    f.color = kTextColor;
  }
  gfx::DrawAlphaText(c, f, {L + 2, T + 120, R - 2, T + 180},
                     {.align = gfx::HAlign::Center, .singleLine = true, .endEllipsis = true}, text);
}

void TFrmSearch::DrawEmptyView(Bitmap32& c) {
  const int W = listserach->Width(), H = listserach->Height();
  gfx::Font f = listserach->Font;
  f.bold = true;
  f.color = kTextColor;
  if (main_.Searching) {
    f.sizePt = 9;
    const std::string text = Message("Searching", "Searching Video...,Pleas Wait.");
    const int cx = gfx::MeasureText(f, text).width;
    const int x = (W - cx - 30) / 2, y = (H - 24) / 2;
    spinner_.Draw(c, spinnerFrame_, {x + 1, y + 1});
    gfx::DrawAlphaText(c, f, {x + 30, y, W, y + 24},
                       {.valign = gfx::VAlign::Center, .singleLine = true, .endEllipsis = true},
                       text);
    return;
  }
  DrawEmptyListView(c, *listserach, main_.BankPictureOf(BankPicture::EmptySearch),
                    Message("NoSearch", "No Video Search Result"));
}

void TFrmSearch::Spin() {
  if (!Showing() || !main_.Searching) return;
  // Results are arriving for a first page: neither the empty view nor a more card is there to show
  // the spinner, so no repaint is spent on it.
  if (listserach->ItemCount() != 0 && !main_.MoreMode) return;
  // The max keeps the division valid when the spinner strip has no frames.
  spinnerFrame_ = (spinnerFrame_ + 1) % std::max(1, spinner_.Count());
  if (listserach->ItemCount() == 0)
    listserach->RefreshView();
  else
    RepaintMoreCard();
}

// ---- the cards' links

void TFrmSearch::SetHandCursor(bool hand) {
  const auto shape = hand ? platform::CursorShape::Hand : platform::CursorShape::Arrow;
  // Sets the list's cursor and also the shape in use now, so the change shows at once.
  listserach->Cursor = shape;
  if (skin::TZelkRoot* root = skin::FindRoot(*listserach)) root->SetCursorShape(shape);
}

void TFrmSearch::MouseMoveOnCard(skin::TZelkLvItem& card, Point at) {
  const TCoreItem* item = ItemOf(card);
  if (!item) return;
  // No more card link while a search runs; "No More Result" is no link.
  const bool linkLive =
      item->Kind == TCoreItem::CardKind::Result || (!main_.Searching && card.Enabled);
  const CardLayout layout(card.ItemRect, item->Kind);
  const int over = layout.download.Contains(at)           ? kDownloadButton
                   : linkLive && layout.link.Contains(at) ? kLinkButton
                                                          : skin::TZelkRowButtons::kNone;
  HoverLink(&card, over, at);
}

void TFrmSearch::HoverLink(skin::TZelkLvItem* card, int button, Point at) {
  skin::TZelkRowButtons& buttons = listserach->RowButtons();
  // Gives back the earlier hover state when it changed and nothing otherwise. Moving about inside
  // one link therefore ends here, without repainting or showing the hint anew.
  const auto before = card ? buttons.Hover(*card, button) : buttons.Leave();
  if (!before) return;
  if (before->button == kLinkButton) listserach->HideTextHint();
  // The card just left is repainted to lose its underline; if it is the same card, the repaint at
  // the end covers it.
  if (before->row && before->row != card) listserach->RepaintItem(before->row, true);
  SetHandCursor(button != skin::TZelkRowButtons::kNone);
  // card is not null here: the one call that passes null, from OnMouseLeave, passes kNone as the
  // button.
  if (button == kLinkButton)
    listserach->ShowTextHint(ItemOf(*card)->Kind == TCoreItem::CardKind::More
                                 ? Message("HintSearchMore", "Search More Video")
                                 : Message("OpenUrl", "Open Video URL"),
                             at);
  if (card) listserach->RepaintItem(card, true);
}

void TFrmSearch::Download(const TCoreItem& item) {
  if (item.Kind != TCoreItem::CardKind::Result) return;
  // An address from the feed becomes a job only when it is a watch URL.
  if (!IsAcceptableWatchUrl(item.Result.Url)) {
    main_.ShowBadUrlBox();
    return;
  }
  // The thumbnail and duration already known from the search go along with the address, so the new
  // job starts out with them.
  TJobInfo info = DownloadRequest(item.Result.Url);
  info.ThumbnailFile = item.Result.ThumbnailFile;
  info.Duration = item.Result.Duration;
  main_.AddDownload(info, true);
}

void TFrmSearch::OpenLink(const TCoreItem& item) {
  // SearchMore itself turns the call down while a search is running, so a click that comes late
  // does no harm.
  if (item.Kind == TCoreItem::CardKind::More) {
    main_.SearchMore();
    return;
  }
  // Only a web address from the network goes to the shell.
  if (IsWebAddress(item.Result.Url))
    OpenInShell(main_.Window() ? main_.Window()->Id() : 0, item.Result.Url);
}

}  // namespace qlm::ui
