#include "ui/home_page.h"

#include "shell/language.h"
#include "ui/edit_menu.h"
#include "ui/form_controls.h"
#include "ui/form_translation.h"
#include "ui/main_window.h"
#include "ui/ui_pictures.h"
#include "ui/watch_url_request.h"
#include "skin/skin_pictures.h"

namespace qlm::ui {
namespace {

// The panel's fixed size; the controls inside are placed relative to it, and only the panel moves
// when the page is resized.
constexpr int kPanelWidth = 681, kPanelHeight = 321;

gfx::Font HeadingFont() {
  gfx::Font f = FormFont();
  f.sizePt = 12;
  f.bold = true;
  return f;
}

}  // namespace

TFrmHome::TFrmHome(TFrmQLMMain& main) : main_(main) {
  Name = "FrmHome";
  Font = FormFont();
  Color = gfx::Opaque(0xFFFFFF);
  SetBounds(At(0, 0, 831, 410));
  pnlcenter = &Add<skin::TZelkPanel>();
  pnlcenter->SetColor(0xFFFFFF);
  pnlcenter->SetBounds(At(0, 0, kPanelWidth, kPanelHeight));

  const gfx::ImageList art = Strip("HOME_ART", 120, 120);
  const gfx::ImageList icons = Strip("EDIT_ICONS", 16, 16);
  const auto image = [this](const gfx::Bitmap32* picture, const Rect& r) {
    auto& i = pnlcenter->Add<skin::TZelkImage>();
    i.SetBounds(r);
    if (picture) i.SetPicture(*picture);
    return &i;
  };
  ZelkImage1 = image(art.Get(0), At(104, 27, 120, 120));
  gfx::Bitmap32 divider;
  divider.SetScaledSize(1, 308, skin::ArtScale());
  divider.FillRect({0, 0, 1, 308}, gfx::Opaque(0xE1E6EB));
  ZelkImage2 = image(&divider, At(340, 8, 1, 308));
  ZelkImage3 = image(art.Get(1), At(456, 27, 120, 120));

  lblurl = &AddLabel(*pnlcenter, "lblurl", "Enter youtube URL", At(24, 153, 281, 25));
  lblsearch = &AddLabel(*pnlcenter, "lblsearch", "Search youtube Video", At(384, 153, 281, 25));
  for (skin::TZelkLabel* l : {lblurl, lblsearch}) {
    l->Fonts.fill(HeadingFont());
    l->Alignment = gfx::HAlign::Center;
  }
  edturl = &AddEdit(*pnlcenter, "edturl", At(24, 198, 200, 31), icons.Get(0));
  lblurl->FocusControl = edturl;
  edturl->TabOrder = 0;
  edturl->PopupMenu = &pmedit;
  edturl->OnKeyPress = [this](fw::Control&, char32_t& ch) {
    if (ch != 13) return;
    ch = 0;
    DownloadClick();
  };
  btndownload = &AddButton(*pnlcenter, "btndownload", "Download", At(224, 198, 81, 31));
  btndownload->TabOrder = 1;  // reading order: each box, then its button
  btndownload->OnClick = [this](fw::Control&) { DownloadClick(); };
  edtkey = &AddEdit(*pnlcenter, "edtkey", At(384, 198, 200, 31), icons.Get(1));
  lblsearch->FocusControl = edtkey;
  edtkey->TabOrder = 2;
  edtkey->PopupMenu = &pmedit1;
  edtkey->OnKeyPress = [this](fw::Control&, char32_t& ch) {
    if (ch != 13) return;
    ch = 0;
    SearchClick();
  };
  btnSearch = &AddButton(*pnlcenter, "btnSearch", "Search", At(584, 198, 81, 31));
  btnSearch->TabOrder = 3;
  btnSearch->OnClick = [this](fw::Control&) { SearchClick(); };

  FillEditMenu(pmedit, *edturl);
  FillEditMenu(pmedit1, *edtkey);
  pmedit.OnPopup = [this](skin::TZelkPopupMenu& m, fw::Control&) { EnableEditMenu(m, *edturl); };
  pmedit1.OnPopup = [this](skin::TZelkPopupMenu& m, fw::Control&) { EnableEditMenu(m, *edtkey); };
  OnShow = [this](fw::Form&) { TranslateForm(); };
  Resized();
}

void TFrmHome::Resized() {
  // A resize can arrive while the constructor has not yet created the panel.
  if (!pnlcenter) return;
  // At the design size of 831 x 410 the panel goes to (75, 44). On a smaller page the values turn
  // negative and the panel is cut off on both sides.
  const int left = (Width() - kPanelWidth) / 2, top = (Height() - kPanelHeight) / 2;
  pnlcenter->SetBounds(At(left, top, kPanelWidth, kPanelHeight));
}

void TFrmHome::DownloadClick() {
  const std::string& text = edturl->Text();
  if (!IsAcceptableWatchUrl(text)) {
    main_.ShowBadUrlBox(IsTooLongAddress(text));
    return;
  }
  main_.AddDownload(DownloadRequest(text), true);
}

void TFrmHome::SearchClick() {
  main_.StartOrStopSearch(edtkey->Text(), 1, 20, true);
}

void TFrmHome::SetSearchCaption(const std::string& caption) {
  btnSearch->SetCaption(caption);
}

void TFrmHome::SetKeyword(const std::string& keyword) {
  // Text that is already the same is not set again, so the box is left undisturbed.
  if (edtkey->Text() != keyword) edtkey->SetText(keyword);
}

void TFrmHome::TranslateForm() {
  const FormTranslation t(Name, Font);
  for (skin::TZelkEdit* e : {edturl, edtkey}) CopyFontBasics(Font, e->Font);
  TranslateMenu(pmedit.Items, t);
  TranslateMenu(pmedit1.Items, t);
  t.Label(*lblurl);
  t.Label(*lblsearch);
  t.Button(*btndownload);
  t.Button(*btnSearch);
  btnSearch->SetCaption(main_.btnSearch->Caption());
}

}  // namespace qlm::ui
