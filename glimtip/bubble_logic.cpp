/*
 * Holds the bubble's arithmetic and its state without drawing or closing anything itself: the
 * caller feeds in mouse events and timer ticks, acts on the returned Reaction and asks Frame which
 * button picture to show.
 */
#include "bubble_logic.h"

#include <cstdlib>

namespace glimtip {

int ArtPercentFor(int dpi) {
  // Adding 48, half of 96, rounds to the nearest percent: 110 dpi gives 11048 / 96 = 115.
  const int wanted = (dpi * 100 + 48) / 96;
  int best = kArtPercents[0];
  // With <=, the later entry wins when two are equally near.
  for (const int percent : kArtPercents)
    if (std::abs(percent - wanted) <= std::abs(best - wanted)) best = percent;
  return best;
}

Placement PlaceBubble(int iconX, int iconY, int height, int percent) {
  Placement p;
  p.left = iconX + Scaled(24, percent);
  p.top = iconY - Scaled(100, percent);
  // Too close to the top of the screen for the bubble to sit above the icon.
  if (p.top < height) {
    p.upperLeftArrow = true;
    p.top = iconY;
  }
  return p;
}

Rect CloseRectFor(int frameWidth, int stripHeight, int percent) {
  if (frameWidth <= 0 || stripHeight <= 0) return {};
  const int left = Scaled(kCloseLeft, percent), top = Scaled(kCloseTop, percent);
  return {left, top, left + frameWidth, top + stripHeight};
}

Reaction BubbleLogic::MouseMove(int x, int y) {
  const bool inside = closeRect_.Contains(x, y);
  // Only crossing the edge asks for a redraw, not each move.
  if (inside == hot_) return Reaction::None;
  hot_ = inside;
  return Reaction::Redraw;
}

Reaction BubbleLogic::MouseLeave() {
  if (!hot_) return Reaction::None;
  // `down_` stays set, so the press survives the pointer leaving.
  hot_ = false;
  return Reaction::Redraw;
}

Reaction BubbleLogic::MouseDown() {
  if (!hot_) return Reaction::None;
  down_ = true;
  return Reaction::Redraw;
}

Reaction BubbleLogic::MouseUp() {
  if (!down_) return Reaction::None;
  // Releasing on the button closes; releasing elsewhere only takes the press back.
  if (hot_) return Reaction::Close;
  down_ = false;
  return Reaction::Redraw;
}

bool BubbleLogic::ShowTick() {
  // Equality, not >=, so later ticks do not report the end again.
  return ++ticks_ == kShowTicks;
}

Reaction BubbleLogic::FadeTick() {
  // Lowered before the test, so a redraw already uses the new value.
  fadeAlpha_ -= kFadeStep;
  return fadeAlpha_ < kCloseBelowAlpha ? Reaction::Close : Reaction::Redraw;
}

CloseFrame BubbleLogic::Frame() const {
  // While the button is held the pressed frame stays, even with the pointer elsewhere.
  if (down_) return CloseFrame::Pressed;
  return hot_ ? CloseFrame::Hot : CloseFrame::Normal;
}

}  // namespace glimtip
