// TZelkLabel: a caption in one of four fonts by state (normal, hover, pressed, disabled), with
// alignment, word wrap and an end ellipsis, over a colour or transparent. In link mode it
// takes a hand pointer, shows its hover font under the pointer and clicks like a button.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "framework/access_key.h"
#include "gfx/text.h"
#include "skin/zelk_core.h"

namespace qlm::skin {

class TZelkLabel : public TZelkGraphicControl {
 public:
  enum FontState : std::uint8_t { kNormal, kHover, kPressed, kDisabled };
  TZelkLabel();

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);  // repaints
  // The control this label names. With one, an "&" in the caption marks the access key
  // that focuses it (framework/access_key.h); without, the caption shows as it stands
  // (titles from the service keep their "&").
  fw::Control* FocusControl = nullptr;
  const std::string& ShownCaption() const;
  char AccessKey() const override;
  fw::Control* AccessKeyFocus() override { return FocusControl; }
  // Focuses the control it names, or does its default action when it takes no focus (a link).
  void PressAccessKey() override;
  std::array<gfx::Font, 4> Fonts;
  gfx::HAlign Alignment = gfx::HAlign::Left;
  gfx::VAlign Layout = gfx::VAlign::Top;
  bool WordWrap = false;
  bool EndEllipsis = false;
  std::optional<std::uint32_t> Color() const { return color_; }
  void SetColor(std::optional<std::uint32_t> color);  // nullopt: transparent; repaints
  void SetLinkMode(bool link);
  bool LinkMode() const { return link_; }

  FontState State() const;
  fw::AccNode Describe() const override;
  void PaintTo(Bitmap32& surface) override;

 private:
  std::string caption_;
  fw::AccessKeyCaption marked_;  // the caption read with its access key (used with FocusControl)
  std::optional<std::uint32_t> color_;
  bool link_ = false;
};

}  // namespace qlm::skin
