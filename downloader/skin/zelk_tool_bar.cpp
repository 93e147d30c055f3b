/*
 * Lays out, draws and operates a centred row of icon items. Layout stores each item's Bounds, and
 * hit testing, painting and the accessibility nodes all work from them. Mouse clicks and the
 * accessible default action meet in Activate, which selects in tab mode and then raises
 * OnItemClick; the arrow keys and SelectItem go to Select alone and raise only OnSelect. Attention
 * starts a bounce that one timer, shared by the items, advances in Tick until the last icon rests.
 */
#include "skin/zelk_tool_bar.h"

#include <algorithm>

#include "framework/hint_window.h"
#include "platform/keys.h"

namespace qlm::skin {
namespace {

// These offsets are added to the icon's y, so kBottom, the negative one, is the highest point of
// the bounce and kTop the lowest.
constexpr int kTop = 2, kBottom = -12, kStepPixels = 3, kStrokes = 5;
constexpr std::uint32_t kBounceMs = 33;

// The tab hints: white bold 8 pt text in a dark bubble.
const fw::HintLook& TabHintLook() {
  // Static because the bars keep a pointer to it in HintStyle.
  static const fw::HintLook look = [] {
    fw::HintLook l;
    l.font.bold = true;
    l.font.sizePt = 8;
    l.font.color = 0xFFFFFF;
    l.background = 0x26323E;
    l.border = 0x26323E;
    return l;
  }();
  return look;
}

}  // namespace

TZelkToolBar::TZelkToolBar() {
  // MouseMove and MouseLeave repaint by themselves, and only when the hot item changes.
  RepaintOnHover = false;
  TabStop = true;
  HintStyle = &TabHintLook();
  SetBounds({0, 0, 400, 80});
}

int TZelkToolBar::AddItem(int id, int imageIndex, const std::string& text) {
  TZelkToolItem item;
  item.Id = id;
  item.ImageIndex = imageIndex;
  item.Text = text;
  items_.push_back(item);
  // The row is centred, so a new item shifts the ones before it too.
  Layout();
  return static_cast<int>(items_.size()) - 1;
}

void TZelkToolBar::SetItemText(int index, const std::string& text) {
  if (index >= 0 && index < static_cast<int>(items_.size()))
    items_[static_cast<std::size_t>(index)].Text = text;
}

// Four items of 64 with a margin of 16 take 304; in a bar 400 wide they start at 48, 128, 208 and
// 288. ItemSize, Margin and VerticalOffset are read only here, so a new value takes effect at the
// next AddItem or resize.
void TZelkToolBar::Layout() {
  const int n = static_cast<int>(items_.size());
  const int total = n * ItemSize + std::max(0, n - 1) * Margin;
  int left = (Width() - total) / 2;
  const int top = (Height() - ItemSize) / 2 + VerticalOffset;
  for (TZelkToolItem& item : items_) {
    item.Bounds = {left, top, left + ItemSize, top + ItemSize};
    left += ItemSize + Margin;
  }
}

int TZelkToolBar::ItemIndexOf(int id) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].Id == id) return static_cast<int>(i);
  return -1;
}

int TZelkToolBar::ItemAt(Point p) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].Bounds.Contains(p)) return static_cast<int>(i);
  return -1;
}

void TZelkToolBar::Select(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size()) || index == selected_) return;
  // Set before the notifications, so an OnSelect handler that asks Selected() gets the new index.
  selected_ = index;
  Repaint();
  NotifyReaders(platform::AccEvent::Selection, index);
  if (OnSelect) OnSelect(*this, index);
}

bool TZelkToolBar::Bouncing(int index) const {
  return index >= 0 && index < static_cast<int>(items_.size()) &&
         items_[static_cast<std::size_t>(index)].Strokes > 0;
}

void TZelkToolBar::Attention(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size()) || index == itemPress_.Hot() ||
      Bouncing(index))
    return;
  TZelkToolItem& item = items_[static_cast<std::size_t>(index)];
  item.Strokes = kStrokes;
  item.Step = -kStepPixels;
  // An item that joins while another bounces uses the running timer, whose rhythm is not
  // disturbed.
  if (!bounce_.Active()) bounce_.Start(kBounceMs, true, [this] { Tick(); });
}

// From rest an icon goes -3, -6, -9, -12, then -9, -6, -3, 0 and 2 (3 clamped), which ends the
// first stroke after 9 ticks. The other four take 10 each, so the whole bounce lasts 49 ticks,
// about 1.6 seconds.
void TZelkToolBar::Tick() {
  bool any = false;
  for (TZelkToolItem& item : items_) {
    if (item.Strokes == 0) continue;
    item.Offset = std::clamp(item.Offset + item.Step, kBottom, kTop);
    if (item.Offset <= kBottom) {
      item.Step = kStepPixels;  // back down
    } else if (item.Offset >= kTop && item.Step > 0) {
      if (--item.Strokes == 0) {
        item.Offset = item.Step = 0;  // at rest
        continue;
      }
      item.Step = -kStepPixels;
    }
    any = true;
  }
  if (!any) bounce_.Stop();
  // Also runs on the tick that stops the timer, so the icon is drawn at rest.
  Repaint();
}

void TZelkToolBar::MouseMove(fw::KeyModifiers mods, Point local) {
  TZelkParentControl::MouseMove(mods, local);
  const int at = ItemAt(local);
  // The hint, the cursor and the repaint below follow only a change of the hot item, not every
  // move within it.
  if (!itemPress_.Hover(at)) return;
  // The item's text as a bubble under it, at once.
  if (fw::Form* form = OwnerForm()) {
    if (at >= 0) {
      const Rect b = items_[static_cast<std::size_t>(at)].Bounds;
      form->ShowTextHint(*this, items_[static_cast<std::size_t>(at)].Text, {b.left, b.bottom - 8});
    } else {
      form->HideTextHint();
    }
  }
  Cursor = at >= 0 ? platform::CursorShape::Hand : platform::CursorShape::Arrow;
  if (TZelkRoot* root = Root()) root->SetCursorShape(Cursor);
  Repaint();
}

void TZelkToolBar::MouseLeave() {
  TZelkParentControl::MouseLeave();
  if (!itemPress_.Hover(fw::PartTracker::kNone)) return;
  if (fw::Form* form = OwnerForm()) form->HideTextHint();
  Repaint();
}

void TZelkToolBar::MouseDown(fw::MouseButton button, fw::KeyModifiers mods, Point local) {
  TZelkParentControl::MouseDown(button, mods, local);
  if (button == fw::MouseButton::Left) itemPress_.Press(ItemAt(local));
}

void TZelkToolBar::MouseUp(fw::MouseButton button, fw::KeyModifiers mods, Point local) {
  TZelkParentControl::MouseUp(button, mods, local);
  if (button != fw::MouseButton::Left) return;
  const int at = ItemAt(local);
  if (itemPress_.ReleaseOver(at).click) Activate(at);
}

// In tab mode OnSelect runs before OnItemClick. Outside it a click leaves the selection alone and
// raises only OnItemClick.
void TZelkToolBar::Activate(int index) {
  if (TabMode) {
    if (index == selected_) return;  // the selected tab: nothing
    Select(index);
  }
  if (OnItemClick) OnItemClick(*this, index);
}

// The cache holds one list at one scale; a change of either empties it. Lists are compared by
// address, so pictures changed inside the same list are not noticed. The returned reference lasts
// until the cache is next emptied, since adding to a std::map does not move its entries.
const Bitmap32& TZelkToolBar::ReflectionOf(int imageIndex, const Bitmap32& drawn, double scale) {
  if (reflectedFrom_ != Images || reflectedScale_ != scale) {
    reflections_.clear();
    reflectedFrom_ = Images;
    reflectedScale_ = scale;
  }
  auto [at, added] = reflections_.try_emplace(imageIndex);
  if (!added) return at->second;
  // The icon as the surface shows it (from the picture set of its scale), then the lower
  // third of it upside down, fading out downwards, row by row in its pixels.
  Bitmap32 icon;
  icon.SetScaledSize(drawn.Width(), drawn.Height(), scale);
  icon.Draw(drawn, {0, 0}, gfx::CombineMode::Copy);
  Bitmap32& r = at->second;
  r.SetScaledSize(icon.Width(), icon.Height() / 3, icon.Scale());
  // The two widths are scaled separately, so the smaller one bounds the row copy.
  const int rows = r.PixelHeight(), width = std::min(r.PixelWidth(), icon.PixelWidth());
  for (int k = 0; k < rows; ++k) {
    const gfx::Pixel* from = icon.Row(icon.PixelHeight() - 1 - k);
    gfx::Pixel* to = r.Row(k);
    // The strength falls from 70 of 255 at the top: with 21 rows, row 0 gets 70 and row 20 gets 70
    // * 1 / 21 = 3. Alpha and colours shrink by the same factor, as premultiplied pixels require.
    const auto f = static_cast<std::uint32_t>(70 * (rows - k) / rows);
    for (int x = 0; x < width; ++x)
      to[x] = gfx::MakePixel(
          gfx::AlphaOf(from[x]) * f / 255, gfx::MulDiv255(gfx::RedOf(from[x]), f),
          gfx::MulDiv255(gfx::GreenOf(from[x]), f), gfx::MulDiv255(gfx::BlueOf(from[x]), f));
  }
  return r;
}

void TZelkToolBar::PaintTo(Bitmap32& s) {
  const Rect r = SurfaceRect();
  const gfx::ScopedClip clip(s, r);
  if (clip.Empty()) return;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const TZelkToolItem& item = items_[i];
    const Rect box{r.left + item.Bounds.left, r.top + item.Bounds.top, r.left + item.Bounds.right,
                   r.top + item.Bounds.bottom};
    const bool selected = TabMode && static_cast<int>(i) == selected_;
    const int image = item.ImageIndex + (selected ? 1 : 0);
    const Bitmap32* icon = Images ? Images->Get(image) : nullptr;
    // A selected tab's picture is its own tile (rounded): no square under its corners.
    if ((static_cast<int>(i) == itemPress_.Hot() && !selected) || (selected && !icon))
      s.FillRect(box, gfx::Premultiply(selected ? 0x40FFFFFF : 0x26FFFFFF),
                 gfx::CombineMode::Merge);
    if (icon) {
      const int x = box.left + (box.Width() - icon->Width()) / 2;
      // Only the icon moves with the bounce; the hover square, the reflection and the box given to
      // OnAfterDrawItem stay still.
      const int y = box.top + (box.Height() - icon->Height()) / 2 + item.Offset;
      s.Draw(*icon, {x, y}, gfx::CombineMode::Merge);
      if (Reflection)
        s.Draw(ReflectionOf(image, *icon, s.Scale()), {x, box.bottom}, gfx::CombineMode::Merge);
    }
    if (OnAfterDrawItem) OnAfterDrawItem(*this, static_cast<int>(i), s, box);
    if (selected && FocusMarked()) DrawFocusMark(s, box);
  }
}

// The choice wraps round: with four tabs, Right on index 3 goes to 0 and Left on 0 goes to 3. With
// nothing selected, Left takes the last tab and Right the first. Keys with Ctrl or Alt are left
// alone.
void TZelkToolBar::KeyDown(int& key, fw::KeyModifiers mods) {
  TZelkParentControl::KeyDown(key, mods);
  namespace k = platform::keys;
  const int n = static_cast<int>(items_.size());
  if (!TabMode || n == 0 || mods.ctrl || mods.alt) return;
  int to = -1;
  if (key == k::kLeft || key == k::kUp) to = selected_ > 0 ? selected_ - 1 : n - 1;
  if (key == k::kRight || key == k::kDown)
    to = selected_ >= 0 && selected_ < n - 1 ? selected_ + 1 : 0;
  if (key == k::kHome) to = 0;
  if (key == k::kEnd) to = n - 1;
  if (to < 0) return;
  key = 0;
  Select(to);
  // Comes after Select, because AccessibleFocusItem answers with the selected index.
  if (Focused()) NotifyReaders(platform::AccEvent::Focus, to);
}

fw::AccNode TZelkToolBar::Describe() const {
  fw::AccNode node;
  node.role = TabMode ? platform::AccRole::PageTabList : platform::AccRole::Client;
  node.name = AccessibleName;
  node.bounds = ClientRect();
  return node;
}

fw::AccNode TZelkToolBar::DescribeItem(int index) const {
  fw::AccNode node;
  // An index out of range gets a default node.
  if (index < 0 || index >= static_cast<int>(items_.size())) return node;
  const TZelkToolItem& item = items_[static_cast<std::size_t>(index)];
  node.role = TabMode ? platform::AccRole::PageTab : platform::AccRole::PushButton;
  node.name = item.Text;
  node.defaultAction = TabMode ? "Switch" : "Press";
  node.states = platform::acc::kSelectable | platform::acc::kFocusable;
  if (index == selected_) node.states |= platform::acc::kSelected;
  node.bounds = item.Bounds;
  return node;
}

// True means the item was there and enabled; on the tab already selected, Activate still does
// nothing.
bool TZelkToolBar::DoItemDefaultAction(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size()) || !EnabledUp()) return false;
  Activate(index);
  return true;
}

// Unlike the default action, this never raises OnItemClick.
bool TZelkToolBar::SelectItem(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size()) || !EnabledUp()) return false;
  Select(index);
  return true;
}

}  // namespace qlm::skin
