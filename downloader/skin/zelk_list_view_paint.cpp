// TZelkListView's geometry, layout and drawing.
#include <algorithm>

#include "skin/zelk_list_view.h"

namespace qlm::skin {
namespace {

// Measures the list's content, places rows, tiles and header cells, and draws them into the work
// bitmap, which is then copied to the root's surface. A full paint runs from PaintTo through
// PaintWork, which settles draw offsets, content height and scroll bar in that order before it
// lays out and draws in one pass. The rectangles stored during that pass serve RepaintItem and the
// column look-ups until the next layout. Handlers may delete items in mid-pass, so PaintWork and
// RepaintItem each hold an EventScope and DrawItem checks membership again after its events.
constexpr int kBarWidth = 17;
constexpr std::uint32_t kHeaderTop = 0xFFFFFF, kHeaderBottom = 0xEEF2F6, kHeaderLine = 0xD5DBE1;
constexpr std::uint32_t kHeaderHot = 0xE5F1FB, kHeaderPressed = 0xCCE4F7;

// kNoRect marks something the last layout left out. An empty rectangle counts as not laid out too,
// which covers a column squeezed to nothing at the header's right edge.
bool Laid(const Rect& r) {
  return r != kNoRect && !r.Empty();
}

// The built-in header cell when no picture is given: a soft vertical gradient and a rule.
void DrawPlainHeaderCell(Bitmap32& canvas, const Rect& r, FaceState state) {
  // Zero stands for "no flat colour" and selects the gradient below, so neither flat colour may be
  // 0.
  const std::uint32_t flat = state == FaceState::Pressed ? kHeaderPressed
                             : state == FaceState::Hot   ? kHeaderHot
                                                         : 0;
  for (int y = r.top; y < r.bottom; ++y) {
    std::uint32_t colour = flat;
    if (!flat) {
      const int t = r.Height() > 1 ? (y - r.top) * 255 / (r.Height() - 1) : 0;
      const auto mix = [t](std::uint32_t a, std::uint32_t b, int shift) {
        // The channels are signed because the bottom colour is darker than the top one. For red at
        // t = 121 this gives 255 + (238 - 255) * 121 / 255 = 247; unsigned arithmetic would wrap
        // on the negative difference.
        const int ca = static_cast<int>((a >> shift) & 0xFF),
                  cb = static_cast<int>((b >> shift) & 0xFF);
        return static_cast<std::uint32_t>(ca + (cb - ca) * t / 255) << shift;
      };
      colour = mix(kHeaderTop, kHeaderBottom, 16) | mix(kHeaderTop, kHeaderBottom, 8) |
               mix(kHeaderTop, kHeaderBottom, 0);
    }
    canvas.FillRect({r.left, y, r.right, y + 1}, gfx::Opaque(colour));
  }
  canvas.FillRect({r.left, r.bottom - 1, r.right, r.bottom}, gfx::Opaque(kHeaderLine));
}

// A small sort triangle pointing up (first state) or down (second).
void DrawPlainArrow(Bitmap32& canvas, Point at, bool up) {
  // The four lines are 1, 3, 5 and 7 pixels wide, centred on at.x + 3, so the arrow takes 7 by 4
  // pixels from `at`. Pointing down only reverses the order of the lines.
  for (int row = 0; row < 4; ++row) {
    const int y = at.y + (up ? row : 3 - row);
    canvas.FillRect({at.x + 3 - row, y, at.x + 4 + row, y + 1}, gfx::Opaque(0x707A84));
  }
}

}  // namespace

// ---- geometry

Rect TZelkListView::HeaderRect() const {
  if (ViewStyle != TZelkListViewStyle::WvsReport) return {0, 0, 0, 0};
  return {Border(), Border(), Width() - Border(), Border() + HeaderHeight};
}

// Also the top limit of the rows. It is 0 outside the report view, where the border is not
// counted, so callers that must stay clear of the frame take the larger of this and Border().
int TZelkListView::HeaderBottom() const {
  return ViewStyle == TZelkListViewStyle::WvsReport ? Border() + HeaderHeight : 0;
}

// With a height of 200, a border of 1 and a header of 22, the report view has 200 - 1 - 23 = 176
// pixels for rows.
int TZelkListView::ViewHeight() const {
  return Height() - Border() - HeaderBottom();
}

// Leaves the same inset on the right as drawLeft_ on the left. It depends on whether the bar is
// showing at this moment, so UpdateScrollBar has to run before rows are laid out.
int TZelkListView::RowRight() const {
  return Width() - drawLeft_ - (bar_->Visible() ? bar_->Width() : 0);
}

// Room for the bar is kept whenever VerScrollBar is set, even while the bar is hidden. Otherwise
// showing it could change the number of columns, and with it the content height that decided
// whether to show it.
int TZelkListView::AvailableRowWidth() const {
  return Width() - 2 * MarginItem - drawLeft_ - (VerScrollBar ? kBarWidth : 0);
}

// A width of 200 with the bar enabled, no left offset and the default tile sizes leaves 179
// pixels, and 179 / 34 gives 5 columns. Both lower limits of 1 matter: the inner one prevents a
// division by zero, the outer one keeps a narrow list at one tile per row, since other code
// divides by this result.
int TZelkListView::IconColumns() const {
  return std::max(1, AvailableRowWidth() / std::max(1, ItemWidth + MarginItem));
}

// The handler is asked when measuring the content, when scrolling to an item and again during
// layout. It has to give the same height each time, or the scroll range no longer matches the rows
// drawn.
int TZelkListView::RowHeight(TZelkLvItem& item, int index) {
  int height = ItemHeight;
  if (OnMeasureItem) OnMeasureItem(*this, item, index, height);
  return height;
}

TZelkLvHeadItem* TZelkListView::FirstVisibleColumn() const {
  for (const auto& c : columns_)
    if (c->Visible) return c.get();
  return nullptr;
}

// Uses drawTop_, so the offsets must be settled first. In the list and report views it raises
// OnMeasureItem for the visible items.
void TZelkListView::ComputeContentHeight() {
  const int visible = static_cast<int>(
      std::count_if(items_.begin(), items_.end(), [](const auto& i) { return i->Visible; }));
  if (ViewStyle == TZelkListViewStyle::WvsIcon) {
    // Rows are counted at the pitch they are laid out with, so the last row can be reached.
    const int rows = (visible + IconColumns() - 1) / IconColumns();
    // Seven visible tiles in 3 columns need (7 + 2) / 3 = 3 rows, which at the default sizes gives
    // 2 + 3 * 34 = 104 pixels.
    contentHeight_ = rows == 0 ? 0 : MarginItem + drawTop_ + rows * (ItemHeight + MarginItem);
    return;
  }
  int height = drawTop_;
  for (int i = 0; i < ItemCount(); ++i)
    if (TZelkLvItem& item = *items_[static_cast<std::size_t>(i)]; item.Visible)
      height += RowHeight(item, i) + MarginItem;
  // Without visible items the height is 0 even when drawTop_ is not, so an empty list has nothing
  // to scroll.
  contentHeight_ = visible == 0 ? 0 : height;
}

// Needs an up-to-date contentHeight_. When the bar is not wanted or everything fits, the offset
// goes back to 0 so that no content stays scrolled out of reach.
void TZelkListView::UpdateScrollBar() {
  const int view = ViewHeight();
  if (!VerScrollBar || view >= contentHeight_) {
    if (bar_->Visible()) bar_->SetVisible(false);
    vOffset_ = 0;
    return;
  }
  bar_->SmallChange = ItemHeight + MarginItem;
  bar_->LargeChange = view;
  const int top = std::max(Border(), HeaderBottom());
  bar_->SetBounds({Width() - kBarWidth - Border(), top, Width() - Border(), Height() - Border()});
  if (bar_->Max() != contentHeight_ || bar_->PageSize() != view)
    bar_->SetRange(0, contentHeight_, view);
  // The bar counts from 0 upwards and the offset from 0 downwards, hence the change of sign. The
  // position is read back because the bar may settle on another value than the one asked for, and
  // the layout must agree with it.
  bar_->SetPosition(-vOffset_);
  vOffset_ = -bar_->Position();
  if (!bar_->Visible()) bar_->SetVisible(true);
}

void TZelkListView::ScrollIntoView(const TZelkLvItem& target) {
  int top = 0, height = ItemHeight, topLimit = 0;
  if (ViewStyle == TZelkListViewStyle::WvsIcon) {
    int visibleIndex = 0;
    for (const auto& item : items_) {
      if (item.get() == &target) break;
      if (item->Visible) ++visibleIndex;
    }
    top = MarginItem + drawTop_ + visibleIndex / IconColumns() * (ItemHeight + MarginItem);
  } else {
    top = drawTop_;
    for (int i = 0; i < ItemCount(); ++i) {
      TZelkLvItem& item = *items_[static_cast<std::size_t>(i)];
      if (!item.Visible) continue;
      height = RowHeight(item, i);
      if (&item == &target) break;
      top += height + MarginItem;
    }
    topLimit = HeaderBottom();
  }
  // The first row (or row of tiles) brings the margin above it into view too: the top of the
  // list as it stood before it scrolled.
  const int firstTop = ViewStyle == TZelkListViewStyle::WvsIcon ? MarginItem + drawTop_ : drawTop_;
  if (top == firstTop) {
    height += top;
    top = 0;
  }
  const int y = vOffset_ + top + topLimit;
  const int bottomLimit = topLimit + ViewHeight();
  if (y < topLimit)
    vOffset_ += topLimit - y;
  else if (y + height > bottomLimit)
    vOffset_ -= y + height - bottomLimit;
  ComputeContentHeight();
  UpdateScrollBar();
  RefreshView();
}

// ---- painting

void TZelkListView::EndUpdate() {
  // Must be cleared first, since RefreshView does nothing while an update is open.
  updating_ = false;
  ComputeContentHeight();
  RefreshView();
}

void TZelkListView::RefreshView() {
  if (updating_ || !Showing()) return;
  Repaint();
}

void TZelkListView::Resized() {
  // The first visible AutoSize column takes up the whole change in width: from 400 to 460 pixels,
  // a column of 120 grows to 180. The first sizing is skipped because there is no earlier width to
  // compare with, and a change that would leave no width is not applied.
  if (ViewStyle == TZelkListViewStyle::WvsReport && workWidth_ > 0)
    for (auto& column : columns_)
      if (column->Visible && column->AutoSize) {
        const int width = column->Width + Width() - workWidth_;
        if (width > 0) column->Width = width;
        break;
      }
  work_.SetSize(Width(), Height());
  workWidth_ = Width();
  ComputeContentHeight();
  if (bar_->Visible()) {
    // Keeps the content's end from rising above the bottom of a view that has grown. With 500
    // pixels of content and a view of 176, the offset may not go below 176 - 500 = -324.
    if (contentHeight_ <= ViewHeight())
      vOffset_ = 0;
    else
      vOffset_ = std::max(vOffset_, ViewHeight() - contentHeight_);
  }
  UpdateScrollBar();
}

// The back buffer is used only when it matches the list's present size; until then even a
// transparent list is filled with Color.
void TZelkListView::FillBackground(const Rect& rect) {
  if (Transparent && backBuffer_.Width() == Width() && backBuffer_.Height() == Height())
    work_.Draw(backBuffer_, rect, {rect.left, rect.top}, gfx::CombineMode::Copy);
  else
    work_.FillRect(rect, gfx::Opaque(Color));
}

// The order decides: a disabled item keeps its colour even under the pointer, and pressed wins
// over hot.
std::uint32_t TZelkListView::TextColor(const TZelkLvItem& item) const {
  if (!item.Enabled) return FontColorDisable;
  if (&item == pressedItem_) return FontColorDown;
  if (&item == hotItem_) return FontColorOver;
  return FontColorNormal;
}

void TZelkListView::PaintWork() {
  // Items deleted by a handler stay allocated until this scope ends, so the references held by the
  // layout loops remain valid.
  const EventScope scope(*this);
  drawLeft_ = ViewStyle == TZelkListViewStyle::WvsIcon ? 0 : 2;
  drawTop_ = 0;
  // Comes before measuring because both offsets enter into the content height and the column
  // count. The handler receives the defaults and may change them.
  if (OnItemsDrawOffSet) OnItemsDrawOffSet(*this, drawLeft_, drawTop_);
  ComputeContentHeight();
  UpdateScrollBar();
  work_.ResetClip();
  FillBackground(work_.Bounds());
  if (OnDrawBackGround) OnDrawBackGround(*this, work_, work_.Bounds());
  if (ViewStyle == TZelkListViewStyle::WvsIcon) {
    LayoutAndDrawTiles();
  } else {
    LayoutAndDrawRows();
    if (ViewStyle == TZelkListViewStyle::WvsReport) DrawHeader();
  }
  // The frame goes on after the content so that rows and tiles cannot cover it, and the fade comes
  // last so that it acts on the finished picture once.
  if (BorderColor)
    work_.FrameRect(work_.Bounds(), gfx::Opaque(*BorderColor), gfx::CombineMode::Copy);
  if (Alpha() < 255) gfx::FadeRect(work_, work_.Bounds(), Alpha());
  AfterEvent();
}

void TZelkListView::PaintTo(Bitmap32& surface) {
  if (!Showing() || surface.Empty() || Width() <= 0 || Height() <= 0) return;
  // The scale is compared as well as the size, so a surface with a different scale also gets a
  // matching work bitmap.
  if (work_.Width() != Width() || work_.Height() != Height() || work_.Scale() != surface.Scale())
    work_.SetScaledSize(Width(), Height(), surface.Scale());
  PaintWork();
  const Rect r = SurfaceRect();
  const gfx::ScopedClip clip(surface, r);
  if (clip.Empty()) return;
  surface.Draw(work_, {r.left, r.top}, gfx::CombineMode::Copy);
}

void TZelkListView::RepaintItem(TZelkLvItem* item, bool flush) {
  // The order of the tests matters: the item's rectangle is read only after Contains has found the
  // pointer in the list.
  if (!item || updating_ || !Contains(item) || !Laid(item->ItemRect) || !Showing()) return;
  TZelkRoot* root = Root();
  if (!root || work_.Width() != Width() || work_.Height() != Height()) return;
  const EventScope scope(*this);
  // A partly scrolled row must not paint over the header or the frame. With the header ending at
  // 23, a row from 10 to 42 is redrawn from 23 to 42 only.
  const Rect rows{Border(), std::max(Border(), HeaderBottom()), Width() - Border(),
                  Height() - Border()};
  const Rect area = platform::Intersect(item->ItemRect, rows);
  if (area.Empty()) return;
  {
    const gfx::ScopedClip clip(work_, area);
    // The old pixels have to go first, since text and pictures are blended onto what is there. For
    // the same reason the fade below is limited to this area: the rest of the bitmap has been
    // faded already.
    FillBackground(area);
    DrawItem(IndexOf(item), *item);
    if (Alpha() < 255) gfx::FadeRect(work_, area, Alpha());
  }
  Bitmap32& surface = root->Surface();
  const Rect r = SurfaceRect();
  const Rect target{r.left + area.left, r.top + area.top, r.left + area.right, r.top + area.bottom};
  {
    // Clipping to the visible part keeps this direct copy from drawing over surface areas where
    // the list does not show.
    const gfx::ScopedClip clip(surface, platform::Intersect(target, VisibleRect(*this)));
    if (clip.Empty()) return;
    surface.Draw(work_, area, {target.left, target.top}, gfx::CombineMode::Copy);
  }
  if (flush) root->FlushRect(*this, target);
}

// ---- rows (list and report views)

void TZelkListView::LayoutAndDrawRows() {
  // Rows may start above the header's lower edge when scrolled; this clip hides the part behind
  // it.
  const Rect rows{0, HeaderBottom(), Width(), Height()};
  const gfx::ScopedClip clip(work_, rows);
  if (ViewStyle == TZelkListViewStyle::WvsReport) {
    // The header's cells first: the rows' cells follow them.
    const Rect header = HeaderRect();
    int x = header.left;
    for (auto& column : columns_) {
      column->ColumnRect = column->SplitRect = kNoRect;
      if (!column->Visible) continue;
      // Cells are cut at the header's right edge, while x advances by the full width. With a left
      // edge of 1, widths of 100 and 80 and splits of 3, the cells span 1 to 101 and 104 to 184. A
      // column starting beyond the edge ends up empty, so Laid rejects it.
      const int right = std::min(x + column->Width, header.right);
      column->ColumnRect = {x, header.top, right, header.top + HeaderHeight};
      column->SplitRect = {right, header.top, right + HeaderSplitWidth, header.top + HeaderHeight};
      x += column->Width + HeaderSplitWidth;
    }
  }
  int y = vOffset_ + drawTop_ + HeaderBottom();
  const int count = ItemCount();
  firstDrawn_ = -1;
  lastDrawn_ = count - 1;
  bool past = false;
  // A handler that changes the number of items ends the pass, because `i` and `count` no longer
  // describe the list.
  for (int i = 0; i < count && ItemCount() == count; ++i) {
    TZelkLvItem& item = *items_[static_cast<std::size_t>(i)];
    if (!item.Visible || past) {
      // The loop goes on after the view is full just to clear these rectangles; otherwise items
      // would keep their places from an earlier layout.
      item.ItemRect = kNoRect;
      continue;
    }
    if (y > Height()) {
      // This is the first item that starts below the view, and it is not drawn itself. If there is
      // none, lastDrawn_ stays at the last index.
      lastDrawn_ = i;
      past = true;
      item.ItemRect = kNoRect;
      continue;
    }
    const int height = RowHeight(item, i);
    item.ItemRect = {drawLeft_, y, RowRight(), y + height};
    y = item.ItemRect.bottom + MarginItem;
    // Rows scrolled off the top still get a rectangle, with negative coordinates, but raise no
    // drawing events.
    if (item.ItemRect.bottom > 0 && item.ItemRect.top < Height()) {
      if (firstDrawn_ < 0) firstDrawn_ = i;
      DrawItem(i, item);
    }
  }
}

void TZelkListView::DrawItem(int index, TZelkLvItem& item) {
  bool resetAlpha = false;
  if (OnBeforeItemDraw) OnBeforeItemDraw(*this, work_, index, item, resetAlpha);
  if (!Contains(&item)) return;
  if (resetAlpha) gfx::SetAlphaRect(work_, item.ItemRect, 255);
  bool defaultDraw = true;
  if (OnItemOwnerDraw) OnItemOwnerDraw(*this, work_, index, item, defaultDraw);
  if (!Contains(&item)) return;
  if (!defaultDraw) {
    gfx::SetAlphaRect(work_, item.ItemRect, 255);
  } else {
    if (ViewStyle == TZelkListViewStyle::WvsIcon)
      DrawTileLook(item);
    else
      DrawRowLook(item);
  }
  if (&item == focused_ && FocusMarked()) DrawFocusMark(work_, item.ItemRect);
}

void TZelkListView::DrawRowLook(TZelkLvItem& item) {
  const Rect& r = item.ItemRect;
  int x = r.left;
  if (ImageList) {
    if (ImageList->Get(item.ImageIndex()))
      ImageList->Draw(work_, item.ImageIndex(),
                      {x + MarginImageList, r.top + (r.Height() - ImageList->Height()) / 2});
    // The space is taken even if this item has no picture, so that captions line up from row to
    // row.
    x += ImageList->Width();
  }
  item.TextRect = kNoRect;
  if (!item.Caption().empty()) {
    int right = r.right - 2;
    // In the report view the caption is the text of the first visible column and ends where that
    // column does.
    if (ViewStyle == TZelkListViewStyle::WvsReport)
      if (const TZelkLvHeadItem* first = FirstVisibleColumn()) right = first->ColumnRect.right;
    const int textHeight = gfx::LineHeight(Font);
    const int top = r.top + (r.Height() - textHeight) / 2;
    item.TextRect = {x + MarginText, top, right, top + textHeight + 4};
    gfx::Font font = Font;
    font.color = TextColor(item);
    gfx::DrawAlphaText(work_, font, {item.TextRect.left, top, right, top + textHeight},
                       {.singleLine = true, .endEllipsis = true}, item.Caption());
  }
  if (ViewStyle == TZelkListViewStyle::WvsReport) DrawCells(item);
}

// Sub-item k belongs to column k + 1, as the caption takes the place of column 0. Needs the column
// rectangles from LayoutAndDrawRows.
void TZelkListView::DrawCells(TZelkLvItem& item) {
  if (HeadItemCount() < 2) return;
  gfx::Font font = Font;
  font.color = TextColor(item);
  const int textHeight = gfx::LineHeight(Font);
  for (int k = 0; k < item.SubItemCount() && k + 1 < HeadItemCount(); ++k) {
    const TZelkLvHeadItem& column = *columns_[static_cast<std::size_t>(k + 1)];
    TZelkLvSubitem& cell = *item.SubItemAt(k);
    cell.SubItemRect = kNoRect;
    if (!column.Visible || !Laid(column.ColumnRect)) continue;
    const Rect& r = item.ItemRect;
    // Columns run from left to right, so the following ones lie outside the row as well.
    if (column.ColumnRect.left >= r.right) break;
    cell.SubItemRect = {column.ColumnRect.left, r.top, std::min(column.ColumnRect.right, r.right),
                        r.bottom};
    cell.Truncated = false;
    if (!cell.Text().empty()) {
      int x = column.ColumnRect.left;
      if (ImageList && ImageList->Get(cell.ImageIndex)) {
        ImageList->Draw(work_, cell.ImageIndex,
                        {x, r.top + (r.Height() - ImageList->Height()) / 2});
        x += ImageList->Width();
      }
      const int top = r.top + (r.Height() - textHeight) / 2;
      const Rect text{x + MarginText, top, column.ColumnRect.right, top + textHeight};
      // Compares the full text with the room left beside the picture. In a column from 100 to 180
      // with a 16-pixel picture and a margin of 2, the text has 180 - 118 = 62 pixels, so one of
      // 70 is marked as cut.
      cell.Truncated = gfx::MeasureText(Font, cell.Text()).width > text.Width();
      const gfx::ScopedClip clip(work_, cell.SubItemRect);
      gfx::DrawAlphaText(work_, font, text, {.singleLine = true, .endEllipsis = true}, cell.Text());
    }
    bool resetAlpha = false;
    if (OnSubItemDraw) OnSubItemDraw(*this, work_, item, k, resetAlpha);
    if (!Contains(&item)) return;
    if (resetAlpha) gfx::SetAlphaRect(work_, item.ItemRect, 255);
  }
}

void TZelkListView::DrawHeader() {
  const Rect header = HeaderRect();
  const gfx::ScopedClip clip(work_, header);
  const auto drawCell = [this](const Rect& r, FaceState state) {
    if (const Bitmap32* face =
            HeaderFaces.Face(state) ? HeaderFaces.Face(state) : HeaderFaces.Face(FaceState::Normal))
      work_.Stretch(*face, face->Bounds(), r, gfx::CombineMode::Merge);
    else
      DrawPlainHeaderCell(work_, r, state);
  };
  int x = header.left;
  for (int i = 0; i < HeadItemCount(); ++i) {
    TZelkLvHeadItem& column = *columns_[static_cast<std::size_t>(i)];
    if (!column.Visible || !Laid(column.ColumnRect)) continue;
    const Rect& r = column.ColumnRect;
    const FaceState state = !column.Enabled               ? FaceState::Disabled
                            : i == columnPress_.Pressed() ? FaceState::Pressed
                            : i == columnPress_.Hot()     ? FaceState::Hot
                                                          : FaceState::Normal;
    drawCell(r, state);
    const int textHeight = gfx::LineHeight(HeaderFont);
    const int top = r.top + (r.Height() - textHeight) / 2;
    const int width = gfx::MeasureText(HeaderFont, column.Caption).width;
    const int right = std::min(r.left + 8 + width, r.right - 2);
    gfx::DrawAlphaText(work_, HeaderFont, {r.left + 8, top, right, top + textHeight},
                       {.singleLine = true, .endEllipsis = true}, column.Caption);
    using Arrow = TZelkLvHeadItem::SortArrow;
    if (column.ShowSortArrow && column.SortState != Arrow::None) {
      if (SortArrows.size() >= 2) {
        const Bitmap32& arrow = SortArrows[column.SortState == Arrow::First ? 0 : 1];
        work_.Draw(arrow, {right + 2, r.top + (r.Height() - arrow.Height()) / 2},
                   gfx::CombineMode::Merge);
      } else {
        DrawPlainArrow(work_, {right + 4, r.top + (r.Height() - 4) / 2},
                       column.SortState == Arrow::First);
      }
    }
    const Rect& split = column.SplitRect;
    const FaceState splitState = !column.Enabled  ? FaceState::Disabled
                                 : i == resizing_ ? FaceState::Pressed
                                 : i == hotSplit_ ? FaceState::Hot
                                                  : FaceState::Normal;
    if (const Bitmap32* face =
            SplitFaces.Pick(splitState != FaceState::Disabled, splitState == FaceState::Pressed,
                            splitState == FaceState::Hot)) {
      work_.Stretch(*face, face->Bounds(), split, gfx::CombineMode::Merge);
    } else {
      DrawPlainHeaderCell(work_, split, FaceState::Normal);
      const int mid = split.left + split.Width() / 2;
      work_.FillRect({mid, split.top + 4, mid + 1, split.bottom - 4}, gfx::Opaque(kHeaderLine));
    }
    x = split.right;
    if (OnHeadItemAfterDraw) OnHeadItemAfterDraw(*this, work_, column, i);
  }
  if (x < header.right) drawCell({x, header.top, header.right, header.bottom}, FaceState::Normal);
}

bool TZelkListView::OverHeader(Point local) const {
  return ViewStyle == TZelkListViewStyle::WvsReport && HeaderRect().Contains(local);
}

int TZelkListView::ColumnAt(Point local) const {
  for (int i = 0; i < HeadItemCount(); ++i) {
    const TZelkLvHeadItem& c = *columns_[static_cast<std::size_t>(i)];
    if (c.Visible && c.Enabled && c.ColumnRect.Contains(local)) return i;
  }
  return -1;
}

// A split from 101 to 104 is grabbed from 99 to 106, which overlaps the neighbouring cells.
// ColumnAt can answer for the same point, so the caller has to decide which result comes first.
// Laid is needed because the widening would give even an empty rectangle some width.
int TZelkListView::SplitAt(Point local) const {
  for (int i = 0; i < HeadItemCount(); ++i) {
    const TZelkLvHeadItem& c = *columns_[static_cast<std::size_t>(i)];
    // The mark is thin; a pixel either side still grabs it.
    const Rect grab{c.SplitRect.left - 2, c.SplitRect.top, c.SplitRect.right + 2,
                    c.SplitRect.bottom};
    if (c.Visible && c.Enabled && c.AllowResize && Laid(c.SplitRect) && grab.Contains(local))
      return i;
  }
  return -1;
}

// ---- tiles (icon view)

void TZelkListView::LayoutAndDrawTiles() {
  const int columns = IconColumns();
  const int count = ItemCount();
  firstDrawn_ = -1;
  lastDrawn_ = count - 1;
  int slot = 0;
  bool past = false;
  for (int i = 0; i < count && ItemCount() == count; ++i) {
    TZelkLvItem& item = *items_[static_cast<std::size_t>(i)];
    if (!item.Visible || past) {
      item.ItemRect = kNoRect;
      continue;
    }
    // `slot` counts visible items only, so hidden ones leave no gap. With 5 columns, default sizes
    // and no offsets, slot 7 is column 2 of row 1: x = 2 + 2 * 34 = 70, y = 2 + 34 = 36.
    const int x = MarginItem + drawLeft_ + slot % columns * (ItemWidth + MarginItem);
    const int y = vOffset_ + MarginItem + drawTop_ + slot / columns * (ItemHeight + MarginItem);
    ++slot;
    if (y > Height()) {
      lastDrawn_ = i;
      past = true;
      item.ItemRect = kNoRect;
      continue;
    }
    item.ItemRect = {x, y, x + ItemWidth, y + ItemHeight};
    if (item.ItemRect.bottom > 0) {
      if (firstDrawn_ < 0) firstDrawn_ = i;
      DrawItem(i, item);
    }
  }
}

void TZelkListView::DrawTileLook(TZelkLvItem& item) {
  const Rect& r = item.ItemRect;
  // Without an image list the caption starts from here, near the top of the tile.
  int imageBottom = r.top + MarginImageList;
  if (ImageList) {
    const Point at{r.left + (r.Width() - ImageList->Width()) / 2, r.top + MarginImageList};
    item.ImageRect = {at.x, at.y, at.x + ImageList->Width(), at.y + ImageList->Height()};
    ImageList->Draw(work_, item.ImageIndex(), at);
    imageBottom = item.ImageRect.bottom;
  }
  const int textHeight = gfx::LineHeight(Font);
  item.TextRect = {r.left + 2, imageBottom + MarginText, r.right - 2,
                   imageBottom + MarginText + textHeight};
  if (!item.Caption().empty()) {
    gfx::Font font = Font;
    // Being hot or selected comes before the usual order, so such a tile shows FontColorOver even
    // when pressed or disabled.
    font.color = &item == hotItem_ || item.Selected() ? FontColorOver : TextColor(item);
    gfx::DrawAlphaText(work_, font, item.TextRect,
                       {.align = gfx::HAlign::Center, .singleLine = true, .endEllipsis = true},
                       item.Caption());
  }
}

}  // namespace qlm::skin
