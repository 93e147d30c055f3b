// TZelkForm's window states and input: maximise, restore, minimise, close, moving by the
// caption band, the resize zones and steps.
#include "skin/zelk_form.h"

#include "platform/ui_loop.h"

namespace qlm::skin {

// ------------------------------------------------------------------ window states

void TZelkForm::SetFormState(ZelkFormState state) {
  // Asking for the current state does nothing, so neither event fires twice for one state.
  if (state == formState_) return;
  if (!loaded_) {
    // Before loading, the state is just recorded: the window's bounds stay as they are and no
    // event fires.
    formState_ = state;
    return;
  }
  if (state == ZelkFormState::Maximized)
    Maximize();
  else
    Restore();
}

// Fills the work area with the form's inner part: the window goes past each side by the
// OutAlphaBox margin. With margins of 8 and a work area from (0, 0) to (1920, 1040), the bounds
// become (-8, -8) to (1928, 1048).
void TZelkForm::Maximize() {
  if (!host_ || formState_ == ZelkFormState::Maximized) return;
  rebuilding_ = true;
  const Rect b = host_->Bounds();
  // Saved before SetBounds replaces them; Restore has no other record of the normal size and
  // place.
  restoreBounds_ = {b.left, b.top, b.Width(), b.Height()};
  formState_ = ZelkFormState::Maximized;
  const Rect wa = host_->WorkArea();
  host_->SetBounds({wa.left - OutAlphaBox.Left, wa.top - OutAlphaBox.Top,
                    wa.right + OutAlphaBox.Right, wa.bottom + OutAlphaBox.Bottom});
  RebuildAtHostSize();
  // Cleared before the repaint and the event, so a handler runs with the new state and layout
  // complete.
  rebuilding_ = false;
  UpdateWholeWindow();
  if (OnZelkFormMax) OnZelkFormMax(*this);
}

void TZelkForm::Restore() {
  if (!host_ || formState_ != ZelkFormState::Maximized) return;
  rebuilding_ = true;
  formState_ = ZelkFormState::Normal;
  // Kept as position and size, while SetBounds takes edges: {100, 80, 600, 400} gives the
  // rectangle 100, 80, 700, 480.
  const Bounds4 b = restoreBounds_;
  host_->SetBounds({b.Left, b.Top, b.Left + b.Width, b.Top + b.Height});
  RebuildAtHostSize();
  rebuilding_ = false;
  UpdateWholeWindow();
  if (OnZelkFormRestore) OnZelkFormRestore(*this);
}

void TZelkForm::CloseClicked() {
  if (!host_) return;
  // Closing a form other than the main one neither asks OnZelkCloseQuery nor ends the message
  // loop.
  if (host_ != fw::MainForm()) return host_->Close();
  // Starts as true, so without a handler the main form closes; a handler vetoes by setting it to
  // false.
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
  // Kept for DblClick, which gets no position of its own.
  lastMouse_ = p;
  // The active logo.
  if (LogoActive && !logoRect_.Empty()) {
    const bool over = logoRect_.Contains(p);
    if (logoPress_.Hover(over)) Hint = over ? LogoHint : std::string();
    // The logo comes first: over it, neither the resize zones, the mouse-move event nor moving the
    // window is reached.
    if (over) return;
  }
  if (!SupportReSize || formState_ != ZelkFormState::Normal) zone_ = Zone::None;
  if (SupportReSize && formState_ == ZelkFormState::Normal) {
    // The zone is chosen while no button is down and then kept for the whole drag, so a resize
    // goes on when the pointer leaves the edge band.
    if (!Pressed()) {
      const int W = Width(), H = Height();
      // Each band is the margin plus 4 pixels. With margins of 8 and a width of 400, the left band
      // is x <= 12 and the right one x >= 388.
      const bool left = p.x <= OutAlphaBox.Left + 4, right = p.x >= W - OutAlphaBox.Right - 4;
      const bool top = p.y <= OutAlphaBox.Top + 4, bottom = p.y >= H - OutAlphaBox.Bottom - 4;
      // Corners are tested before edges, since a point in a corner satisfies both of its edges
      // too.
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
      // Indexed by the zone's numeric value, so the order here must follow the Zone enumerators; a
      // new zone needs an entry.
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
  if (button == fw::MouseButton::Left && logoPress_.Hot()) logoPress_.Press();
}

void TZelkForm::MouseUp(fw::MouseButton button, fw::KeyModifiers mods, Point local) {
  // Read before the base class handles the release, so the click test below sees the state from
  // before it.
  const bool wasPressed = Pressed();
  TZelkParentControl::MouseUp(button, mods, local);
  if (button != fw::MouseButton::Left) return;
  // A press that began on the logo ends here whether or not it counts as a logo click; it never
  // becomes a form click.
  if (logoPress_.Pressed()) {
    if (logoPress_.Release() && OnLogoClick) OnLogoClick(*this);
  } else if (wasPressed && ClientRect().Contains(local) && OnZelkFormClick) {
    OnZelkFormClick(*this);
  }
  if (zone_ != Zone::None) SetCursorShape(platform::CursorShape::Arrow);
}

void TZelkForm::MouseLeave() {
  TZelkParentControl::MouseLeave();
  logoPress_.Hover(false);
  if (OnZelkFormLeave) OnZelkFormLeave(*this);
}

void TZelkForm::DblClick() {
  TZelkParentControl::DblClick();
  // Needs the maximise button to be enabled and the last pointer position to lie in the caption
  // band.
  if (!FormBtns.Maximize || !captionRect_.Contains(lastMouse_)) return;
  if (formState_ == ZelkFormState::Normal)
    Maximize();
  else
    Restore();
}

// Hands a drag over to the window system. Unless CanMoveAny is set, the pointer must be in the
// caption band; a maximised form and a press on the logo do not move it.
void TZelkForm::TryMove(Point p) {
  if (!CanMove || !host_ || !host_->Window() || formState_ != ZelkFormState::Normal ||
      logoPress_.Pressed())
    return;
  if (!CanMoveAny && !captionRect_.Contains(p)) return;
  // Capture and press end before the system's drag starts, so that later mouse moves are not taken
  // as a continued press that starts another one.
  host_->CancelMouseCapture();
  PressState().Cancel();
  host_->Window()->BeginMoveDrag();
  const int limit = host_->WorkArea().Height() - 10;
  const Rect b = host_->Bounds();
  if (b.top > limit) host_->SetBounds({b.left, limit, b.right, limit + b.Height()});
}

// Applies one mouse move to the dragged edge or corner. Width and height are handled apart, so a
// corner may change one while the other is refused.
void TZelkForm::ApplyResizeStep(Point p) {
  if (!host_) return;
  const Rect wa = host_->WorkArea();
  const int l = OutAlphaBox.Left, t = OutAlphaBox.Top, r = OutAlphaBox.Right,
            b = OutAlphaBox.Bottom;
  Rect h = host_->Bounds();
  int L = h.left, T = h.top, W = h.Width(), H = h.Height();
  // A size outside the limits is refused, not clamped: with MinWidth 300 and a width of 310, a
  // step to 290 leaves 310. A maximum of 0 means the work area's size.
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
    // The position changes by d and the width by -d, so the right edge stays put: with a margin of
    // 8, p.x = -12 gives d = -20, 20 further left and 20 wider.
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
  // A refused or empty step ends here, without a rebuild, a repaint or an event.
  if (L == h.left && T == h.top && W == h.Width() && H == h.Height()) return;
  resizing_ = true;
  host_->SetBounds({L, T, L + W, T + H});
  // Compared after SetBounds, with the size the host really has; an unchanged size needs no
  // rebuild.
  if (host_->Width() != builtWidth_ || host_->Height() != builtHeight_) {
    rebuilding_ = true;
    RebuildAtHostSize();
  }
  resizing_ = rebuilding_ = false;
  if (OnUserChangeFormSize) OnUserChangeFormSize(*this);
  UpdateWholeWindow();
}

}  // namespace qlm::skin
