// What every clickable skinned control shares, in one place: it is hot while the pointer is
// over it, pressed while the left button that went down on it is held (or Space with the
// focus), and it clicks when that button is released over it, or on Enter or the release of
// Space. It shows its released face before the click runs (a click may open a modal box).
// Subclasses only paint, from State().
#pragma once

#include "skin/press_tracker.h"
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

  void MouseDown(fw::MouseButton button, fw::KeyModifiers mods, Point local) override;
  void MouseUp(fw::MouseButton button, fw::KeyModifiers mods, Point local) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void MouseMove(fw::KeyModifiers mods, Point local) override;
  void KeyDown(int& key, fw::KeyModifiers mods) override;
  void KeyUp(int& key, fw::KeyModifiers mods) override;
  void Enter() override;
  void Exit() override;

 protected:
  void Repaint();
  bool selected_ = false;

 private:
  bool spaceHeld_ = false;
  PressTracker press_;
};

}  // namespace qlm::skin
