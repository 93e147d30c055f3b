#include "skin/zelk_form.h"

#include <algorithm>
#include <stdexcept>

#include "gfx/image_strip.h"
#include "platform/ui_loop.h"

namespace qlm::skin {
namespace {

constexpr int kCaptionHeight = 30;

gfx::CombineMode ModeOf(SkinMixMode m) {
  return m == SkinMixMode::SmmMerge ? gfx::CombineMode::Merge : gfx::CombineMode::Blend;
}

Bitmap32& NoSurface() {
  static Bitmap32 none;  // a frame without a host draws nowhere
  return none;
}

}  // namespace

// ------------------------------------------------------------------ caption buttons

void TDFButton::PaintTo(Bitmap32& surface) {
  const Bitmap32* face = Faces.Pick(EnabledUp(), Pressed(), Hot());
  if (!face) return;
  const Rect r = SurfaceRect();
  const gfx::ScopedClip clip(surface, r);  // within the caller's: a repaint may cover a part
  surface.Draw(*face, {r.left, r.top}, gfx::CombineMode::Merge);
}

// ------------------------------------------------------------------ the frame

TZelkForm::TZelkForm() {
  IsRoot = true;
  TabStop = false;
  CaptionFont.color = 0xFFFFFF;
  CaptionFont.bold = true;
}

TZelkForm::~TZelkForm() {
  if (host_) host_->OnCompose = nullptr;
}

void TZelkForm::AttachTo(Control& parent) {
  auto* form = dynamic_cast<fw::Form*>(&parent);
  if (!form || Parent() != &parent) throw std::logic_error("A Paretn control must TForm");
  host_ = form;
  SetAlign(fw::Align::Client);
  host_->OnCompose = [this](const Rect& dirty) { HostCompose(dirty); };
  // The system's commands: a minimise takes the caption style's mark; a maximise is ours.
  host_->OnSystemMinimize = [this](fw::Form&) { minimizedWithCaption_ = true; };
  host_->OnSystemMaximize = [this](fw::Form&) {
    if (formState_ == ZelkFormState::Normal && FormBtns.Maximize && BtnMax()) Maximize();
  };
  auto previous = host_->OnActivate;
  host_->OnActivate = [this, previous](fw::Form& f) {
    HostActivated();
    if (previous) previous(f);
  };
}

Bitmap32& TZelkForm::Surface() {
  return host_ ? host_->Surface() : NoSurface();
}

void TZelkForm::SetCursorShape(platform::CursorShape shape) {
  if (host_ && host_->Window()) host_->Window()->SetCursor(shape);
}

void TZelkForm::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  if (!loaded_) return;
  host_->Caption = caption;
  if (host_->Window()) host_->Window()->SetTitle(caption);
  RebuildAll();
}

void TZelkForm::Load() {
  const Bitmap32& s = Surface();
  BuildSurface(s.Width(), s.Height());
  CreateCaptionButtons();
  LayoutCaptionButtons();
  ComputeRects();
  DrawLogoAndTitle();
  ComposeAll();
  loaded_ = true;
  host_->ClearInvalidation();  // the buttons just made are already on the surface
  UpdateWholeWindow();
  if (formState_ == ZelkFormState::Maximized) {
    formState_ = ZelkFormState::Normal;
    Maximize();
  }
  if (OnFirstFormShow) OnFirstFormShow(*this);
}

void TZelkForm::HostCompose(const Rect& dirty) {
  if (!host_) return;
  if (!loaded_) return Load();
  if (Busy() || resizing_) return;
  Bitmap32& s = Surface();
  if (s.Width() != builtWidth_ || s.Height() != builtHeight_) {
    // The host changed size on its own: adopt it.
    rebuilding_ = true;
    RebuildAtHostSize();
    rebuilding_ = false;
    UpdateWholeWindow();
    return;
  }
  // Something drew itself the plain way: repaint that rectangle from the skin up.
  s.SetClip(dirty);
  BuildSurface(s.Width(), s.Height());
  s.SetClip(dirty);
  DrawLogoAndTitle();
  for (Control* child : Children()) {
    if (!child->Visible()) continue;
    if (auto* g = dynamic_cast<TZelkGraphicControl*>(child)) {
      s.SetClip(Intersect(dirty, g->SurfaceRect()));
      g->PaintTo(s);
    } else {
      PaintPlain(*child);
    }
    s.SetClip(dirty);
  }
  s.ResetClip();
  if (OnZelkFormPaint) OnZelkFormPaint(*this, s);
  host_->PresentSurface(dirty);
}

void TZelkForm::HostActivated() {
  if (!minimizedWithCaption_) return;
  minimizedWithCaption_ = false;
  if (OnFormMintoNormal) OnFormMintoNormal(*this);
  UpdateWholeWindow();
}

// ------------------------------------------------------------------ surface

void TZelkForm::RebuildAtHostSize() {
  BuildSurface(host_->Width(), host_->Height());
  LayoutCaptionButtons();
  ComputeRects();
  DrawLogoAndTitle();
  ComposeAll();
}

const Bitmap32* TZelkForm::CachedSkin() {
  if (!ImgForm || ImgForm->Empty()) return nullptr;
  if (!cachedSkin_) {
    Bitmap32 skin(ImgForm->Width(), ImgForm->Height());
    skin.Draw(*ImgForm, {0, 0}, gfx::CombineMode::Merge);
    cachedSkin_ = std::move(skin);
  }
  return &*cachedSkin_;
}

void TZelkForm::BuildSurface(int w, int h) {
  Bitmap32& s = Surface();
  if (s.Width() != w || s.Height() != h) s.SetSize(w, h);
  builtWidth_ = w;
  builtHeight_ = h;
  const Rect all = s.Bounds();
  const Bitmap32* skin = UseSkin ? CachedSkin() : nullptr;
  if (!skin) {
    s.FillRect(all, Color ? gfx::Opaque(*Color) : gfx::kTransparent, gfx::CombineMode::Copy);
    gfx::FadeRect(s, all, Alpha());
  } else {
    s.FillRect(all, gfx::kTransparent, gfx::CombineMode::Copy);
    if (OnAfterSkinDraw) OnAfterSkinDraw(*this, s);
    const gfx::NineSplit split{FormSplit.Left, FormSplit.Top, FormSplit.Right, FormSplit.Bottom};
    if (split.Valid())
      s.DrawNineSlice(*skin, split, all, ModeOf(MixMode));
    else
      s.Stretch(*skin, skin->Bounds(), all, ModeOf(MixMode));
    if (Alpha() < 255)
      gfx::FadeRect(
          s, {OutAlphaBox.Left, OutAlphaBox.Top, w - OutAlphaBox.Right, h - OutAlphaBox.Bottom},
          Alpha());
  }
  CutCorners();
}

void TZelkForm::CutCorners() {
  Bitmap32& s = Surface();
  const int W = s.Width(), H = s.Height();
  if (CutPointMode == CutPoint::WcNone || W < 2 || H < 2) return;
  std::vector<Point> points = {{0, 0}, {W - 1, 0}, {0, H - 1}, {W - 1, H - 1}};
  if (CutPointMode != CutPoint::WcOne)
    points.insert(points.end(), {{1, 0},
                                 {0, 1},
                                 {W - 2, 0},
                                 {W - 1, 1},
                                 {1, H - 1},
                                 {0, H - 2},
                                 {W - 2, H - 1},
                                 {W - 1, H - 2}});
  const Bitmap32* skin = cachedSkin_ ? &*cachedSkin_ : nullptr;
  if (UseAlphaCut || !skin) {
    for (Point p : points)
      if (s.Clip().Contains(p)) s.At(p.x, p.y) = gfx::kTransparent;
    return;
  }
  // The corners of the area inside the shadow margin take the skin's own corner pixels.
  const int l = OutAlphaBox.Left, t = OutAlphaBox.Top, r = OutAlphaBox.Right,
            b = OutAlphaBox.Bottom;
  const int sw = skin->Width(), sh = skin->Height();
  for (Point p : points) {
    const bool right = p.x >= W / 2, bottom = p.y >= H / 2;
    const Point at{right ? p.x - r : p.x + l, bottom ? p.y - b : p.y + t};
    const Point from{right ? sw - (W - at.x) : at.x, bottom ? sh - (H - at.y) : at.y};
    if (s.Clip().Contains(at) && skin->Bounds().Contains(from))
      s.At(at.x, at.y) = skin->At(from.x, from.y);
  }
}

// ------------------------------------------------------------------ caption band

void TZelkForm::CreateCaptionButtons() {
  for (TDFButton*& b : buttons_) {
    if (b) Remove(*b);
    b = nullptr;
  }
  const bool anyOther = FormBtns.Menu || FormBtns.Minimize || FormBtns.Maximize;
  auto make = [&](int slot, const char* name, const std::optional<Bitmap32>& strip,
                  const std::string& hint, std::function<void(TDFButton&)> click) {
    auto& b = Add<TDFButton>();
    b.Name = name;
    b.Frame = this;
    b.Hint = hint;
    using F = FaceState;
    b.Faces = BtnCaptionStateCount >= 4
                  ? StatePictures::Cut(strip, {F::Normal, F::Hot, F::Pressed, F::Disabled})
                  : StatePictures::Cut(strip, {F::Normal, F::Hot, F::Pressed});
    b.OnClick = [click, &b](Control&) { click(b); };
    buttons_[static_cast<std::size_t>(slot)] = &b;
  };
  auto present = [](const std::optional<Bitmap32>& p) { return p && !p->Empty(); };
  if (present(ImgBtnClose) || present(ImgBtnSingleClose))
    make(0, "BtnClose", !anyOther && present(ImgBtnSingleClose) ? ImgBtnSingleClose : ImgBtnClose,
         BtnCloseHint, [this](TDFButton&) { CloseClicked(); });
  if (FormBtns.Maximize && present(ImgBtnMax))
    make(1, "BtnMax", ImgBtnMax, BtnMaxHint, [this](TDFButton&) { Maximize(); });
  if (buttons_[1] && present(ImgBtnRestore))
    make(2, "BtnRestore", ImgBtnRestore, BtnRestoreHint, [this](TDFButton&) { Restore(); });
  if (FormBtns.Minimize && present(ImgBtnMin))
    make(3, "BtnMin", FormBtns.Menu || !present(ImgBtnSingleMin) ? ImgBtnMin : ImgBtnSingleMin,
         BtnMinHint, [this](TDFButton&) { MinimizeClicked(); });
  if (FormBtns.Menu && present(ImgBtnMenu))
    make(4, "BtnMenu", ImgBtnMenu, BtnMenuHint, [this](TDFButton& b) {
      if (OnBtnMenuClick) OnBtnMenuClick(b);
      if (BtnPopuMenu) BtnPopuMenu->Popup(b, b.ToScreen({0, b.Height()}));
    });
  if (FormBtns.Skin && present(ImgBtnSkin))
    make(5, "BtnSkin", ImgBtnSkin, BtnSkinHint, [this](TDFButton& b) {
      if (OnBtnSkinClick) OnBtnSkinClick(b);
    });
}

void TZelkForm::LayoutCaptionButtons() {
  const int W = Width(), r = OutAlphaBox.Right, t = OutAlphaBox.Top;
  const int top = t + BtnTopFix;
  auto place = [&](TDFButton* b, int left) {
    b->SetBounds({left, top, left + b->Faces.Width(), top + b->Faces.Height()});
  };
  auto usable = [](TDFButton* b) { return b && !b->Faces.Empty(); };
  TDFButton* close = BtnClose();
  TDFButton* max = BtnMax();
  TDFButton* restore = BtnRestore();
  TDFButton* neighbour = nullptr;
  if (usable(close)) {
    place(close, W + BtnRightFix - r - close->Faces.Width() - 4);
    neighbour = close;
  }
  auto leftOf = [&](TDFButton* b) {
    const int left = (neighbour ? neighbour->Left() : W - r - 4) - BtnMargin - b->Faces.Width();
    place(b, left);
    neighbour = b;
  };
  if (usable(max)) leftOf(max);
  if (usable(restore)) {
    place(restore, max ? max->Left() : restore->Left());
    const bool maximised = formState_ == ZelkFormState::Maximized;
    restore->SetVisible(maximised);
    if (max) max->SetVisible(!maximised);
  } else if (max) {
    max->SetVisible(true);
  }
  if (usable(BtnMin())) leftOf(BtnMin());
  if (usable(BtnMenu())) leftOf(BtnMenu());
  if (usable(BtnSkin())) leftOf(BtnSkin());
}

void TZelkForm::ComputeRects() {
  const int W = Width(), l = OutAlphaBox.Left, t = OutAlphaBox.Top, r = OutAlphaBox.Right;
  captionRect_ = {l, t, W - r, t + kCaptionHeight};
  logoRect_ = {};
  if (ImgLogo && !ImgLogo->Empty()) {
    const int left = l + 4 + LogoLeftFix;
    const int top = t + LogoTopFix + (kCaptionHeight - ImgLogo->Height()) / 2;
    logoRect_ = {left, top, left + ImgLogo->Width(), top + ImgLogo->Height()};
  }
  const int titleLeft = (logoRect_.Empty() ? l : logoRect_.right) + 4 + TitleLeftFix;
  titleRect_ = {};
  if (ImgCaption && !ImgCaption->Empty()) {
    const int top = t + TitleTopFix + (kCaptionHeight - ImgCaption->Height()) / 2;
    titleRect_ = {titleLeft, top, titleLeft + ImgCaption->Width(), top + ImgCaption->Height()};
  } else if (!caption_.empty()) {
    int right = W - r - 4;
    for (TDFButton* b : {BtnSkin(), BtnMenu(), BtnMin(), BtnMax(), BtnClose()})
      if (b && !b->Faces.Empty()) {
        right = b->Left();
        break;
      }
    const int th = gfx::LineHeight(CaptionFont);
    const int top = t + TitleTopFix + (kCaptionHeight - th) / 2;
    titleRect_ = {titleLeft, top, right, top + th};
  }
}

void TZelkForm::DrawLogoAndTitle() {
  Bitmap32& s = Surface();
  if (!logoRect_.Empty())
    s.Draw(*ImgLogo, {logoRect_.left, logoRect_.top}, gfx::CombineMode::Merge);
  if (ImgCaption && !ImgCaption->Empty()) {
    s.Draw(*ImgCaption, {titleRect_.left, titleRect_.top}, gfx::CombineMode::Merge);
  } else if (!caption_.empty() && !titleRect_.Empty()) {
    gfx::DrawAlphaText(s, CaptionFont, titleRect_,
                       {.align = gfx::HAlign::Left, .singleLine = true, .endEllipsis = true},
                       caption_);
  }
}

// ------------------------------------------------------------------ composition

void TZelkForm::CaptureTree(Control& control) {
  if (auto* p = dynamic_cast<TZelkParentControl*>(&control)) p->CaptureBackground(true);
  if (auto* f = dynamic_cast<TZelkFrameControl*>(&control)) f->CaptureBackground(true);
  if (auto* g = dynamic_cast<TZelkGraphicControl*>(&control)) g->CaptureBackground(true);
  for (Control* child : control.Children())
    if (child->Visible()) CaptureTree(*child);
}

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
    if (auto* g = dynamic_cast<TZelkGraphicControl*>(child)) {
      g->CaptureBackground(true);
      PaintGraphicControl(*g, false);
    } else if (auto* p = dynamic_cast<TZelkParentControl*>(child)) {
      if (p->IsTopLayer) {
        hasTopLayer_ = true;
        continue;
      }
      if (p->OwnerPainted) continue;
      p->CaptureBackground(true);
      PaintParentControl(*p, false);
    } else {
      PaintParentControl(*child, false);
    }
  }
  UpdateTopLayer(nullptr, {});
}

void TZelkForm::PaintChildren(Control& parent) {
  composing_ = true;
  for (Control* child : parent.Children()) {
    if (!child->Visible()) continue;
    if (auto* g = dynamic_cast<TZelkGraphicControl*>(child)) {
      if (dynamic_cast<TZelkFrameControl*>(&parent))
        g->CaptureBackground(false);  // in an embedded form: only when missing or resized
      else
        g->CaptureBackground(true);
      PaintGraphicControl(*g, false);
    } else if (dynamic_cast<TZelkParentControl*>(child)) {
      CaptureTree(*child);
      PaintParentControl(*child, false);
    } else if (auto* f = dynamic_cast<fw::Form*>(child); f && f->Embedded()) {
      CaptureTree(*child);
      PaintChildren(*child);
    } else {
      if (OnBackGroundPaint) OnBackGroundPaint(*child);
      PaintPlain(*child);
    }
  }
  composing_ = false;
}

void TZelkForm::PaintParentControl(Control& control, bool flush) {
  Bitmap32& s = Surface();
  auto* p = dynamic_cast<TZelkParentControl*>(&control);
  const Rect area = control.SurfaceRect();
  if (!control.Showing()) {
    if (p && BackBufferFits(control, p->BackBuffer()))
      gfx::RestoreBackground(s, p->BackBuffer(), area);
    if (flush) FlushRect(control, area);
    return;
  }
  if (p && p->OwnerPainted) return;
  if (p && BackBufferFits(control, p->BackBuffer()))
    gfx::RestoreBackground(s, p->BackBuffer(), area);
  if (p) {
    p->PaintTo(s);
  } else if (!dynamic_cast<fw::Form*>(&control)) {
    const gfx::ScopedClip clip(s, area);
    control.Paint(s, area);
    if (control.OnPaint) control.OnPaint(control, s, area);
  }
  PaintChildren(control);
  if (flush) FlushRect(control, area);
}

void TZelkForm::PaintGraphicControl(TZelkGraphicControl& g, bool flush) {
  Bitmap32& s = Surface();
  const Rect area = g.SurfaceRect();
  if (g.Showing()) {
    if (BackBufferFits(g, g.BackBuffer())) gfx::RestoreBackground(s, g.BackBuffer(), area);
    g.PaintTo(s);
    if (flush) FlushRect(g, area);
  } else if (g.WasVisible) {
    if (BackBufferFits(g, g.BackBuffer())) gfx::RestoreBackground(s, g.BackBuffer(), area);
    if (flush) FlushRect(g, area);
  }
  g.WasVisible = g.Showing();
}

void TZelkForm::RequestRepaint(Control& control) {
  if (resizing_ || rebuilding_ || minimizedWithCaption_) return;
  if (auto* g = dynamic_cast<TZelkGraphicControl*>(&control))
    PaintGraphicControl(*g, true);
  else
    PaintParentControl(control, true);
}

void TZelkForm::ControlStateChanged(Control& control) {
  if (&control == this) return;
  Bitmap32& s = Surface();
  if (auto* b = dynamic_cast<TDFButton*>(&control)) {
    if (!b->Showing()) return;
    if (BackBufferFits(*b, b->BackBuffer()))
      gfx::RestoreBackground(s, b->BackBuffer(), b->SurfaceRect());
    b->PaintTo(s);
    FlushRect(*b, b->SurfaceRect());
  } else if (auto* g = dynamic_cast<TZelkGraphicControl*>(&control)) {
    if (!g->HoverPainting || !g->Showing()) return;
    if (g->BackBuffer().Empty())
      g->CaptureBackground(true);
    else
      gfx::RestoreBackground(s, g->BackBuffer(), g->SurfaceRect());
    g->PaintHover(s);
    FlushRect(*g, g->SurfaceRect());
  } else if (auto* p = dynamic_cast<TZelkParentControl*>(&control)) {
    if (p->Showing() && p->RepaintOnHover) PaintParentControl(*p, true);
  }
}

void TZelkForm::UpdateTopLayer(Control* control, const Rect& rect) {
  if (!hasTopLayer_) return;
  for (Control* child : Children()) {
    auto* top = dynamic_cast<TZelkParentControl*>(child);
    if (!top || top == control || !top->IsTopLayer || top->OwnerPainted) continue;
    if (!rect.Empty()) {
      bool needPaint = true;
      if (OnTopLayerControlPaint && control) OnTopLayerControlPaint(*control, needPaint);
      if (needPaint)
        top->RepaintTopLayer(control, control ? Intersect(rect, control->SurfaceRect()) : rect);
    } else {
      bool allow = true;
      if (OnAllowUpdateTopLayer) OnAllowUpdateTopLayer(control, *top, allow);
      if (allow) {
        top->CaptureBackground(true);
        PaintParentControl(*top, false);
      }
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

// ------------------------------------------------------------------ window states

void TZelkForm::SetFormState(ZelkFormState state) {
  if (state == formState_) return;
  if (!loaded_) {
    formState_ = state;
    return;
  }
  if (state == ZelkFormState::Maximized)
    Maximize();
  else
    Restore();
}

void TZelkForm::Maximize() {
  if (!host_ || formState_ == ZelkFormState::Maximized) return;
  rebuilding_ = true;
  const Rect b = host_->Bounds();
  restoreBounds_ = {b.left, b.top, b.Width(), b.Height()};
  formState_ = ZelkFormState::Maximized;
  const Rect wa = platform::PrimaryWorkArea();
  host_->SetBounds({wa.left - OutAlphaBox.Left, wa.top - OutAlphaBox.Top,
                    wa.right + OutAlphaBox.Right, wa.bottom + OutAlphaBox.Bottom});
  RebuildAtHostSize();
  rebuilding_ = false;
  UpdateWholeWindow();
  if (OnZelkFormMax) OnZelkFormMax(*this);
}

void TZelkForm::Restore() {
  if (!host_ || formState_ != ZelkFormState::Maximized) return;
  rebuilding_ = true;
  formState_ = ZelkFormState::Normal;
  const Bounds4 b = restoreBounds_;
  host_->SetBounds({b.Left, b.Top, b.Left + b.Width, b.Top + b.Height});
  RebuildAtHostSize();
  rebuilding_ = false;
  UpdateWholeWindow();
  if (OnZelkFormRestore) OnZelkFormRestore(*this);
}

void TZelkForm::CloseClicked() {
  if (!host_) return;
  if (host_ != fw::MainForm()) return host_->Close();
  bool canClose = true;
  if (OnZelkCloseQuery) OnZelkCloseQuery(*this, canClose);
  if (!canClose) return;
  host_->Close();
  platform::QuitMessageLoop(0);
}

void TZelkForm::MinimizeClicked() {
  if (!host_) return;
  if (host_ != fw::MainForm()) return host_->Close();
  minimizedWithCaption_ = true;
  if (host_->Window()) host_->Window()->Minimize();
  if (OnMinimize) OnMinimize(*this);
}

// ------------------------------------------------------------------ mouse

void TZelkForm::MouseMove(fw::KeyModifiers mods, Point p) {
  lastMouse_ = p;
  // The active logo.
  if (LogoActive && !logoRect_.Empty()) {
    const bool over = logoRect_.Contains(p);
    if (over != logoHot_) {
      logoHot_ = over;
      Hint = over ? LogoHint : std::string();
    }
    if (over) return;
  }
  if (!SupportReSize || formState_ != ZelkFormState::Normal) zone_ = Zone::None;
  if (SupportReSize && formState_ == ZelkFormState::Normal) {
    if (!Pressed()) {
      const int W = Width(), H = Height();
      const bool left = p.x <= OutAlphaBox.Left + 4, right = p.x >= W - OutAlphaBox.Right - 4;
      const bool top = p.y <= OutAlphaBox.Top + 4, bottom = p.y >= H - OutAlphaBox.Bottom - 4;
      zone_ = top && left       ? Zone::TopLeft
              : top && right    ? Zone::TopRight
              : bottom && left  ? Zone::BottomLeft
              : bottom && right ? Zone::BottomRight
              : left            ? Zone::Left
              : right           ? Zone::Right
              : top             ? Zone::Top
              : bottom          ? Zone::Bottom
                                : Zone::None;
      using C = platform::CursorShape;
      static constexpr C kCursors[] = {C::Arrow,    C::SizeWE,   C::SizeWE,   C::SizeNS,  C::SizeNS,
                                       C::SizeNWSE, C::SizeNESW, C::SizeNESW, C::SizeNWSE};
      SetCursorShape(kCursors[static_cast<int>(zone_)]);
      if (zone_ != Zone::None) return;
    } else if (zone_ != Zone::None) {
      ApplyResizeStep(p);
      return;
    }
  }
  if (OnZelkFormMouseMove) OnZelkFormMouseMove(*this, mods, p.x, p.y);
  if (Pressed()) TryMove(p);
}

void TZelkForm::MouseDown(fw::MouseButton button, fw::KeyModifiers mods, Point local) {
  TZelkParentControl::MouseDown(button, mods, local);
  if (button == fw::MouseButton::Left && logoHot_) logoPressed_ = true;
}

void TZelkForm::MouseUp(fw::MouseButton button, fw::KeyModifiers mods, Point local) {
  const bool wasPressed = Pressed();
  TZelkParentControl::MouseUp(button, mods, local);
  if (button != fw::MouseButton::Left) return;
  if (logoPressed_) {
    logoPressed_ = false;
    if (logoHot_ && OnLogoClick) OnLogoClick(*this);
  } else if (wasPressed && ClientRect().Contains(local) && OnZelkFormClick) {
    OnZelkFormClick(*this);
  }
  if (zone_ != Zone::None) SetCursorShape(platform::CursorShape::Arrow);
}

void TZelkForm::MouseLeave() {
  TZelkParentControl::MouseLeave();
  logoHot_ = false;
  if (OnZelkFormLeave) OnZelkFormLeave(*this);
}

void TZelkForm::DblClick() {
  TZelkParentControl::DblClick();
  if (!FormBtns.Maximize || !captionRect_.Contains(lastMouse_)) return;
  if (formState_ == ZelkFormState::Normal)
    Maximize();
  else
    Restore();
}

void TZelkForm::TryMove(Point p) {
  if (!CanMove || !host_ || !host_->Window() || formState_ != ZelkFormState::Normal || logoPressed_)
    return;
  if (!CanMoveAny && !captionRect_.Contains(p)) return;
  host_->CancelMouseCapture();
  pressed_ = false;
  host_->Window()->BeginMoveDrag();
  const int limit = platform::PrimaryWorkArea().Height() - 10;
  const Rect b = host_->Bounds();
  if (b.top > limit) host_->SetBounds({b.left, limit, b.right, limit + b.Height()});
}

void TZelkForm::ApplyResizeStep(Point p) {
  if (!host_) return;
  const Rect wa = platform::PrimaryWorkArea();
  const int l = OutAlphaBox.Left, t = OutAlphaBox.Top, r = OutAlphaBox.Right,
            b = OutAlphaBox.Bottom;
  Rect h = host_->Bounds();
  int L = h.left, T = h.top, W = h.Width(), H = h.Height();
  auto within = [&](int w, int ht) {
    const int maxW = host_->MaxWidth > 0 ? host_->MaxWidth : wa.Width();
    const int maxH = host_->MaxHeight > 0 ? host_->MaxHeight : wa.Height();
    return w >= host_->MinWidth && w <= maxW && ht >= host_->MinHeight && ht <= maxH;
  };
  const bool leftZone = zone_ == Zone::Left || zone_ == Zone::TopLeft || zone_ == Zone::BottomLeft;
  const bool rightZone =
      zone_ == Zone::Right || zone_ == Zone::TopRight || zone_ == Zone::BottomRight;
  const bool topZone = zone_ == Zone::Top || zone_ == Zone::TopLeft || zone_ == Zone::TopRight;
  const bool bottomZone =
      zone_ == Zone::Bottom || zone_ == Zone::BottomLeft || zone_ == Zone::BottomRight;
  if (leftZone) {
    const int d = p.x - l;
    if (within(W - d, H)) L += d, W -= d;
  } else if (rightZone) {
    if (within(p.x + r, H)) W = p.x + r;
  }
  if (topZone) {
    int d = p.y - t;
    // The top edge stays in the work area, except when a corner is dragged.
    if (zone_ == Zone::Top && T + d > wa.Height() - t - 2) d = wa.Height() - t - T - 2;
    if (within(W, H - d)) T += d, H -= d;
  } else if (bottomZone) {
    if (within(W, p.y + b)) H = p.y + b;
  }
  if (L == h.left && T == h.top && W == h.Width() && H == h.Height()) return;
  resizing_ = true;
  host_->SetBounds({L, T, L + W, T + H});
  if (host_->Width() != builtWidth_ || host_->Height() != builtHeight_) {
    rebuilding_ = true;
    RebuildAtHostSize();
  }
  resizing_ = rebuilding_ = false;
  if (OnUserChangeFormSize) OnUserChangeFormSize(*this);
  UpdateWholeWindow();
}

}  // namespace qlm::skin
