/*
 * Lets skinned controls paint into their root's one surface and take that painting back from a
 * saved copy of what lay beneath. During a composition pass ComposeIn takes the copy and then
 * calls Compose; afterwards a single control can be redrawn from its copy without the pass. The
 * copy must be taken before the control paints, or its own picture would become its background.
 * Mouse changes reach StateChanged through FaceChanged, while Repaint only hands the control to
 * the root.
 */
#include "skin/zelk_core.h"

namespace qlm::skin {

// The walk starts at the parent, so a control that is itself a root gets the root around it, or
// null, and not itself.
TZelkRoot* FindRoot(Control& control) {
  for (Control* c = control.Parent(); c; c = c->Parent())
    if (auto* root = dynamic_cast<TZelkRoot*>(c)) return root;
  return nullptr;
}

TZelkPaintable* AsPaintable(Control& control) {
  return dynamic_cast<TZelkPaintable*>(&control);
}

// Without force, a copy of the right size is kept even if the surface has since been painted anew;
// callers that need fresh pixels must force.
void CaptureUnder(const Bitmap32& surface, const Rect& rect, Bitmap32& buffer, bool force) {
  const bool sizeChanged = buffer.Width() != rect.Width() || buffer.Height() != rect.Height();
  if (!force && !buffer.Empty() && !sizeChanged) return;
  buffer.CopyFrom(surface, rect);  // into the store it has: no fresh memory each frame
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

// Clips step by step: a control at 10 to 110 inside a parent at 0 to 80 keeps 10 to 80. The host
// form's rectangle still counts, what lies beyond it does not.
Rect VisibleRect(const Control& control) {
  Rect r = control.SurfaceRect();
  for (const Control* c = control.Parent(); c; c = c->Parent()) {
    r = platform::Intersect(r, c->SurfaceRect());
    if (const auto* f = dynamic_cast<const fw::Form*>(c); f && !f->Embedded()) break;  // host
  }
  return r;
}

void CaptureTree(Control& control) {
  if (TZelkPaintable* z = AsPaintable(control)) z->CaptureBackground(true);
  for (Control* child : control.Children())
    if (child->Visible()) CaptureTree(*child);
}

void TZelkPaintable::CaptureBackground(bool force) {
  if (TZelkRoot* root = Root())
    CaptureUnder(root->Surface(), Self().SurfaceRect(), backBuffer_, force);
}

// ------------------------------------------------------------------ skinned controls

namespace {

// Control::Repaint is called by its qualified name because the virtual Repaint of both control
// kinds leads back here and would never end.
void RepaintIn(TZelkPaintable& paintable) {
  if (TZelkRoot* root = paintable.Root())
    root->RequestRepaint(paintable);
  else
    paintable.Self().Control::Repaint();
}

}  // namespace

void TZelkControl::Repaint() {
  RepaintIn(*this);
}

void TZelkControl::SetAlpha(std::uint8_t alpha) {
  if (alpha == alpha_) return;
  alpha_ = alpha;
  AlphaChanged();
  Repaint();
}

void TZelkControl::Compose(TZelkRoot& root, bool flush) {
  if (IsWindowed())
    ComposeWindowed(root, flush);
  else
    ComposeWindowless(root, flush);
}

void TZelkControl::ComposeWindowed(TZelkRoot& root, bool flush) {
  Bitmap32& s = root.Surface();
  const Rect area = SurfaceRect();
  if (!Showing()) {
    if (BackBufferFits(*this, backBuffer_)) gfx::RestoreBackground(s, backBuffer_, area);
    if (flush) root.FlushRect(*this, area);
    return;
  }
  if (OwnerPainted) return;
  // A control that covers its rectangle skips the restore; one that leaves gaps or blends needs
  // it, or its new picture would pile up on the old one.
  if (!CoversItsRect() && BackBufferFits(*this, backBuffer_))
    gfx::RestoreBackground(s, backBuffer_, area);
  PaintTo(s);
  root.ComposeChildren(*this, ComposePlace::Child);
  // Drawn after the children so that they cannot paint over it.
  if (MarksFocus() && FocusMarked()) DrawFocusMark(s, FocusMarkRect());
  if (flush) root.FlushRect(*this, area);
}

void DrawFocusMark(Bitmap32& surface, const Rect& area) {
  if (area.Width() < 6 || area.Height() < 6) return;
  surface.FrameRect(area, gfx::Opaque(0x0078D7), gfx::CombineMode::Copy);
  surface.FrameRect({area.left + 1, area.top + 1, area.right - 1, area.bottom - 1},
                    gfx::Opaque(0xFFFFFF), gfx::CombineMode::Copy);
}

void TZelkControl::ComposeWindowless(TZelkRoot& root, bool flush) {
  Bitmap32& s = root.Surface();
  const Rect area = SurfaceRect();
  const bool showing = Showing();
  // On the first pass after hiding, showing is false and WasVisible true, so a copy that fits is
  // put back; on the next both are false and the surface is left alone.
  if (showing || WasVisible) {
    if (BackBufferFits(*this, backBuffer_)) gfx::RestoreBackground(s, backBuffer_, area);
    if (showing) PaintTo(s);
    if (flush) root.FlushRect(*this, area);
  }
  WasVisible = showing;
}

void TZelkControl::ComposeIn(TZelkRoot& root, ComposePlace place) {
  if (!IsWindowed()) {
    // In an embedded form the background is kept while the size stays.
    CaptureBackground(place != ComposePlace::EmbeddedChild);
  } else if (place == ComposePlace::FrameChild) {
    // Top-layer controls come last (the root's top-layer pass); owner-painted ones never.
    if (IsTopLayer || OwnerPainted) return;
    CaptureBackground(true);
  } else {
    // Copies are taken for the whole visible subtree before this control paints any of it.
    CaptureTree(*this);
  }
  Compose(root, false);
}

void TZelkControl::StateChanged(TZelkRoot& root) {
  if (!Showing()) return;
  if (IsWindowed()) {
    if (RepaintOnHover) Compose(root, true);
    return;
  }
  if (!HoverPainting) return;
  Bitmap32& s = root.Surface();
  if (backBuffer_.Empty())
    CaptureBackground(true);
  else
    gfx::RestoreBackground(s, backBuffer_, SurfaceRect());
  PaintHover(s);
  root.FlushRect(*this, SurfaceRect());
}

void TZelkControl::RefreshTopLayer(TZelkRoot& root) {
  CaptureBackground(true);
  Compose(root, false);
}

void TZelkControl::FaceChanged() {
  TZelkRoot* root = Root();
  if (!root) return;
  // Painting outside a pass has to be clipped by hand to the ancestors, or a partly hidden control
  // would paint over its parent's neighbours.
  const gfx::ScopedClip clip(root->Surface(), VisibleRect(*this));
  StateChanged(*root);
}

void TZelkControl::MouseDown(fw::MouseButton button, fw::KeyModifiers mods, Point local) {
  Control::MouseDown(button, mods, local);
  if (button == fw::MouseButton::Left) FaceChanged();
}

void TZelkControl::MouseUp(fw::MouseButton button, fw::KeyModifiers mods, Point local) {
  if (button != fw::MouseButton::Left) return Control::MouseUp(button, mods, local);
  // Hover is updated from the release point before Release is asked for the click, and the answer
  // is kept in a local because handlers run before it is used.
  PressState().Hover(ClientRect().Contains(local));
  const bool click = PressState().Release();
  FaceChanged();  // released first: the click may run a modal loop
  if (OnMouseUp) OnMouseUp(*this, button, mods, local);
  if (click) Click();
}

void TZelkControl::MouseEnter() {
  Control::MouseEnter();
  if (TZelkRoot* root = Root()) root->SetCursorShape(Cursor);
  FaceChanged();
}

void TZelkControl::MouseLeave() {
  Control::MouseLeave();
  FaceChanged();
}

void TZelkControl::Paint(Bitmap32& surface, const Rect&) {
  PaintTo(surface);
}

// ------------------------------------------------------------------ embeddable forms

void TZelkFrameControl::Repaint() {
  RepaintIn(*this);
}

void TZelkFrameControl::Compose(TZelkRoot& root, bool flush) {
  // EmbeddedChild lets windowless children keep their copies, see TZelkControl::ComposeIn.
  if (Showing()) root.ComposeChildren(*this, ComposePlace::EmbeddedChild);
  if (flush) root.FlushRect(*this, SurfaceRect());
}

void TZelkFrameControl::ComposeIn(TZelkRoot& root, ComposePlace place) {
  if (place != ComposePlace::FrameChild) CaptureTree(*this);
  Compose(root, false);
}

}  // namespace qlm::skin
