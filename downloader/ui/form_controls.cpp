#include "ui/form_controls.h"

#include "shell/language.h"
#include "skin/skin_pictures.h"
#include "ui/ui_pictures.h"

namespace qlm::ui {

gfx::Font FormFont() {
  gfx::Font f;
  f.name = "Tahoma";
  f.sizePt = 8;
  f.color = kTextColor;
  return f;
}

namespace {

template <typename Box>
Box& AddBox(fw::Control& parent, std::string name, std::string caption, const Rect& r) {
  auto& c = parent.Add<Box>();
  c.Name = std::move(name);
  c.Font = FormFont();
  c.SetCaption(std::move(caption));
  c.SetBounds(r);
  skin::ApplyProductSkin(c);
  return c;
}

}  // namespace

skin::TZelkCheckBox& AddCheck(fw::Control& parent, std::string name, std::string caption,
                              const Rect& bounds) {
  return AddBox<skin::TZelkCheckBox>(parent, std::move(name), std::move(caption), bounds);
}

skin::TZelkRadioButton& AddRadio(fw::Control& parent, std::string name, std::string caption,
                                 const Rect& bounds) {
  return AddBox<skin::TZelkRadioButton>(parent, std::move(name), std::move(caption), bounds);
}

skin::TZelkButton& AddButton(fw::Control& parent, std::string name, std::string caption,
                             const Rect& bounds) {
  auto& b = parent.Add<skin::TZelkButton>();
  b.Name = std::move(name);
  b.SetCaption(std::move(caption));
  b.Fonts.fill(FormFont());
  b.FontOf(skin::FaceState::Disabled).color = 0xA0A6AC;
  b.SetBounds(bounds);
  skin::ApplyProductSkin(b);
  return b;
}

skin::TZelkLabel& AddLabel(fw::Control& parent, std::string name, std::string caption,
                           const Rect& bounds) {
  auto& l = parent.Add<skin::TZelkLabel>();
  l.Name = std::move(name);
  l.Fonts.fill(FormFont());
  l.SetBounds(bounds);
  l.SetCaption(caption);
  return l;
}

skin::TZelkImage& AddDialogSign(fw::Control& parent, Point topLeft, skin::BoxKind kind) {
  auto& image = parent.Add<skin::TZelkImage>();
  image.SetBounds(At(topLeft.x, topLeft.y, 35, 35));
  const gfx::ImageList signs = Strip("MSG_ICONS", 35, 35);
  // The numeric value of `kind` is the picture's place in the strip, so the enum and the strip
  // must keep the same order. If the strip has no such picture, the image stays empty but keeps
  // its place.
  if (const gfx::Bitmap32* picture = signs.Get(static_cast<int>(kind))) image.SetPicture(*picture);
  return image;
}

skin::TZelkForm& MakeDialogFrame(fw::Form& dialog, fw::Form* owner, int width, int height,
                                 const std::string& caption, bool dragAnywhere) {
  dialog.Font = FormFont();
  dialog.Owner = owner;
  dialog.Position = fw::FormPosition::ScreenCenter;
  dialog.SetBounds(At(0, 0, width, height));
  auto& frame = dialog.Add<skin::TZelkForm>();
  frame.AttachTo(dialog);
  skin::ApplyProductSkin(frame);
  frame.FormBtns = {.Menu = false, .Minimize = false, .Maximize = false, .Skin = false};
  frame.CanMove = true;
  frame.CanMoveAny = dragAnywhere;
  frame.SupportReSize = false;
  frame.CaptionFont.bold = true;
  frame.CaptionFont.color = 0xFFFFFF;                                    // on the blue caption band
  frame.BtnCloseHint = ReadLanguageText("GUI", "ButtonClose", "Close");  // readers' name too
  frame.SetCaption(caption);
  return frame;
}

void UseDialogKeys(fw::Form& dialog, fw::Control& parent) {
  // The handler keeps a reference to `parent`, which must therefore live as long as the dialog can
  // receive keys. It also replaces any OnKeyDown set before.
  dialog.OnKeyDown = [&parent](fw::Control&, int& key, fw::KeyModifiers mods) {
    if (mods.alt || mods.ctrl) return;
    if (skin::TZelkButton* b = skin::RoleButton(parent, key)) {
      // The key is marked as used before the click, since the click may run any handler, such as
      // one that closes the dialog. Nothing is touched after it.
      key = 0;
      b->Click();
    }
  };
}

skin::TZelkListView& MakeListPage(skin::TZelkFrameControl& page, std::string pageName,
                                  std::string listName, skin::TZelkListViewStyle style) {
  page.Name = std::move(pageName);
  page.Font = FormFont();
  page.Color = gfx::Opaque(0xFFFFFF);
  page.SetBounds(At(0, 0, 831, 410));
  auto& list = page.Add<skin::TZelkListView>();
  list.Name = std::move(listName);
  // The list fills the page, so only the page is given a size.
  list.SetAlign(fw::Align::Client);
  list.ViewStyle = style;
  return list;
}

skin::TZelkEdit& AddEdit(fw::Control& parent, std::string name, const Rect& bounds,
                         const gfx::Bitmap32* icon) {
  auto& e = parent.Add<skin::TZelkEdit>();
  e.Name = std::move(name);
  e.Font = FormFont();
  e.SetBounds(bounds);
  if (icon && !icon->Empty()) e.Icon = *icon;
  return e;
}

void DrawEmptyListView(gfx::Bitmap32& canvas, const skin::TZelkListView& list,
                       const gfx::Bitmap32* picture, const std::string& text) {
  const int W = list.Width(), H = list.Height();
  const int w = picture ? picture->Width() : 0, h = picture ? picture->Height() : 0;
  const int x = (W - w) / 2, y = (H - h) / 2 - 20;
  if (picture && !picture->Empty()) canvas.Draw(*picture, {x, y}, gfx::CombineMode::Merge);
  gfx::Font f = list.Font;
  f.bold = true;
  f.sizePt = 11;
  f.color = kTextColor;
  gfx::DrawAlphaText(canvas, f, {0, y + h + 6, W, y + h + 36},
                     {.align = gfx::HAlign::Center,
                      .valign = gfx::VAlign::Center,
                      .singleLine = true,
                      .endEllipsis = true},
                     text);
}

}  // namespace qlm::ui
