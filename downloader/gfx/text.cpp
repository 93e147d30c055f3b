#include "gfx/text.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"

namespace qlm::gfx {
namespace {

constexpr std::u16string_view kEllipsis = u"...";

using platform::FontSpec;

int Width(const FontSpec& font, std::u16string_view text) {
  return platform::MeasureRun(font, text);
}

// The longest start of `line` that fits `width` with "..." after it.
std::u16string WithEllipsis(const FontSpec& font, std::u16string line, int width) {
  if (Width(font, line) <= width) return line;
  // Drops one UTF-16 unit at a time and measures again with the dots included. When not even the
  // first unit fits beside them, the result is "..." alone, whatever the width.
  while (!line.empty() && Width(font, std::u16string(line) + std::u16string(kEllipsis)) > width)
    line.pop_back();
  return line + std::u16string(kEllipsis);
}

// Greedy breaking at blanks; a word longer than the width breaks between characters.
void Wrap(const FontSpec& font, std::u16string_view paragraph, int width,
          std::vector<std::u16string>& out) {
  // Holds the line being filled; it goes to out only when the next word no longer fits.
  std::u16string line;
  std::size_t pos = 0;
  while (pos < paragraph.size()) {
    std::size_t end = paragraph.find(u' ', pos);
    if (end == std::u16string_view::npos) end = paragraph.size();
    std::u16string word(paragraph.substr(pos, end - pos));
    // Two blanks in a row give an empty word, so the candidate grows by one blank and the spacing
    // inside a line survives. Blanks at the start of a line vanish, because an empty line takes
    // the word without a separator.
    const std::u16string candidate = line.empty() ? word : line + u" " + word;
    if (Width(font, candidate) <= width) {
      line = candidate;
    } else {
      if (!line.empty()) out.push_back(line);
      line.clear();
      // Cuts the longest fitting piece off the word until the rest fits. n stops at 1, so each
      // pass removes something and the loop ends even when a single character is wider than the
      // width.
      while (!word.empty() && Width(font, word) > width) {
        std::size_t n = word.size();
        while (n > 1 && Width(font, std::u16string_view(word).substr(0, n)) > width) --n;
        out.push_back(word.substr(0, n));
        word.erase(0, n);
      }
      // The rest of a broken word opens the next line, and following words may still join it.
      line = word;
    }
    pos = end + 1;
  }
  // Pushed even when empty, so a blank paragraph keeps its height as one line.
  out.push_back(line);
}

std::vector<std::u16string> Lines(const FontSpec& font, std::string_view utf8, int width,
                                  const TextFormat& f) {
  std::u16string text = Utf8ToUtf16(utf8);
  std::vector<std::u16string> paragraphs;
  if (f.singleLine) {
    // Each of the two characters becomes its own blank, so a "\r\n" pair leaves two.
    std::replace(text.begin(), text.end(), u'\r', u' ');
    std::replace(text.begin(), text.end(), u'\n', u' ');
    paragraphs.push_back(text);
  } else {
    std::size_t pos = 0;
    for (;;) {
      const std::size_t end = text.find(u'\n', pos);
      // After the last break, npos as the count takes everything left. "a\nb" gives "a" and "b";
      // "a\n" gives "a" and an empty paragraph, and empty text gives one empty paragraph.
      std::u16string p = text.substr(pos, end == std::u16string::npos ? end : end - pos);
      if (!p.empty() && p.back() == u'\r') p.pop_back();
      paragraphs.push_back(p);
      if (end == std::u16string::npos) break;
      pos = end + 1;
    }
  }
  std::vector<std::u16string> lines;
  for (const std::u16string& p : paragraphs) {
    if (f.wordWrap && !f.singleLine && width > 0)
      Wrap(font, p, width, lines);
    else
      lines.push_back(p);
  }
  // Runs after wrapping, so it mainly shortens lines that were not wrapped.
  if (f.endEllipsis)
    for (std::u16string& l : lines) l = WithEllipsis(font, l, width);
  return lines;
}

// The font at a surface's scale.
FontSpec ScaledFont(const Font& font, double scale) {
  // A scale of 1.5 gives 144 dots per inch.
  return font.Spec(static_cast<int>(std::lround(96 * scale)));
}

}  // namespace

int LineHeight(const Font& font) {
  return platform::MeasureFont(font.Spec()).Height();
}

TextSize MeasureText(const Font& font, std::string_view text) {
  return {Width(font.Spec(), Utf8ToUtf16(text)), LineHeight(font)};
}

TextSize MeasureTextPixels(const Font& font, std::string_view text, double scale) {
  const FontSpec scaled = ScaledFont(font, scale);
  return {Width(scaled, Utf8ToUtf16(text)), platform::MeasureFont(scaled).Height()};
}

std::vector<std::string> LayoutLines(const Font& font, std::string_view text, int width,
                                     const TextFormat& format) {
  std::vector<std::string> out;
  for (const std::u16string& l : Lines(font.Spec(), text, width, format))
    out.push_back(Utf16ToUtf8(l));
  return out;
}

TextSize MeasureTextBlock(const Font& font, std::string_view text, int width,
                          const TextFormat& format) {
  TextSize size;
  const auto lines = Lines(font.Spec(), text, width, format);
  for (const std::u16string& l : lines) size.width = std::max(size.width, Width(font.Spec(), l));
  size.height = static_cast<int>(lines.size()) * LineHeight(font);
  return size;
}

void DrawAlphaText(Bitmap32& bitmap, const Font& font, const Rect& rect, const TextFormat& format,
                   std::string_view text) {
  if (rect.Empty()) return;
  Bitmap32 work = bitmap.Copy(rect);
  const Bitmap32 before = work;

  // The lines are broken and cut in units, as the layout measured them (the same lines at
  // every scale); they are drawn in the copy's pixels with the font at the bitmap's scale.
  const FontSpec scaled = ScaledFont(font, bitmap.Scale());
  const int boxW = work.PixelWidth(), boxH = work.PixelHeight();
  const platform::FontMetrics metrics = platform::MeasureFont(scaled);
  const int lineHeight = metrics.Height();
  const auto lines = Lines(font.Spec(), text, rect.Width(), format);
  const int blockHeight = static_cast<int>(lines.size()) * lineHeight;
  int top = 0;
  if (format.valign == VAlign::Center) top = (boxH - blockHeight) / 2;
  if (format.valign == VAlign::Bottom) top = boxH - blockHeight;
  const platform::PixelTarget target{work.Pixels().data(), boxW, boxH};
  const int thickness = std::max(1, scaled.sizePt * scaled.dpi / 960);
  const auto underline = [&](int from, int to, int baseline) {
    const Rect bar =
        Intersect({from, baseline + 1, to, baseline + 1 + thickness}, work.PixelBounds());
    for (int y = bar.top; y < bar.bottom; ++y)
      std::fill(work.Row(y) + bar.left, work.Row(y) + bar.right, Opaque(font.color));
  };
  // The access key's character, when the first line still holds it as it stands.
  std::size_t keyAt = std::u16string::npos;
  if (format.underlineAt >= 0 && static_cast<std::size_t>(format.underlineAt) < text.size() &&
      !lines.empty()) {
    // Up to and with the key, which is ASCII: its last unit is the key.
    const std::u16string upTo =
        Utf8ToUtf16(text.substr(0, static_cast<std::size_t>(format.underlineAt) + 1));
    if (!upTo.empty() && lines.front().compare(0, upTo.size(), upTo) == 0) keyAt = upTo.size() - 1;
  }
  for (const std::u16string& line : lines) {
    const int width = Width(scaled, line);
    int left = 0;
    if (format.align == HAlign::Center) left = (boxW - width) / 2;
    if (format.align == HAlign::Right) left = boxW - width;
    const int baseline = top + metrics.ascent;
    platform::DrawRun(target, work.PixelBounds(), scaled, left, baseline, line, font.color);
    if (font.underline) underline(left, left + width, baseline);
    if (keyAt != std::u16string::npos && &line == &lines.front())
      underline(left + Width(scaled, line.substr(0, keyAt)),
                left + Width(scaled, line.substr(0, keyAt + 1)), baseline);
    top += lineHeight;
  }
  // Changed pixels: the new colour, the old alpha.
  auto pixels = work.Pixels();
  const auto old = before.Pixels();
  for (std::size_t i = 0; i < pixels.size(); ++i)
    if (pixels[i] != old[i]) pixels[i] = (pixels[i] & 0xFFFFFF) | (old[i] & 0xFF000000u);
  bitmap.Draw(work, {rect.left, rect.top}, CombineMode::Copy);
}

}  // namespace qlm::gfx
