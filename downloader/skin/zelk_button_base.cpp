#include "skin/zelk_button_base.h"

#include "platform/keys.h"

namespace qlm::skin {

TZelkButtonBase::TZelkButtonBase() {
  TabStop = true;
  RepaintOnHover = true;
}

FaceState TZelkButtonBase::State() const {
  if (!EnabledUp()) return FaceState::Disabled;
  // Pressed while held over it (dragged off, it shows raised until the pointer comes back).
  if ((press_.Pressed() && press_.Hot()) || spaceHeld_) return FaceState::Pressed;
  if (press_.Hot()) return FaceState::Hot;
  if (selected_) return FaceState::Selected;
  if (Focused()) return FaceState::Focused;
  return FaceState::Normal;
}

void TZelkButtonBase::Repaint() {
  if (TZelkRoot* root = Root()) root->ControlStateChanged(*this);
}

void TZelkButtonBase::MouseDown(fw::MouseButton button, fw::KeyModifiers mods, Point local) {
  if (button == fw::MouseButton::Left && CanFocus()) SetFocus();
  Control::MouseDown(button, mods, local);
  if (button != fw::MouseButton::Left) return;
  press_.Hover(ClientRect().Contains(local));
  press_.Press();
  Repaint();
}

void TZelkButtonBase::MouseUp(fw::MouseButton button, fw::KeyModifiers mods, Point local) {
  if (button != fw::MouseButton::Left) return Control::MouseUp(button, mods, local);
  press_.Hover(ClientRect().Contains(local));
  const bool click = press_.Release();
  pressed_ = false;
  Repaint();  // released first: the click may run a modal loop
  if (OnMouseUp) OnMouseUp(*this, button, mods, local);
  if (click) Click();
}

void TZelkButtonBase::MouseMove(fw::KeyModifiers mods, Point local) {
  Control::MouseMove(mods, local);
  // While the button is held the control has the mouse: leaving it shows the raised face.
  if (press_.Hover(ClientRect().Contains(local))) Repaint();
}

void TZelkButtonBase::MouseEnter() {
  Control::MouseEnter();
  press_.Hover(true);
  if (TZelkRoot* root = Root()) root->SetCursorShape(Cursor);
  Repaint();
}

void TZelkButtonBase::MouseLeave() {
  press_.Hover(false);  // before the repaint, which must show the face without hover
  TZelkParentControl::MouseLeave();
}

void TZelkButtonBase::KeyDown(int& key, fw::KeyModifiers mods) {
  Control::KeyDown(key, mods);
  if (key == platform::keys::kReturn) {
    key = 0;
    Click();
  } else if (key == platform::keys::kSpace && !spaceHeld_) {
    key = 0;
    spaceHeld_ = true;
    Repaint();
  }
}

void TZelkButtonBase::KeyUp(int& key, fw::KeyModifiers mods) {
  Control::KeyUp(key, mods);
  if (key == platform::keys::kSpace && spaceHeld_) {
    key = 0;
    spaceHeld_ = false;
    Repaint();
    Click();
  }
}

void TZelkButtonBase::Enter() {
  if (OnEnter) OnEnter(*this);
  Repaint();
}

void TZelkButtonBase::Exit() {
  spaceHeld_ = false;
  if (OnExit) OnExit(*this);
  Repaint();
}

}  // namespace qlm::skin
