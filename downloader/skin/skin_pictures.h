// The product's built-in skin pictures, by resource name: the window frame skin, the caption
// button strips, the logo and the message box's parts. Each is decoded once per call.
#pragma once

#include <optional>
#include <string_view>

#include "gfx/bitmap32.h"

namespace qlm::skin {

// FORM_SKIN, BTN_CLOSE, BTN_SINGLE_CLOSE, BTN_MIN, BTN_SINGLE_MIN, BTN_MAX, BTN_RESTORE,
// BTN_MENU, BTN_SKIN, LOGO, MSG_SKIN, MSG_CLOSE, MSG_BUTTON, MSG_ICONS.
std::optional<gfx::Bitmap32> SkinPicture(std::string_view name);

class TZelkForm;
class TZelkMessageBox;
// The product's look: frame skin (shadow margin 10, split 20/44/80/80), caption buttons, logo.
void ApplyProductSkin(TZelkForm& frame);
// The message box as the main window sets it up.
void ApplyProductSkin(TZelkMessageBox& box);

}  // namespace qlm::skin
