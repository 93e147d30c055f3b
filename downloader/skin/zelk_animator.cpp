#include "skin/zelk_animator.h"

#include "gfx/image_strip.h"

namespace qlm::skin {

bool TZelkAnimator::SetFrames(const Bitmap32& strip, int count) {
  frames_ = gfx::CutStrip(strip, count);
  // A new strip may have fewer frames, so the old index could lie past its end.
  frame_ = 0;
  return !frames_.empty();
}

void TZelkAnimator::SetActive(bool active) {
  if (active == Active()) return;
  if (!active) return timer_.Stop();
  if (frames_.empty()) return;
  timer_.Start(Interval, true, [this] { SetFrameIndex(frame_ + 1); });
}

void TZelkAnimator::SetFrameIndex(int index) {
  const int n = FrameCount();
  if (n == 0) return;
  frame_ = ((index % n) + n) % n;
  Repaint();
}

void TZelkAnimator::PaintTo(Bitmap32& s) {
  if (frames_.empty()) return;
  const Bitmap32& f = frames_[static_cast<std::size_t>(frame_)];
  const Rect r = SurfaceRect();
  const gfx::ScopedClip clip(s, r);
  s.Draw(f, {r.left + (r.Width() - f.Width()) / 2, r.top + (r.Height() - f.Height()) / 2},
         gfx::CombineMode::Merge);
}

}  // namespace qlm::skin
