#include "bubble_logic.h"

namespace glimtip {

Placement PlaceBubble(int iconX, int iconY, int height) {
  Placement p;
  p.left = iconX + 24;
  p.top = iconY - 100;
  // Too close to the top of the screen for the bubble to sit above the icon.
  if (p.top < height) {
    p.upperLeftArrow = true;
    p.top = iconY;
  }
  return p;
}

Rect CloseRectFor(int frameWidth, int stripHeight) {
  if (frameWidth <= 0 || stripHeight <= 0) return {};
  return {kCloseLeft, kCloseTop, kCloseLeft + frameWidth, kCloseTop + stripHeight};
}

Reaction BubbleLogic::MouseMove(int x, int y) {
  const bool inside = closeRect_.Contains(x, y);
  if (inside == hot_) return Reaction::None;
  hot_ = inside;
  return Reaction::Redraw;
}

Reaction BubbleLogic::MouseLeave() {
  if (!hot_) return Reaction::None;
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
  if (hot_) return Reaction::Close;
  down_ = false;
  return Reaction::Redraw;
}

bool BubbleLogic::ShowTick() {
  return ++ticks_ == kShowTicks;
}

Reaction BubbleLogic::FadeTick() {
  fadeAlpha_ -= kFadeStep;
  return fadeAlpha_ < kCloseBelowAlpha ? Reaction::Close : Reaction::Redraw;
}

CloseFrame BubbleLogic::Frame() const {
  // While the button is held the pressed frame stays, even with the pointer elsewhere.
  if (down_) return CloseFrame::Pressed;
  return hot_ ? CloseFrame::Hot : CloseFrame::Normal;
}

}  // namespace glimtip
