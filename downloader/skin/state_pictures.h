// The faces of a control in its states (normal, hot, pressed, disabled, focused, selected),
// cut once from a strip of equal frames; shared by caption buttons, the message box and every
// control with state pictures.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "gfx/bitmap32.h"

namespace qlm::skin {

enum class FaceState : std::uint8_t { Normal, Hot, Pressed, Disabled, Focused, Selected };

class StatePictures {
 public:
  StatePictures() = default;
  // The frames of `strip`, left to right, are the faces named by `order`; nothing when the
  // strip is missing or does not divide into that many frames.
  static StatePictures Cut(const gfx::Bitmap32& strip, std::initializer_list<FaceState> order);
  static StatePictures Cut(const std::optional<gfx::Bitmap32>& strip,
                           std::initializer_list<FaceState> order);

  bool Empty() const { return !faces_[0]; }
  int Width() const { return faces_[0] ? faces_[0]->Width() : 0; }
  int Height() const { return faces_[0] ? faces_[0]->Height() : 0; }
  // Exactly that face, or null.
  const gfx::Bitmap32* Face(FaceState state) const;
  gfx::Bitmap32* Face(FaceState state);
  // The face to draw: disabled, pressed, hot, selected, focused in that order, each when the
  // control is in that state and the face exists; else normal (null when empty).
  const gfx::Bitmap32* Pick(bool enabled, bool pressed, bool hot, bool focused = false,
                            bool selected = false) const;

 private:
  std::array<std::optional<gfx::Bitmap32>, 6> faces_;
};

}  // namespace qlm::skin
