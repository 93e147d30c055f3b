// A frame full of the skinned controls in their states, for the headless gallery picture and
// the same window on the screen under Wine.
#pragma once

#include <vector>

#include "skin/skin_pictures.h"
#include "skin/zelk_animator.h"
#include "skin/zelk_button.h"
#include "skin/zelk_check_box.h"
#include "skin/zelk_edit.h"
#include "skin/zelk_form.h"
#include "skin/zelk_label.h"
#include "skin/zelk_panel.h"
#include "skin/zelk_scroll_bar.h"
#include "skin/zelk_tool_bar.h"

namespace qlm::skin::test {

// Fills a frame with a fixed layout of controls and keeps pointers to four of them, so that a
// caller can drive those further once the frame is built. The pointers are null until BuildGallery
// has run, and they point at controls added to the frame, so they are of no use after it is gone.
// The same struct holds the icon list that the tool bar reads through a pointer.
struct Gallery {
  gfx::ImageList tabIcons = ProductTabIcons();
  TZelkButton* hot = nullptr;
  TZelkButton* pressed = nullptr;
  TZelkEdit* edit = nullptr;
  TZelkCheckBox* checked = nullptr;
};

// On a 520 x 440 frame; `g` must stay where it is while the frame lives (the tool bar uses
// its icons).
inline void BuildGallery(TZelkForm& frame, Gallery& g) {
  frame.SetCaption("Controls");
  gfx::Font ui;
  ui.name = "Tahoma";
  ui.sizePt = 9;
  ui.color = 0x383838;
  // Builds one 110 x 28 button with its top left corner at (x, y). It returns a reference to the
  // control in the frame, so callers can store its address or change it further.
  auto button = [&](const char* caption, int x, int y) -> TZelkButton& {
    auto& b = frame.Add<TZelkButton>();
    b.Fonts.fill(ui);
    // Has to follow the fill, which writes the same font to each state and would overwrite this
    // grey.
    b.FontOf(FaceState::Disabled).color = 0xA0A6AC;
    b.SetCaption(caption);
    b.SetBounds({x, y, x + 110, y + 28});
    ApplyProductSkin(b);
    return b;
  };
  button("Normal", 20, 50);
  // Only the addresses of this button and the next are stored; nothing here puts either into a
  // special state.
  g.hot = &button("Hot", 140, 50);
  g.pressed = &button("Pressed", 260, 50);
  button("Disabled", 380, 50).SetEnabled(false);
  std::vector<TZelkButton*> tabs;
  for (int i = 0; i < 3; ++i) {
    // Left edges fall at 20, 132 and 244, so the 110 wide buttons stand 2 pixels apart.
    TZelkButton& t = button(i == 0 ? "General" : i == 1 ? "Proxy" : "About", 20 + i * 112, 95);
    t.GroupIndex = 1;
    tabs.push_back(&t);
  }
  tabs[1]->Select();
  auto& label = frame.Add<TZelkLabel>();
  label.Fonts.fill(ui);
  label.SetBounds({20, 140, 250, 160});
  label.SetCaption("A label with an end ellipsis that is far too long to fit");
  label.EndEllipsis = true;
  auto& link = frame.Add<TZelkLabel>();
  link.Fonts.fill(ui);
  link.Fonts[TZelkLabel::kNormal].color = 0x0067C0;
  link.Fonts[TZelkLabel::kHover].color = 0x0078D7;
  link.Fonts[TZelkLabel::kHover].underline = true;
  link.SetLinkMode(true);
  link.SetBounds({270, 140, 480, 160});
  link.SetCaption("http://www.example.com/help");
  const char* checks[] = {"Check for new version", "Use Proxy", "Disabled"};
  for (int i = 0; i < 3; ++i) {
    auto& c = frame.Add<TZelkCheckBox>();
    c.Font = ui;
    c.SetCaption(checks[i]);
    // Rows start at 175, 201 and 227, each 20 high with a gap of 6.
    c.SetBounds({20, 175 + i * 26, 240, 195 + i * 26});
    // Gives one checked box, one unchecked, and a third that is both checked and disabled.
    c.SetChecked(i != 1);
    c.SetEnabled(i != 2);
    ApplyProductSkin(c);
    if (i == 0) g.checked = &c;
  }
  for (int i = 0; i < 2; ++i) {
    auto& r = frame.Add<TZelkRadioButton>();
    r.Font = ui;
    r.SetCaption(i == 0 ? "Best Quality" : "Small Size");
    r.SetBounds({260, 175 + i * 26, 460, 195 + i * 26});
    r.SetChecked(i == 0);
    ApplyProductSkin(r);
  }
  auto& bar = frame.Add<TZelkScrollBar>();
  bar.SetBounds({480, 50, 497, 300});
  bar.SetRange(0, 99, 25);
  bar.SetPosition(30);
  auto& edit = frame.Add<TZelkEdit>();
  edit.Font = ui;
  edit.SetBounds({20, 288, 240, 312});
  edit.SetText("http://www.example.com/watch?v=qlmDemo0001");
  g.edit = &edit;
  auto& password = frame.Add<TZelkEdit>();
  password.Font = ui;
  password.PasswordChar = U'\u25CF';
  password.SetBounds({260, 288, 460, 312});
  password.SetText("s3cret");
  auto& flat = frame.Add<TZelkScrollBar>();
  flat.Horizontal = true;
  flat.SetBounds({20, 260, 460, 277});
  flat.SetRange(0, 9, 0);
  // The main window's tab band: four tabs, one selected, a count badge, the search animation.
  auto& band = frame.Add<TZelkPanel>();
  band.SetColor(0x0A6FC2);
  band.SetBounds({10, 330, 510, 430});
  // A child of the band, so its bounds count from the band's corner. It takes 420 of the band's
  // 500 pixels and leaves the right end for the spinner.
  auto& tabBar = band.Add<TZelkToolBar>();
  tabBar.SetBounds({0, 0, 420, 100});
  tabBar.Images = &g.tabIcons;
  tabBar.ItemSize = 80;
  tabBar.Margin = 12;
  tabBar.AddItem(1, 0, "Home");
  tabBar.AddItem(2, 2, "Search");
  tabBar.AddItem(3, 4, "Downloading");
  tabBar.AddItem(4, 6, "Downloaded");
  tabBar.Reflection = false;
  tabBar.Select(2);
  // Being static, the picture is loaded once and the handler can use it without capturing it, even
  // after this function has returned.
  static const std::optional<gfx::Bitmap32> badge = SkinPicture("BADGE");
  // The font is captured by value because the handler runs after the local `ui` is gone.
  tabBar.OnAfterDrawItem = [ui](TZelkToolBar&, int i, Bitmap32& s, const Rect& item) {
    if (i != 2 || !badge) return;
    // Keeps the badge 2 pixels inside the item's right edge: with item.right at 252 and a badge 16
    // wide, x is 234.
    const Point at{item.right - badge->Width() - 2, item.top + 4};
    s.Draw(*badge, at, gfx::CombineMode::Merge);
    // A copy, since the captured font is const inside this lambda.
    gfx::Font f = ui;
    f.color = 0xFFFFFF;
    f.bold = true;
    f.sizePt = 8;
    gfx::DrawAlphaText(
        s, f, {at.x, at.y, at.x + badge->Width(), at.y + badge->Height()},
        {.align = gfx::HAlign::Center, .valign = gfx::VAlign::Center, .singleLine = true}, "3");
  };
  auto& spinner = band.Add<TZelkAnimator>();
  spinner.SetBounds({440, 39, 462, 61});
  ApplyProductSkin(spinner);
  spinner.SetFrameIndex(4);
}

}  // namespace qlm::skin::test
