#include "skin/skin_pictures.h"

#include "gfx/picture.h"
#include "platform/resources.h"
#include "skin/zelk_form.h"
#include "skin/zelk_message_box.h"

namespace qlm::skin {

std::optional<gfx::Bitmap32> SkinPicture(std::string_view name) {
  const auto bytes = platform::ResourceBytes(name);
  if (!bytes) return std::nullopt;
  return gfx::DecodePicture({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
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

}  // namespace qlm::skin
