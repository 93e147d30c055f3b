// TZelkScrollBar: a vertical (or horizontal) scroll bar: two arrows, a track and a thumb
// whose length shows the page. Position runs from Min to Max - PageSize + 1 (Max when there is
// no page). Arrows and track clicks repeat while held (400 ms, then every 50 ms); the thumb
// drags; the wheel moves three small steps a notch; with the focus Up/Down, PageUp/PageDown
// and Home/End move it. OnScroll follows every change of Position by the user.
#pragma once

#include <cstdint>

#include "platform/timer.h"
#include "skin/state_pictures.h"
#include "skin/zelk_core.h"

namespace qlm::skin {

class TZelkScrollBar : public TZelkParentControl {
 public:
  TZelkScrollBar();

  bool Horizontal = false;
  int SmallChange = 1;
  int LargeChange = 10;
  void SetRange(int min, int max, int pageSize);  // clamps Position
  int Min() const { return min_; }
  int Max() const { return max_; }
  int PageSize() const { return page_; }
  int Position() const { return position_; }
  int MaxPosition() const;
  // Sets Position (clamped) without OnScroll; repaints.
  void SetPosition(int position);
  Notify OnScroll;

  // Parts, in the bar's own coordinates.
  enum class Part : std::uint8_t { None, LineUp, LineDown, PageUp, PageDown, Thumb };
  Rect PartRect(Part part) const;
  Part PartAt(Point local) const;

  void PaintTo(Bitmap32& surface) override;
  void MouseDown(fw::MouseButton button, fw::KeyModifiers mods, Point local) override;
  void MouseMove(fw::KeyModifiers mods, Point local) override;
  void MouseUp(fw::MouseButton button, fw::KeyModifiers mods, Point local) override;
  bool MouseWheel(int delta, fw::KeyModifiers mods, Point local) override;
  void KeyDown(int& key, fw::KeyModifiers mods) override;

 private:
  int Length() const { return Horizontal ? Width() : Height(); }
  int Thickness() const { return Horizontal ? Height() : Width(); }
  Rect Oriented(int from, int to) const;  // a span along the bar as a rectangle
  void ThumbSpan(int& from, int& to) const;
  void UserMove(int position);
  void Step();  // one step of the held part

  int min_ = 0, max_ = 100, page_ = 0, position_ = 0;
  Part held_ = Part::None;
  Point lastMouse_;
  int dragOffset_ = 0;
  platform::Timer repeat_;
};

}  // namespace qlm::skin
