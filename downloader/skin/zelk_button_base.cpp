#include "skin/zelk_button_base.h"

#include "platform/keys.h"

namespace qlm::skin {

TZelkButtonBase::TZelkButtonBase() {
  TabStop = true;
  RepaintOnHover = true;
}

FaceState TZelkButtonBase::State() const {
  if (!EnabledUp()) return FaceState::Disabled;
  if (Pressed() || spaceHeld_) return FaceState::Pressed;
  if (Hot()) return FaceState::Hot;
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
  if (button == fw::MouseButton::Left) Repaint();
}

void TZelkButtonBase::MouseUp(fw::MouseButton button, fw::KeyModifiers mods, Point local) {
  if (button != fw::MouseButton::Left) return Control::MouseUp(button, mods, local);
  const bool click = pressed_ && ClientRect().Contains(local);
  pressed_ = false;
  Repaint();  // released first: the click may run a modal loop
  if (OnMouseUp) OnMouseUp(*this, button, mods, local);
  if (click) Click();
}

void TZelkButtonBase::MouseEnter() {
  Control::MouseEnter();
  if (TZelkRoot* root = Root()) root->SetCursorShape(Cursor);
  Repaint();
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
