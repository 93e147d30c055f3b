// The buttons a page draws on a list's rows (a download's action and delete, a card's links):
// which one the pointer is over and which one the left button went down on, for all rows of
// the list at once, by the rule of every clickable thing (fw::PressTracker). A button is a row
// and the page's own number for it. The list view keeps one and forgets a row that leaves it.
#pragma once

#include <optional>

#include "framework/press_tracker.h"

namespace qlm::skin {

class TZelkLvItem;

class TZelkRowButtons {
 public:
  static constexpr int kNone = -1;
  struct Target {
    TZelkLvItem* row = nullptr;
    int button = kNone;
    bool operator==(const Target&) const = default;
  };

  Target Hot() const { return hot_; }
  bool IsHot(const TZelkLvItem& row, int button) const;
  bool IsPressed(const TZelkLvItem& row, int button) const;
  bool AnyPressed() const { return press_.Pressed(); }

  // The pointer is over `button` of `row` (kNone: over none of that row's buttons). Gives what
  // was hot before when that changed.
  std::optional<Target> Hover(TZelkLvItem& row, int button);
  // The pointer left every button; gives what was hot before when something was.
  std::optional<Target> Leave();
  // The left button went down on `row`: true when it went down on one of its buttons.
  bool Press(const TZelkLvItem& row);
  // The left button came up: what was pressed (null row when nothing), and whether it is a
  // click (released over the same button of `row`).
  struct Release {
    Target pressed;
    bool click = false;
  };
  Release ReleaseOn(const TZelkLvItem& row);
  // `row` is leaving the list.
  void Forget(const TZelkLvItem& row);

 private:
  Target hot_, pressed_;
  fw::PressTracker press_;
};

}  // namespace qlm::skin
