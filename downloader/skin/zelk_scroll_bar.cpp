/*
 * Turns clicks, drags, the wheel and keys into moves of one clamped position. User input ends in
 * UserMove, which raises OnScroll only when the position really changed; SetRange and SetPosition
 * called from code raise nothing. ThumbSpan maps the position to pixels, and PartRect, PartAt, the
 * drag and the painting build on it. MouseDown sets held_, which the repeat timer, MouseMove and
 * PaintTo read until the left button comes up.
 */
#include "skin/zelk_scroll_bar.h"

#include "skin/skin_pictures.h"

#include <algorithm>

#include "platform/keys.h"

namespace qlm::skin {
namespace {

constexpr int kMinThumb = 16;
constexpr std::uint32_t kTrack = 0xF0F2F5, kArrowFill = 0xE4E8ED, kArrowHot = 0xD0D8E2,
                        kThumb = 0xB8C2CC, kThumbHot = 0x8E9BA8, kInk = 0x5A6470;

}  // namespace

TZelkScrollBar::TZelkScrollBar() {
  TabStop = false;
  SetBounds({0, 0, 17, 100});
}

// The last position shows the last full page: 0 to 99 with a page of 10 ends at 90. A page larger
// than the range gives min_, so the limits stay in the order std::clamp needs.
int TZelkScrollBar::MaxPosition() const {
  return std::max(min_, page_ > 0 ? max_ - page_ + 1 : max_);
}

void TZelkScrollBar::SetRange(int min, int max, int pageSize) {
  min_ = min;
  max_ = std::max(min, max);
  page_ = std::max(0, pageSize);
  // Brings the old position within the new limits. The Repaint after it is needed because the
  // thumb's length can change while the position stays.
  SetPosition(position_);
  Repaint();
}

void TZelkScrollBar::SetPosition(int position) {
  const int clamped = std::clamp(position, min_, MaxPosition());
  if (clamped == position_) return;
  position_ = clamped;
  Repaint();
}

void TZelkScrollBar::UserMove(int position) {
  const int before = position_;
  SetPosition(position);
  if (position_ != before && OnScroll) OnScroll(*this);
}

Rect TZelkScrollBar::Oriented(int from, int to) const {
  return Horizontal ? Rect{from, 0, to, Height()} : Rect{0, from, Width(), to};
}

// A bar 17 wide and 100 long has a track of 66. With 0 to 99 and a page of 10 the thumb would be
// 66 * 10 / 100 = 6, so it is raised to 16 and travels 50; position 45 of 90 puts it at 17 + 25 =
// 42.
void TZelkScrollBar::ThumbSpan(int& from, int& to) const {
  const int arrow = Thickness();
  const int track = std::max(0, Length() - 2 * arrow);
  const int range = max_ - min_ + 1;
  int thumb = page_ > 0 && range > 0 ? track * page_ / range : kMinThumb;
  // On a track shorter than kMinThumb the thumb fills the track; the inner min keeps the lower
  // bound from passing the upper one.
  thumb = std::clamp(thumb, std::min(kMinThumb, track), track);
  const int travel = track - thumb;
  const int span = MaxPosition() - min_;
  from = arrow + (span > 0 ? travel * (position_ - min_) / span : 0);
  to = from + thumb;
}

Rect TZelkScrollBar::PartRect(Part part) const {
  const int arrow = Thickness(), length = Length();
  int a = 0, b = 0;
  ThumbSpan(a, b);
  switch (part) {
    case Part::LineUp:
      return Oriented(0, arrow);
    case Part::LineDown:
      return Oriented(length - arrow, length);
    case Part::PageUp:
      return Oriented(arrow, a);
    case Part::PageDown:
      return Oriented(b, length - arrow);
    case Part::Thumb:
      return Oriented(a, b);
    case Part::None:
      break;
  }
  return {};
}

TZelkScrollBar::Part TZelkScrollBar::PartAt(Point p) const {
  for (Part part : {Part::LineUp, Part::LineDown, Part::Thumb, Part::PageUp, Part::PageDown})
    if (PartRect(part).Contains(p)) return part;
  return Part::None;
}

void TZelkScrollBar::Step() {
  switch (held_) {
    // A held arrow goes on stepping even when the pointer slides off it.
    case Part::LineUp:
      return UserMove(position_ - SmallChange);
    case Part::LineDown:
      return UserMove(position_ + SmallChange);
    case Part::PageUp:
    case Part::PageDown:
      // The track repeats only while the thumb has not reached the pointer.
      if (PartAt(lastMouse_) == held_)
        UserMove(position_ + (held_ == Part::PageUp ? -LargeChange : LargeChange));
      return;
    default:
      return;
  }
}

void TZelkScrollBar::MouseDown(fw::MouseButton button, fw::KeyModifiers mods, Point local) {
  TZelkParentControl::MouseDown(button, mods, local);
  if (button != fw::MouseButton::Left || !EnabledUp()) return;
  // Set before Step, which compares this point with the thumb's place.
  lastMouse_ = local;
  held_ = PartAt(local);
  if (held_ == Part::Thumb) {
    const Rect t = PartRect(Part::Thumb);
    // Keeps the grabbed spot of the thumb under the pointer during the drag.
    dragOffset_ = Horizontal ? local.x - t.left : local.y - t.top;
    return;
  }
  Step();
  // The one-shot callback restarts the same timer as a periodic one and makes a step itself, so
  // steps come at about 0, 400, 450 and 500 ms.
  repeat_.Start(400, false, [this] {
    repeat_.Start(50, true, [this] { Step(); });
    Step();
  });
}

void TZelkScrollBar::MouseMove(fw::KeyModifiers mods, Point local) {
  TZelkParentControl::MouseMove(mods, local);
  lastMouse_ = local;
  if (held_ != Part::Thumb) return;
  int a = 0, b = 0;
  ThumbSpan(a, b);
  const int arrow = Thickness();
  const int travel = std::max(1, Length() - 2 * arrow - (b - a));
  const int at = (Horizontal ? local.x : local.y) - dragOffset_ - arrow;
  const int span = MaxPosition() - min_;
  // The inverse of ThumbSpan, rounded to the nearest position: with a travel of 50 and a span of
  // 90, a thumb 25 pixels along the track gives (25 * 90 + 25) / 50 = 45.
  UserMove(min_ + (std::clamp(at, 0, travel) * span + travel / 2) / travel);
}

void TZelkScrollBar::MouseUp(fw::MouseButton button, fw::KeyModifiers mods, Point local) {
  if (button == fw::MouseButton::Left) {
    held_ = Part::None;
    repeat_.Stop();
  }
  TZelkParentControl::MouseUp(button, mods, local);
}

bool TZelkScrollBar::MouseWheel(int delta, fw::KeyModifiers mods, Point local) {
  if (TZelkParentControl::MouseWheel(delta, mods, local)) return true;
  // Whole notches only: a delta of 60 gives 0 and counts as not handled, 240 moves six small steps
  // back.
  const int notches = delta / 120;
  if (notches == 0) return false;
  UserMove(position_ - notches * 3 * SmallChange);
  return true;
}

void TZelkScrollBar::KeyDown(int& key, fw::KeyModifiers mods) {
  TZelkParentControl::KeyDown(key, mods);
  namespace k = platform::keys;
  const int back = Horizontal ? k::kLeft : k::kUp, forward = Horizontal ? k::kRight : k::kDown;
  int to = position_;
  if (key == back)
    to -= SmallChange;
  else if (key == forward)
    to += SmallChange;
  else if (key == k::kPrior)
    to -= LargeChange;
  else if (key == k::kNext)
    to += LargeChange;
  else if (key == k::kHome)
    to = min_;
  else if (key == k::kEnd)
    to = MaxPosition();
  else
    return;
  // The key is used up even when the position is already at its limit.
  key = 0;
  UserMove(to);
}

void TZelkScrollBar::PaintTo(Bitmap32& s) {
  const Rect r = SurfaceRect();
  const gfx::ScopedClip clip(s, r);
  if (clip.Empty()) return;
  auto at = [&](Rect p) {
    return Rect{r.left + p.left, r.top + p.top, r.left + p.right, r.top + p.bottom};
  };
  s.FillRect(r, gfx::Opaque(kTrack));
  const bool hot = Hot();
  for (Part arrow : {Part::LineUp, Part::LineDown}) {
    const Rect a = at(PartRect(arrow));
    s.FillRect(a, gfx::Opaque(held_ == arrow || (hot && PartAt(lastMouse_) == arrow) ? kArrowHot
                                                                                     : kArrowFill));
    // A small arrow pointing away from the track.
    const bool back = arrow == Part::LineUp;
    const Glyph glyph =
        Horizontal ? (back ? Glyph::Left : Glyph::Right) : (back ? Glyph::Up : Glyph::Down);
    DrawGlyph(s, glyph, {(a.left + a.right) / 2, (a.top + a.bottom) / 2}, EnabledUp());
  }
  if (!EnabledUp() || MaxPosition() == min_) return;  // nothing to scroll: no thumb
  Rect t = at(PartRect(Part::Thumb));
  const bool thumbHot = held_ == Part::Thumb || hot;
  // The thumb picture is 11 wide and centred across a vertical bar; without it, or on a horizontal
  // bar, a flat rectangle is drawn.
  if (!Horizontal && DrawScrollThumb(s,
                                     {t.left + (t.Width() - 11) / 2, t.top + 1,
                                      t.left + (t.Width() - 11) / 2 + 11, t.bottom - 1},
                                     thumbHot))
    return;
  t = Horizontal ? Rect{t.left, t.top + 3, t.right, t.bottom - 3}
                 : Rect{t.left + 3, t.top, t.right - 3, t.bottom};
  s.FillRect(t, gfx::Opaque(thumbHot ? kThumbHot : kThumb));
}

}  // namespace qlm::skin
