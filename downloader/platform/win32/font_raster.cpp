#include <windows.h>

#include "platform/font_raster.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "platform/win32/gdi.h"

namespace qlm::platform {
namespace {

// Fonts made once per description and kept for the process (a handful at most).
struct FontCache {
  std::mutex mutex;
  std::map<std::tuple<std::string, int, bool, bool, int, int>, HFONT> fonts;
  win32::MemoryDc dc;
  // The DIB text is drawn in, kept and grown: a new one per run maps fresh memory each time.
  std::unique_ptr<win32::DibSection> scratch;
  ~FontCache() {
    for (auto& [key, font] : fonts) DeleteObject(font);
  }
};

FontCache& Cache() {
  static FontCache cache;
  return cache;
}

std::wstring Wide(std::string_view s) {
  std::wstring w(s.size(), L'\0');
  w.resize(static_cast<std::size_t>(MultiByteToWideChar(
      CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), static_cast<int>(w.size()))));
  return w;
}

HFONT Font(FontCache& c, const FontSpec& f) {
  const auto key = std::make_tuple(f.name, f.sizePt, f.bold, f.italic, int{f.charset}, f.dpi);
  if (auto it = c.fonts.find(key); it != c.fonts.end()) return it->second;
  LOGFONTW lf{};
  lf.lfHeight = -MulDiv(f.sizePt, f.dpi, 72);
  lf.lfWeight = f.bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = f.italic ? TRUE : FALSE;
  lf.lfCharSet = f.charset;
  // Grey anti-aliasing: ClearType's colour fringes do not survive alpha blending.
  lf.lfQuality = ANTIALIASED_QUALITY;
  const std::wstring name = Wide(f.name).substr(0, LF_FACESIZE - 1);
  std::copy(name.begin(), name.end(), lf.lfFaceName);
  HFONT font = CreateFontIndirectW(&lf);
  c.fonts[key] = font;
  return font;
}

}  // namespace

FontMetrics MeasureFont(const FontSpec& font) {
  FontCache& c = Cache();
  std::lock_guard lock(c.mutex);
  HGDIOBJ old = SelectObject(c.dc.Get(), Font(c, font));
  TEXTMETRICW tm{};
  GetTextMetricsW(c.dc.Get(), &tm);
  SelectObject(c.dc.Get(), old);
  return {tm.tmAscent, tm.tmDescent};
}

int MeasureRun(const FontSpec& font, std::u16string_view text) {
  if (text.empty()) return 0;
  FontCache& c = Cache();
  std::lock_guard lock(c.mutex);
  HGDIOBJ old = SelectObject(c.dc.Get(), Font(c, font));
  SIZE size{};
  GetTextExtentPoint32W(c.dc.Get(), reinterpret_cast<const wchar_t*>(text.data()),
                        static_cast<int>(text.size()), &size);
  SelectObject(c.dc.Get(), old);
  return size.cx;
}

void DrawRun(PixelTarget target, const Rect& clip, const FontSpec& font, int x, int baseline,
             std::u16string_view text, std::uint32_t rgb) {
  const Rect area = Intersect(clip, {0, 0, target.width, target.height});
  if (area.Empty() || text.empty()) return;
  FontCache& c = Cache();
  std::lock_guard lock(c.mutex);
  // GDI draws into a DIB holding a copy of the pixels under the clip (in its top-left corner;
  // what GDI draws beyond is not copied back).
  if (!c.scratch || c.scratch->Width() < area.Width() || c.scratch->Height() < area.Height()) {
    const int w = std::max(area.Width(), c.scratch ? c.scratch->Width() : 0);
    const int h = std::max(area.Height(), c.scratch ? c.scratch->Height() : 0);
    c.scratch.reset();
    c.scratch = std::make_unique<win32::DibSection>(w, h);
  }
  win32::DibSection& dib = *c.scratch;
  if (!dib.Valid()) {
    c.scratch.reset();
    return;
  }
  const std::size_t stride = static_cast<std::size_t>(dib.Width());
  auto* bits = static_cast<std::uint32_t*>(dib.Bits());
  for (int y = 0; y < area.Height(); ++y)
    std::copy_n(target.pixels + static_cast<std::size_t>(area.top + y) * target.width + area.left,
                area.Width(), bits + static_cast<std::size_t>(y) * stride);
  HDC dc = dib.Dc();
  // Nothing is drawn outside the area, as with a DIB of the area's size.
  IntersectClipRect(dc, 0, 0, area.Width(), area.Height());
  HGDIOBJ old = SelectObject(dc, Font(c, font));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
  SetTextAlign(dc, TA_LEFT | TA_BASELINE | TA_NOUPDATECP);
  TextOutW(dc, x - area.left, baseline - area.top, reinterpret_cast<const wchar_t*>(text.data()),
           static_cast<int>(text.size()));
  GdiFlush();
  SelectObject(dc, old);
  SelectClipRgn(dc, nullptr);
  for (int y = 0; y < area.Height(); ++y)
    std::copy_n(bits + static_cast<std::size_t>(y) * stride, area.Width(),
                target.pixels + static_cast<std::size_t>(area.top + y) * target.width + area.left);
}

}  // namespace qlm::platform
