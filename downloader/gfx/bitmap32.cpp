/*
 * Draws in software on premultiplied pixels. The unit-level calls cut the source rectangle to the
 * source, let SourceFor choose which picture to read, turn both rectangles into pixels and hand
 * them to the matching pixel-level method, which alone applies the clip and combines pixels.
 * Resampling works out weights for each axis first, then filters sideways and downwards. Writable
 * access to pixels drops the origin mark, so the mark has to be set after the pixels are in place.
 * The free functions at the end go through the same pixel clip and rows.
 */
#include "gfx/bitmap32.h"

#include <atomic>

#include <png.h>

#include <algorithm>
#include <cmath>

namespace qlm::gfx {
namespace {

Pixel Combine(CombineMode mode, Pixel src, Pixel dst) {
  switch (mode) {
    case CombineMode::Copy:
      return src;
    case CombineMode::Blend:
      return BlendKeepAlpha(src, dst);
    case CombineMode::Merge:
      return Over(src, dst);
  }
  // Reached only with a value outside the enumerators, which then acts as Copy.
  return src;
}

// Source taps of one axis: for each destination index, the source indices and their weights.
struct Taps {
  std::vector<int> first;  // per destination index: offset into index/weight
  std::vector<int> count;
  std::vector<int> index;
  std::vector<float> weight;
};

// Bilinear between pixel centres when enlarging; the covered area when reducing.
Taps MakeTaps(int srcStart, int srcLength, int dstLength) {
  Taps t;
  // Source pixels per destination pixel; each destination index gets weights that add up to 1, so
  // flat colours stay flat.
  const double scale = static_cast<double>(srcLength) / dstLength;
  for (int d = 0; d < dstLength; ++d) {
    t.first.push_back(static_cast<int>(t.index.size()));
    if (scale <= 1.0) {
      // Enlarging 2 pixels to 4 gives scale 0.5. Index 1 has its centre at 1.5 * 0.5 - 0.5 = 0.25,
      // so it takes 0.75 of pixel 0 and 0.25 of pixel 1. Index 0 lands at -0.25 and the clamps
      // give it pixel 0 alone; index 3 uses pixel 1 for both taps, so nothing outside the source
      // part is read.
      const double centre = (d + 0.5) * scale - 0.5;
      const int i0 = std::clamp(static_cast<int>(std::floor(centre)), 0, srcLength - 1);
      const int i1 = std::min(i0 + 1, srcLength - 1);
      const float f = static_cast<float>(std::clamp(centre - i0, 0.0, 1.0));
      t.index.push_back(srcStart + i0);
      t.weight.push_back(1.0f - f);
      t.index.push_back(srcStart + i1);
      t.weight.push_back(f);
    } else {
      // Reducing 5 pixels to 2 gives scale 2.5. Index 0 covers 0 to 2.5: pixels 0 and 1 weigh 1 /
      // 2.5 = 0.4 each and the half-covered pixel 2 weighs 0.2; index 1 takes the other half of
      // pixel 2.
      const double from = d * scale, to = from + scale;
      for (int i = static_cast<int>(from); i < srcLength && i < to; ++i) {
        const double covered = std::min<double>(i + 1, to) - std::max<double>(i, from);
        if (covered <= 0) continue;
        t.index.push_back(srcStart + i);
        t.weight.push_back(static_cast<float>(covered / scale));
      }
    }
    t.count.push_back(static_cast<int>(t.index.size()) - t.first.back());
  }
  return t;
}

// Every column of `from` in `src` is the same as its first.
bool ColumnsAlike(const Bitmap32& src, const Rect& from) {
  // Stops at the first difference, so the full scan is paid only when the fast path is then taken.
  // A single column passes trivially.
  for (int y = from.top; y < from.bottom; ++y) {
    const Pixel* row = src.Row(y);
    for (int x = from.left + 1; x < from.right; ++x)
      if (row[x] != row[from.left]) return false;
  }
  return true;
}

}  // namespace

namespace {
// While this is null, SourceFor returns the source it was given. It is a plain pointer without a
// lock, so it has to be set before other threads draw.
PictureSets g_pictureSets = nullptr;  // set once by the program's picture source

Rect Moved(const Rect& r, Point by) {
  return {r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y};
}
}  // namespace

void SetPictureSets(PictureSets sets) {
  g_pictureSets = sets;
}

Bitmap32::Bitmap32(int width, int height, Pixel fill) {
  SetSize(width, height, fill);
}

namespace {
std::atomic<std::uint64_t> g_largeAllocations{0};  // a statistic, never read by the program
constexpr std::size_t kLargePixels = 64 * 1024 / sizeof(Pixel);
}  // namespace

std::uint64_t Bitmap32::LargeAllocations() {
  // Relaxed order is enough because the counter guards no other data.
  return g_largeAllocations.load(std::memory_order_relaxed);
}

// Sets the pixel store only: the caller has to keep the units and the scale in step. The old
// origin goes because the content does, and the clip is reset because the old one may not fit the
// new size.
void Bitmap32::Allocate(int pixelWidth, int pixelHeight, Pixel fill) {
  origin_.reset();
  width_ = std::max(0, pixelWidth);
  height_ = std::max(0, pixelHeight);
  const std::size_t n = static_cast<std::size_t>(width_) * height_;
  // Counts only when the vector has to grow; refilling a store that is already big enough is not a
  // new allocation.
  if (n >= kLargePixels && n > pixels_.capacity())
    g_largeAllocations.fetch_add(1, std::memory_order_relaxed);
  pixels_.assign(n, fill);
  clip_ = PixelBounds();
}

int Bitmap32::Scaled(int units, int unitsEnd, int pixelsEnd) const {
  // The far edge is taken from the real pixel size because rounding need not lead back to it. A
  // 100-pixel picture at scale 1.5 is 67 units wide, and 67 * 1.5 is 100.5, so scaling could miss
  // the last column or step past it.
  return units == unitsEnd ? pixelsEnd : platform::ScaledLength(units, scale_);
}

void Bitmap32::SetSize(int width, int height, Pixel fill) {
  unitsW_ = std::max(0, width);
  unitsH_ = std::max(0, height);
  Allocate(platform::ScaledLength(unitsW_, scale_), platform::ScaledLength(unitsH_, scale_), fill);
}

void Bitmap32::SetOrigin(std::string name) {
  // The part recorded is the bitmap's current bounds in units, so the size and scale must be final
  // before this call. The record is immutable, which lets copied bitmaps share it.
  origin_ = std::make_shared<const PictureOrigin>(PictureOrigin{std::move(name), Bounds()});
}

Bitmap32::Source Bitmap32::SourceFor(const Bitmap32& src) const {
  // A source of this scale, or one without an origin, is drawn as it is. The returned bitmap is
  // borrowed, never owned by the caller.
  if (!src.origin_ || !g_pictureSets || src.scale_ == scale_) return {&src, {0, 0}};
  const Bitmap32* set = g_pictureSets(src.origin_->name, scale_);
  const Rect& part = src.origin_->part;
  // A set picture is used only if it has another scale than the source and holds the whole part;
  // otherwise the source itself is resampled.
  if (!set || set->scale_ == src.scale_ || Intersect(part, set->Bounds()) != part)
    return {&src, {0, 0}};
  // A source may be a cut-out. If its part starts at (20, 10), its own (0, 0) lies at (20, 10) in
  // the set picture, and callers add this offset before converting to pixels.
  return {set, {part.left, part.top}};
}

void Bitmap32::SetScaledSize(int width, int height, double scale, Pixel fill) {
  // The scale must be stored before SetSize, which multiplies by it. Zero or negative values
  // become 1, so later divisions by the scale are defined.
  scale_ = scale > 0 ? scale : 1.0;
  SetSize(width, height, fill);
}

void Bitmap32::SetPixelScale(double scale) {
  scale_ = scale > 0 ? scale : 1.0;
  // Only the units change; the pixels, the clip (kept in pixels) and the origin stay as they are.
  unitsW_ = static_cast<int>(std::lround(width_ / scale_));
  unitsH_ = static_cast<int>(std::lround(height_ / scale_));
}

Rect Bitmap32::ToUnits(const Rect& r) const {
  if (scale_ == 1.0) return r;
  // Rounding outwards means the result can cover more than the input: at scale 1.5, pixels 1 to 4
  // become units 0 to 3. To save and restore a clip exactly, use the pixel clip instead.
  auto down = [this](int v) { return static_cast<int>(std::floor(v / scale_)); };
  auto up = [this](int v) { return static_cast<int>(std::ceil(v / scale_)); };
  return {down(r.left), down(r.top), up(r.right), up(r.bottom)};
}

Pixel Bitmap32::Read(int x, int y) const {
  // The clip setters cut the clip to the pixel bounds, so this one test also keeps At inside the
  // store.
  return clip_.Contains({x, y}) ? At(x, y) : OuterColor;
}

void Bitmap32::SetClip(const Rect& clip) {
  // Replaces the current clip rather than narrowing it; ScopedClip does the narrowing.
  clip_ = Intersect(ToPixels(clip), PixelBounds());
}

void Bitmap32::SetPixelClip(const Rect& clip) {
  clip_ = Intersect(clip, PixelBounds());
}

void Bitmap32::Clear(Pixel fill) {
  // The fill below writes to the store directly instead of through Row, so the origin has to be
  // dropped here.
  Changed();
  std::fill(pixels_.begin(), pixels_.end(), fill);
}

namespace {

// A constant premultiplied colour over a row, Porter-Duff: the four channels of each pixel
// scaled by (255 - alpha) two at a time in 16-bit lanes (x * a / 255 rounded exactly as
// MulDiv255), written so that the compiler vectorises the loop.
void OverRow(Pixel* row, int count, Pixel src) {
  // A lane holds at most 255 * 255 + 128 = 65153, and the correction keeps it under 65536, so
  // lanes never spill into each other. For a channel of 200 under alpha 128: 200 * 127 + 128 =
  // 25528, plus 25528 >> 8 = 99, shifted down by 8 gives 100.
  const std::uint32_t inv = 255 - AlphaOf(src);
  for (int x = 0; x < count; ++x) {
    const std::uint32_t d = row[x];
    std::uint32_t rb = (d & 0x00FF00FFu) * inv + 0x00800080u;
    std::uint32_t ag = ((d >> 8) & 0x00FF00FFu) * inv + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    ag = ((ag + ((ag >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    // A plain addition works because a premultiplied colour is at most its alpha and the scaled
    // pixel at most 255 - alpha. A source colour above its alpha would carry into the next
    // channel.
    row[x] = src + (rb | (ag << 8));
  }
}

}  // namespace

void Bitmap32::FillRect(const Rect& rect, Pixel pixel, CombineMode mode) {
  FillPixels(ToPixels(rect), pixel, mode);
}

void Bitmap32::FillPixels(const Rect& rect, Pixel pixel, CombineMode mode) {
  const Rect r = Intersect(rect, clip_);
  if (r.Empty()) return;
  const bool opaque = mode == CombineMode::Copy || AlphaOf(pixel) == 255;
  for (int y = r.top; y < r.bottom; ++y) {
    Pixel* row = Row(y);
    if (opaque)
      std::fill(row + r.left, row + r.right, pixel);
    else if (mode == CombineMode::Merge)
      OverRow(row + r.left, r.Width(), pixel);
    else
      for (int x = r.left; x < r.right; ++x) row[x] = Combine(mode, pixel, row[x]);
  }
}

void Bitmap32::FrameRect(const Rect& units, Pixel pixel, CombineMode mode) {
  if (units.Empty()) return;
  // The frame is a unit wide: its inner edge is where the unit inside starts.
  const Rect r = ToPixels(units);
  // At scale 2, units 0 to 10 become pixels 0 to 20 and the inside 2 to 18, giving bars 2 pixels
  // thick. The max calls keep the inside from turning inside out when the rectangle is under two
  // units wide or high.
  const Rect in =
      ToPixels({units.left + 1, units.top + 1, std::max(units.left + 1, units.right - 1),
                std::max(units.top + 1, units.bottom - 1)});
  // The top and bottom bars take the full width and the side bars only the height between them, so
  // a translucent colour is not merged twice in the corners.
  FillPixels({r.left, r.top, r.right, in.top}, pixel, mode);
  if (units.Height() > 1) FillPixels({r.left, in.bottom, r.right, r.bottom}, pixel, mode);
  FillPixels({r.left, in.top, in.left, in.bottom}, pixel, mode);
  if (units.Width() > 1) FillPixels({in.right, in.top, r.right, in.bottom}, pixel, mode);
}

void Bitmap32::Draw(const Bitmap32& src, Rect from, Point at, CombineMode mode) {
  from = Intersect(from, src.Bounds());
  const auto [picture, offset] = SourceFor(src);
  // With both scales at 1, units are pixels and no conversion is needed. Otherwise the
  // destination's edges are converted, and StretchPixels still copies one to one when the pixel
  // sizes agree.
  if (scale_ == 1.0 && picture->scale_ == 1.0)
    return DrawPixels(*picture, Moved(from, offset), at, mode);
  const Rect to = ToPixels({at.x, at.y, at.x + from.Width(), at.y + from.Height()});
  StretchPixels(*picture, picture->ToPixels(Moved(from, offset)), to, mode);
}

void Bitmap32::DrawPixels(const Bitmap32& src, Rect from, Point at, CombineMode mode) {
  from = Intersect(from, src.PixelBounds());
  Rect to{at.x, at.y, at.x + from.Width(), at.y + from.Height()};
  const Rect clipped = Intersect(to, clip_);
  if (clipped.Empty()) return;
  // Source minus destination: with `from` starting at 10 and `at` at 100, dx is -90 and
  // destination column 105 reads source column 15. Clipping the destination therefore clips the
  // source too.
  const int dx = from.left - to.left, dy = from.top - to.top;
  for (int y = clipped.top; y < clipped.bottom; ++y) {
    const Pixel* s = src.Row(y + dy) + dx;
    Pixel* d = Row(y);
    if (mode == CombineMode::Copy) {
      std::copy(s + clipped.left, s + clipped.right, d + clipped.left);
      continue;
    }
    for (int x = clipped.left; x < clipped.right; ++x) d[x] = Combine(mode, s[x], d[x]);
  }
}

void Bitmap32::Stretch(const Bitmap32& src, Rect from, const Rect& to, CombineMode mode) {
  from = Intersect(from, src.Bounds());
  const auto [picture, offset] = SourceFor(src);
  StretchPixels(*picture, picture->ToPixels(Moved(from, offset)), ToPixels(to), mode);
}

void Bitmap32::StretchPixels(const Bitmap32& src, Rect from, const Rect& to, CombineMode mode) {
  from = Intersect(from, src.PixelBounds());
  if (from.Empty() || to.Empty()) return;
  // Equal sizes need no filter, so the pixels are taken over exactly.
  if (from.Width() == to.Width() && from.Height() == to.Height())
    return DrawPixels(src, from, {to.left, to.top}, mode);
  const Rect clipped = Intersect(to, clip_);
  if (clipped.Empty()) return;
  if (from.Height() == to.Height() && ColumnsAlike(src, from)) {
    // Columns all alike stretched sideways (a row background's middle): each row is its
    // pixel repeated, which the filter below also gives, at a fraction of the cost.
    for (int y = clipped.top; y < clipped.bottom; ++y) {
      const Pixel p = src.At(from.left, from.top + (y - to.top));
      Pixel* row = Row(y);
      if (mode == CombineMode::Copy)
        std::fill(row + clipped.left, row + clipped.right, p);
      else
        for (int x = clipped.left; x < clipped.right; ++x) row[x] = Combine(mode, p, row[x]);
    }
    return;
  }
  // The weights are made for the whole destination, not the clipped part, so repainting a small
  // area gives the same pixels as drawing everything.
  const Taps hx = MakeTaps(from.left, from.Width(), to.Width());
  const Taps vy = MakeTaps(from.top, from.Height(), to.Height());
  // Horizontal pass over the source rows the clipped area needs, then vertical.
  const int firstRow = vy.index[vy.first[clipped.top - to.top]];
  // Tap indices rise with the destination row, so the first tap of the top visible row and the
  // last tap of the bottom one bound the source rows needed.
  const int lastRow =
      vy.index[vy.first[clipped.bottom - 1 - to.top] + vy.count[clipped.bottom - 1 - to.top] - 1];
  const int cols = clipped.Width();
  // Holds four floats per visible column for each needed source row. Keeping fractions here means
  // rounding happens once, after the vertical pass.
  std::vector<float> rows(static_cast<std::size_t>(lastRow - firstRow + 1) * cols * 4);
  for (int sy = firstRow; sy <= lastRow; ++sy) {
    const Pixel* s = src.Row(sy);
    float* out = &rows[static_cast<std::size_t>(sy - firstRow) * cols * 4];
    for (int x = 0; x < cols; ++x) {
      const int d = clipped.left - to.left + x;
      float acc[4] = {0, 0, 0, 0};
      for (int k = 0; k < hx.count[d]; ++k) {
        const Pixel p = s[hx.index[hx.first[d] + k]];
        const float w = hx.weight[hx.first[d] + k];
        // Averaging premultiplied channels keeps the hidden colour of transparent pixels from
        // bleeding into the edges.
        acc[0] += w * AlphaOf(p);
        acc[1] += w * RedOf(p);
        acc[2] += w * GreenOf(p);
        acc[3] += w * BlueOf(p);
      }
      std::copy(acc, acc + 4, out + x * 4);
    }
  }
  for (int y = clipped.top; y < clipped.bottom; ++y) {
    const int d = y - to.top;
    Pixel* row = Row(y);
    for (int x = 0; x < cols; ++x) {
      float acc[4] = {0, 0, 0, 0};
      for (int k = 0; k < vy.count[d]; ++k) {
        const float w = vy.weight[vy.first[d] + k];
        const float* p =
            &rows[(static_cast<std::size_t>(vy.index[vy.first[d] + k] - firstRow) * cols + x) * 4];
        for (int c = 0; c < 4; ++c) acc[c] += w * p[c];
      }
      auto byte = [](float v) {
        return static_cast<std::uint32_t>(std::clamp(v + 0.5f, 0.f, 255.f));
      };
      const std::uint32_t a = byte(acc[0]);
      // Colours are capped at the rounded alpha, so float error cannot leave a colour above it and
      // break the premultiplied form the combine step works with.
      const Pixel p = MakePixel(a, std::min(a, byte(acc[1])), std::min(a, byte(acc[2])),
                                std::min(a, byte(acc[3])));
      row[clipped.left + x] = Combine(mode, p, row[clipped.left + x]);
    }
  }
}

void Bitmap32::Tile(const Bitmap32& src, Rect from, const Rect& to, CombineMode mode) {
  from = Intersect(from, src.Bounds());
  if (from.Empty()) return;
  const auto [picture, offset] = SourceFor(src);
  const Rect part = picture->ToPixels(Moved(from, offset));
  if (picture->scale_ == scale_) return TilePixels(*picture, part, ToPixels(to), mode);
  // A tile of another scale is brought to this one first.
  Bitmap32 tile;
  // The resampled tile is a whole number of pixels wide and high, so each repeat looks the same.
  // It is made with Copy so that `mode` is applied once, in the final call.
  tile.SetScaledSize(from.Width(), from.Height(), scale_);
  tile.StretchPixels(*picture, part, tile.PixelBounds(), CombineMode::Copy);
  TilePixels(tile, tile.PixelBounds(), ToPixels(to), mode);
}

void Bitmap32::TilePixels(const Bitmap32& src, Rect from, const Rect& to, CombineMode mode) {
  from = Intersect(from, src.PixelBounds());
  if (from.Empty()) return;
  const Rect clipped = Intersect(to, clip_);
  for (int y = clipped.top; y < clipped.bottom; ++y) {
    // The pattern is counted from `to`, not from the clip, so partial repaints line up. With a
    // tile 4 high, `to.top` 10 and row 17, the source row is (17 - 10) % 4 = 3. The row is never
    // above `to.top`, so the remainder is not negative.
    const Pixel* s = src.Row(from.top + (y - to.top) % from.Height());
    Pixel* d = Row(y);
    for (int x = clipped.left; x < clipped.right; ++x)
      d[x] = Combine(mode, s[from.left + (x - to.left) % from.Width()], d[x]);
  }
}

void Bitmap32::DrawNineSlice(const Bitmap32& src, const NineSplit& s, const Rect& to,
                             CombineMode mode, bool tile) {
  // Without a stretchable centre there are no nine parts, so the whole picture is stretched.
  if (!s.Valid()) return Stretch(src, src.Bounds(), to, mode);
  const int w = src.Width(), h = src.Height();
  const int L = to.left, T = to.top, W = to.right, H = to.bottom;
  // The right and bottom margins are measured back from the far edges: a picture 30 wide with its
  // split ending at 20 has a margin of 10, so in a destination ending at 200 the right part starts
  // at 190.
  const int xr = W - (w - s.right), yb = H - (h - s.bottom);  // where the right/bottom parts go
  // In pixels: the source's cuts at its scale, the destination's at this one. Corners of a
  // picture of this scale are copied as they are.
  const auto [picture, offset] = SourceFor(src);
  const Bitmap32& p = *picture;
  const Rect sr = p.ToPixels(Moved(src.Bounds(), offset));  // the source's part
  const Rect sp = p.ToPixels(Moved({s.left, s.top, s.right, s.bottom}, offset));
  const Rect d = ToPixels({L, T, W, H});
  const Rect dc = ToPixels({L + s.left, T + s.top, xr, yb});
  auto corner = [&](Rect from, Rect dst) {
    if (dst.Empty() || from.Empty()) return;
    if (from.Width() == dst.Width() && from.Height() == dst.Height())
      return DrawPixels(p, from, {dst.left, dst.top}, mode);
    StretchPixels(p, from, dst, mode);
  };
  auto edge = [&](Rect from, Rect dst) {
    if (dst.Empty() || from.Empty()) return;
    // Repeating needs a source of this scale; any other is stretched even when `tile` is set.
    if (tile && p.scale_ == scale_)
      TilePixels(p, from, dst, mode);
    else
      StretchPixels(p, from, dst, mode);
  };
  // Corners keep their own size in pixels where the source has one of this scale.
  const bool same = p.scale_ == scale_;
  // Converted edges depend on position: at scale 1.5 a 5-unit margin is 7.5 pixels and covers 7 or
  // 8 depending on where it starts. Taking the source's own pixel margins keeps same-scale corners
  // an exact copy.
  const int cl = same ? sp.left - sr.left : dc.left - d.left;
  const int ct = same ? sp.top - sr.top : dc.top - d.top;
  const int cr = same ? sr.right - sp.right : d.right - dc.right;
  const int cb = same ? sr.bottom - sp.bottom : d.bottom - dc.bottom;
  // If the destination is narrower than both margins, x2 falls left of x1 and the parts between
  // them have no width.
  const int x1 = d.left + cl, y1 = d.top + ct, x2 = d.right - cr, y2 = d.bottom - cb;
  corner({sr.left, sr.top, sp.left, sp.top}, {d.left, d.top, x1, y1});
  edge({sp.left, sr.top, sp.right, sp.top}, {x1, d.top, x2, y1});
  corner({sp.right, sr.top, sr.right, sp.top}, {x2, d.top, d.right, y1});
  edge({sr.left, sp.top, sp.left, sp.bottom}, {d.left, y1, x1, y2});
  corner({sr.left, sp.bottom, sp.left, sr.bottom}, {d.left, y2, x1, d.bottom});
  edge({sp.left, sp.bottom, sp.right, sr.bottom}, {x1, y2, x2, d.bottom});
  corner({sp.right, sp.bottom, sr.right, sr.bottom}, {x2, y2, d.right, d.bottom});
  edge({sp.right, sp.top, sr.right, sp.bottom}, {x2, y1, d.right, y2});
  edge({sp.left, sp.top, sp.right, sp.bottom}, {x1, y1, x2, y2});
}

void Bitmap32::CopyFrom(const Bitmap32& src, const Rect& units) {
  // The copy has the source's scale and exactly the pixels `units` covers there.
  const Rect rect = src.ToPixels(units);
  // Only what lies inside the source's clip is copied; the rest of the requested area gets its
  // outer colour.
  const Rect inside = Intersect(rect, src.clip_);
  scale_ = src.scale_;
  unitsW_ = units.Width();
  unitsH_ = units.Height();
  if (width_ != rect.Width() || height_ != rect.Height())
    Allocate(rect.Width(), rect.Height(), kTransparent);
  else
    clip_ = PixelBounds();
  // A reused store still holds its old pixels. They need filling only when the copy below will not
  // overwrite all of them.
  if (inside != rect) std::fill(pixels_.begin(), pixels_.end(), src.OuterColor);
  // The writable Row drops this bitmap's origin, so the origin can only be set after this loop.
  // Offsets add up: a copy starting at (5, 5) of a part at (20, 10) is marked as starting at (25,
  // 15).
  for (int y = inside.top; y < inside.bottom; ++y)
    std::copy(src.Row(y) + inside.left, src.Row(y) + inside.right,
              Row(y - rect.top) + (inside.left - rect.left));
  // A part of a built-in picture is still that picture (for a sharper set elsewhere).
  if (src.origin_)
    origin_ = std::make_shared<const PictureOrigin>(PictureOrigin{
        src.origin_->name, Moved(units, {src.origin_->part.left, src.origin_->part.top})});
  else
    origin_.reset();
}

Bitmap32 Bitmap32::Copy(const Rect& rect) const {
  Bitmap32 out;
  out.CopyFrom(*this, rect);
  return out;
}

void SetAlphaRect(Bitmap32& bitmap, const Rect& rect, int alpha) {
  const std::uint32_t a = static_cast<std::uint32_t>(std::clamp(alpha, 0, 255)) << 24;
  const Rect r = Intersect(bitmap.ToPixels(rect), bitmap.PixelClip());
  for (int y = r.top; y < r.bottom; ++y) {
    Pixel* row = bitmap.Row(y);
    // The colours are not rescaled to the new alpha; FadeRect is the one that scales all four
    // channels.
    for (int x = r.left; x < r.right; ++x) row[x] = (row[x] & 0xFFFFFF) | a;
  }
}

void FadeRect(Bitmap32& bitmap, const Rect& rect, int alpha) {
  const auto f = static_cast<std::uint32_t>(std::clamp(alpha, 0, 255));
  const Rect r = Intersect(bitmap.ToPixels(rect), bitmap.PixelClip());
  for (int y = r.top; y < r.bottom; ++y) {
    Pixel* row = bitmap.Row(y);
    for (int x = r.left; x < r.right; ++x) {
      const Pixel p = row[x];
      // The division truncates where MulDiv255 rounds: with f at 128, an alpha of 199 gives 99 and
      // a colour of 199 gives 100.
      row[x] = MakePixel(AlphaOf(p) * f / 255, MulDiv255(RedOf(p), f), MulDiv255(GreenOf(p), f),
                         MulDiv255(BlueOf(p), f));
    }
  }
}

void RestoreBackground(Bitmap32& surface, const Bitmap32& back, const Rect& units) {
  const Rect rect = surface.ToPixels(units);
  const Rect r = Intersect(rect, surface.PixelClip());
  for (int y = r.top; y < r.bottom; ++y) {
    Pixel* row = surface.Row(y);
    // Offsets come from the uncut rectangle, so clipping does not shift the picture. Buffer pixels
    // map one to one, so both bitmaps need the same scale. Pixels are replaced, alpha included.
    for (int x = r.left; x < r.right; ++x) row[x] = back.Read(x - rect.left, y - rect.top);
  }
}

bool SavePng(const Bitmap32& bitmap, const std::string& path) {
  if (bitmap.Empty()) return false;
  std::vector<std::uint8_t> rgba;
  rgba.reserve(bitmap.Pixels().size() * 4);
  for (const Pixel p : bitmap.Pixels()) {
    const std::uint32_t a = AlphaOf(p);
    // Undoes the premultiplication with rounding: colour 64 at alpha 128 becomes (64 * 255 + 64) /
    // 128 = 128. Alpha 0 is handled apart to avoid dividing by zero, and the cap keeps a colour
    // above its alpha from wrapping in the byte.
    auto straight = [a](std::uint32_t c) {
      return static_cast<std::uint8_t>(
          a == 0 ? 0 : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
    };
    rgba.insert(rgba.end(), {straight(RedOf(p)), straight(GreenOf(p)), straight(BlueOf(p)),
                             static_cast<std::uint8_t>(a)});
  }
  // libpng expects the structure zeroed with the version set before use. The row stride of 0
  // passed below means tightly packed rows, which is how `rgba` was filled.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(bitmap.PixelWidth());
  image.height = static_cast<png_uint_32>(bitmap.PixelHeight());
  image.format = PNG_FORMAT_RGBA;
  // libpng's simplified writer opens the file itself (UTF-8 paths are fine on both systems
  // for the ASCII build folders this is used for).
  const bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

}  // namespace qlm::gfx
