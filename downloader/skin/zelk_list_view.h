// TZelkListView: the skinned list. Three views: tiles in rows (WvsIcon), one full-width row per
// item (WvsList), rows under a header of columns (WvsReport). It lays items out and draws them
// into its own work bitmap, raising owner-draw events on the way, and composes that bitmap into
// its root's surface. It tracks the hot item under the pointer, the pressed item, the focused
// item and the selection, scrolls vertically with a skinned bar and the wheel, shows tool-tips
// for cut texts and reports mouse activity per item.
//
// Handlers may delete items or clear the list, also from a modal loop they start: after every
// event the list forgets the references (hot, pressed, focused, Shift anchor) whose items are
// gone, and items deleted during an event are freed only once the outermost event returned.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/image_strip.h"
#include "framework/part_tracker.h"
#include "skin/state_pictures.h"
#include "skin/zelk_list_items.h"
#include "skin/zelk_row_buttons.h"
#include "skin/zelk_scroll_bar.h"

namespace qlm::skin {

enum class TZelkListViewStyle : std::uint8_t { WvsIcon, WvsList, WvsReport };

// Where and how the mouse acted on an item.
struct TZelkLvMouse {
  fw::MouseButton button = fw::MouseButton::Left;  // the button pressed or released
  fw::KeyModifiers mods;
  Point at;               // client coordinates (the work bitmap's)
  bool leftHeld = false;  // the left button is down (moves)
};

class TZelkListView : public TZelkParentControl {
 public:
  using ItemEvent = std::function<void(TZelkListView&, TZelkLvItem&)>;
  using ItemMouseEvent =
      std::function<void(TZelkListView&, Bitmap32& canvas, TZelkLvItem&, const TZelkLvMouse&)>;
  using DrawItemEvent =
      std::function<void(TZelkListView&, Bitmap32& canvas, int index, TZelkLvItem&, bool& flag)>;
  using DrawSubItemEvent = std::function<void(TZelkListView&, Bitmap32& canvas, TZelkLvItem&,
                                              int subIndex, bool& needResetAlpha)>;
  using HeadEvent = std::function<void(TZelkListView&, TZelkLvHeadItem&, int index)>;

  TZelkListView();
  ~TZelkListView() override;

  // ---- look and behaviour
  TZelkListViewStyle ViewStyle = TZelkListViewStyle::WvsIcon;
  int ItemHeight = 32;  // row height (list, report) or tile height (icon)
  int ItemWidth = 32;   // tile width (icon)
  int MarginItem = 2;   // between rows and between tiles
  int MarginImageList = 2;
  int MarginText = 2;
  bool MultiSelect = false;
  bool SupportRightSelect = false;  // a press selects at once; the right button takes part
  bool HotTrack = true;
  bool Transparent = false;  // starts every paint from the surface under the list
  std::uint32_t Color = 0xFFFFFF;
  std::optional<std::uint32_t> BorderColor = 0xA6CAF0;  // none: no frame, no room taken
  std::uint32_t FontColorNormal = 0x000000, FontColorOver = 0x0000FF, FontColorDown = 0x000080,
                FontColorDisable = 0x808080;
  bool VerScrollBar = false;  // a vertical scroll bar when the content is taller than the view
  const gfx::ImageList* ImageList = nullptr;
  int HeaderHeight = 22;
  int HeaderSplitWidth = 3;
  gfx::Font HeaderFont;
  StatePictures HeaderFaces;         // normal, hot, pressed, disabled
  StatePictures SplitFaces;          // normal, hot (Hot), dragging (Pressed), disabled
  std::vector<Bitmap32> SortArrows;  // first and second sort arrow

  // ---- events
  std::function<void(TZelkListView&, int& left, int& top)> OnItemsDrawOffSet;
  std::function<void(TZelkListView&, Bitmap32& canvas, const Rect& area)> OnDrawBackGround;
  std::function<void(TZelkListView&, TZelkLvItem&, int index, int& height)> OnMeasureItem;
  DrawItemEvent OnBeforeItemDraw;  // flag: the item's pixels become opaque afterwards
  DrawItemEvent OnItemOwnerDraw;   // flag (starts true): draw the built-in look too
  DrawSubItemEvent OnSubItemDraw;
  DrawItemEvent OnAfterItemDraw;
  std::function<void(TZelkListView&, Bitmap32& canvas, TZelkLvHeadItem&, int index)>
      OnHeadItemAfterDraw;
  ItemMouseEvent OnItemMouseMove, OnItemMouseDown, OnItemMouseUP;
  ItemEvent OnItemClick, OnItemDbClick, OnItemSelectChange, OnItemDataDelete;
  // Enter, Space and Delete on the focused row; the handler clears `key` when it acted.
  std::function<void(TZelkListView&, TZelkLvItem&, int& key)> OnItemKey;
  HeadEvent OnHeadClickEvent;
  // What readers are told of a row: its caption and cells unless the page says better.
  std::function<void(const TZelkListView&, const TZelkLvItem&, fw::AccNode& node)> OnDescribeItem;
  // The name a row shows, which typing its first letters finds; the readers' name without it.
  std::function<std::string(const TZelkLvItem&)> OnItemShownName;

  // ---- items and columns
  TZelkLvItem& AddItem(std::unique_ptr<TZelkLvItem> item);
  // Inserts before `index` when 0 <= index < ItemCount(); else nothing happens and `item` stays
  // with the caller (null returned).
  TZelkLvItem* InsertItem(std::unique_ptr<TZelkLvItem>&& item, int index);
  void DeleteItem(TZelkLvItem* item);  // ignored for an item not in the list
  // Every item, last first, with OnItemDataDelete; offsets to 0. No refresh: wrap it in
  // BeginUpdate/EndUpdate.
  void Clear();
  TZelkLvHeadItem& AddHeadItem(std::unique_ptr<TZelkLvHeadItem> column);
  TZelkLvItem* ItemAt(int index) const;
  TZelkLvHeadItem* HeadItemAt(int index) const;
  int ItemCount() const { return static_cast<int>(items_.size()); }
  int HeadItemCount() const { return static_cast<int>(columns_.size()); }
  int IndexOf(const TZelkLvItem* item) const;  // -1 when not in the list
  bool Contains(const TZelkLvItem* item) const { return IndexOf(item) >= 0; }
  // The focused item, else the first selected one, else null.
  TZelkLvItem* SelectedItem() const;
  TZelkLvItem* FirstSelected() const;  // null when none is
  int SelectedCount() const;
  void SelectAll();

  TZelkLvItem* HotItem() const { return hotItem_; }
  TZelkLvItem* PressedItem() const { return pressedItem_; }
  TZelkLvItem* FocusedItem() const { return focused_; }
  // The buttons the page draws on the rows.
  TZelkRowButtons& RowButtons() { return rowButtons_; }
  const TZelkRowButtons& RowButtons() const { return rowButtons_; }

  // ---- painting
  void BeginUpdate() { updating_ = true; }
  void EndUpdate();
  bool Updating() const { return updating_; }
  void RefreshView();  // asks the root to recompose the list (not while updating)
  // Redraws one item in place and copies it to the surface; with flush, puts it on screen.
  void RepaintItem(TZelkLvItem* item, bool flush);
  // Its picture is copied over its whole rectangle (see PaintTo).
  bool CoversItsRect() const override { return true; }
  Bitmap32& Canvas() { return work_; }

  // ---- geometry, from the last layout
  int Border() const { return BorderColor ? 1 : 0; }
  Rect HeaderRect() const;
  int HeaderBottom() const;
  int ViewHeight() const;
  int ContentHeight() const { return contentHeight_; }
  int VerticalOffset() const { return vOffset_; }  // 0 or negative
  void ScrollTo(int position);                     // as the bar would; clamped
  void ScrollIntoView(const TZelkLvItem& item);
  int FirstDrawn() const { return firstDrawn_; }
  int LastDrawn() const { return lastDrawn_; }
  int IconColumns() const;  // tiles per row in the icon view
  TZelkScrollBar& VerticalBar() { return *bar_; }

  // ---- hints and focus
  void ShowTextHint(const std::string& text, Point local);
  void HideTextHint();
  void FocusScrollBar();

  bool MarksFocus() const override { return false; }  // shows the focus itself
  Rect FocusMarkRect() const override;                // the focused row's, when drawn
  // A list whose rows (or tiles) are its items; rows out of view are off screen.
  fw::AccNode Describe() const override;
  int AccessibleItemCount() const override { return ItemCount(); }
  fw::AccNode DescribeItem(int index) const override;
  int AccessibleItemAt(Point local) const override;
  int AccessibleFocusItem() const override { return IndexOf(focused_); }
  bool DoItemDefaultAction(int index) override;  // as Enter on it (OnItemKey), else a double click
  bool SelectItem(int index) override;
  Point ContextMenuPoint() const override;  // at the focused row

  void PaintTo(Bitmap32& surface) override;
  void MouseDown(fw::MouseButton button, fw::KeyModifiers mods, Point local) override;
  void MouseMove(fw::KeyModifiers mods, Point local) override;
  void MouseUp(fw::MouseButton button, fw::KeyModifiers mods, Point local) override;
  void MouseLeave() override;
  void DblClick() override;
  bool MouseWheel(int delta, fw::KeyModifiers mods, Point local) override;
  void KeyDown(int& key, fw::KeyModifiers mods) override;
  // Type-ahead: letters typed within a second go to the next row whose name (as readers
  // hear it) starts with them; the same letter again goes on to the next such row.
  void KeyPress(char32_t& ch) override;
  void Exit() override;

 protected:
  void Resized() override;

 private:
  // ---- events, each followed by forgetting references to items deleted meanwhile
  // Keeps deleted items alive until the outermost event handled by the list returned, so
  // that nothing the list or a handler still points at is freed under it.
  class EventScope {
   public:
    explicit EventScope(TZelkListView& list) : list_(list) { ++list_.eventDepth_; }
    ~EventScope() {
      if (--list_.eventDepth_ == 0) list_.graveyard_.clear();
    }
    EventScope(const EventScope&) = delete;
    EventScope& operator=(const EventScope&) = delete;

   private:
    TZelkListView& list_;
  };
  void AfterEvent();
  void RaiseItem(const ItemEvent& event, TZelkLvItem* item);
  void RaiseMouse(const ItemMouseEvent& event, TZelkLvItem* item, const TZelkLvMouse& m);
  void Forget(const TZelkLvItem* item);
  // Takes `item` out of the list (its delete event first; the handler may take others).
  // During an event the item is kept in the graveyard until the event ends.
  void DetachItem(TZelkLvItem* item);

  // ---- selection
  // Selects an item still in the list that is not selected, and raises its select change.
  void SelectAndRaise(TZelkLvItem* item);
  void DeselectAll(TZelkLvItem* except);
  void ClickSelect(TZelkLvItem* item, fw::KeyModifiers mods);
  void SelectRange(int from, int to);
  void MoveFocus(int index, fw::KeyModifiers mods);

  // ---- layout and drawing (zelk_list_view_paint.cpp)
  void ComputeContentHeight();
  void UpdateScrollBar();
  void PaintWork();
  void LayoutAndDrawRows();
  void LayoutAndDrawTiles();
  // An item with its drawing events around the built-in look of a row or a tile.
  void DrawItem(int index, TZelkLvItem& item);
  void DrawRowLook(TZelkLvItem& item);
  void DrawTileLook(TZelkLvItem& item);
  void DrawCells(TZelkLvItem& item);
  void DrawHeader();
  void FillBackground(const Rect& rect);
  int RowHeight(TZelkLvItem& item, int index);
  int RowRight() const;
  std::uint32_t TextColor(const TZelkLvItem& item) const;
  int AvailableRowWidth() const;
  TZelkLvHeadItem* FirstVisibleColumn() const;

  // ---- header
  bool OverHeader(Point local) const;
  int ColumnAt(Point local) const;  // index of the cell under the point, or -1
  int SplitAt(Point local) const;   // index of the column whose split mark is under it, or -1
  void OfferTruncatedHint(TZelkLvItem& item, Point local);

  std::vector<std::unique_ptr<TZelkLvItem>> items_;
  std::vector<std::unique_ptr<TZelkLvItem>> graveyard_;  // deleted during an event
  std::vector<std::unique_ptr<TZelkLvHeadItem>> columns_;
  int eventDepth_ = 0;

  TZelkRowButtons rowButtons_;
  TZelkLvItem* focused_ = nullptr;
  TZelkLvItem* hotItem_ = nullptr;
  TZelkLvItem* pressedItem_ = nullptr;
  TZelkLvItem* rangeFirst_ = nullptr;
  TZelkLvItem* rangeLast_ = nullptr;
  fw::PartTracker columnPress_;  // the header's columns hot and pressed
  int hotSplit_ = -1, resizing_ = -1;
  std::string typed_;                 // type-ahead so far
  unsigned long long typedAtMs_ = 0;  // when its last letter came
  int resizeStartX_ = 0, resizeStartWidth_ = 0;

  int vOffset_ = 0;
  int contentHeight_ = 0;
  int firstDrawn_ = -1, lastDrawn_ = -1;
  int drawLeft_ = 0, drawTop_ = 0;  // from OnItemsDrawOffSet
  int workWidth_ = 0;               // the work bitmap's width before a resize
  bool updating_ = false;
  bool leftDown_ = false;
  bool dragged_ = false;  // moved more than 10 pixels up or down while pressed
  Point pressPoint_;
  bool hintShown_ = false;
  bool cutTextHint_ = false;  // the hint shown is the list's own for a cut text

  Bitmap32 work_;
  TZelkScrollBar* bar_ = nullptr;
};

}  // namespace qlm::skin
