// The system's text drawing, one run of text at a time: font metrics, advance widths and
// glyphs drawn onto 32-bit pixels. Layout (wrapping, ellipsis, alignment) is done above this.
// Win32 draws with GDI; the headless backend with FreeType and a DejaVu font.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/geometry.h"

namespace qlm::platform {

struct FontSpec {
  std::string name = "Tahoma";
  int sizePt = 8;
  bool bold = false;
  bool italic = false;
  std::uint8_t charset = 1;  // DEFAULT_CHARSET
  int dpi = 96;              // the pixels of an inch where it is drawn (a point is 1/72 inch)
  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

struct FontMetrics {
  int ascent = 0;   // pixels above the baseline
  int descent = 0;  // pixels below it
  int Height() const { return ascent + descent; }
};

FontMetrics MeasureFont(const FontSpec& font);
// The advance width of the text in pixels.
int MeasureRun(const FontSpec& font, std::u16string_view text);

// Writable pixels (0xAARRGGBB).
struct PixelTarget {
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};
// Draws the run in `rgb` (0xRRGGBB) with its baseline origin at (x, baseline), clipped to
// `clip`. The colour of touched pixels changes (anti-aliased); their alpha bytes are left
// undefined, for the caller to settle.
void DrawRun(PixelTarget target, const Rect& clip, const FontSpec& font, int x, int baseline,
             std::u16string_view text, std::uint32_t rgb);

}  // namespace qlm::platform
