/*
 * Keeps its own copy of the offered feed from Offer until Dismiss, and that copy also tells
 * whether an offer stands. The texts are made from it, so they can be made again at any time while
 * the card is up.
 */
#include "ui/update_notice.h"

#include "shell/language.h"
#include "shell/message_template.h"
#include "skin/skin_pictures.h"
#include "ui/form_controls.h"

namespace qlm::ui {

// Green down the left edge: good news, told apart from the blue address offer.
TUpdateNotice::TUpdateNotice() : TNoticeCard(0x2E8B3A) {
  Name = "UpdateNotice";
  lblHead = &AddLabel(*this, "lblHead", "", At(14, 10, kWidth - 28, 18));
  lblHead->Fonts[skin::TZelkLabel::kNormal].bold = true;
  lblHead->Fonts[skin::TZelkLabel::kNormal].color = 0x2E8B3A;
  lblWhat = &AddLabel(*this, "lblWhat", "", At(14, 30, kWidth - 28, 18));
  lblWhat->EndEllipsis = true;
  btnDismiss = &AddButton(*this, "btnDismiss", "Dismiss", At(kWidth - 14 - 84, 54, 84, 25));
  btnOpen = &AddButton(*this, "btnOpen", "Details...", At(kWidth - 14 - 84 - 8 - 124, 54, 124, 25));
  btnDismiss->OnClick = [this](fw::Control&) { Dismiss(); };
  btnOpen->OnClick = [this](fw::Control&) {
    // Taken out first because Dismiss empties feed_; the card is then gone before the handler
    // runs.
    const std::optional<update::UpdateFeed> feed = std::move(feed_);
    Dismiss();
    if (feed && OnOpen) OnOpen(*feed);
  };
}

void TUpdateNotice::Offer(const update::UpdateFeed& feed) {
  // Must precede TranslateTexts, which fills the head and the note line only from a stored feed.
  feed_ = feed;
  TranslateTexts();
  ShowCard();
}

void TUpdateNotice::Dismiss() {
  feed_.reset();
  HideCard();
}

void TUpdateNotice::TranslateTexts() {
  if (feed_) {
    lblHead->SetCaption(FillTemplate(
        ReadLanguageText("Translation", "UpdateAvailable", "Quillmar %1 is available."),
        {feed_->version.ToString()}));
    // "Faster start\nMore fixes" shows "Faster start"; without a line break the whole note is
    // taken.
    lblWhat->SetCaption(feed_->note.substr(0, feed_->note.find('\n')));
  }
  btnOpen->SetCaption(ReadLanguageText("Translation", "UpdateDetails", "Details..."));
  btnDismiss->SetCaption(ReadLanguageText("Translation", "CaughtDismiss", "Dismiss"));
  RepaintCard();
}

}  // namespace qlm::ui
