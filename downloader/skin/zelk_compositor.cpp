// TZelkForm as the root of the drawing model: composing its children into the surface,
// repainting one control, state changes, the top layer, and putting rectangles on the screen.
#include "skin/zelk_form.h"

namespace qlm::skin {

// ------------------------------------------------------------------ composition

void TZelkForm::PaintPlain(Control& control) {
  if (!control.Visible()) return;
  Bitmap32& s = Surface();
  const Rect area = control.SurfaceRect();
  const gfx::ScopedClip clip(s, area);
  if (clip.Empty()) return;
  control.Paint(s, area);
  if (control.OnPaint) control.OnPaint(control, s, area);
  for (Control* child : control.Children()) PaintPlain(*child);
}

void TZelkForm::ComposeAll() {
  hasTopLayer_ = false;
  for (Control* child : Children()) {
    if (TZelkPaintable* z = AsPaintable(*child)) {
      hasTopLayer_ = hasTopLayer_ || z->TopLayer();
      z->ComposeIn(*this, ComposePlace::FrameChild);
    } else {
      ComposePlain(*child, false);
    }
  }
  UpdateTopLayer(nullptr, {});
}

void TZelkForm::ComposeChildren(Control& parent, ComposePlace place) {
  composing_ = true;
  const gfx::ScopedClip clip(Surface(), VisibleRect(parent));  // children stay inside
  for (Control* child : parent.Children()) {
    if (!child->Visible()) continue;
    if (TZelkPaintable* z = AsPaintable(*child)) {
      z->ComposeIn(*this, place);
    } else if (auto* f = dynamic_cast<fw::Form*>(child); f && f->Embedded()) {
      CaptureTree(*child);
      ComposeChildren(*child, ComposePlace::Child);
    } else {
      if (OnBackGroundPaint) OnBackGroundPaint(*child);
      PaintPlain(*child);
    }
  }
  composing_ = false;
}

void TZelkForm::ComposePlain(Control& control, bool flush) {
  const Rect area = control.SurfaceRect();
  if (control.Showing()) {
    if (auto* f = dynamic_cast<fw::Form*>(&control); !f) {
      Bitmap32& s = Surface();
      const gfx::ScopedClip clip(s, area);
      control.Paint(s, area);
      if (control.OnPaint) control.OnPaint(control, s, area);
    }
    ComposeChildren(control, ComposePlace::Child);
  }
  if (flush) FlushRect(control, area);
}

void TZelkForm::RequestRepaint(Control& control) {
  if (resizing_ || rebuilding_ || minimizedWithCaption_) return;
  const gfx::ScopedClip clip(Surface(), VisibleRect(control));
  if (TZelkPaintable* z = AsPaintable(control))
    z->Compose(*this, true);
  else
    ComposePlain(control, true);
}

void TZelkForm::ControlStateChanged(Control& control) {
  if (&control == this) return;
  const gfx::ScopedClip clip(Surface(), VisibleRect(control));
  if (TZelkPaintable* z = AsPaintable(control)) z->StateChanged(*this);
}

void TZelkForm::UpdateTopLayer(Control* control, const Rect& rect) {
  if (!hasTopLayer_) return;
  for (Control* child : Children()) {
    TZelkPaintable* top = AsPaintable(*child);
    if (!top || child == control || !top->TopLayer()) continue;
    if (!rect.Empty()) {
      bool needPaint = true;
      if (OnTopLayerControlPaint && control) OnTopLayerControlPaint(*control, needPaint);
      if (needPaint)
        top->RepaintTopLayer(control, control ? Intersect(rect, control->SurfaceRect()) : rect);
    } else {
      bool allow = true;
      if (OnAllowUpdateTopLayer) OnAllowUpdateTopLayer(control, *child, allow);
      if (allow) top->RefreshTopLayer(*this);
    }
  }
}

void TZelkForm::UpdateWholeWindow() {
  if (!loaded_ || !host_ || !host_->IsShowing() || rebuilding_ || composing_ ||
      minimizedWithCaption_ || Surface().Width() == 0)
    return;
  if (OnZelkFormPaint) OnZelkFormPaint(*this, Surface());
  host_->PresentSurface();
}

void TZelkForm::FlushRect(Control& control, const Rect& rect) {
  if (!loaded_ || !host_ || !host_->IsShowing() || rebuilding_ || composing_ ||
      minimizedWithCaption_ || Surface().Width() == 0)
    return;
  if (OnZelkFormPaint) OnZelkFormPaint(*this, Surface());
  UpdateTopLayer(&control, rect);
  host_->PresentSurface(rect);
}

void TZelkForm::RebuildAll() {
  if (!loaded_) return;
  rebuilding_ = true;
  BuildSurface(Surface().Width(), Surface().Height());
  for (TDFButton* b : buttons_)
    if (b) {
      const int top = OutAlphaBox.Top + BtnTopFix;
      b->SetBounds({b->Left(), top, b->Left() + b->Width(), top + b->Height()});
      b->CaptureBackground(true);
    }
  ComputeRects();
  DrawLogoAndTitle();
  ComposeAll();
  rebuilding_ = false;
  UpdateWholeWindow();
  if (OnZelkSkinChange) OnZelkSkinChange(*this);
}

}  // namespace qlm::skin
