/*
 * Cuts a strip of side-by-side frames into separate bitmaps and keeps a list of pictures brought
 * to one size. AddStrip joins the two: it derives the frame count from the list's width and adds
 * the cut frames in order.
 */
#include "gfx/image_strip.h"

namespace qlm::gfx {

std::vector<Bitmap32> CutStrip(const Bitmap32& strip, int count) {
  std::vector<Bitmap32> frames;
  if (strip.Empty() || count <= 0 || strip.Width() % count != 0) return frames;
  const int w = strip.Width() / count;
  for (int i = 0; i < count; ++i) {
    frames.push_back(strip.Copy({i * w, 0, (i + 1) * w, strip.Height()}));
  }
  return frames;
}

int ImageList::Add(const Bitmap32& picture) {
  if (picture.Width() == width_ && picture.Height() == height_) {
    images_.push_back(picture);
  } else {
    Bitmap32 scaled;
    scaled.SetScaledSize(width_, height_, picture.Scale());
    scaled.Stretch(picture, picture.Bounds(), scaled.Bounds(), CombineMode::Copy);
    images_.push_back(std::move(scaled));
  }
  return Count() - 1;
}

int ImageList::AddStrip(const Bitmap32& strip) {
  if (width_ <= 0 || strip.Width() % width_ != 0) return -1;
  const int first = Count();
  // A 64-wide strip in a 16-wide list gives four frames, which take consecutive indices from
  // first.
  for (Bitmap32& frame : CutStrip(strip, strip.Width() / width_)) Add(frame);
  return first;
}

const Bitmap32* ImageList::Get(int index) const {
  // The pointer aims into the vector, so a later Add or Clear can invalidate it.
  return index >= 0 && index < Count() ? &images_[static_cast<std::size_t>(index)] : nullptr;
}

void ImageList::Draw(Bitmap32& target, int index, Point at, CombineMode mode) const {
  if (const Bitmap32* image = Get(index)) target.Draw(*image, at, mode);
}

}  // namespace qlm::gfx
