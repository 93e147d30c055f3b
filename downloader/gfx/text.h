// Text on 32-bit bitmaps: fonts, measuring, and drawing with the alignment set the forms use.
// All drawing keeps the bitmap's alpha channel (DrawAlphaText): the system's text drawing
// knows nothing of alpha, so changed pixels take the new colour with their old alpha.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/bitmap32.h"
#include "platform/font_raster.h"

namespace qlm::gfx {

struct Font {
  std::string name = "Tahoma";
  int sizePt = 8;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  std::uint32_t color = 0x000000;  // 0xRRGGBB
  std::uint8_t charset = 1;        // DEFAULT_CHARSET
  // At 96 dots per inch (layout units), or at the DPI of a surface of another scale.
  platform::FontSpec Spec(int dpi = 96) const { return {name, sizePt, bold, italic, charset, dpi}; }
  friend bool operator==(const Font&, const Font&) = default;
};

enum class HAlign : std::uint8_t { Left, Center, Right };
enum class VAlign : std::uint8_t { Top, Center, Bottom };

struct TextFormat {
  HAlign align = HAlign::Left;
  VAlign valign = VAlign::Top;
  bool singleLine = false;   // line breaks do not break
  bool wordWrap = false;     // break lines at blanks to fit the width
  bool endEllipsis = false;  // a line that does not fit ends in "..."
  int underlineAt = -1;      // byte offset of one character to underline (an access key)
};

struct TextSize {
  int width = 0;
  int height = 0;
};

// Measures are in layout units (96 dots per inch).
int LineHeight(const Font& font);
// One line, as it stands.
TextSize MeasureText(const Font& font, std::string_view text);
// The same in the pixels of a surface of `scale` (as DrawAlphaText lays it out there).
TextSize MeasureTextPixels(const Font& font, std::string_view text, double scale);
// The lines `text` makes in `width` with `format` (word wrap, line breaks, ellipsis).
std::vector<std::string> LayoutLines(const Font& font, std::string_view text, int width,
                                     const TextFormat& format);
// The size the laid-out text takes.
TextSize MeasureTextBlock(const Font& font, std::string_view text, int width,
                          const TextFormat& format);

// Draws `text` in `rect` of `bitmap`. For an empty rect nothing happens. The pixels under the
// rect are copied (outer colour outside the clip), the text is drawn into the copy, every
// changed pixel keeps the alpha it had, and the copy goes back to the rect unblended. The
// lines are laid out in units (as LayoutLines gives them) and rasterised at the bitmap's
// scale (its pixels, not stretched units).
void DrawAlphaText(Bitmap32& bitmap, const Font& font, const Rect& rect, const TextFormat& format,
                   std::string_view text);

}  // namespace qlm::gfx
