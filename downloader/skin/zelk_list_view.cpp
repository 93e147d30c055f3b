/*
 * Holds the rows and columns of a list and turns mouse, keyboard and screen-reader input into
 * focus, selection and events. Input methods find a row through the rectangles and the firstDrawn_
 * to lastDrawn_ range of the last layout, change the state, raise events through RaiseItem or
 * RaiseMouse and ask for a repaint. A handler may delete rows, which is why row pointers are
 * checked again with Contains after an event. Rows detached during an event wait in graveyard_
 * instead of being freed at once, so pointers held further up the call stack stay valid.
 */
#include "skin/zelk_list_view.h"

#include <algorithm>
#include <cstdlib>

#include "base/ascii.h"
#include "platform/keys.h"
#include "platform/ui_loop.h"

namespace qlm::skin {

// ---- elements

void TZelkLvSubitem::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  if (item_) item_->Refresh();
}

void TZelkLvItem::Refresh() {
  // A row outside a list has no list_, so its setters only store the value; it can be filled first
  // and refresh the list once, when it is added.
  if (list_) list_->RefreshView();
}

void TZelkLvItem::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  Refresh();
}

void TZelkLvItem::SetSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  Refresh();
}

void TZelkLvItem::SetImageIndex(int index) {
  if (index == imageIndex_) return;
  imageIndex_ = index;
  Refresh();
}

TZelkLvSubitem& TZelkLvItem::AddSubItem(std::unique_ptr<TZelkLvSubitem> subitem) {
  // The back pointer is what lets the cell's own SetText reach the list through its row.
  subitem->item_ = this;
  subitems_.push_back(std::move(subitem));
  Refresh();
  return *subitems_.back();
}

TZelkLvSubitem& TZelkLvItem::AddSubItem(std::string text, int imageIndex) {
  return AddSubItem(std::make_unique<TZelkLvSubitem>(std::move(text), imageIndex));
}

TZelkLvSubitem* TZelkLvItem::SubItemAt(int index) const {
  if (index < 0 || index >= SubItemCount()) return nullptr;
  return subitems_[static_cast<std::size_t>(index)].get();
}

// ---- events

TZelkListView::TZelkListView() {
  TabStop = true;
  RepaintOnHover = false;
  bar_ = &Add<TZelkScrollBar>();
  bar_->SetVisible(false);
  bar_->OnScroll = [this](Control&) {
    // vOffset_ is the bar position negated: position 120 gives -120. Code that moves the bar must
    // keep the two in step, as ScrollTo and Clear do.
    vOffset_ = -bar_->Position();
    RefreshView();
  };
  SetBounds({0, 0, 200, 150});
}

// Clearing here lets the delete events run while the list's members are still alive. The detached
// rows that were kept back are freed last.
TZelkListView::~TZelkListView() {
  Clear();
  graveyard_.clear();
}

void TZelkListView::Forget(const TZelkLvItem* item) {
  // Drops the references the list keeps to a row that is about to go, so that none of them dangles
  // once the row is freed.
  rowButtons_.Forget(*item);
  for (TZelkLvItem** ref : {&focused_, &hotItem_, &pressedItem_, &rangeFirst_, &rangeLast_})
    if (*ref == item) *ref = nullptr;
}

void TZelkListView::AfterEvent() {
  // Compares addresses against the rows still held; a reference to a row the handler removed
  // becomes null.
  for (TZelkLvItem** ref : {&focused_, &hotItem_, &pressedItem_, &rangeFirst_, &rangeLast_})
    if (*ref && !Contains(*ref)) *ref = nullptr;
}

void TZelkListView::RaiseItem(const ItemEvent& event, TZelkLvItem* item) {
  // A row that is no longer in the list raises nothing, so callers may pass a pointer that an
  // earlier handler has made stale.
  if (!event || !item || !Contains(item)) return;
  const EventScope scope(*this);
  event(*this, *item);
  AfterEvent();
}

void TZelkListView::RaiseMouse(const ItemMouseEvent& event, TZelkLvItem* item,
                               const TZelkLvMouse& m) {
  if (!event || !item || !Contains(item)) return;
  const EventScope scope(*this);
  event(*this, work_, *item, m);
  AfterEvent();
}

// ---- items

TZelkLvItem& TZelkListView::AddItem(std::unique_ptr<TZelkLvItem> item) {
  item->list_ = this;
  items_.push_back(std::move(item));
  RefreshView();
  return *items_.back();
}

TZelkLvItem* TZelkListView::InsertItem(std::unique_ptr<TZelkLvItem>&& item, int index) {
  // The index must be that of an existing row: with 3 rows, 0 to 2 are accepted and 3 is refused,
  // so appending goes through AddItem. On refusal nothing has been moved and the caller still owns
  // the item.
  if (!item || index < 0 || index >= ItemCount()) return nullptr;
  item->list_ = this;
  TZelkLvItem* raw = item.get();
  items_.insert(items_.begin() + index, std::move(item));
  RefreshView();
  return raw;
}

void TZelkListView::DetachItem(TZelkLvItem* item) {
  // Done before the event, so that the handler no longer finds the dying row focused, hot or
  // pressed. The row itself is still in the list and its data still readable while the handler
  // runs.
  Forget(item);
  RaiseItem(OnItemDataDelete, item);
  const int index = IndexOf(item);  // the handler may have deleted others
  if (index < 0) return;
  auto owned = std::move(items_[static_cast<std::size_t>(index)]);
  items_.erase(items_.begin() + index);
  owned->list_ = nullptr;
  // The user's record goes now, even when the row object has to wait in graveyard_.
  owned->data_.reset();
  // Outside an event the row is freed on return, so a caller without an EventScope must not
  // dereference its pointer afterwards.
  if (eventDepth_ > 0) graveyard_.push_back(std::move(owned));
}

void TZelkListView::DeleteItem(TZelkLvItem* item) {
  if (!Contains(item)) return;
  const int index = IndexOf(item);
  // Read before DetachItem, which clears focused_. The index is kept for the same reason: deleting
  // row 4 of 5 leaves 4 rows, and min(4, 3) puts the focus on row 3, the new last one. A focus
  // that the handler set itself is left alone.
  const bool hadFocus = item == focused_;
  DetachItem(item);
  // The keyboard stays in the list: the row that took the deleted one's place has the focus.
  if (hadFocus && !focused_ && !items_.empty()) focused_ = ItemAt(std::min(index, ItemCount() - 1));
  RefreshView();
}

void TZelkListView::Clear() {
  // The scope spans the whole loop, so handlers that delete further rows do not free one still in
  // use here. The loop takes the last row afresh each time instead of counting, as handlers can
  // change the number.
  const EventScope scope(*this);
  while (!items_.empty()) DetachItem(items_.back().get());
  focused_ = hotItem_ = pressedItem_ = rangeFirst_ = rangeLast_ = nullptr;
  vOffset_ = 0;
  firstDrawn_ = lastDrawn_ = -1;
  bar_->SetPosition(0);
  bar_->SetVisible(false);
}

TZelkLvHeadItem& TZelkListView::AddHeadItem(std::unique_ptr<TZelkLvHeadItem> column) {
  column->ListView = this;
  columns_.push_back(std::move(column));
  RefreshView();
  return *columns_.back();
}

TZelkLvItem* TZelkListView::ItemAt(int index) const {
  if (index < 0 || index >= ItemCount()) return nullptr;
  return items_[static_cast<std::size_t>(index)].get();
}

TZelkLvHeadItem* TZelkListView::HeadItemAt(int index) const {
  if (index < 0 || index >= HeadItemCount()) return nullptr;
  return columns_[static_cast<std::size_t>(index)].get();
}

int TZelkListView::IndexOf(const TZelkLvItem* item) const {
  if (!item) return -1;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == item) return static_cast<int>(i);
  return -1;
}

TZelkLvItem* TZelkListView::SelectedItem() const {
  // The focused row wins even when it is not selected, as after a Ctrl move; the first selected
  // row is the fallback.
  return focused_ ? focused_ : FirstSelected();
}

TZelkLvItem* TZelkListView::FirstSelected() const {
  for (const auto& item : items_)
    if (item->Selected()) return item.get();
  return nullptr;
}

int TZelkListView::SelectedCount() const {
  return static_cast<int>(
      std::count_if(items_.begin(), items_.end(), [](const auto& i) { return i->Selected(); }));
}

void TZelkListView::SelectAndRaise(TZelkLvItem* item) {
  if (!Contains(item) || item->Selected()) return;
  // Writes the field directly, since SetSelected would refresh the list for each row and raises no
  // event. Callers refresh once when they are done.
  item->selected_ = true;
  RaiseItem(OnItemSelectChange, item);
}

void TZelkListView::SelectAll() {
  const EventScope scope(*this);
  // Handlers can add or delete rows, which would upset a loop over items_ itself. The copy holds
  // the rows present at the start, and SelectAndRaise passes over those deleted meanwhile.
  std::vector<TZelkLvItem*> all;
  for (const auto& item : items_) all.push_back(item.get());
  BeginUpdate();
  for (TZelkLvItem* item : all) SelectAndRaise(item);
  EndUpdate();
}

// ---- selection

void TZelkListView::DeselectAll(TZelkLvItem* except) {
  const EventScope scope(*this);
  std::vector<TZelkLvItem*> all;
  for (const auto& item : items_) all.push_back(item.get());
  for (TZelkLvItem* item : all)
    if (item != except && Contains(item) && item->Selected()) {
      // Cleared before the event, so the handler already sees the new state. The row in `except`
      // keeps its selection and raises nothing.
      item->selected_ = false;
      RaiseItem(OnItemSelectChange, item);
    }
  RefreshView();
}

void TZelkListView::SelectRange(int from, int to) {
  const EventScope scope(*this);
  DeselectAll(nullptr);
  // Both ends are included and may come in either order: 7 and 3 select rows 3 to 7. An end of -1,
  // a row no longer in the list, starts the range at row 0.
  if (from > to) std::swap(from, to);
  std::vector<TZelkLvItem*> range;
  for (int i = std::max(0, from); i <= to && i < ItemCount(); ++i) range.push_back(ItemAt(i));
  for (TZelkLvItem* item : range) SelectAndRaise(item);
  RefreshView();
}

void TZelkListView::ClickSelect(TZelkLvItem* item, fw::KeyModifiers mods) {
  if (!MultiSelect) {
    DeselectAll(item);
    SelectAndRaise(item);
  } else if (mods.ctrl) {
    // Set directly, so this path raises no OnItemSelectChange.
    item->selected_ = true;
  } else if (mods.shift) {
    if (!rangeFirst_) {
      rangeFirst_ = SelectedItem();
      if (!rangeFirst_) {
        rangeFirst_ = item;
        SelectAndRaise(item);
      }
    }
    if (item == rangeFirst_) {
      DeselectAll(nullptr);
      rangeFirst_ = item;
      rangeLast_ = nullptr;
      SelectAndRaise(item);
    } else {
      // Once both ends are known, a row above the first end moves that end, and any other row
      // moves the last. With the first end at row 2, Shift and a click on row 5 select 2 to 5; a
      // second one on row 1 then selects 1 to 5.
      if (rangeLast_ && IndexOf(item) < IndexOf(rangeFirst_))
        rangeFirst_ = item;
      else
        rangeLast_ = item;
      if (rangeFirst_ && rangeLast_)
        SelectRange(IndexOf(rangeFirst_), IndexOf(rangeLast_));
      else if (rangeFirst_)
        SelectRange(IndexOf(rangeFirst_), IndexOf(item));
    }
  } else {
    DeselectAll(item);
    SelectAndRaise(item);
    // A plain click sets the start for later Shift ranges, unless a handler has just deleted the
    // row.
    rangeFirst_ = Contains(item) ? item : nullptr;
    rangeLast_ = nullptr;
  }
  RefreshView();
}

// ---- mouse

void TZelkListView::OfferTruncatedHint(TZelkLvItem& item, Point local) {
  std::string text;
  const auto wider = [&](const std::string& s, const Rect& r) {
    return !s.empty() && gfx::MeasureText(Font, s).width > r.Width();
  };
  // In the report view the pointer must be over the cut text itself, and cells rely on the
  // Truncated flag of the last paint. Elsewhere the caption is measured against the whole item,
  // which MouseMove has already found under the pointer.
  if (ViewStyle == TZelkListViewStyle::WvsReport) {
    if (item.TextRect.Contains(local) && wider(item.Caption(), item.TextRect))
      text = item.Caption();
    for (int k = 0; k < item.SubItemCount() && text.empty(); ++k) {
      const TZelkLvSubitem& cell = *item.SubItemAt(k);
      if (cell.Truncated && cell.SubItemRect.Contains(local)) text = cell.Text();
    }
  } else if (wider(item.Caption(), item.ItemRect)) {
    text = item.Caption();
  }
  // Only the list's own cut-text hint is closed here; a handler's hint stays.
  if (!text.empty()) {
    if (!hintShown_) {
      ShowTextHint(text, local);
      // Set after ShowTextHint, which clears the flag; the other order would make this hint look
      // like a handler's and it would not be closed here.
      cutTextHint_ = true;
    }
  } else if (hintShown_ && cutTextHint_) {
    HideTextHint();
  }
}

void TZelkListView::MouseMove(fw::KeyModifiers mods, Point local) {
  const EventScope scope(*this);
  if (leftDown_) {
    if (resizing_ >= 0) {
      TZelkLvHeadItem& column = *columns_[static_cast<std::size_t>(resizing_)];
      // The offset from the press keeps the edge under the pointer: a column 100 wide grabbed at x
      // 250 is 120 wide at x 270. Positions near the list's edges and widths below 30 are ignored,
      // so the last accepted width stays.
      const int width = local.x + (resizeStartWidth_ - resizeStartX_);
      if (local.x > 9 && local.x <= Width() - 20 && width >= 30) {
        column.Width = width;
        RefreshView();
      }
      return;
    }
    // Once a drag has begun, moves no longer change the hot row until the release, which then
    // makes no click.
    if (dragged_) return;
    // More than 10 pixels up or down makes a drag: pressed at y 100, 110 is still a click and 111
    // is not.
    if (MultiSelect && std::abs(local.y - pressPoint_.y) > 10) {
      dragged_ = true;
      RefreshView();
      return;
    }
  } else if (ViewStyle == TZelkListViewStyle::WvsReport) {
    const int column = OverHeader(local) ? ColumnAt(local) : -1;
    const int split = OverHeader(local) ? SplitAt(local) : -1;
    const bool columnChanged = columnPress_.Hover(column);
    if (columnChanged || split != hotSplit_) {
      hotSplit_ = split;
      RefreshView();
    }
    const auto shape = split >= 0 ? platform::CursorShape::SizeWE : platform::CursorShape::Arrow;
    if (shape != Cursor) {
      Cursor = shape;
      if (TZelkRoot* root = Root()) root->SetCursorShape(shape);
    }
    if (OverHeader(local)) return;
  }
  // firstDrawn_ is negative before a layout and after Clear, when no rectangle can be used for a
  // hit test.
  if (items_.empty() || firstDrawn_ < 0 || !ClientRect().Contains(local)) {
    Control::MouseMove(mods, local);
    return;
  }
  const TZelkLvMouse m{
      .button = fw::MouseButton::Left, .mods = mods, .at = local, .leftHeld = leftDown_};
  // Rows may have been removed since the last paint, so the drawn range is cut to the present
  // count.
  for (int i = firstDrawn_; i <= std::min(lastDrawn_, ItemCount() - 1); ++i) {
    TZelkLvItem* item = ItemAt(i);
    if (!item->Visible || !item->Enabled) continue;
    if (item->ItemRect.top > Height()) break;
    if (item->ItemRect.Contains(local)) {
      if (item != hotItem_) {
        TZelkLvItem* old = hotItem_;
        // Changed before the repaints, so the old row is drawn without its hot look and the new
        // one with it.
        hotItem_ = item;
        RepaintItem(old, true);
        HideTextHint();
        RepaintItem(item, true);
      }
      RaiseMouse(OnItemMouseMove, item, m);
      if (Contains(item)) OfferTruncatedHint(*item, local);
      Control::MouseMove(mods, local);
      return;
    }
    if (item == hotItem_) {
      hotItem_ = nullptr;
      RepaintItem(item, true);
      HideTextHint();
    }
  }
  Control::MouseMove(mods, local);
}

void TZelkListView::MouseDown(fw::MouseButton button, fw::KeyModifiers mods, Point local) {
  const EventScope scope(*this);
  const bool left = button == fw::MouseButton::Left;
  if (left) {
    leftDown_ = true;
    dragged_ = false;
    pressPoint_ = local;
  }
  // The header takes the press for itself: a divider that allows it starts a resize, anything else
  // presses a column. Row focus and selection stay as they were.
  if (left && ViewStyle == TZelkListViewStyle::WvsReport && OverHeader(local)) {
    const int split = SplitAt(local);
    if (split >= 0 && columns_[static_cast<std::size_t>(split)]->AllowResize) {
      resizing_ = split;
      resizeStartX_ = local.x;
      resizeStartWidth_ = columns_[static_cast<std::size_t>(split)]->Width;
    } else {
      columnPress_.Press(ColumnAt(local));
    }
    RefreshView();
    return;
  }
  if (!left && (button != fw::MouseButton::Right || !SupportRightSelect)) {
    TZelkParentControl::MouseDown(button, mods, local);
    return;
  }
  // The press counts where it lands, even without a move before it.
  TZelkLvItem* under = nullptr;
  if (firstDrawn_ >= 0)
    for (int i = firstDrawn_; i <= std::min(lastDrawn_, ItemCount() - 1); ++i) {
      TZelkLvItem* item = ItemAt(i);
      if (item->Visible && item->Enabled && item->ItemRect.Contains(local)) under = item;
    }
  if (under != hotItem_) {
    TZelkLvItem* old = hotItem_;
    hotItem_ = under;
    RepaintItem(old, true);
  }
  if (TZelkLvItem* item = hotItem_) {
    TZelkLvItem* oldFocus = focused_;
    focused_ = item;
    // With SupportRightSelect the selection already changes on the press. In multi-select,
    // pressing a row that is selected keeps the whole selection, so an action can apply to all of
    // it.
    if (SupportRightSelect) {
      if (!item->Selected()) {
        DeselectAll(nullptr);
        SelectAndRaise(item);
      } else if (!MultiSelect) {
        DeselectAll(item);
      }
    }
    // The selection handlers above may have deleted either row, hence the check on both before
    // they are repainted or pressed.
    if (oldFocus != item) RepaintItem(Contains(oldFocus) ? oldFocus : nullptr, true);
    if (Contains(item)) {
      pressedItem_ = item;
      RepaintItem(item, true);
      RaiseMouse(OnItemMouseDown, item,
                 {.button = button, .mods = mods, .at = local, .leftHeld = leftDown_});
    }
  } else {
    DeselectAll(nullptr);
    focused_ = nullptr;
  }
  if (!Focused() && CanFocus()) SetFocus();
  TZelkParentControl::MouseDown(button, mods, local);
}

void TZelkListView::MouseUp(fw::MouseButton button, fw::KeyModifiers mods, Point local) {
  const EventScope scope(*this);
  const bool left = button == fw::MouseButton::Left;
  if (left) leftDown_ = false;
  if (left && (columnPress_.Pressed() >= 0 || resizing_ >= 0)) {
    // Ends a press on the header or a resize; the click flag tells whether the press also counts
    // as a click on that column.
    const auto [pressed, click] = columnPress_.ReleaseOver(ColumnAt(local));
    resizing_ = -1;
    if (click) {
      TZelkLvHeadItem& column = *columns_[static_cast<std::size_t>(pressed)];
      if (column.ShowSortArrow) {
        using Arrow = TZelkLvHeadItem::SortArrow;
        // The next state is worked out before all columns are reset, as this column is among them.
        // Clicks go from None to First, then Second, then First again, and one column at most
        // keeps an arrow.
        const Arrow next = column.SortState == Arrow::First ? Arrow::Second : Arrow::First;
        for (auto& other : columns_) other->SortState = Arrow::None;
        column.SortState = next;
      }
      if (OnHeadClickEvent) OnHeadClickEvent(*this, column, pressed);
    }
    RefreshView();
    TZelkParentControl::MouseUp(button, mods, local);
    return;
  }
  if (left && dragged_) {
    dragged_ = false;
    if (TZelkLvItem* item = pressedItem_) {
      pressedItem_ = nullptr;
      RepaintItem(item, true);
    }
    RefreshView();
    TZelkParentControl::MouseUp(button, mods, local);
    return;
  }
  if (TZelkLvItem* item = pressedItem_) {
    RaiseMouse(OnItemMouseUP, item, {.button = button, .mods = mods, .at = local});
    // A click needs the press and the release on the same row, and the row must have survived the
    // mouse-up handler.
    if (left && Contains(item) && item == hotItem_ && item->ItemRect.Contains(local)) {
      ClickSelect(item, mods);
      RaiseItem(OnItemClick, item);
    }
    // The click handlers may have deleted the row, which clears pressedItem_; then there is
    // nothing to repaint.
    if (pressedItem_ == item) {
      pressedItem_ = nullptr;
      RepaintItem(item, true);
    }
  }
  TZelkParentControl::MouseUp(button, mods, local);
}

void TZelkListView::DblClick() {
  if (hotItem_ && columnPress_.Hot() < 0) RaiseItem(OnItemDbClick, hotItem_);
  TZelkParentControl::DblClick();
}

void TZelkListView::MouseLeave() {
  HideTextHint();
  if (hotItem_ || columnPress_.Hot() >= 0 || hotSplit_ >= 0) {
    hotItem_ = nullptr;
    columnPress_.Hover(fw::PartTracker::kNone);
    hotSplit_ = -1;
    RefreshView();
  }
  TZelkParentControl::MouseLeave();
}

void TZelkListView::Exit() {
  // Focus that went to the list's own scroll bar does not count as leaving, so the focused row is
  // kept.
  if (TabStop && focused_ && !bar_->Focused()) {
    focused_ = nullptr;
    hotItem_ = nullptr;
    RefreshView();
  }
  TZelkParentControl::Exit();
}

bool TZelkListView::MouseWheel(int delta, fw::KeyModifiers mods, Point local) {
  if (TZelkParentControl::MouseWheel(delta, mods, local)) return true;
  if (!bar_->Visible()) return false;
  // One wheel step is 120: a delta of 240 moves the bar back by two SmallChange steps, a negative
  // one forward.
  ScrollTo(bar_->Position() - delta / 120 * bar_->SmallChange);
  return true;
}

void TZelkListView::ScrollTo(int position) {
  if (!bar_->Visible()) return;
  bar_->SetPosition(position);
  // Reads the position back from the bar instead of trusting the argument, and skips the refresh
  // when the offset already agrees.
  if (vOffset_ != -bar_->Position()) {
    vOffset_ = -bar_->Position();
    RefreshView();
  }
}

void TZelkListView::FocusScrollBar() {
  if (bar_->Visible() && !bar_->Focused() && bar_->CanFocus()) bar_->SetFocus();
}

void TZelkListView::ShowTextHint(const std::string& text, Point local) {
  fw::Form* form = OwnerForm();
  if (!form) return;
  form->ShowTextHint(*this, text, local);
  hintShown_ = true;
  // A hint counts as a handler's until OfferTruncatedHint claims it.
  cutTextHint_ = false;
}

void TZelkListView::HideTextHint() {
  if (!hintShown_) return;
  hintShown_ = false;
  if (fw::Form* form = OwnerForm()) form->HideTextHint();
}

// ---- keyboard

void TZelkListView::MoveFocus(int index, fw::KeyModifiers mods) {
  const EventScope scope(*this);
  // Callers may aim past the ends: Up on row 0 asks for -1 and stays on row 0, and Page Down near
  // the end lands on the last row.
  index = std::clamp(index, 0, ItemCount() - 1);
  TZelkLvItem* item = ItemAt(index);
  if (!item) return;
  focused_ = item;
  if (MultiSelect && mods.shift) {
    // The first end stays while the last follows the keys: from row 3, Shift to row 5 selects 3 to
    // 5, and back to row 4 selects 3 to 4.
    if (!rangeFirst_) rangeFirst_ = item;
    rangeLast_ = item;
    SelectRange(IndexOf(rangeFirst_), index);
  } else if (!(MultiSelect && mods.ctrl)) {
    DeselectAll(item);
    SelectAndRaise(item);
    rangeFirst_ = Contains(item) ? item : nullptr;
    rangeLast_ = nullptr;
  }
  if (Contains(item)) ScrollIntoView(*item);
  if (Contains(item) && Focused()) {
    NotifyReaders(platform::AccEvent::Selection, IndexOf(item));
    NotifyReaders(platform::AccEvent::Focus, IndexOf(item));
  }
  RefreshView();
}

void TZelkListView::KeyDown(int& key, fw::KeyModifiers mods) {
  namespace k = platform::keys;
  TZelkParentControl::KeyDown(key, mods);
  if (key == 0 || items_.empty()) return;
  // The page's handler comes first and sets key to 0 to claim the key. Ctrl+Space is held back
  // from it because the list uses it to toggle the row.
  if ((key == k::kReturn || (key == k::kSpace && !mods.ctrl) || key == k::kDelete) && OnItemKey &&
      focused_ && Contains(focused_)) {
    const EventScope scope(*this);
    OnItemKey(*this, *focused_, key);
    if (key == 0) return;
  }
  const int at = std::max(0, IndexOf(SelectedItem()));
  const bool icon = ViewStyle == TZelkListViewStyle::WvsIcon;
  const int across = icon ? IconColumns() : 1;
  // At least 1, since it divides the view height below.
  const int pitch = std::max(1, ItemHeight + MarginItem);
  // With a view 300 high, a pitch of 48 and 4 icon columns, a page is 6 rows of 4, or 24 items. A
  // view lower than one row still moves by one row.
  const int page = std::max(1, ViewHeight() / pitch) * across;
  const bool hasFocus = SelectedItem() != nullptr;
  int target = -1;
  switch (key) {
    case k::kUp:
      target = hasFocus ? at - across : 0;
      break;
    case k::kDown:
      target = hasFocus ? at + across : 0;
      break;
    case k::kLeft:
      if (icon) target = hasFocus ? at - 1 : 0;
      break;
    case k::kRight:
      if (icon) target = hasFocus ? at + 1 : 0;
      break;
    case k::kHome:
      target = 0;
      break;
    case k::kEnd:
      target = ItemCount() - 1;
      break;
    case k::kPrior:
      target = hasFocus ? at - page : 0;
      break;
    case k::kNext:
      target = hasFocus ? at + page : 0;
      break;
    case k::kA:
      if (mods.ctrl && MultiSelect) {
        SelectAll();
        key = 0;
      }
      return;
    case k::kSpace:
      if (mods.ctrl && MultiSelect && focused_) {
        // Kept in a local because the event handler can change focused_.
        TZelkLvItem* item = focused_;
        item->selected_ = !item->selected_;
        RaiseItem(OnItemSelectChange, item);
        RefreshView();
        key = 0;
      }
      return;
    default:
      return;
  }
  if (target < 0 && key != k::kUp && key != k::kPrior && key != k::kLeft) return;
  MoveFocus(target, mods);
  key = 0;
}

fw::AccNode TZelkListView::Describe() const {
  fw::AccNode node;
  node.role = platform::AccRole::List;
  node.bounds = ClientRect();
  return node;
}

fw::AccNode TZelkListView::DescribeItem(int index) const {
  fw::AccNode node;
  const TZelkLvItem* item = ItemAt(index);
  if (!item) return node;
  node.role = platform::AccRole::ListItem;
  // The caption, or else the first cell, names the row; the other cells are its value.
  node.name = item->Caption();
  // Empty cells are skipped. With no caption and the cells "a.zip", "3 MB" and "Done", the name is
  // "a.zip" and the value "3 MB, Done".
  for (int i = 0; i < item->SubItemCount(); ++i) {
    const std::string& cell = item->SubItemAt(i)->Text();
    if (cell.empty()) continue;
    if (node.name.empty())
      node.name = cell;
    else
      node.value += (node.value.empty() ? "" : ", ") + cell;
  }
  node.defaultAction = "Open";
  node.states = platform::acc::kSelectable | platform::acc::kFocusable;
  if (item->Selected()) node.states |= platform::acc::kSelected;
  // Only the rows of the last layout have a place; the others are off screen.
  if (index >= firstDrawn_ && index <= lastDrawn_ && item->Visible) node.bounds = item->ItemRect;
  // Runs last, so the page can replace anything filled in above.
  if (OnDescribeItem) OnDescribeItem(*this, *item, node);
  return node;
}

int TZelkListView::AccessibleItemAt(Point local) const {
  // Unlike the mouse hit tests, this one also finds disabled rows.
  for (int i = std::max(firstDrawn_, 0); i <= lastDrawn_ && i < ItemCount(); ++i)
    if (const TZelkLvItem* item = ItemAt(i);
        item && item->Visible && item->ItemRect.Contains(local))
      return i;
  return -1;
}

bool TZelkListView::DoItemDefaultAction(int index) {
  TZelkLvItem* item = ItemAt(index);
  if (!item || !EnabledUp()) return false;
  // What Enter does on the row when the page says (its button's action), else a double click.
  if (OnItemKey) {
    const EventScope scope(*this);
    // A made-up Return key lets the handler answer as it does for the keyboard; a key still set
    // afterwards means it did not act. If it deleted the row, RaiseItem raises nothing.
    int key = platform::keys::kReturn;
    OnItemKey(*this, *item, key);
    if (key == 0) return true;
  }
  RaiseItem(OnItemDbClick, item);
  return true;
}

bool TZelkListView::SelectItem(int index) {
  if (!ItemAt(index) || !EnabledUp()) return false;
  // Focus comes first because MoveFocus tells readers about the row only while the list has it.
  if (CanFocus() && !Focused()) SetFocus();
  MoveFocus(index, {});
  return true;
}

Rect TZelkListView::FocusMarkRect() const {
  const Rect all = SurfaceRect();
  if (!focused_ || !Contains(focused_) || focused_->ItemRect == kNoRect ||
      focused_->ItemRect.Empty())
    return all;
  // ItemRect is in client coordinates, so it is shifted to the surface and cut to the list: a row
  // scrolled halfway out gets a mark round its visible part. Without a laid-out focused row the
  // mark goes round the whole list.
  const Point o = ToSurface({0, 0});
  const Rect r = focused_->ItemRect;
  return platform::Intersect({r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y}, all);
}

Point TZelkListView::ContextMenuPoint() const {
  // The bottom is limited to the list's height: a row ending at 320 in a list 300 high gives y
  // 296, still inside.
  if (focused_ && Contains(focused_) && focused_->ItemRect != kNoRect &&
      !focused_->ItemRect.Empty())
    return {focused_->ItemRect.left + 16, std::min(focused_->ItemRect.bottom, Height()) - 4};
  return TZelkParentControl::ContextMenuPoint();
}

void TZelkListView::KeyPress(char32_t& ch) {
  TZelkParentControl::KeyPress(ch);
  if (ch < 0x20 || ch == 0x7F || ch > 0x7E || items_.empty()) return;  // letters, digits, marks
  const unsigned long long now = platform::TickCountMs();
  // A pause of more than a second starts a new word.
  if (now - typedAtMs_ > 1000) typed_.clear();
  typedAtMs_ = now;
  const char letter = AsciiLower(static_cast<char>(ch));
  // The same letter again moves on among the rows it starts; more letters narrow the name.
  const bool again = typed_.size() == 1 && typed_[0] == letter;
  if (!again) typed_ += letter;
  const int n = ItemCount();
  // Without a focused row the search starts at the first one.
  const int from = focused_ ? IndexOf(focused_) : -1;
  // A first or repeated letter starts at the next row, while further letters try the focused row
  // first, so "ap" stays on "apple". Step n comes back round to the focused row. With nothing
  // focused, from is -1 and step 1 gives row 0.
  for (int step = (again || typed_.size() == 1 || from < 0) ? 1 : 0; step <= n; ++step) {
    const int i = (from + step) % n;
    const std::string name = AsciiLowered(OnItemShownName && ItemAt(i) ? OnItemShownName(*ItemAt(i))
                                                                       : DescribeItem(i).name);
    if (name.compare(0, typed_.size(), typed_) == 0) {
      // Taken only on a match; otherwise the character is left for others to handle.
      ch = 0;
      MoveFocus(i, {});
      return;
    }
  }
}

}  // namespace qlm::skin
