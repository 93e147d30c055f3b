// Picture strips and image lists: a strip of N frames side by side cut into N equal frames
// (left to right), and a growing list of equal-size pictures addressed by index.
#pragma once

#include <vector>

#include "gfx/bitmap32.h"

namespace qlm::gfx {

// The frames of `strip`; empty when the strip is empty or its width does not divide by count.
std::vector<Bitmap32> CutStrip(const Bitmap32& strip, int count);

class ImageList {
 public:
  ImageList(int width, int height) : width_(width), height_(height) {}
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Count() const { return static_cast<int>(images_.size()); }
  // Adds one picture (scaled to the list's size when it differs); its index.
  int Add(const Bitmap32& picture);
  // Adds every frame of a strip of frames of the list's width; the first new index, or -1.
  int AddStrip(const Bitmap32& strip);
  const Bitmap32* Get(int index) const;
  // Draws image `index` with its top-left corner at `at`; nothing for an unknown index.
  void Draw(Bitmap32& target, int index, Point at, CombineMode mode = CombineMode::Merge) const;
  void Clear() { images_.clear(); }

 private:
  int width_, height_;
  std::vector<Bitmap32> images_;
};

}  // namespace qlm::gfx
