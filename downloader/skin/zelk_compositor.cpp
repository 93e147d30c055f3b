// TZelkForm as the root of the drawing model: composing its children into the surface,
// repainting one control, state changes, the top layer, and putting rectangles on the screen.
#include "skin/zelk_form.h"

#include <utility>

#include "platform/ui_loop.h"

namespace qlm::skin {

// ------------------------------------------------------------------ composition

void TZelkForm::PaintPlain(Control& control) {
  // Paints a plain control and then its subtree, children over their parent. A hidden or fully
  // clipped control ends the walk for everything below it.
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
  // Worked out afresh from the direct children in each full pass; UpdateTopLayer does nothing
  // while it is false.
  hasTopLayer_ = false;
  for (Control* child : Children()) {
    if (TZelkPaintable* z = AsPaintable(*child)) {
      hasTopLayer_ = hasTopLayer_ || z->TopLayer();
      z->ComposeIn(*this, ComposePlace::FrameChild);
    } else {
      ComposePlain(*child, false);
    }
  }
  // Null control and empty rectangle select the refresh branch: top-layer children are captured
  // and composed over what the loop has just drawn.
  UpdateTopLayer(nullptr, {});
}

void TZelkForm::ComposeChildren(Control& parent, ComposePlace place) {
  // FlushRect and UpdateWholeWindow return at once while this is set.
  composing_ = true;
  const gfx::ScopedClip clip(Surface(), VisibleRect(parent));  // children stay inside
  for (Control* child : parent.Children()) {
    if (!child->Visible()) continue;
    if (TZelkPaintable* z = AsPaintable(*child)) {
      z->ComposeIn(*this, place);
    } else if (auto* f = dynamic_cast<fw::Form*>(child); f && f->Embedded()) {
      // An embedded form gets no Paint call here: the backgrounds of its tree are saved, then its
      // children are composed.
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
  // Queued for a hidden control too, so the place it occupied is refreshed on the screen.
  if (flush) FlushRect(control, area);
}

void TZelkForm::RequestRepaint(TZelkPaintable& paintable) {
  if (resizing_ || rebuilding_ || minimizedWithCaption_) return;
  if (inFrame_) return ComposeNow(paintable);
  std::erase_if(pendingRepaints_, [this](const PendingRepaint& p) { return !InTree(p.control); });
  const auto within = [](const Control& c, const Control& outer) {
    for (const Control* p = &c; p; p = p->Parent())
      if (p == &outer) return true;
    return false;
  };
  Control& control = paintable.Self();
  // Already waiting, itself or inside a control that waits: it is composed with that one.
  for (const PendingRepaint& p : pendingRepaints_)
    if (within(control, *p.control)) return;
  std::erase_if(pendingRepaints_,
                [&](const PendingRepaint& p) { return within(*p.control, control); });
  pendingRepaints_.push_back({&control, &paintable});
  ScheduleFrame();
}

void TZelkForm::ComposeNow(TZelkPaintable& paintable) {
  const gfx::ScopedClip clip(Surface(), VisibleRect(paintable.Self()));
  paintable.Compose(*this, true);
}

bool TZelkForm::InTree(const Control* control) const {
  // Only compares addresses and never dereferences the argument, so it can be asked about a
  // control that has been destroyed.
  std::vector<const Control*> stack{this};
  while (!stack.empty()) {
    const Control* c = stack.back();
    stack.pop_back();
    if (c == control) return true;
    for (const Control* child : c->Children()) stack.push_back(child);
  }
  return false;
}

void TZelkForm::ScheduleFrame() {
  if (frameScheduled_ || inFrame_) return;
  // One posted task serves every request until it runs, so a burst of changes becomes a single
  // frame.
  frameScheduled_ = true;
  platform::PostTask([this, alive = alive_.Watched()] {
    if (alive.Alive()) FlushFrame();
  });
}

void TZelkForm::FlushFrame() {
  if (inFrame_) return;
  frameScheduled_ = false;
  inFrame_ = true;
  const std::vector<PendingRepaint> pending = std::exchange(pendingRepaints_, {});
  for (const PendingRepaint& p : pending)
    if (!resizing_ && !rebuilding_ && !minimizedWithCaption_ && InTree(p.control))
      ComposeNow(*p.paintable);
  // Plain controls' rectangles last, as when they came in a task of their own.
  if (const Rect plain = std::exchange(pendingPlain_, {}); !plain.Empty()) HostCompose(plain);
  inFrame_ = false;
  if (!pending.empty() || !pendingFlush_.Empty()) ++stats_.compositions;
  const Rect flush = std::exchange(pendingFlush_, {});
  if (flush.Empty() || !loaded_ || !host_ || !host_->IsShowing() || rebuilding_ ||
      minimizedWithCaption_ || Surface().Width() == 0)
    return;
  host_->PresentSurface(flush);
  ++stats_.flushes;
  stats_.lastFlush = flush;
}

// Has two modes. With a rectangle, each top-layer child repaints the part of it over the changed
// control; with an empty one, each is captured and composed anew. The changed control is skipped,
// so a top-layer child does not answer its own flush.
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
  // Replaces whatever was queued, since the whole surface covers it.
  pendingFlush_ = Surface().Bounds();
  ScheduleFrame();
}

void TZelkForm::FlushRect(Control& control, const Rect& rect) {
  if (!loaded_ || !host_ || !host_->IsShowing() || rebuilding_ || composing_ ||
      minimizedWithCaption_ || Surface().Width() == 0)
    return;
  if (OnZelkFormPaint) OnZelkFormPaint(*this, Surface());
  UpdateTopLayer(&control, rect);
  // Grows one bounding rectangle: {0, 0, 10, 10} and {50, 0, 60, 10} become {0, 0, 60, 10}. The
  // top layer was updated above, so it goes out in the same flush.
  pendingFlush_ = platform::Union(pendingFlush_, platform::Intersect(rect, Surface().Bounds()));
  ScheduleFrame();
}

void TZelkForm::RebuildAll() {
  if (!loaded_) return;
  // Holds back repaint requests and flushes while the surface is half built; it has to be cleared
  // before UpdateWholeWindow, which would otherwise return at once.
  rebuilding_ = true;
  BuildSurface(Surface().Width(), Surface().Height());
  for (TDFButton* b : buttons_)
    if (b) {
      const int top = OutAlphaBox.Top + BtnTopFix;
      b->SetBounds({b->Left(), top, b->Left() + b->Width(), top + b->Height()});
      // Forced because the size has not changed, and without force the button would keep the
      // background of the old surface.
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
