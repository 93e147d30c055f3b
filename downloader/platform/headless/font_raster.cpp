/*
 * Turns text into pixels with FreeType, both for measuring and for blending into a caller's 32-bit
 * picture. The public functions take the lock of one process-wide store, fetch a face for the
 * weight and pixel size, then fetch glyphs from a cache that is filled on first use. Measuring and
 * drawing add up the same cached advances in 26.6 fixed point, so layout and painted text agree.
 * If no face can be opened, a run measures zero and draws nothing.
 */
#include "platform/font_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

namespace qlm::platform {
namespace {

constexpr const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// A rendered glyph, kept: loading and rendering through FreeType is the expensive part.
struct Glyph {
  long advance = 0;  // 26.6 fixed point
  int left = 0, top = 0, width = 0, rows = 0;
  std::vector<unsigned char> coverage;
};

// One FreeType library and one face per (file, pixel size), shared by the process; FreeType
// objects are not thread-safe, so every use holds the lock.
struct Faces {
  std::mutex mutex;
  FT_Library library = nullptr;
  std::map<std::tuple<bool, int>, FT_Face> faces;
  std::map<std::tuple<bool, bool, int, char16_t>, Glyph> glyphs;
  Faces() { FT_Init_FreeType(&library); }
  ~Faces() {
    // Faces go first: closing the library frees any face it still owns, which would leave these
    // pointers dangling.
    for (auto& [key, face] : faces) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

Faces& Shared() {
  static Faces faces;
  return faces;
}

int PixelSize(const FontSpec& font) {
  // Points to pixels, rounded to nearest by adding half of 72: 11 pt at 96 dpi is (1056 + 36) / 72
  // = 15. The floor of 1 keeps a zero size away from FreeType.
  return std::max(1, (font.sizePt * font.dpi + 36) / 72);
}

// The caller holds the lock. Italic is not in the key because the slant is applied per glyph. A
// failed open is not cached, so the next call tries again.
FT_Face Face(Faces& f, const FontSpec& font) {
  const auto key = std::make_tuple(font.bold, PixelSize(font));
  if (auto it = f.faces.find(key); it != f.faces.end()) return it->second;
  FT_Face face = nullptr;
  if (!f.library || FT_New_Face(f.library, font.bold ? kBold : kRegular, 0, &face) != 0)
    return nullptr;
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(PixelSize(font)));
  f.faces[key] = face;
  return face;
}

// The result stays valid after later insertions, since map nodes do not move and glyphs are not
// evicted. Null means that FreeType could not load or render the character.
const Glyph* GlyphOf(Faces& f, FT_Face face, const FontSpec& font, char16_t c) {
  const auto key = std::make_tuple(font.bold, font.italic, PixelSize(font), c);
  if (auto it = f.glyphs.find(key); it != f.glyphs.end()) return &it->second;
  if (FT_Load_Char(face, c, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) return nullptr;
  // The slant works on the outline, so it has to come before rendering turns that into a bitmap.
  if (font.italic) FT_GlyphSlot_Oblique(face->glyph);
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return nullptr;
  const FT_GlyphSlot g = face->glyph;
  Glyph glyph;
  glyph.advance = g->advance.x;
  glyph.left = g->bitmap_left;
  glyph.top = g->bitmap_top;
  glyph.width = static_cast<int>(g->bitmap.width);
  glyph.rows = static_cast<int>(g->bitmap.rows);
  for (unsigned row = 0; row < g->bitmap.rows; ++row) {
    // Rows in FreeType's buffer are pitch bytes apart and may be padded; the copy is packed to
    // exactly width bytes per row, which DrawRun relies on.
    const unsigned char* line = g->bitmap.buffer + row * g->bitmap.pitch;
    glyph.coverage.insert(glyph.coverage.end(), line, line + g->bitmap.width);
  }
  return &f.glyphs.emplace(key, std::move(glyph)).first->second;
}

}  // namespace

FontMetrics MeasureFont(const FontSpec& font) {
  Faces& f = Shared();
  std::lock_guard lock(f.mutex);
  FT_Face face = Face(f, font);
  if (!face) return {PixelSize(font), PixelSize(font) / 4};
  // Both values round up to whole pixels so that no part of a line is cut off: 717 (11.2 px)
  // becomes 12. FreeType's descender is negative below the baseline, hence the sign change.
  return {static_cast<int>((face->size->metrics.ascender + 63) >> 6),
          static_cast<int>((-face->size->metrics.descender + 63) >> 6)};
}

int MeasureRun(const FontSpec& font, std::u16string_view text) {
  Faces& f = Shared();
  std::lock_guard lock(f.mutex);
  FT_Face face = Face(f, font);
  if (!face) return 0;
  long width = 0;
  for (char16_t c : text)
    if (const Glyph* g = GlyphOf(f, face, font, c)) width += g->advance;
  // Rounding once, after the sum, avoids an error per glyph: 1392 (21.75 px) gives 22.
  return static_cast<int>((width + 32) >> 6);
}

void DrawRun(PixelTarget target, const Rect& clip, const FontSpec& font, int x, int baseline,
             std::u16string_view text, std::uint32_t rgb) {
  Faces& f = Shared();
  std::lock_guard lock(f.mutex);
  FT_Face face = Face(f, font);
  if (!face) return;
  // Clipping to the target as well as to the caller's area keeps the pixel index below inside the
  // buffer.
  const Rect bounds = Intersect(clip, {0, 0, target.width, target.height});
  long penX = static_cast<long>(x) << 6;
  const std::uint32_t tr = (rgb >> 16) & 0xFF, tg = (rgb >> 8) & 0xFF, tb = rgb & 0xFF;
  for (char16_t c : text) {
    const Glyph* g = GlyphOf(f, face, font, c);
    // The pen stays put for a failed glyph, matching MeasureRun, which adds nothing for it.
    if (!g) continue;
    const int left = static_cast<int>((penX + 32) >> 6) + g->left;
    // The glyph's top is counted upwards from the baseline while y grows downwards.
    const int top = baseline - g->top;
    for (int row = 0; row < g->rows; ++row) {
      const int y = top + row;
      if (y < bounds.top || y >= bounds.bottom) continue;
      const unsigned char* coverage = g->coverage.data() + static_cast<std::size_t>(row) * g->width;
      for (int col = 0; col < g->width; ++col) {
        const int px = left + col;
        const std::uint32_t a = coverage[col];
        if (a == 0 || px < bounds.left || px >= bounds.right) continue;
        std::uint32_t& p = target.pixels[static_cast<std::size_t>(y) * target.width + px];
        auto mix = [a](std::uint32_t ink, std::uint32_t old) {
          // Weighted average rounded to nearest: coverage 255 yields the ink exactly, and 128 with
          // ink 255 over 0 yields 128.
          return (ink * a + old * (255 - a) + 127) / 255;
        };
        // The top byte of the pixel is kept as it was; the three colour bytes are blended.
        p = (p & 0xFF000000u) | mix(tr, (p >> 16) & 0xFF) << 16 | mix(tg, (p >> 8) & 0xFF) << 8 |
            mix(tb, p & 0xFF);
      }
    }
    penX += g->advance;
  }
}

}  // namespace qlm::platform
