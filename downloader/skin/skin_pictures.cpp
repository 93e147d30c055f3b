/*
 * Loads the built-in pictures from the resources in the set that suits a scale and hands them to
 * windows and controls. Pictures come through SkinPicture, which records the resource name in
 * each; PictureForScale, registered with the drawing layer during static initialisation, supplies
 * a named picture for surfaces of another scale and caches it. The skin functions store pictures
 * in the controls, while glyphs and scroll thumbs live in lists filled at first use. A picture
 * that cannot be loaded is left out without an error.
 */
#include "skin/skin_pictures.h"

#include <cmath>
#include <map>
#include <string>

#include "gfx/picture.h"
#include "platform/resources.h"
#include "platform/top_window.h"
#include "skin/zelk_animator.h"
#include "skin/zelk_button.h"
#include "skin/zelk_check_box.h"
#include "skin/zelk_form.h"
#include "skin/zelk_message_box.h"

namespace qlm::skin {

// `<=` over the ascending table settles ties: 1.75 is 0.25 away from both 1.5 and 2.0, and the
// later 2.0 wins. Scales beyond the ends get the first or last set.
double ArtScale(double displayScale) {
  double best = kArtScales[0];
  for (const double s : kArtScales)
    if (std::abs(s - displayScale) <= std::abs(best - displayScale)) best = s;
  return best;
}

// 96 dots per inch is 100 %, so 120 gives 1.25.
double ArtScale() {
  return ArtScale(platform::SystemDpi() / 96.0);
}

namespace {

std::optional<gfx::Bitmap32> Decode(std::string_view resource) {
  const auto bytes = platform::ResourceBytes(resource);
  if (!bytes) return std::nullopt;
  return gfx::DecodePicture({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
}

// The pictures at the set for a surface's scale, decoded once each (the UI thread's). Asked on
// every paint of a picture of another scale: found without making a key.
const gfx::Bitmap32* PictureForScale(std::string_view name, double scale) {
  // std::less<> allows the search by string_view. A failed load is stored as an empty optional, so
  // it is not tried again at each paint. Map nodes do not move, so the pointers handed out stay
  // valid as more pictures are added.
  static std::map<std::string, std::map<double, std::optional<gfx::Bitmap32>>, std::less<>> decoded;
  const double art = ArtScale(scale);
  auto named = decoded.find(name);
  if (named == decoded.end())
    named = decoded.emplace(std::string(name), decltype(named->second){}).first;
  auto at = named->second.find(art);
  if (at == named->second.end()) at = named->second.emplace(art, SkinPicture(name, art)).first;
  return at->second ? &*at->second : nullptr;
}

// Surfaces of another scale than the pictures were made for draw them from their own set.
const bool kPictureSetsKnown = (gfx::SetPictureSets(&PictureForScale), true);

}  // namespace

std::optional<gfx::Bitmap32> SkinPicture(std::string_view name, double artScale) {
  (void)kPictureSetsKnown;
  std::optional<gfx::Bitmap32> picture;
  if (artScale != 1.0) {
    // The percentage becomes part of the resource name: 1.25 gives "LOGO_125" for "LOGO". Rounding
    // keeps a scale that is not exact in binary from losing one percent.
    const int percent = static_cast<int>(std::lround(artScale * 100));
    picture = Decode(std::string(name) + "_" + std::to_string(percent));
    if (picture) picture->SetPixelScale(artScale);
  }
  // Reached for scale 1.0 and when the scaled set lacks the picture. The pixel scale is not set
  // here, because these pixels are the 100 % ones whatever was asked for.
  if (!picture) picture = Decode(name);
  // The name goes in without the percentage, so it can serve as the key for every set.
  if (picture) picture->SetOrigin(std::string(name));
  return picture;
}

std::optional<gfx::Bitmap32> SkinPicture(std::string_view name) {
  return SkinPicture(name, ArtScale());
}

void ApplyProductSkin(TZelkForm& f) {
  f.UseSkin = true;
  f.ImgForm = SkinPicture("FORM_SKIN");
  f.FormSplit = {20, 44, 80, 80};
  f.OutAlphaBox = {10, 10, 10, 10};
  f.ImgLogo = SkinPicture("LOGO");
  f.ImgBtnClose = SkinPicture("BTN_CLOSE");
  f.ImgBtnSingleClose = SkinPicture("BTN_SINGLE_CLOSE");
  f.ImgBtnMin = SkinPicture("BTN_MIN");
  f.ImgBtnSingleMin = SkinPicture("BTN_SINGLE_MIN");
  f.ImgBtnMax = SkinPicture("BTN_MAX");
  f.ImgBtnRestore = SkinPicture("BTN_RESTORE");
  f.ImgBtnMenu = SkinPicture("BTN_MENU");
  f.ImgBtnSkin = SkinPicture("BTN_SKIN");
  f.CaptionFont.sizePt = 9;
}

void ApplyProductSkin(TZelkMessageBox& box) {
  box.AlphaWidth = 16;
  box.CaptionHeight = 30;
  box.MsgRowCount = 3;
  box.BtnCloseLeft = 4;
  box.ImgForm = SkinPicture("MSG_SKIN");
  box.FormSplit = {45, 45, 445, 145};
  box.ImgClose = SkinPicture("MSG_CLOSE");
  box.ImgLogo = SkinPicture("LOGO");
  box.ImgBtn = SkinPicture("MSG_BUTTON");
  box.ImgMsg = SkinPicture("MSG_ICONS");
  box.FontTitle.color = 0xFFFFFF;
  box.FontTitle.bold = true;
  box.FontMsg.color = 0x222222;
  box.FontMsg.sizePt = 9;
  box.FontBtn.color = 0x1F2933;
}

void ApplyProductSkin(TZelkButton& button) {
  using F = FaceState;
  // The list must follow the frames from left to right: the third frame becomes Pressed. A missing
  // strip gives an empty set, which replaces the faces the button had.
  button.Faces = StatePictures::Cut(SkinPicture("BUTTON_FACE"),
                                    {F::Normal, F::Hot, F::Pressed, F::Disabled, F::Selected});
}

namespace {

void ApplyMarks(TZelkCheckBox& box, std::string_view name) {
  using F = FaceState;
  const auto strip = SkinPicture(name);
  // Without the strip the box keeps the marks it already has.
  if (!strip) return;
  // The left half holds the unchecked marks and the right half the checked ones. A strip of eight
  // 16-pixel frames gives a half of 64, which is then cut into four states of 16.
  const int half = strip->Width() / 2;
  box.Unchecked = StatePictures::Cut(strip->Copy({0, 0, half, strip->Height()}),
                                     {F::Normal, F::Hot, F::Pressed, F::Disabled});
  box.CheckedFaces = StatePictures::Cut(strip->Copy({half, 0, strip->Width(), strip->Height()}),
                                        {F::Normal, F::Hot, F::Pressed, F::Disabled});
}

}  // namespace

void ApplyProductSkin(TZelkCheckBox& box) {
  ApplyMarks(box, "CHECK_MARKS");
}

void ApplyProductSkin(TZelkRadioButton& item) {
  ApplyMarks(item, "RADIO_MARKS");
}

void ApplyProductSkin(TZelkAnimator& animator) {
  if (const auto strip = SkinPicture("SEARCH_ANIM")) animator.SetFrames(*strip, 12);
}

gfx::ImageList ProductTabIcons() {
  gfx::ImageList icons(80, 80);
  if (const auto strip = SkinPicture("TAB_ICONS")) icons.AddStrip(*strip);
  return icons;
}

namespace {

// Decoded once: the pictures do not change while the program runs.
const gfx::ImageList& Glyphs() {
  // The lambda runs at the first call only, so the set is the one ArtScale() chooses at that
  // moment.
  static const gfx::ImageList glyphs = [] {
    gfx::ImageList list(10, 10);
    if (const auto strip = SkinPicture("GLYPHS")) list.AddStrip(*strip);
    return list;
  }();
  return glyphs;
}

const gfx::ImageList& ThumbFaces() {
  static const gfx::ImageList faces = [] {
    gfx::ImageList list(11, 24);
    if (const auto strip = SkinPicture("SCROLL_THUMB")) list.AddStrip(*strip);
    return list;
  }();
  return faces;
}

}  // namespace

void DrawGlyph(gfx::Bitmap32& target, Glyph glyph, platform::Point centre, bool enabled) {
  // Six normal glyphs in enum order are followed by the same six for the disabled state: a
  // disabled Check is 4 + 6 = 10. A new Glyph value would change the 6 and the strip.
  const int index = static_cast<int>(glyph) + (enabled ? 0 : 6);
  // Half of the 10-pixel cell is 5: a centre of (50, 20) puts the corner at (45, 15).
  Glyphs().Draw(target, index, {centre.x - 5, centre.y - 5});
}

bool DrawScrollThumb(gfx::Bitmap32& target, const platform::Rect& to, bool hot) {
  const gfx::Bitmap32* face = ThumbFaces().Get(hot ? 1 : 0);
  if (!face) return false;
  // Rows 6 to 18 of the 24 stretch, so the 6 rows at each end keep their shape; the slice spans
  // the full width of 11, leaving no fixed columns.
  target.DrawNineSlice(*face, {0, 6, 11, 18}, to, gfx::CombineMode::Merge);
  return true;
}

}  // namespace qlm::skin
