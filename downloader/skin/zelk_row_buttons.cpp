/*
 * Keeps the hot and the pressed button as row-and-number pairs and tells press_ whether the
 * pointer is over the pressed one. Hover has to come before Press, which takes its button from
 * hot_; ReleaseOn then ends the press.
 */
#include "skin/zelk_row_buttons.h"

namespace qlm::skin {

bool TZelkRowButtons::IsHot(const TZelkLvItem& row, int button) const {
  return hot_.row == &row && hot_.button == button;
}

bool TZelkRowButtons::IsPressed(const TZelkLvItem& row, int button) const {
  return press_.Pressed() && pressed_.row == &row && pressed_.button == button;
}

std::optional<TZelkRowButtons::Target> TZelkRowButtons::Hover(TZelkLvItem& row, int button) {
  const Target now = button == kNone ? Target{} : Target{&row, button};
  if (now == hot_) return std::nullopt;
  const Target before = hot_;
  hot_ = now;
  press_.Hover(hot_ == pressed_ && hot_.row);
  return before;
}

std::optional<TZelkRowButtons::Target> TZelkRowButtons::Leave() {
  if (!hot_.row) return std::nullopt;
  const Target before = hot_;
  hot_ = {};
  press_.Hover(false);
  return before;
}

bool TZelkRowButtons::Press(const TZelkLvItem& row) {
  if (hot_.row != &row) return false;
  pressed_ = hot_;
  press_.Hover(true);
  return press_.Press();
}

TZelkRowButtons::Release TZelkRowButtons::ReleaseOn(const TZelkLvItem& row) {
  if (!press_.Pressed()) return {};
  Release r{pressed_, false};
  // Refreshed before Release so that the click depends on where the pointer is now and on which
  // row got the event.
  press_.Hover(hot_ == pressed_ && hot_.row == &row);
  r.click = press_.Release();
  pressed_ = {};
  return r;
}

// Both pairs hold raw row pointers, so this must run before the row is destroyed.
void TZelkRowButtons::Forget(const TZelkLvItem& row) {
  if (hot_.row == &row) Leave();
  if (pressed_.row == &row) {
    pressed_ = {};
    press_.Cancel();
  }
}

}  // namespace qlm::skin
