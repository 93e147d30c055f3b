// TZelkPanel, a skinned container (a colour or transparent, an optional one-pixel border),
// TZelkImage, a picture drawn as it is, centred or stretched (also the forms' separators), and
// TZelkPictureBank, pictures of any sizes addressed by index (a page's "imgbank").
#pragma once

#include <optional>
#include <vector>

#include "skin/zelk_core.h"

namespace qlm::skin {

class TZelkPanel : public TZelkParentControl {
 public:
  TZelkPanel() {
    RepaintOnHover = false;
    TabStop = false;  // a group: the keyboard goes to what it holds
  }
  std::optional<std::uint32_t> Color() const { return color_; }
  void SetColor(std::optional<std::uint32_t> color);  // nullopt: transparent; repaints
  std::optional<std::uint32_t> BorderColor() const { return borderColor_; }
  void SetBorderColor(std::optional<std::uint32_t> color);  // nullopt: no border; repaints
  void PaintTo(Bitmap32& surface) override;

 private:
  std::optional<std::uint32_t> color_, borderColor_;
};

class TZelkImage : public TZelkGraphicControl {
 public:
  enum class Fit : std::uint8_t { TopLeft, Center, Stretch };
  Fit Placement = Fit::TopLeft;
  const std::optional<Bitmap32>& Picture() const { return picture_; }
  void SetPicture(std::optional<Bitmap32> picture);  // repaints
  // A picture with an AccessibleName is a graphic to readers; without, it is decoration.
  fw::AccNode Describe() const override;
  void PaintTo(Bitmap32& surface) override;

 private:
  std::optional<Bitmap32> picture_;
};

class TZelkPictureBank {
 public:
  int Add(Bitmap32 picture) {
    pictures_.push_back(std::move(picture));
    return static_cast<int>(pictures_.size()) - 1;
  }
  // Null for an index it does not hold.
  const Bitmap32* Get(int index) const {
    return index >= 0 && index < Count() ? &pictures_[static_cast<std::size_t>(index)] : nullptr;
  }
  int Count() const { return static_cast<int>(pictures_.size()); }

 private:
  std::vector<Bitmap32> pictures_;
};

}  // namespace qlm::skin
