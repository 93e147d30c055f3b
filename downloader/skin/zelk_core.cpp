#include "skin/zelk_core.h"

#include "skin/zelk_form.h"

namespace qlm::skin {

TZelkForm* FindRoot(Control& control) {
  for (Control* c = control.Parent(); c; c = c->Parent())
    if (auto* p = dynamic_cast<TZelkParentControl*>(c); p && p->IsRoot)
      return static_cast<TZelkForm*>(p);
  return nullptr;
}

void CaptureUnder(const Bitmap32& surface, const Rect& rect, Bitmap32& buffer, bool force) {
  const bool sizeChanged = buffer.Width() != rect.Width() || buffer.Height() != rect.Height();
  if (!force && !buffer.Empty() && !sizeChanged) return;
  Bitmap32 copy = surface.Copy(rect);
  buffer = std::move(copy);
}

bool BackBufferFits(const Control& control, const Bitmap32& buffer) {
  if (buffer.Empty() || buffer.Width() != control.Width() || buffer.Height() != control.Height())
    return false;
  for (const Control* c = control.Parent(); c; c = c->Parent()) {
    if (!c->Visible() || c->Width() < control.Width() || c->Height() < control.Height())
      return false;
    if (const auto* f = dynamic_cast<const fw::Form*>(c); f && !f->Embedded()) break;  // host
  }
  return true;
}

// ------------------------------------------------------------------ parent controls

void TZelkParentControl::SetAlpha(std::uint8_t alpha) {
  if (alpha == alpha_) return;
  alpha_ = alpha;
  AlphaChanged();
  if (IsRoot) {
    RebuildAll();
  } else if (TZelkForm* root = Root()) {
    root->RequestRepaint(*this);
  }
}

void TZelkParentControl::CaptureBackground(bool force) {
  if (TZelkForm* root = Root()) CaptureUnder(root->Surface(), SurfaceRect(), backBuffer_, force);
}

void TZelkParentControl::MouseDown(fw::MouseButton button, fw::KeyModifiers mods, Point local) {
  Control::MouseDown(button, mods, local);
  if (button == fw::MouseButton::Left)
    if (TZelkForm* root = IsRoot ? static_cast<TZelkForm*>(this) : Root())
      root->ControlStateChanged(*this);
}

void TZelkParentControl::MouseUp(fw::MouseButton button, fw::KeyModifiers mods, Point local) {
  if (button != fw::MouseButton::Left) return Control::MouseUp(button, mods, local);
  // A parent control clicks first, then shows its released state.
  const bool click = pressed_ && ClientRect().Contains(local);
  if (OnMouseUp) OnMouseUp(*this, button, mods, local);
  if (click) Click();
  pressed_ = false;
  if (TZelkForm* root = IsRoot ? static_cast<TZelkForm*>(this) : Root())
    root->ControlStateChanged(*this);
}

void TZelkParentControl::MouseEnter() {
  Control::MouseEnter();
  if (TZelkForm* root = IsRoot ? static_cast<TZelkForm*>(this) : Root())
    root->ControlStateChanged(*this);
}

void TZelkParentControl::MouseLeave() {
  Control::MouseLeave();
  if (TZelkForm* root = IsRoot ? static_cast<TZelkForm*>(this) : Root())
    root->ControlStateChanged(*this);
}

void TZelkParentControl::Paint(Bitmap32& surface, const Rect&) {
  PaintTo(surface);
}

// ------------------------------------------------------------------ graphic controls

void TZelkGraphicControl::CaptureBackground(bool force) {
  if (TZelkForm* root = Root()) CaptureUnder(root->Surface(), SurfaceRect(), backBuffer_, force);
}

void TZelkGraphicControl::MouseDown(fw::MouseButton button, fw::KeyModifiers mods, Point local) {
  Control::MouseDown(button, mods, local);
  if (button == fw::MouseButton::Left)
    if (TZelkForm* root = Root()) root->ControlStateChanged(*this);
}

void TZelkGraphicControl::MouseUp(fw::MouseButton button, fw::KeyModifiers mods, Point local) {
  if (button != fw::MouseButton::Left) return Control::MouseUp(button, mods, local);
  // A graphic control shows its released state first, then clicks.
  const bool click = pressed_ && ClientRect().Contains(local);
  pressed_ = false;
  if (TZelkForm* root = Root()) root->ControlStateChanged(*this);
  if (OnMouseUp) OnMouseUp(*this, button, mods, local);
  if (click) Click();
}

void TZelkGraphicControl::MouseEnter() {
  Control::MouseEnter();
  if (TZelkForm* root = Root()) {
    root->SetCursorShape(platform::CursorShape::Arrow);
    root->ControlStateChanged(*this);
  }
}

void TZelkGraphicControl::MouseLeave() {
  Control::MouseLeave();
  if (TZelkForm* root = Root()) root->ControlStateChanged(*this);
}

void TZelkGraphicControl::Paint(Bitmap32& surface, const Rect&) {
  PaintTo(surface);
}

// ------------------------------------------------------------------ embeddable forms

void TZelkFrameControl::CaptureBackground(bool force) {
  if (TZelkForm* root = Root()) CaptureUnder(root->Surface(), SurfaceRect(), backBuffer_, force);
}

}  // namespace qlm::skin
