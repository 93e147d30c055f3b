// The one rule of everything clickable: hot while the pointer is over it, pressed when the
// left button goes down on it, and a click when that button comes up over it again. Every
// control keeps one; the message box one for each of its drawn buttons, the list view one for
// the row button under the pointer.
#pragma once

namespace qlm::fw {

class PressTracker {
 public:
  bool Hot() const { return hot_; }
  bool Pressed() const { return pressed_; }
  // The pointer is over it, or not; true when that changed.
  bool Hover(bool over) {
    if (over == hot_) return false;
    hot_ = over;
    return true;
  }
  // The left button went down; true when it went down on it.
  bool Press() {
    pressed_ = hot_;
    return pressed_;
  }
  // The left button came up; true for a click (pressed on it, released over it).
  bool Release() {
    const bool click = pressed_ && hot_;
    pressed_ = false;
    return click;
  }
  // The press ends without a click (the capture was taken away).
  void Cancel() { pressed_ = false; }
  void Reset() { hot_ = pressed_ = false; }

 private:
  bool hot_ = false, pressed_ = false;
};

}  // namespace qlm::fw
