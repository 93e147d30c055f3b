// The product's built-in skin pictures, by resource name: the window frame skin, the caption
// button strips, the logo and the message box's parts. Each is decoded once per call. Every
// picture is built at 100, 125, 150 and 200 %; the set nearest the screen's scale is used,
// so a picture is drawn pixel for pixel at those scales (and resampled from the nearest at
// others).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "gfx/bitmap32.h"
#include "gfx/image_strip.h"

namespace qlm::skin {

// FORM_SKIN, BTN_CLOSE, BTN_SINGLE_CLOSE, BTN_MIN, BTN_SINGLE_MIN, BTN_MAX, BTN_RESTORE,
// BTN_MENU, BTN_SKIN, LOGO, MSG_SKIN, MSG_CLOSE, MSG_BUTTON, MSG_ICONS; for the controls
// BUTTON_FACE (5 x 100 x 28), CHECK_MARKS and RADIO_MARKS (8 x 16 x 16), TAB_ICONS (8 x 80 x 80),
// BADGE (24 x 18), SEARCH_ANIM (12 x 22 x 22).
std::optional<gfx::Bitmap32> SkinPicture(std::string_view name);
// The same from the set for `artScale` (one of kArtScales); the 100 % one when that is missing.
std::optional<gfx::Bitmap32> SkinPicture(std::string_view name, double artScale);
inline constexpr double kArtScales[] = {1.0, 1.25, 1.5, 2.0};
// The set for a display scale: the nearest (a tie goes to the larger).
double ArtScale(double displayScale);
// The set for the primary screen.
double ArtScale();

class TZelkForm;
class TZelkMessageBox;
class TZelkButton;
class TZelkCheckBox;
class TZelkRadioButton;
class TZelkAnimator;
// The product's look: frame skin (shadow margin 10, split 20/44/80/80), caption buttons, logo.
void ApplyProductSkin(TZelkForm& frame);
// The message box as the main window sets it up.
void ApplyProductSkin(TZelkMessageBox& box);
// The controls' faces and marks from the product's pictures.
void ApplyProductSkin(TZelkButton& button);
void ApplyProductSkin(TZelkCheckBox& box);
void ApplyProductSkin(TZelkRadioButton& item);
// The search animation's twelve frames.
void ApplyProductSkin(TZelkAnimator& animator);
// The main window's tab icons (80 x 80; each icon followed by its selected twin).
gfx::ImageList ProductTabIcons();

// The small glyphs of the controls (scroll and drop-down arrows, menu marks), 10 x 10.
enum class Glyph : std::uint8_t { Up, Down, Left, Right, Check, Radio };
// Draws `glyph` centred on `centre`, grey when disabled (nothing when the picture is missing).
void DrawGlyph(gfx::Bitmap32& target, Glyph glyph, platform::Point centre, bool enabled);
// The vertical scroll bar's thumb (normal, hot), stretched between its rounded ends; false
// when the picture is missing.
bool DrawScrollThumb(gfx::Bitmap32& target, const platform::Rect& to, bool hot);

}  // namespace qlm::skin
