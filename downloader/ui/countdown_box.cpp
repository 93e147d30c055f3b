/*
 * Builds the countdown box and runs it from a one-second timer. Start resets the count, shows the
 * form and starts the timer; from then on Tick lowers left_ and has TranslateForm write the
 * sentence anew. Cancel and the last tick are the two endings: both set ended_, stop the timer and
 * close the form before they call OnCancel or OnElapsed.
 */
#include "ui/countdown_box.h"

#include "shell/language.h"
#include "shell/message_template.h"
#include "ui/form_controls.h"
#include "ui/form_translation.h"
#include "ui/ui_pictures.h"

namespace qlm::ui {

TFrmCountdown::TFrmCountdown(fw::Form* owner, WhenDone action) : action_(action) {
  AccessibleRole = platform::AccRole::Dialog;
  Name = "FrmCountdown";
  Caption = Title();
  ZelkForm1 = &MakeDialogFrame(*this, owner, 485, 176, Title(), false);
  ZelkImage1 = &AddDialogSign(*ZelkForm1, {32, 52}, skin::BoxKind::Question);
  lblhead = &AddLabel(*ZelkForm1, "lblhead", "", At(88, 52, 370, 40));
  lblhead->WordWrap = true;
  btncancel = &AddButton(*ZelkForm1, "btncancel", "Cancel", At(197, 125, 90, 24));
  btncancel->Default = true;
  btncancel->Cancel = true;
  btncancel->OnClick = [this](fw::Control&) {
    // Whichever ending comes first sets ended_, so a late tick or a second press finds it set and
    // one callback at most runs per Start.
    if (ended_) return;
    ended_ = true;
    timer_.Stop();
    Close();
    if (OnCancel) OnCancel();
  };
  // Nobody's input opens it, and Enter must be seen to cancel: the focus always shows.
  OnShow = [this](fw::Form&) {
    SetKeyboardCues(true);
    FocusControl(btncancel);
  };
  UseDialogKeys(*this, *ZelkForm1);
  TranslateForm();
}

void TFrmCountdown::Start() {
  left_ = kSeconds;
  ended_ = false;
  TranslateForm();
  Show();
  timer_.Start(1000, true, [this] { Tick(); });
}

void TFrmCountdown::Tick() {
  if (ended_) return;
  --left_;
  // From 60, the first tick shows 59 and the 59th shows 1; the 60th closes the box, so 0 is not
  // displayed.
  if (left_ > 0) {
    TranslateForm();
    return;
  }
  ended_ = true;
  timer_.Stop();
  Close();
  if (OnElapsed) OnElapsed();
}

std::string TFrmCountdown::Title() {
  return ReadLanguageText("Translation", "WhenDoneCaption", "Downloads finished");
}

void TFrmCountdown::TranslateForm() {
  const FormTranslation t(Name, Font);
  ZelkForm1->SetCaption(Title());
  const std::string seconds = std::to_string(left_);
  lblhead->SetCaption(
      action_ == WhenDone::Sleep
          ? FillTemplate(t.Text("WhenDoneSleep", "The computer will go to sleep in %1 seconds."),
                         {seconds})
          : FillTemplate(t.Text("WhenDoneShutDown", "The computer will shut down in %1 seconds."),
                         {seconds}));
  t.Label(*lblhead);
  t.Button(*btncancel);
}

}  // namespace qlm::ui
