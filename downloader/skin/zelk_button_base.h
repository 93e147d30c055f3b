// A push button of the skin: what every skinned control does with the mouse (zelk_core.h),
// plus the keyboard focus, Enter and Space (pressed while held, a click on release), and a
// raised face while the held button is dragged off it. Subclasses only paint, from State().
#pragma once

#include <string>

#include "framework/access_key.h"
#include "skin/state_pictures.h"
#include "skin/zelk_core.h"

namespace qlm::skin {

class TZelkButtonBase : public TZelkParentControl {
 public:
  TZelkButtonBase();

  // The face the control is in: Disabled, Pressed, Hot, Selected, Focused or Normal.
  FaceState State() const;
  // Selected (a tab strip's chosen button); the subclass gives it its meaning.
  bool Selected() const { return selected_; }
  // The text on it (a caption button has none).
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);  // repaints
  // The caption as drawn: without its access key's "&" (framework/access_key.h).
  const std::string& ShownCaption() const { return shown_.shown; }
  // The format's underline under the access key while Alt is held.
  int AccessKeyUnderline() const { return AccessKeysShown() ? shown_.keyAt : -1; }
  char AccessKey() const override { return shown_.key; }
  void PressAccessKey() override;  // focuses it (when it takes the focus) and clicks it

  void MouseDown(fw::MouseButton button, fw::KeyModifiers mods, Point local) override;
  void MouseMove(fw::KeyModifiers mods, Point local) override;
  void KeyDown(int& key, fw::KeyModifiers mods) override;
  void KeyUp(int& key, fw::KeyModifiers mods) override;
  void Exit() override;

 protected:
  bool selected_ = false;

 private:
  bool spaceHeld_ = false;
  std::string caption_;
  fw::AccessKeyCaption shown_;
};

}  // namespace qlm::skin
