// What the bubble does, apart from the window it lives in: where it goes and which picture it
// shows, the close button's states and hit area, the nine-second wait and the fade. The window
// feeds it mouse and timer events and redraws when told to.
#pragma once

#include <cstdint>

namespace glimtip {

inline constexpr int kBubbleWidth = 304;
inline constexpr int kBubbleHeight = 117;
inline constexpr int kCloseLeft = 258;
inline constexpr int kCloseTop = 4;
inline constexpr int kShowTicks = 9;  // Timer1 ticks (1 s each) before the fade
inline constexpr int kShowTickMs = 1000;
inline constexpr int kFadeTickMs = 33;
inline constexpr int kFadeStep = 5;
inline constexpr int kCloseBelowAlpha = 120;  // the last frame is drawn at 115

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  // Left and top inclusive, right and bottom exclusive.
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The sets the pictures are built in (100, 125, 150, 200 %), and the one for a display
// scale (DPI / 96): the nearest, a tie going to the larger.
inline constexpr int kArtPercents[] = {100, 125, 150, 200};
int ArtPercentFor(int dpi);
// A length of the 96-DPI design in pixels at `percent`.
inline int Scaled(int length, int percent) {
  return (length * percent + 50) / 100;
}

struct Placement {
  int left = 0;
  int top = 0;
  bool upperLeftArrow = false;  // level with the icon's top; else above it
};
// The icon's upper-left corner as the list view reports it (screen pixels); `height` is the
// window's height; the offsets are the design's at `percent`.
Placement PlaceBubble(int iconX, int iconY, int height = kBubbleHeight, int percent = 100);

// The close button's place for a frame of this size (pixels of the set at `percent`); empty
// (nothing hits) without a frame.
Rect CloseRectFor(int frameWidth, int stripHeight, int percent = 100);

enum class CloseFrame : std::uint8_t { Normal, Hot, Pressed };
enum class Reaction : std::uint8_t { None, Redraw, Close };

class BubbleLogic {
 public:
  explicit BubbleLogic(Rect closeRect) : closeRect_(closeRect) {}

  Reaction MouseMove(int x, int y);
  Reaction MouseLeave();
  Reaction MouseDown();
  Reaction MouseUp();  // Close: at once, without fading
  // Timer1: true on the ninth tick, when the wait ends and the fade begins.
  bool ShowTick();
  // Timer2: lowers the alpha by 5. The window redraws with it every time, and closes as well
  // when the answer is Close (the alpha went below 120).
  Reaction FadeTick();

  CloseFrame Frame() const;
  std::uint8_t Alpha() const { return static_cast<std::uint8_t>(fadeAlpha_ & 0xFF); }
  int FadeAlpha() const { return fadeAlpha_; }
  bool Hot() const { return hot_; }
  bool Down() const { return down_; }
  const Rect& CloseRect() const { return closeRect_; }

 private:
  Rect closeRect_;
  bool hot_ = false;
  bool down_ = false;
  int fadeAlpha_ = 255;
  int ticks_ = 0;
};

}  // namespace glimtip
