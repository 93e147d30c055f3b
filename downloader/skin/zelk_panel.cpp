/*
 * Paints a panel's fill and border, or a picture in one of three placements; both painters clip to
 * the control's own surface rectangle.
 */
#include "skin/zelk_panel.h"

namespace qlm::skin {

void TZelkPanel::PaintTo(Bitmap32& s) {
  const Rect r = SurfaceRect();
  const gfx::ScopedClip clip(s, r);
  if (Color) s.FillRect(r, gfx::Opaque(*Color));
  if (BorderColor) s.FrameRect(r, gfx::Opaque(*BorderColor), gfx::CombineMode::Copy);
}

void TZelkImage::SetPicture(std::optional<Bitmap32> picture) {
  Picture = std::move(picture);
  if (TZelkRoot* root = Root()) root->RequestRepaint(*this);
}

void TZelkImage::PaintTo(Bitmap32& s) {
  if (!Picture || Picture->Empty()) return;
  const Rect r = SurfaceRect();
  const gfx::ScopedClip clip(s, r);
  switch (Placement) {
    case Fit::TopLeft:
      s.Draw(*Picture, {r.left, r.top}, gfx::CombineMode::Merge);
      break;
    case Fit::Center:
      // A picture larger than the area gets a negative offset and is cropped equally on both
      // sides: 100 wide in 60 gives (60 - 100) / 2 = -20.
      s.Draw(*Picture,
             {r.left + (r.Width() - Picture->Width()) / 2,
              r.top + (r.Height() - Picture->Height()) / 2},
             gfx::CombineMode::Merge);
      break;
    case Fit::Stretch:
      s.Stretch(*Picture, Picture->Bounds(), r, gfx::CombineMode::Merge);
      break;
  }
}

}  // namespace qlm::skin
