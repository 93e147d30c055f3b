#include "framework/control.h"

#include <algorithm>

#include "framework/form.h"

namespace qlm::fw {

Control::Control(bool windowed) : windowed_(windowed) {
  TabStop = windowed;
}

Control::~Control() {
  // Done while the parent links still lead to the form, so that it can drop this control before
  // the memory goes.
  if (Form* form = Control::OwnerForm(); form && form != this) form->Forget(*this);
  while (!owned_.empty()) {
    // Taken off owned_ before it dies, so the list is consistent while the child's destructor
    // reaches back into this control.
    std::unique_ptr<Control> child = std::move(owned_.back());
    owned_.pop_back();
    child.reset();  // unlinks itself from children_
  }
  // What is left was linked by Insert and belongs to someone else; it lives on without a parent.
  for (Control* c : children_) c->parent_ = nullptr;
  children_.clear();
  if (parent_) std::erase(parent_->children_, this);
}

void Control::Own(std::unique_ptr<Control> child) {
  Insert(*child);
  owned_.push_back(std::move(child));
}

void Control::Insert(Control& child) {
  if (child.parent_) std::erase(child.parent_->children_, &child);
  child.parent_ = this;
  children_.push_back(&child);
  // Passing the current size makes both differences 0, so aligned children are placed again and
  // anchored ones stay.
  Realign(Width(), Height());
  child.Invalidate();
}

void Control::Remove(Control& child) {
  if (child.parent_ != this) return;
  // Invalidate and Forget find the form through the child's parent links, so both come before the
  // unlinking.
  child.Invalidate();
  if (Form* form = OwnerForm()) form->Forget(child);
  const auto owned =
      std::find_if(owned_.begin(), owned_.end(), [&](const auto& p) { return p.get() == &child; });
  if (owned != owned_.end()) {
    std::unique_ptr<Control> gone = std::move(*owned);
    owned_.erase(owned);
    gone.reset();
  } else {
    std::erase(children_, &child);
    child.parent_ = nullptr;
  }
  Realign(Width(), Height());
}

// Null when the topmost control is not a form, as in a tree that has not been attached yet.
Form* Control::OwnerForm() {
  Control* root = this;
  while (root->parent_) root = root->parent_;
  return dynamic_cast<Form*>(root);
}

void Control::SetBounds(const Rect& bounds) {
  Rect b = Constrained(bounds);
  // An inverted rectangle collapses to size zero at its left or top edge: left 50 with right 20
  // gives right 50.
  if (b.right < b.left) b.right = b.left;
  if (b.bottom < b.top) b.bottom = b.top;
  if (b == bounds_) return;
  const int oldW = Width(), oldH = Height();
  const bool moved = b.left != bounds_.left || b.top != bounds_.top;
  // Called on both sides of the assignment, so the old area and the new one are both repainted.
  Invalidate();
  bounds_ = b;
  Invalidate();
  if (moved) Moved();
  if (oldW != Width() || oldH != Height()) {
    Realign(oldW, oldH);
    Resized();
    if (OnResize) OnResize(*this);
  }
  // For an aligned control the requested bounds mainly supply its thickness; the parent docks it
  // again and decides the rest.
  if (parent_ && align_ != Align::None) parent_->Realign(parent_->Width(), parent_->Height());
}

void Control::SetAlign(Align align) {
  align_ = align;
  if (parent_) parent_->Realign(parent_->Width(), parent_->Height());
}

void Control::Realign(int oldWidth, int oldHeight) {
  const int dw = Width() - oldWidth, dh = Height() - oldHeight;
  Rect rest = ClientRect();
  // Writes bounds_ directly, because SetBounds would realign the parent and come back here. A
  // changed size continues into the child's own children.
  auto place = [](Control& c, const Rect& r) {
    if (c.bounds_ == r) return;
    const int w = c.Width(), h = c.Height();
    c.Invalidate();
    c.bounds_ = r;
    c.Invalidate();
    if (w != c.Width() || h != c.Height()) {
      c.Realign(w, h);
      c.Resized();
      if (c.OnResize) c.OnResize(c);
    }
  };
  // This order gives Top and Bottom the full width and fits Left and Right between them. In a 200
  // by 100 area, a Top child 20 high and a Left child 50 wide leave Client the rectangle from (50,
  // 20) to (200, 100). Several Client children would share that same rectangle.
  for (Align side : {Align::Top, Align::Bottom, Align::Left, Align::Right, Align::Client}) {
    for (Control* c : children_) {
      // Hidden children take no room, which is why SetVisible realigns the parent.
      if (c->align_ != side || !c->visible_) continue;
      switch (side) {
        case Align::Top:
          place(*c, {rest.left, rest.top, rest.right, rest.top + c->Height()});
          rest.top += c->Height();
          break;
        case Align::Bottom:
          place(*c, {rest.left, rest.bottom - c->Height(), rest.right, rest.bottom});
          rest.bottom -= c->Height();
          break;
        case Align::Left:
          place(*c, {rest.left, rest.top, rest.left + c->Width(), rest.bottom});
          rest.left += c->Width();
          break;
        case Align::Right:
          place(*c, {rest.right - c->Width(), rest.top, rest.right, rest.bottom});
          rest.right -= c->Width();
          break;
        case Align::Client:
          place(*c, rest);
          break;
        case Align::None:
          break;
      }
    }
  }
  if (dw == 0 && dh == 0) return;
  for (Control* c : children_) {
    if (c->align_ != Align::None) continue;
    Rect r = c->bounds_;
    const Anchors& a = c->anchors;
    // If the parent grows 40 wider, left and right together stretch the child by 40, right alone
    // shifts it by 40, and otherwise it stays horizontally.
    if (a.right && a.left) r.right += dw;
    if (a.right && !a.left) r.left += dw, r.right += dw;
    if (a.bottom && a.top) r.bottom += dh;
    if (a.bottom && !a.top) r.top += dh, r.bottom += dh;
    place(*c, r);
  }
}

// The root's own position is left out, since the surface starts at its corner. A control at left
// 10 in a panel at left 30 scrolled by 5 maps x 0 to 35, if the root is not scrolled.
Point Control::ToSurface(Point p) const {
  for (const Control* c = this; c->parent_; c = c->parent_) {
    p.x += c->bounds_.left - c->parent_->contentOffset_.x;
    p.y += c->bounds_.top - c->parent_->contentOffset_.y;
  }
  return p;
}

void Control::SetContentOffset(Point offset) {
  if (offset.x == contentOffset_.x && offset.y == contentOffset_.y) return;
  contentOffset_ = offset;
  Invalidate();
}

Point Control::FromSurface(Point p) const {
  const Point origin = ToSurface({0, 0});
  return {p.x - origin.x, p.y - origin.y};
}

Rect Control::SurfaceRect() const {
  const Point o = ToSurface({0, 0});
  return {o.x, o.y, o.x + Width(), o.y + Height()};
}

Point Control::ToScreen(Point local) const {
  Point p = ToSurface(local);
  const Control* root = this;
  while (root->parent_) root = root->parent_;
  p.x += root->bounds_.left;
  p.y += root->bounds_.top;
  return p;
}

void Control::SetVisible(bool visible) {
  if (visible_ == visible) return;
  // InvalidateRect ignores hidden controls, so the first call counts when hiding and the second
  // when showing.
  Invalidate();
  visible_ = visible;
  Invalidate();
  if (!visible)
    if (Form* f = OwnerForm(); f && f != this) f->Forget(*this);
  if (parent_ && align_ != Align::None) parent_->Realign(parent_->Width(), parent_->Height());
}

void Control::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!enabled)
    if (Form* f = OwnerForm(); f && f != this) f->Forget(*this);
  Repaint();
}

bool Control::Showing() const {
  for (const Control* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

bool Control::EnabledUp() const {
  for (const Control* c = this; c; c = c->parent_)
    if (!c->enabled_) return false;
  return true;
}

bool Control::CanFocus() const {
  return windowed_ && TabStop && Showing() && EnabledUp() && parent_ != nullptr;
}

bool Control::FocusMarked() const {
  const Form* f = const_cast<Control*>(this)->OwnerForm();
  return f && f->ActiveControl() == this && f->KeyboardCues();
}

bool Control::Focused() const {
  Form* f = const_cast<Control*>(this)->OwnerForm();
  return f && f->ActiveControl() == this;
}

void Control::SetFocus() {
  // TabStop is not required here, so a control that CanFocus rejects for that reason can still be
  // focused by a call.
  if (!windowed_ || !Showing() || !EnabledUp()) return;
  if (Form* f = OwnerForm()) f->FocusControl(this);
}

void Control::Repaint() {
  Invalidate();
}

void Control::Invalidate() {
  InvalidateRect(ClientRect());
}

void Control::InvalidateRect(const Rect& local) {
  if (!Showing()) return;
  Form* f = OwnerForm();
  if (!f) return;
  const Point o = ToSurface({local.left, local.top});
  f->InvalidateSurface({o.x, o.y, o.x + local.Width(), o.y + local.Height()});
}

void Control::Paint(Bitmap32&, const Rect&) {}

Control* Control::ControlAt(Point local) {
  // Runs from the last child, painted on top, to the first. The first visible child containing the
  // point decides, and siblings beneath it are not tried.
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    Control* c = *it;
    const Point in{local.x + contentOffset_.x, local.y + contentOffset_.y};  // scrolled
    if (!c->visible_ || !c->bounds_.Contains(in)) continue;
    Control* hit = c->ControlAt({in.x - c->bounds_.left, in.y - c->bounds_.top});
    // A disabled control's mouse goes to the nearest enabled one around it.
    while (hit && hit != this && !hit->enabled_) hit = hit->parent_;
    return hit;
  }
  return this;
}

void Control::MouseDown(MouseButton button, KeyModifiers mods, Point local) {
  if (button == MouseButton::Left) {
    press_.Hover(ClientRect().Contains(local));
    press_.Press();
  }
  if (OnMouseDown) OnMouseDown(*this, button, mods, local);
}

void Control::MouseUp(MouseButton button, KeyModifiers mods, Point local) {
  bool click = false;
  if (button == MouseButton::Left) {
    press_.Hover(ClientRect().Contains(local));
    // The press ends before OnMouseUp runs, and Click follows that event.
    click = press_.Release();
  }
  if (OnMouseUp) OnMouseUp(*this, button, mods, local);
  if (click) Click();
  if (button == MouseButton::Right && PopupMenu && ClientRect().Contains(local))
    PopupMenu->Popup(*this, ToScreen(local));
}

void Control::MouseMove(KeyModifiers mods, Point local) {
  if (OnMouseMove) OnMouseMove(*this, mods, local);
}

void Control::MouseEnter() {
  press_.Hover(true);
  if (OnMouseEnter) OnMouseEnter(*this);
}

void Control::MouseLeave() {
  press_.Hover(false);
  if (OnMouseLeave) OnMouseLeave(*this);
}

AccNode Control::Describe() const {
  AccNode node;
  node.name = AccessibleName;
  node.bounds = ClientRect();
  return node;
}

AccNode Control::DescribeItem(int /*index*/) const {
  return {};
}

void Control::PressAccessKey() {
  if (Control* c = AccessKeyFocus(); c && c->CanFocus()) c->SetFocus();
}

bool Control::AccessKeysShown() const {
  const Form* f = const_cast<Control*>(this)->OwnerForm();
  return f && f->AccessKeysShown();
}

bool Control::DoDefaultAction() {
  if (!EnabledUp()) return false;
  Click();
  return true;
}

void Control::Click() {
  if (OnClick) OnClick(*this);
}

void Control::DblClick() {
  if (OnDblClick) OnDblClick(*this);
}

// Without a handler the result is false, so the caller knows the wheel was not used.
bool Control::MouseWheel(int delta, KeyModifiers mods, Point local) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(*this, delta, mods, local, handled);
  return handled;
}

// The key is passed by reference, so a handler's change to it reaches the caller.
void Control::KeyDown(int& key, KeyModifiers mods) {
  if (OnKeyDown) OnKeyDown(*this, key, mods);
}

void Control::KeyUp(int& key, KeyModifiers mods) {
  if (OnKeyUp) OnKeyUp(*this, key, mods);
}

void Control::KeyPress(char32_t& ch) {
  if (OnKeyPress) OnKeyPress(*this, ch);
}

void Control::Enter() {
  Repaint();
  if (OnEnter) OnEnter(*this);
}

void Control::Exit() {
  Repaint();
  if (OnExit) OnExit(*this);
}

}  // namespace qlm::fw
