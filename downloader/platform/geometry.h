// Plain geometry records shared by the platform seam and everything above it.
#pragma once

#include <cmath>

namespace qlm::platform {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
  bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

inline Rect Intersect(const Rect& a, const Rect& b) {
  Rect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
         a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
  return r.Empty() ? Rect{} : r;
}

inline Rect Union(const Rect& a, const Rect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
          a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}

// Screen rectangles between pixels and units of 1/96 inch at a display scale (DPI / 96): a
// place rounds to the nearest pixel, a size keeps its own rounding so that a surface of
// w units is as wide as the window showing it.
inline int ScaledLength(int units, double scale) {
  return scale == 1.0 ? units : static_cast<int>(std::lround(units * scale));
}
inline Rect UnitsToPixels(const Rect& u, double scale) {
  const int left = ScaledLength(u.left, scale), top = ScaledLength(u.top, scale);
  return {left, top, left + ScaledLength(u.Width(), scale), top + ScaledLength(u.Height(), scale)};
}
inline Rect PixelsToUnits(const Rect& p, double scale) {
  if (scale == 1.0) return p;
  auto units = [scale](int v) { return static_cast<int>(std::lround(v / scale)); };
  return {units(p.left), units(p.top), units(p.right), units(p.bottom)};
}

}  // namespace qlm::platform
