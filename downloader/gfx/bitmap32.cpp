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
  const double scale = static_cast<double>(srcLength) / dstLength;
  for (int d = 0; d < dstLength; ++d) {
    t.first.push_back(static_cast<int>(t.index.size()));
    if (scale <= 1.0) {
      const double centre = (d + 0.5) * scale - 0.5;
      const int i0 = std::clamp(static_cast<int>(std::floor(centre)), 0, srcLength - 1);
      const int i1 = std::min(i0 + 1, srcLength - 1);
      const float f = static_cast<float>(std::clamp(centre - i0, 0.0, 1.0));
      t.index.push_back(srcStart + i0);
      t.weight.push_back(1.0f - f);
      t.index.push_back(srcStart + i1);
      t.weight.push_back(f);
    } else {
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
  for (int y = from.top; y < from.bottom; ++y) {
    const Pixel* row = src.Row(y);
    for (int x = from.left + 1; x < from.right; ++x)
      if (row[x] != row[from.left]) return false;
  }
  return true;
}

}  // namespace

Bitmap32::Bitmap32(int width, int height, Pixel fill) {
  SetSize(width, height, fill);
}

namespace {
std::atomic<std::uint64_t> g_largeAllocations{0};  // a statistic, never read by the program
constexpr std::size_t kLargePixels = 64 * 1024 / sizeof(Pixel);
}  // namespace

std::uint64_t Bitmap32::LargeAllocations() {
  return g_largeAllocations.load(std::memory_order_relaxed);
}

void Bitmap32::SetSize(int width, int height, Pixel fill) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  const std::size_t n = static_cast<std::size_t>(width_) * height_;
  if (n >= kLargePixels && n > pixels_.capacity())
    g_largeAllocations.fetch_add(1, std::memory_order_relaxed);
  pixels_.assign(n, fill);
  clip_ = Bounds();
}

Pixel Bitmap32::Read(int x, int y) const {
  return clip_.Contains({x, y}) ? At(x, y) : OuterColor;
}

void Bitmap32::SetClip(const Rect& clip) {
  clip_ = Intersect(clip, Bounds());
}

void Bitmap32::Clear(Pixel fill) {
  std::fill(pixels_.begin(), pixels_.end(), fill);
}

namespace {

// A constant premultiplied colour over a row, Porter-Duff: the four channels of each pixel
// scaled by (255 - alpha) two at a time in 16-bit lanes (x * a / 255 rounded exactly as
// MulDiv255), written so that the compiler vectorises the loop.
void OverRow(Pixel* row, int count, Pixel src) {
  const std::uint32_t inv = 255 - AlphaOf(src);
  for (int x = 0; x < count; ++x) {
    const std::uint32_t d = row[x];
    std::uint32_t rb = (d & 0x00FF00FFu) * inv + 0x00800080u;
    std::uint32_t ag = ((d >> 8) & 0x00FF00FFu) * inv + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    ag = ((ag + ((ag >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    row[x] = src + (rb | (ag << 8));
  }
}

}  // namespace

void Bitmap32::FillRect(const Rect& rect, Pixel pixel, CombineMode mode) {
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

void Bitmap32::FrameRect(const Rect& r, Pixel pixel, CombineMode mode) {
  if (r.Empty()) return;
  FillRect({r.left, r.top, r.right, r.top + 1}, pixel, mode);
  if (r.Height() > 1) FillRect({r.left, r.bottom - 1, r.right, r.bottom}, pixel, mode);
  FillRect({r.left, r.top + 1, r.left + 1, r.bottom - 1}, pixel, mode);
  if (r.Width() > 1) FillRect({r.right - 1, r.top + 1, r.right, r.bottom - 1}, pixel, mode);
}

void Bitmap32::Draw(const Bitmap32& src, Rect from, Point at, CombineMode mode) {
  from = Intersect(from, src.Bounds());
  Rect to{at.x, at.y, at.x + from.Width(), at.y + from.Height()};
  const Rect clipped = Intersect(to, clip_);
  if (clipped.Empty()) return;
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
  if (from.Empty() || to.Empty()) return;
  if (from.Width() == to.Width() && from.Height() == to.Height())
    return Draw(src, from, {to.left, to.top}, mode);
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
  const Taps hx = MakeTaps(from.left, from.Width(), to.Width());
  const Taps vy = MakeTaps(from.top, from.Height(), to.Height());
  // Horizontal pass over the source rows the clipped area needs, then vertical.
  const int firstRow = vy.index[vy.first[clipped.top - to.top]];
  const int lastRow =
      vy.index[vy.first[clipped.bottom - 1 - to.top] + vy.count[clipped.bottom - 1 - to.top] - 1];
  const int cols = clipped.Width();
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
      const Pixel p = MakePixel(a, std::min(a, byte(acc[1])), std::min(a, byte(acc[2])),
                                std::min(a, byte(acc[3])));
      row[clipped.left + x] = Combine(mode, p, row[clipped.left + x]);
    }
  }
}

void Bitmap32::Tile(const Bitmap32& src, Rect from, const Rect& to, CombineMode mode) {
  from = Intersect(from, src.Bounds());
  if (from.Empty()) return;
  const Rect clipped = Intersect(to, clip_);
  for (int y = clipped.top; y < clipped.bottom; ++y) {
    const Pixel* s = src.Row(from.top + (y - to.top) % from.Height());
    Pixel* d = Row(y);
    for (int x = clipped.left; x < clipped.right; ++x)
      d[x] = Combine(mode, s[from.left + (x - to.left) % from.Width()], d[x]);
  }
}

void Bitmap32::DrawNineSlice(const Bitmap32& src, const NineSplit& s, const Rect& to,
                             CombineMode mode, bool tile) {
  if (!s.Valid()) return Stretch(src, src.Bounds(), to, mode);
  const int w = src.Width(), h = src.Height();
  const int L = to.left, T = to.top, W = to.right, H = to.bottom;
  const int xr = W - (w - s.right), yb = H - (h - s.bottom);  // where the right/bottom parts go
  auto edge = [&](Rect from, Rect dst) {
    if (dst.Empty() || from.Empty()) return;
    if (tile)
      Tile(src, from, dst, mode);
    else
      Stretch(src, from, dst, mode);
  };
  Draw(src, {0, 0, s.left, s.top}, {L, T}, mode);
  edge({s.left, 0, s.right, s.top}, {L + s.left, T, xr, T + s.top});
  Draw(src, {s.right, 0, w, s.top}, {xr, T}, mode);
  edge({0, s.top, s.left, s.bottom}, {L, T + s.top, L + s.left, yb});
  Draw(src, {0, s.bottom, s.left, h}, {L, yb}, mode);
  edge({s.left, s.bottom, s.right, h}, {L + s.left, yb, xr, H});
  Draw(src, {s.right, s.bottom, w, h}, {xr, yb}, mode);
  edge({s.right, s.top, w, s.bottom}, {xr, T + s.top, W, yb});
  edge({s.left, s.top, s.right, s.bottom}, {L + s.left, T + s.top, xr, yb});
}

void Bitmap32::CopyFrom(const Bitmap32& src, const Rect& rect) {
  const Rect inside = Intersect(rect, src.clip_);
  if (width_ != rect.Width() || height_ != rect.Height())
    SetSize(rect.Width(), rect.Height());
  else
    clip_ = Bounds();
  if (inside != rect) std::fill(pixels_.begin(), pixels_.end(), src.OuterColor);
  for (int y = inside.top; y < inside.bottom; ++y)
    std::copy(src.Row(y) + inside.left, src.Row(y) + inside.right,
              Row(y - rect.top) + (inside.left - rect.left));
}

Bitmap32 Bitmap32::Copy(const Rect& rect) const {
  const Rect inside = Intersect(rect, clip_);
  Bitmap32 out(rect.Width(), rect.Height(), inside == rect ? kTransparent : OuterColor);
  for (int y = inside.top; y < inside.bottom; ++y)
    std::copy(Row(y) + inside.left, Row(y) + inside.right,
              out.Row(y - rect.top) + (inside.left - rect.left));
  return out;
}

void SetAlphaRect(Bitmap32& bitmap, const Rect& rect, int alpha) {
  const std::uint32_t a = static_cast<std::uint32_t>(std::clamp(alpha, 0, 255)) << 24;
  const Rect r = Intersect(rect, bitmap.Clip());
  for (int y = r.top; y < r.bottom; ++y) {
    Pixel* row = bitmap.Row(y);
    for (int x = r.left; x < r.right; ++x) row[x] = (row[x] & 0xFFFFFF) | a;
  }
}

void FadeRect(Bitmap32& bitmap, const Rect& rect, int alpha) {
  const auto f = static_cast<std::uint32_t>(std::clamp(alpha, 0, 255));
  const Rect r = Intersect(rect, bitmap.Clip());
  for (int y = r.top; y < r.bottom; ++y) {
    Pixel* row = bitmap.Row(y);
    for (int x = r.left; x < r.right; ++x) {
      const Pixel p = row[x];
      row[x] = MakePixel(AlphaOf(p) * f / 255, MulDiv255(RedOf(p), f), MulDiv255(GreenOf(p), f),
                         MulDiv255(BlueOf(p), f));
    }
  }
}

void RestoreBackground(Bitmap32& surface, const Bitmap32& back, const Rect& rect) {
  const Rect r = Intersect(rect, surface.Clip());
  for (int y = r.top; y < r.bottom; ++y) {
    Pixel* row = surface.Row(y);
    for (int x = r.left; x < r.right; ++x) row[x] = back.Read(x - rect.left, y - rect.top);
  }
}

bool SavePng(const Bitmap32& bitmap, const std::string& path) {
  if (bitmap.Empty()) return false;
  std::vector<std::uint8_t> rgba;
  rgba.reserve(bitmap.Pixels().size() * 4);
  for (const Pixel p : bitmap.Pixels()) {
    const std::uint32_t a = AlphaOf(p);
    auto straight = [a](std::uint32_t c) {
      return static_cast<std::uint8_t>(
          a == 0 ? 0 : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
    };
    rgba.insert(rgba.end(), {straight(RedOf(p)), straight(GreenOf(p)), straight(BlueOf(p)),
                             static_cast<std::uint8_t>(a)});
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(bitmap.Width());
  image.height = static_cast<png_uint_32>(bitmap.Height());
  image.format = PNG_FORMAT_RGBA;
  // libpng's simplified writer opens the file itself (UTF-8 paths are fine on both systems
  // for the ASCII build folders this is used for).
  const bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

}  // namespace qlm::gfx
