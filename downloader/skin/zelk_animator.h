// TZelkAnimator: a picture that runs through the frames of a strip every Interval
// milliseconds while Active, and shows FrameIndex when stopped.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/timer.h"
#include "skin/zelk_core.h"

namespace qlm::skin {

class TZelkAnimator : public TZelkGraphicControl {
 public:
  // Cuts `strip` into `count` equal frames; false (no frames) when it does not divide.
  bool SetFrames(const Bitmap32& strip, int count);
  int FrameCount() const { return static_cast<int>(frames_.size()); }
  std::uint32_t Interval = 50;
  bool Active() const { return timer_.Active(); }
  void SetActive(bool active);  // starting again goes on from the frame shown
  int FrameIndex() const { return frame_; }
  void SetFrameIndex(int index);  // wraps; repaints
  void PaintTo(Bitmap32& surface) override;

 private:
  std::vector<Bitmap32> frames_;
  int frame_ = 0;
  platform::Timer timer_;
};

}  // namespace qlm::skin
