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
  if ((Pressed() && Hot()) || spaceHeld_) return FaceState::Pressed;
  if (Hot()) return FaceState::Hot;
  if (selected_) return FaceState::Selected;
  if (Focused()) return FaceState::Focused;
  return FaceState::Normal;
}

void TZelkButtonBase::MouseDown(fw::MouseButton button, fw::KeyModifiers mods, Point local) {
  if (button == fw::MouseButton::Left && CanFocus()) SetFocus();
  TZelkParentControl::MouseDown(button, mods, local);
}

void TZelkButtonBase::MouseMove(fw::KeyModifiers mods, Point local) {
  Control::MouseMove(mods, local);
  // While the button is held the control has the mouse: leaving it shows the raised face.
  if (PressState().Hover(ClientRect().Contains(local))) FaceChanged();
}

void TZelkButtonBase::KeyDown(int& key, fw::KeyModifiers mods) {
  Control::KeyDown(key, mods);
  if (key == platform::keys::kReturn) {
    key = 0;
    Click();
  } else if (key == platform::keys::kSpace && !spaceHeld_) {
    key = 0;
    spaceHeld_ = true;
    FaceChanged();
  }
}

void TZelkButtonBase::KeyUp(int& key, fw::KeyModifiers mods) {
  Control::KeyUp(key, mods);
  if (key == platform::keys::kSpace && spaceHeld_) {
    key = 0;
    spaceHeld_ = false;
    FaceChanged();
    Click();
  }
}

void TZelkButtonBase::SetCaption(std::string caption) {
  if (ChangeLook(caption_, std::move(caption))) shown_ = fw::ParseAccessKey(caption_);
}

void TZelkButtonBase::PressAccessKey() {
  if (!EnabledUp()) return;
  if (CanFocus()) SetFocus();
  Click();
}

void TZelkButtonBase::Exit() {
  spaceHeld_ = false;
  TZelkParentControl::Exit();
}

}  // namespace qlm::skin
