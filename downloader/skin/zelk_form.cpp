/*
 * Paints the frame of a skinned window onto its host's surface and keeps it in step with the
 * host's size and dirty areas. AttachTo has to come first, since it sets host_ and hooks the
 * host's events; the first HostCompose then runs Load. Later calls rebuild the whole picture if
 * the size has changed, or else repaint just the dirty rectangle. A build goes from back to front:
 * skin and corners, then logo and title, then children. Buttons are laid out before the title is
 * measured, because a text title ends where they begin.
 */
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
  const FaceState state = State();
  // The single state is spread over three flags: Hot gives true, false, true, and Normal gives
  // true, false, false.
  const Bitmap32* face = Faces.Pick(state != FaceState::Disabled, state == FaceState::Pressed,
                                    state == FaceState::Hot);
  if (!face) return;
  const Rect r = SurfaceRect();
  const gfx::ScopedClip clip(surface, r);  // within the caller's: a repaint may cover a part
  surface.Draw(*face, {r.left, r.top}, gfx::CombineMode::Merge);
}

// ------------------------------------------------------------------ the frame

TZelkForm::TZelkForm() {
  TabStop = false;
  CaptionFont.color = 0xFFFFFF;
  CaptionFont.bold = true;
}

TZelkForm::~TZelkForm() {
  alive_.Revoke();
  if (host_) {
    host_->OnCompose = nullptr;
    host_->OnInvalidate = nullptr;
  }
}

void TZelkForm::AttachTo(Control& parent) {
  auto* form = dynamic_cast<fw::Form*>(&parent);
  // The frame must already be a child of the form it attaches to; otherwise this throws before
  // anything is hooked.
  if (!form || Parent() != &parent) throw std::logic_error("A Paretn control must TForm");
  host_ = form;
  SetAlign(fw::Align::Client);
  // What plain controls mark is composed with the frame of the same loop turn; a form that
  // asks for its picture at once (its first show, a new size) gets it at once.
  host_->OnInvalidate = [this](const Rect& dirty) {
    // The union is one enclosing rectangle: marks at 0 to 10 and 50 to 60 are repainted as 0 to
    // 60, once.
    pendingPlain_ = platform::Union(pendingPlain_, dirty);
    ScheduleFrame();
  };
  host_->OnCompose = [this](const Rect& dirty) {
    pendingPlain_ = platform::Union(pendingPlain_, dirty);
    FlushFrame();
  };
  // The system's commands: a minimise takes the caption style's mark; a maximise is ours.
  host_->OnSystemMinimize = [this](fw::Form&) { minimizedWithCaption_ = true; };
  host_->OnSystemMaximize = [this](fw::Form&) {
    if (formState_ == ZelkFormState::Normal && FormBtns.Maximize && BtnMax()) Maximize();
  };
  // The handler found here is copied into the new one and still runs, after HostActivated.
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
  host_->RaiseAccessibleEvent(platform::AccEvent::NameChange, *host_);
  RebuildAll();
}

void TZelkForm::Load() {
  const Bitmap32& s = Surface();
  BuildSurface(s.Width(), s.Height());
  // Order matters: buttons must exist before they are placed, ComputeRects reads their places, and
  // the title is drawn before ComposeAll so that it lies beneath the children.
  CreateCaptionButtons();
  LayoutCaptionButtons();
  ComputeRects();
  DrawLogoAndTitle();
  ComposeAll();
  loaded_ = true;
  host_->ClearInvalidation();  // the buttons just made are already on the surface
  pendingPlain_ = {};
  UpdateWholeWindow();
  if (formState_ == ZelkFormState::Maximized) {
    // The frame has been built at its normal size so far, so the state goes back to Normal and
    // Maximize makes the change from there.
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
  // Set again because BuildSurface hands the surface to OnAfterSkinDraw, whose handler may leave
  // another clip.
  s.SetClip(dirty);
  DrawLogoAndTitle();
  for (Control* child : Children()) PaintPlain(*child);
  s.ResetClip();
  if (OnZelkFormPaint) OnZelkFormPaint(*this, s);
  pendingFlush_ = platform::Union(pendingFlush_, dirty);
}

void TZelkForm::HostActivated() {
  if (!minimizedWithCaption_) return;
  // Cleared before the handler runs, so an activation caused by the handler does not report the
  // return twice.
  minimizedWithCaption_ = false;
  if (OnFormMintoNormal) OnFormMintoNormal(*this);
  UpdateWholeWindow();
}

// ------------------------------------------------------------------ surface

void TZelkForm::RebuildAtHostSize() {
  // Keeps the buttons already made and only moves them; otherwise the steps and their order are
  // those of Load.
  BuildSurface(host_->Width(), host_->Height());
  LayoutCaptionButtons();
  ComputeRects();
  DrawLogoAndTitle();
  ComposeAll();
}

// Copied on first use and kept until cachedSkin_ is cleared, so replacing one picture in ImgForm
// by another does not by itself change what is drawn. The pointer refers to the cached copy and
// lasts no longer than it.
const Bitmap32* TZelkForm::CachedSkin() {
  if (!ImgForm || ImgForm->Empty()) return nullptr;
  if (!cachedSkin_) {
    // Merged onto nothing a picture is itself: a copy (which stays the built-in picture).
    cachedSkin_ = *ImgForm;
  }
  return &*cachedSkin_;
}

void TZelkForm::BuildSurface(int w, int h) {
  Bitmap32& s = Surface();
  if (s.Width() != w || s.Height() != h) s.SetSize(w, h);
  // HostCompose compares these with the surface to notice a size that has not been built yet.
  builtWidth_ = w;
  builtHeight_ = h;
  const Rect all = s.Bounds();
  const Bitmap32* skin = UseSkin ? CachedSkin() : nullptr;
  if (!skin) {
    s.FillRect(all, Color ? gfx::Opaque(*Color) : gfx::kTransparent, gfx::CombineMode::Copy);
    gfx::FadeRect(s, all, Alpha());
  } else {
    // The skin is merged or blended, not copied, so old pixels must go first or they would show
    // through its translucent parts.
    s.FillRect(all, gfx::kTransparent, gfx::CombineMode::Copy);
    // Runs before the skin is drawn, whatever its name says, so the handler's drawing lies beneath
    // it.
    if (OnAfterSkinDraw) OnAfterSkinDraw(*this, s);
    const gfx::NineSplit split{FormSplit.Left, FormSplit.Top, FormSplit.Right, FormSplit.Bottom};
    if (split.Valid())
      s.DrawNineSlice(*skin, split, all, ModeOf(MixMode));
    else
      s.Stretch(*skin, skin->Bounds(), all, ModeOf(MixMode));
    // Only the area inside the margins fades: with w 400 and side margins of 10 that is 10 to 390,
    // and the margins keep their strength.
    if (Alpha() < 255)
      gfx::FadeRect(
          s, {OutAlphaBox.Left, OutAlphaBox.Top, w - OutAlphaBox.Right, h - OutAlphaBox.Bottom},
          Alpha());
  }
  CutCorners();
}

void TZelkForm::CutCorners() {
  // Pixels, not units: the corner points are the surface's own.
  Bitmap32& s = Surface();
  const int W = s.PixelWidth(), H = s.PixelHeight();
  // With a side of 1 pixel, W - 2 or H - 2 below would be negative.
  if (CutPointMode == CutPoint::WcNone || W < 2 || H < 2) return;
  std::vector<Point> points = {{0, 0}, {W - 1, 0}, {0, H - 1}, {W - 1, H - 1}};
  // Adds the two neighbours of each corner, which makes three pixels per corner.
  if (CutPointMode != CutPoint::WcOne)
    points.insert(points.end(), {{1, 0},
                                 {0, 1},
                                 {W - 2, 0},
                                 {W - 1, 1},
                                 {1, H - 1},
                                 {0, H - 2},
                                 {W - 2, H - 1},
                                 {W - 1, H - 2}});
  // The skin as drawn on this surface (the set of the surface's scale).
  const Bitmap32* skin = cachedSkin_ ? s.SourceFor(*cachedSkin_).bitmap : nullptr;
  // At reaches pixels directly, so the clip is tested by hand; HostCompose builds under the clip
  // of its dirty rectangle.
  if (UseAlphaCut || !skin) {
    for (Point p : points)
      if (s.PixelClip().Contains(p)) s.At(p.x, p.y) = gfx::kTransparent;
    return;
  }
  // The corners of the area inside the shadow margin take the skin's own corner pixels.
  const Rect inner =
      s.ToPixels(Rect{OutAlphaBox.Left, OutAlphaBox.Top, s.Width() - OutAlphaBox.Right,
                      s.Height() - OutAlphaBox.Bottom});
  const int l = inner.left, t = inner.top, r = W - inner.right, b = H - inner.bottom;
  const int sw = skin->PixelWidth(), sh = skin->PixelHeight();
  for (Point p : points) {
    const bool right = p.x >= W / 2, bottom = p.y >= H / 2;
    // Moves the surface's corner in by the margin: with W 400 and r 10, 399 becomes 389.
    const Point at{right ? p.x - r : p.x + l, bottom ? p.y - b : p.y + t};
    // Takes the skin pixel at the same distance from the same edges: 389 is 11 from the right of
    // 400, so a skin 100 wide gives 89.
    const Point from{right ? sw - (W - at.x) : at.x, bottom ? sh - (H - at.y) : at.y};
    if (s.PixelClip().Contains(at) && skin->PixelBounds().Contains(from))
      s.At(at.x, at.y) = skin->At(from.x, from.y);
  }
}

// ------------------------------------------------------------------ caption band

void TZelkForm::CreateCaptionButtons() {
  // Old buttons go first and their slots become null, which the layout takes as no such button.
  for (TDFButton*& b : buttons_) {
    if (b) Remove(*b);
    b = nullptr;
  }
  // The skin button does not count here, so close can keep its single picture beside it.
  const bool anyOther = FormBtns.Menu || FormBtns.Minimize || FormBtns.Maximize;
  using Slot = CaptionSlot;
  auto make = [&](Slot slot, const char* name, const std::optional<Bitmap32>& strip,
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
    make(Slot::Close, "BtnClose",
         !anyOther && present(ImgBtnSingleClose) ? ImgBtnSingleClose : ImgBtnClose, BtnCloseHint,
         [this](TDFButton&) { CloseClicked(); });
  if (FormBtns.Maximize && present(ImgBtnMax))
    make(Slot::Max, "BtnMax", ImgBtnMax, BtnMaxHint, [this](TDFButton&) { Maximize(); });
  // Needs the Max slot filled just above: there is no Restore without Max, and this order must
  // stay.
  if (BtnMax() && present(ImgBtnRestore))
    make(Slot::Restore, "BtnRestore", ImgBtnRestore, BtnRestoreHint,
         [this](TDFButton&) { Restore(); });
  if (FormBtns.Minimize && present(ImgBtnMin))
    make(Slot::Min, "BtnMin",
         FormBtns.Menu || !present(ImgBtnSingleMin) ? ImgBtnMin : ImgBtnSingleMin, BtnMinHint,
         [this](TDFButton&) { MinimizeClicked(); });
  if (FormBtns.Menu && present(ImgBtnMenu))
    make(Slot::Menu, "BtnMenu", ImgBtnMenu, BtnMenuHint, [this](TDFButton& b) {
      if (OnBtnMenuClick) OnBtnMenuClick(b);
      if (BtnPopuMenu) BtnPopuMenu->Popup(b, b.ToScreen({0, b.Height()}));
    });
  if (FormBtns.Skin && present(ImgBtnSkin))
    make(Slot::Skin, "BtnSkin", ImgBtnSkin, BtnSkinHint, [this](TDFButton& b) {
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
    // With W 400, r 10, no fix and a picture 30 wide this gives 356; a Max as wide with BtnMargin
    // 2 then lands at 324.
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
    // Shares Max's place and is not made the neighbour, so the two swap by visibility and the
    // buttons further left stay put.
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
  // Emptied first, because DrawLogoAndTitle opens ImgLogo whenever this is not empty.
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
    // Ordered from the left, so the first button with a picture bounds the title. Restore is left
    // out as it shares Max's place.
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

fw::AccNode TDFButton::Describe() const {
  fw::AccNode node;
  node.role = platform::AccRole::PushButton;
  // The button paints only a picture, so its hint serves as the name unless one is set.
  node.name = AccessibleName.empty() ? Hint : AccessibleName;
  node.defaultAction = "Press";
  if (Pressed()) node.states |= platform::acc::kPressed;
  node.bounds = ClientRect();
  return node;
}

}  // namespace qlm::skin
