// TZelkToolBar: a row of square items (the main window's four tabs), centred in the bar, each
// an icon of an image list (the selected item shows the next index), with a reflection below
// it and its text in a bubble (white bold 8 pt) under the hovered item. In tab mode one item is
// selected: selecting from code raises OnSelect, a click on another item selects it, a click on the
// selected one raises nothing. OnAfterDrawItem lets the owner draw over an item (the count badges).
// Attention: an item's icon bounces (every 33 ms, 3 pixels a step between +2 and -12, five strokes)
// unless it is under the pointer or bouncing already.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/part_tracker.h"
#include "gfx/image_strip.h"
#include "platform/timer.h"
#include "skin/zelk_core.h"

namespace qlm::skin {

struct TZelkToolItem {
  int Id = 0;
  int ImageIndex = 0;  // the selected item shows ImageIndex + 1
  std::string Text;
  // Set by the bar.
  Rect Bounds;      // in the bar's coordinates
  int Offset = 0;   // the icon's vertical offset while it bounces
  int Strokes = 0;  // bounces left
  int Step = 0;     // -3 going up, +3 going down, 0 still
};

class TZelkToolBar : public TZelkParentControl {
 public:
  TZelkToolBar();

  const gfx::ImageList* Images = nullptr;
  int ItemSize = 64;
  int Margin = 16;
  int VerticalOffset = 0;
  bool TabMode = true;
  bool Reflection = true;

  int AddItem(int id, int imageIndex, const std::string& text);  // its index
  void SetItemText(int index, const std::string& text);          // the hint bubble's text
  const std::vector<TZelkToolItem>& Items() const { return items_; }
  int ItemIndexOf(int id) const;  // -1 when unknown
  int ItemAt(Point local) const;  // -1 over no item
  int HotItem() const { return itemPress_.Hot(); }
  int Selected() const { return selected_; }
  // Selects the item (tab mode) and raises OnSelect; nothing when it is selected already.
  void Select(int index);
  // Starts the attention bounce of an item (not the hovered one, not one bouncing already).
  void Attention(int index);
  bool Bouncing(int index) const;

  std::function<void(TZelkToolBar&, int index)> OnSelect;
  std::function<void(TZelkToolBar&, int index)> OnItemClick;
  std::function<void(TZelkToolBar&, int index, Bitmap32& surface, const Rect& item)>
      OnAfterDrawItem;

  // A page tab list (tab mode) whose items are page tabs.
  fw::AccNode Describe() const override;
  int AccessibleItemCount() const override { return static_cast<int>(items_.size()); }
  fw::AccNode DescribeItem(int index) const override;
  int AccessibleItemAt(Point local) const override { return ItemAt(local); }
  int AccessibleFocusItem() const override { return selected_; }
  bool DoItemDefaultAction(int index) override;
  bool SelectItem(int index) override;

  // In tab mode a Tab stop: the arrows, Home and End choose the tab; the mark is on it.
  bool MarksFocus() const override { return false; }
  void KeyDown(int& key, fw::KeyModifiers mods) override;

  void PaintTo(Bitmap32& surface) override;
  void MouseMove(fw::KeyModifiers mods, Point local) override;
  void MouseLeave() override;
  void MouseUp(fw::MouseButton button, fw::KeyModifiers mods, Point local) override;
  void MouseDown(fw::MouseButton button, fw::KeyModifiers mods, Point local) override;

 protected:
  void Resized() override { Layout(); }

 private:
  void Layout();
  void Tick();
  // A click on an item: in tab mode the selected one does nothing.
  void Activate(int index);
  // The faded mirror image under an icon on a surface of `scale`, made once per image and
  // scale (the list's pictures are fixed art; a different list starts afresh).
  const Bitmap32& ReflectionOf(int imageIndex, const Bitmap32& icon, double scale);

  std::vector<TZelkToolItem> items_;
  fw::PartTracker itemPress_;  // the items hot and pressed
  int selected_ = -1;
  platform::Timer bounce_;
  std::map<int, Bitmap32> reflections_;
  const gfx::ImageList* reflectedFrom_ = nullptr;
  double reflectedScale_ = 1.0;
};

}  // namespace qlm::skin
