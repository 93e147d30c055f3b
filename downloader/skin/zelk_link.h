// TZelkLink: a text link that the keyboard reaches. A Tab stop (Enter and Space open it, as a
// click does), drawn in the link colour, underlined under the pointer, with the focus mark
// round its text; readers know it as a link whose action is Click.
#pragma once

#include <array>
#include <string>

#include "gfx/text.h"
#include "skin/zelk_button_base.h"

namespace qlm::skin {

class TZelkLink : public TZelkButtonBase {
 public:
  enum FontState : std::uint8_t { kNormal, kHover };
  TZelkLink();

  std::array<gfx::Font, 2> Fonts;
  // The text as it stands: an address or a mail box is no caption with access keys.
  void SetText(const std::string& text) { SetCaption(fw::LiteralCaption(text)); }

  fw::AccNode Describe() const override;
  void PaintTo(Bitmap32& surface) override;

 protected:
  Rect FocusMarkRect() const override;  // round the text
};

}  // namespace qlm::skin
