// Bitmap32: a 32-bit surface of premultiplied pixels (see color.h) with a clip rectangle and
// an outer colour (what reads outside the clip give), and the drawing the skin relies on:
// fills, copies, the two combine modes, stretching, tiling, nine-slice drawing and the alpha
// routines SetAlphaRect, FadeRect and RestoreBackground.
//
// A bitmap has a pixel scale (a display's DPI / 96): its size, the clip and every rectangle
// and point the drawing takes are in units of 1/96 inch, its pixels are units times the scale.
// This is the one place where the layout's units become pixels: a form drawn into a surface
// of scale 1.5 is drawn at 150 %, with text rasterised at that size and pictures of the same
// scale copied pixel for pixel (a built-in picture of another scale is drawn from the set of
// this one, any other resampled). Row/At/Pixels/View and Read address pixels. At scale 1 units
// and pixels are the same.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/color.h"
#include "platform/geometry.h"
#include "platform/top_window.h"

namespace qlm::gfx {

using platform::Point;
using platform::Rect;

// How a source is combined into the surface.
enum class CombineMode : std::uint8_t {
  Copy,   // replace, alpha included
  Blend,  // the source over the surface's colour; the surface keeps its alpha
  Merge,  // Porter-Duff over: the surface's alpha grows where the source covers it
};

// The stretchable centre of a nine-slice picture: where it starts (left, top) and where it
// ends (right, bottom), in the picture's pixels.
struct NineSplit {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Valid() const { return left < right && top < bottom; }
};

// Where a built-in picture came from: its name and the part of it (units) a bitmap holds.
struct PictureOrigin {
  std::string name;
  Rect part;
};
class Bitmap32;
// The built-in pictures in the set for a display scale: the picture `name` drawn best at
// `scale`, or null. The program's picture source sets it once; a surface of one scale then
// draws a built-in picture of another from the set of its own (a window moved to a screen of
// another scale stays sharp).
using PictureSets = const Bitmap32* (*)(std::string_view name, double scale);
void SetPictureSets(PictureSets sets);

class Bitmap32 {
 public:
  Bitmap32() = default;
  Bitmap32(int width, int height, Pixel fill = kTransparent);

  // The size in units at the bitmap's scale (its pixels: the units times the scale, rounded).
  void SetSize(int width, int height, Pixel fill = kTransparent);  // resets the clip
  // The scale and the size in units at once.
  void SetScaledSize(int width, int height, double scale, Pixel fill = kTransparent);
  double Scale() const { return scale_; }
  // Takes the pixels as they are as a picture of `scale` (art rendered at 150 %): the size in
  // units becomes the pixels divided by the scale.
  void SetPixelScale(double scale);
  // Marks the bitmap as the built-in picture `name` (whole); copies of a part keep the mark,
  // a change of its pixels drops it.
  void SetOrigin(std::string name);
  const PictureOrigin* Origin() const { return origin_.get(); }
  // How many pixel stores of 64 KiB and more were allocated in this process (a window- or
  // list-sized one each frame shows in a profile as fresh pages; tests and benchmarks read it).
  static std::uint64_t LargeAllocations();
  int Width() const { return unitsW_; }
  int Height() const { return unitsH_; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }
  Rect Bounds() const { return {0, 0, unitsW_, unitsH_}; }
  // The pixels: how many, and where a rectangle or point in units lies.
  int PixelWidth() const { return width_; }
  int PixelHeight() const { return height_; }
  Rect PixelBounds() const { return {0, 0, width_, height_}; }
  Rect ToPixels(const Rect& units) const {
    return {PixelX(units.left), PixelY(units.top), PixelX(units.right), PixelY(units.bottom)};
  }
  Point ToPixels(Point units) const { return {PixelX(units.x), PixelY(units.y)}; }
  // The units a rectangle of pixels covers (rounded outwards).
  Rect ToUnits(const Rect& pixels) const;

  Pixel* Row(int y) {
    Changed();
    return pixels_.data() + static_cast<std::size_t>(y) * width_;
  }
  const Pixel* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  Pixel& At(int x, int y) { return Row(y)[x]; }  // (changing: drops the origin)
  Pixel At(int x, int y) const { return Row(y)[x]; }
  // The pixel, or the outer colour outside the clip rectangle.
  Pixel Read(int x, int y) const;
  std::span<Pixel> Pixels() {
    Changed();
    return pixels_;
  }
  std::span<const Pixel> Pixels() const { return pixels_; }
  platform::PixelView View() const { return {pixels_.data(), width_, height_, width_}; }

  // Drawing stays inside the clip rectangle (itself inside the bitmap). ScopedClip narrows it
  // for a block and puts it back.
  void SetClip(const Rect& clip);
  void ResetClip() { clip_ = PixelBounds(); }
  Rect Clip() const { return ToUnits(clip_); }
  const Rect& PixelClip() const { return clip_; }
  void SetPixelClip(const Rect& clip);
  Pixel OuterColor = kTransparent;

  void Clear(Pixel fill);  // the whole bitmap, ignoring the clip
  void FillRect(const Rect& rect, Pixel pixel, CombineMode mode = CombineMode::Copy);
  // A one-pixel frame just inside `rect`.
  void FrameRect(const Rect& rect, Pixel pixel, CombineMode mode = CombineMode::Merge);

  // `from` of `src` to `at`, same size.
  void Draw(const Bitmap32& src, Rect from, Point at, CombineMode mode);
  void Draw(const Bitmap32& src, Point at, CombineMode mode) { Draw(src, src.Bounds(), at, mode); }
  // `from` of `src` scaled to `to`: bilinear when enlarging, area-averaged when reducing.
  void Stretch(const Bitmap32& src, Rect from, const Rect& to, CombineMode mode);
  // `from` of `src` repeated over `to` from its top-left corner.
  void Tile(const Bitmap32& src, Rect from, const Rect& to, CombineMode mode);
  // Corners at their size, edges stretched along their length and the centre both ways; or,
  // with `tile`, edges and centre repeated from their top-left corner.
  void DrawNineSlice(const Bitmap32& src, const NineSplit& split, const Rect& to, CombineMode mode,
                     bool tileEdges = false);

  // Copies the pixels under `rect` (outer colour outside the clip) into a new bitmap.
  Bitmap32 Copy(const Rect& rect) const;
  // The same into this bitmap, which keeps its store when the size is the same.
  void CopyFrom(const Bitmap32& src, const Rect& rect);

  // Drawing from `src` here: `src` itself, or, for a built-in picture of another scale, the
  // same picture from the set of this bitmap's scale and where `src`'s part lies in it.
  struct Source {
    const Bitmap32* bitmap;
    Point offset;  // units
  };
  Source SourceFor(const Bitmap32& src) const;

  bool operator==(const Bitmap32& other) const {
    return width_ == other.width_ && height_ == other.height_ && unitsW_ == other.unitsW_ &&
           unitsH_ == other.unitsH_ && pixels_ == other.pixels_;
  }

 private:
  // A unit coordinate in pixels; the far edge is the last pixel's edge exactly.
  int PixelX(int x) const { return Scaled(x, unitsW_, width_); }
  int PixelY(int y) const { return Scaled(y, unitsH_, height_); }
  int Scaled(int units, int unitsEnd, int pixelsEnd) const;
  void Changed() {
    if (origin_) origin_.reset();
  }
  void Allocate(int pixelWidth, int pixelHeight, Pixel fill);
  // The pixel-level drawing the unit-level calls come down to.
  void FillPixels(const Rect& r, Pixel pixel, CombineMode mode);
  void DrawPixels(const Bitmap32& src, Rect from, Point at, CombineMode mode);
  void StretchPixels(const Bitmap32& src, Rect from, const Rect& to, CombineMode mode);
  void TilePixels(const Bitmap32& src, Rect from, const Rect& to, CombineMode mode);

  int width_ = 0;  // pixels
  int height_ = 0;
  int unitsW_ = 0;
  int unitsH_ = 0;
  double scale_ = 1.0;
  Rect clip_;  // pixels
  std::vector<Pixel> pixels_;
  std::shared_ptr<const PictureOrigin> origin_;
};

// Every pixel in `rect` keeps its colour bytes; its alpha becomes `alpha` (clamped to 0-255).
void SetAlphaRect(Bitmap32& bitmap, const Rect& rect, int alpha);
// Every pixel in `rect`: all four channels times alpha/255, colour rounded, alpha truncated.
void FadeRect(Bitmap32& bitmap, const Rect& rect, int alpha);
// Copies a control's back buffer into the surface at `rect`; outside the back buffer's clip
// its outer colour is used.
void RestoreBackground(Bitmap32& surface, const Bitmap32& backBuffer, const Rect& rect);

// Writes the bitmap's pixels as an 8-bit RGBA PNG (straight alpha). False when the file
// cannot be made.
bool SavePng(const Bitmap32& bitmap, const std::string& path);

// Narrows a bitmap's clip to its intersection with `rect` for the life of the object, then
// restores the clip it found.
class ScopedClip {
 public:
  ScopedClip(Bitmap32& target, const Rect& rect) : target_(target), saved_(target.PixelClip()) {
    target_.SetPixelClip(platform::Intersect(saved_, target.ToPixels(rect)));
  }
  ~ScopedClip() { target_.SetPixelClip(saved_); }
  ScopedClip(const ScopedClip&) = delete;
  ScopedClip& operator=(const ScopedClip&) = delete;
  bool Empty() const { return target_.PixelClip().Empty(); }

 private:
  Bitmap32& target_;
  Rect saved_;
};

}  // namespace qlm::gfx
