#include "ui/update_notice.h"

#include "shell/language.h"
#include "shell/message_template.h"
#include "skin/skin_pictures.h"
#include "ui/form_controls.h"

namespace qlm::ui {

TUpdateNotice::TUpdateNotice() {
  Name = "UpdateNotice";
  Color = 0xFFFFFF;
  BorderColor = 0x9AA5B1;
  IsTopLayer = true;
  RepaintOnHover = false;
  SetBounds(At(0, 0, kWidth, kHeight));
  lblHead = &AddLabel(*this, "lblHead", "", At(14, 10, kWidth - 28, 18));
  lblHead->Fonts[skin::TZelkLabel::kNormal].bold = true;
  lblHead->Fonts[skin::TZelkLabel::kNormal].color = 0x2E8B3A;
  lblWhat = &AddLabel(*this, "lblWhat", "", At(14, 30, kWidth - 28, 18));
  lblWhat->EndEllipsis = true;
  btnDismiss = &AddButton(*this, "btnDismiss", "Dismiss", At(kWidth - 14 - 84, 54, 84, 25));
  btnOpen = &AddButton(*this, "btnOpen", "Details...", At(kWidth - 14 - 84 - 8 - 124, 54, 124, 25));
  btnDismiss->OnClick = [this](fw::Control&) { Dismiss(); };
  btnOpen->OnClick = [this](fw::Control&) {
    const std::optional<update::UpdateFeed> feed = std::move(feed_);
    Dismiss();
    if (feed && OnOpen) OnOpen(*feed);
  };
  SetVisible(false);
}

void TUpdateNotice::Offer(const update::UpdateFeed& feed) {
  feed_ = feed;
  TranslateTexts();
  SetVisible(true);
  if (skin::TZelkRoot* root = skin::FindRoot(*this)) {
    CaptureBackground(true);
    Compose(*root, true);
  }
}

void TUpdateNotice::Dismiss() {
  feed_.reset();
  if (!Visible()) return;
  SetVisible(false);
  if (OnHidden) OnHidden();
}

void TUpdateNotice::TranslateTexts() {
  if (feed_) {
    lblHead->SetCaption(FillTemplate(
        ReadLanguageText("Translation", "UpdateAvailable", "Quillmar %1 is available."),
        {feed_->version.ToString()}));
    lblWhat->SetCaption(feed_->note.substr(0, feed_->note.find('\n')));
  }
  btnOpen->Caption = ReadLanguageText("Translation", "UpdateDetails", "Details...");
  btnDismiss->Caption = ReadLanguageText("Translation", "CaughtDismiss", "Dismiss");
  if (skin::TZelkRoot* root = skin::FindRoot(*this); root && Visible()) root->RequestRepaint(*this);
}

void TUpdateNotice::PaintTo(gfx::Bitmap32& surface) {
  TZelkPanel::PaintTo(surface);
  // Green down the left edge: good news, told apart from the blue address offer.
  const Rect r = SurfaceRect();
  const gfx::ScopedClip clip(surface, r);
  surface.FillRect({r.left + 1, r.top + 1, r.left + 4, r.bottom - 1}, gfx::Opaque(0x2E8B3A));
}

void TUpdateNotice::RepaintTopLayer(Control*, const Rect& rect) {
  if (!Showing() || platform::Intersect(rect, SurfaceRect()).Empty()) return;
  if (skin::TZelkRoot* root = skin::FindRoot(*this)) Compose(*root, false);
}

}  // namespace qlm::ui
