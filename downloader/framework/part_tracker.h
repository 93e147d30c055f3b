// The rule of every clickable thing (PressTracker) for a control drawn in parts: a tool bar's
// items, a list header's columns. Which part the pointer is over, which one the left button
// went down on, and a click when it comes up over that same part. A part is the control's own
// number for it; kNone is none.
#pragma once

namespace qlm::fw {

class PartTracker {
 public:
  static constexpr int kNone = -1;

  int Hot() const { return hot_; }
  int Pressed() const { return pressed_; }
  // The pointer is over `part` (kNone: over none); true when that changed.
  bool Hover(int part) {
    if (part == hot_) return false;
    hot_ = part;
    return true;
  }
  // The left button went down over `part` (kNone: over none).
  void Press(int part) { pressed_ = part; }
  // The left button came up over `part`: what was pressed, and whether it is a click.
  struct Release {
    int pressed = kNone;
    bool click = false;
  };
  Release ReleaseOver(int part) {
    const Release r{pressed_, pressed_ != kNone && part == pressed_};
    pressed_ = kNone;
    return r;
  }

 private:
  int hot_ = kNone, pressed_ = kNone;
};

}  // namespace qlm::fw
