// TFrmCountdown: "The computer will shut down in 60 seconds." counting down once a second,
// with Cancel focused (Enter, Space and Esc cancel too). Shown without holding the program:
// downloads and the rest of the window go on while it counts. At zero it closes and
// OnElapsed runs; Cancel closes it and OnCancel runs.
#pragma once

#include <functional>
#include <string>

#include "framework/form.h"
#include "platform/timer.h"
#include "skin/zelk_button.h"
#include "skin/zelk_form.h"
#include "skin/zelk_label.h"
#include "skin/zelk_panel.h"
#include "ui/when_done.h"

namespace qlm::ui {

class TFrmCountdown : public fw::Form {
 public:
  static constexpr int kSeconds = 60;

  TFrmCountdown(fw::Form* owner, WhenDone action);

  std::function<void()> OnElapsed;
  std::function<void()> OnCancel;

  void Start();  // shows it and counts from kSeconds
  int SecondsLeft() const { return left_; }
  void TranslateForm();
  static std::string Title();

  skin::TZelkForm* ZelkForm1 = nullptr;
  skin::TZelkImage* ZelkImage1 = nullptr;
  skin::TZelkLabel* lblhead = nullptr;
  skin::TZelkButton* btncancel = nullptr;

 private:
  void Tick();
  WhenDone action_;
  int left_ = kSeconds;
  bool ended_ = false;
  platform::Timer timer_;
};

}  // namespace qlm::ui
