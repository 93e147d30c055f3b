// TZelkPanel, a skinned container (a colour or transparent, an optional one-pixel border),
// and TZelkImage, a picture drawn as it is, centred or stretched (also the forms' separators).
#pragma once

#include <optional>

#include "skin/zelk_core.h"

namespace qlm::skin {

class TZelkPanel : public TZelkParentControl {
 public:
  TZelkPanel() { RepaintOnHover = false; }
  std::optional<std::uint32_t> Color;        // nullopt: transparent
  std::optional<std::uint32_t> BorderColor;  // nullopt: no border
  void PaintTo(Bitmap32& surface) override;
};

class TZelkImage : public TZelkGraphicControl {
 public:
  enum class Fit : std::uint8_t { TopLeft, Center, Stretch };
  std::optional<Bitmap32> Picture;
  Fit Placement = Fit::TopLeft;
  void SetPicture(std::optional<Bitmap32> picture);  // repaints
  void PaintTo(Bitmap32& surface) override;
};

}  // namespace qlm::skin
