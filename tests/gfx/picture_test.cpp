// PNG and JPEG decoding of files the test makes itself: the colour types libpng offers, real
// JPEGs, and broken ones (cut short, something else, absurd sizes).
#include "gfx/picture.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <functional>
#include <vector>

#include "base/files.h"
#include "jpeg_writer.h"

// libjpeg's header needs FILE and size_t first.
#include <cstdio>

#include <jpeglib.h>
#include "support/temp_dir.h"

namespace qlm::gfx {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A PNG through libpng's simplified writer.
Bytes SimplePng(png_uint_32 format, int w, int h, const void* pixels,
                const void* colormap = nullptr, int colors = 0) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = format;
  image.colormap_entries = static_cast<png_uint_32>(colors);
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, colormap);
  Bytes out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, colormap));
  out.resize(size);
  return out;
}

void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// An interlaced 8-bit RGB PNG through libpng's full writer.
Bytes InterlacedPng(int w, int h, const std::function<std::uint32_t(int, int)>& rgb) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, AppendToVector, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<Bytes> rows(static_cast<std::size_t>(h), Bytes(static_cast<std::size_t>(w) * 3));
  std::vector<png_bytep> pointers;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = rgb(x, y);
      rows[y][x * 3] = static_cast<std::uint8_t>(c >> 16);
      rows[y][x * 3 + 1] = static_cast<std::uint8_t>(c >> 8);
      rows[y][x * 3 + 2] = static_cast<std::uint8_t>(c);
    }
    pointers.push_back(rows[y].data());
  }
  png_set_rows(png, info, pointers.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A progressive JPEG (libjpeg's standard scan script, ten scans) of a grey gradient.
Bytes ProgressiveJpeg(int w, int h) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  Bytes row(static_cast<std::size_t>(w) * 3);
  while (c.next_scanline < c.image_height) {
    for (int x = 0; x < w; ++x)
      row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = static_cast<std::uint8_t>(x + c.next_scanline);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  Bytes out(mem, mem + size);
  jpeg_destroy_compress(&c);
  std::free(mem);
  return out;
}

Bytes ToBytes(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

TEST(Pictures, PngColourTypes) {
  // Grey without alpha: opaque.
  const std::uint8_t grey[4] = {0, 85, 170, 255};
  auto g = DecodePng(SimplePng(PNG_FORMAT_GRAY, 2, 2, grey));
  ASSERT_TRUE(g);
  EXPECT_EQ(g->At(1, 0), Opaque(0x555555));
  // RGBA with half alpha: premultiplied.
  const std::uint8_t rgba[4] = {255, 0, 0, 128};
  auto a = DecodePng(SimplePng(PNG_FORMAT_RGBA, 1, 1, rgba));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->At(0, 0), MakePixel(128, 128, 0, 0));
  // A palette with a transparent entry (PLTE + tRNS).
  const std::uint8_t colormap[8] = {0, 0, 255, 255, 0, 0, 0, 0};  // blue, clear
  const std::uint8_t indices[2] = {0, 1};
  auto p =
      DecodePng(SimplePng(PNG_FORMAT_RGBA | PNG_FORMAT_FLAG_COLORMAP, 2, 1, indices, colormap, 2));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->At(0, 0), Opaque(0x0000FF));
  EXPECT_EQ(p->At(1, 0), 0u);
  // 16 bits per channel.
  const std::uint16_t deep[3] = {65535, 32768, 0};
  auto d = DecodePng(SimplePng(PNG_FORMAT_LINEAR_RGB, 1, 1, deep));
  ASSERT_TRUE(d);
  EXPECT_EQ(AlphaOf(d->At(0, 0)), 255u);
  EXPECT_EQ(RedOf(d->At(0, 0)), 255u);
  EXPECT_EQ(BlueOf(d->At(0, 0)), 0u);
  // Interlaced.
  auto colour = [](int x, int y) { return static_cast<std::uint32_t>(x * 20) << 16 | y * 20; };
  auto i = DecodePicture(InterlacedPng(9, 7, colour));
  ASSERT_TRUE(i);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) ASSERT_EQ(i->At(x, y), Opaque(colour(x, y))) << x << "," << y;
}

TEST(Pictures, JpegThumbnails) {
  const Bytes jpeg = ToBytes(videoservice::GradientJpeg(120, 90, 7));
  auto j = DecodePicture(jpeg);
  ASSERT_TRUE(j);
  EXPECT_EQ(j->Width(), 120);
  EXPECT_EQ(j->Height(), 90);
  for (Pixel p : j->Pixels()) ASSERT_EQ(AlphaOf(p), 255u);
  // From a file whose name says nothing.
  test::TempDir dir;
  ASSERT_TRUE(WriteFileAtomic(dir.File("thumb.bin"), std::string(jpeg.begin(), jpeg.end())));
  EXPECT_TRUE(LoadPicture(dir.File("thumb.bin")));
  EXPECT_FALSE(LoadPicture(dir.File("missing.png")));
}

TEST(Pictures, BrokenFilesGiveNoPicture) {
  const Bytes png = InterlacedPng(40, 40, [](int x, int y) { return x * y * 1000u; });
  const Bytes jpeg = ToBytes(videoservice::GradientJpeg(160, 120, 3));
  std::vector<std::pair<std::string, Bytes>> cases = {
      {"png cut short", Bytes(png.begin(), png.begin() + png.size() / 2)},
      {"jpeg cut short", Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2)},
      {"png signature only", Bytes(png.begin(), png.begin() + 8)},
      {"html", ToBytes("<html><body>404 Not Found</body></html>")},
      {"html named jpeg", ToBytes("\xFF\xD8\xFF<html>")},
      {"empty", {}},
  };
  // A PNG header that declares 100000 x 100000 pixels (with a right CRC).
  Bytes huge = SimplePng(PNG_FORMAT_GRAY, 1, 1, "\x7F");
  const std::uint8_t side[4] = {0x00, 0x01, 0x86, 0xA0};
  std::copy(side, side + 4, huge.begin() + 16);
  std::copy(side, side + 4, huge.begin() + 20);
  const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, huge.data() + 12, 17));
  for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  cases.push_back({"png of 10^10 pixels", huge});
  // A JPEG whose frame header declares 60000 x 60000.
  Bytes bigJpeg = jpeg;
  for (std::size_t i = 0; i + 8 < bigJpeg.size(); ++i)
    if (bigJpeg[i] == 0xFF && bigJpeg[i + 1] == 0xC0) {
      bigJpeg[i + 5] = bigJpeg[i + 7] = 0xEA;
      bigJpeg[i + 6] = bigJpeg[i + 8] = 0x60;
      break;
    }
  cases.push_back({"jpeg of 60000 x 60000", bigJpeg});
  for (const auto& [name, bytes] : cases) EXPECT_FALSE(DecodePicture(bytes)) << name;
}

TEST(Pictures, TinyFilesDeclaringHugePicturesAndEndlessScansAreRefused) {
  // Within the pixel cap, but far more pixels than the file's bytes can describe: refused
  // before a pixel is allocated.
  Bytes png = SimplePng(PNG_FORMAT_GRAY, 1, 1, "\x7F");
  const std::uint8_t side[4] = {0x00, 0x00, 0x10, 0x00};  // 4096 x 4096
  std::copy(side, side + 4, png.begin() + 16);
  std::copy(side, side + 4, png.begin() + 20);
  const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17));
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  EXPECT_LT(png.size(), 100u);
  EXPECT_FALSE(DecodePicture(png));
  Bytes jpeg = ToBytes(videoservice::GradientJpeg(120, 90, 3));
  for (std::size_t i = 0; i + 8 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // 4000 x 4000
      jpeg[i + 5] = jpeg[i + 7] = 0x0F;
      jpeg[i + 6] = jpeg[i + 8] = 0xA0;
      break;
    }
  EXPECT_FALSE(DecodePicture(jpeg));
  // A large flat picture still decodes: it is big because it is simple, not because it lies.
  std::vector<std::uint8_t> flat(1000 * 1000, 0x40);
  EXPECT_TRUE(DecodePicture(SimplePng(PNG_FORMAT_GRAY, 1000, 1000, flat.data())));

  // The last scan of a progressive JPEG repeated: 101 scans and more are refused, a real
  // progressive file decodes.
  const Bytes progressive = ProgressiveJpeg(64, 48);
  ASSERT_TRUE(DecodePicture(progressive));
  std::size_t lastScan = 0;
  for (std::size_t i = 0; i + 1 < progressive.size(); ++i)
    if (progressive[i] == 0xFF && progressive[i + 1] == 0xDA) lastScan = i;
  ASSERT_GT(lastScan, 0u);
  const Bytes scan(progressive.begin() + static_cast<std::ptrdiff_t>(lastScan),
                   progressive.end() - 2);  // up to the end-of-image marker
  auto repeated = [&](int extra) {
    Bytes b(progressive.begin(), progressive.end() - 2);
    for (int i = 0; i < extra; ++i) b.insert(b.end(), scan.begin(), scan.end());
    b.push_back(0xFF);
    b.push_back(0xD9);
    return b;
  };
  EXPECT_TRUE(DecodePicture(repeated(50)));
  EXPECT_FALSE(DecodePicture(repeated(150)));
}

TEST(Pictures, TextChunksClaimingGigabytesAreRefusedBeforeLibpngReadsThem) {
  // libpng allocates and clears a text chunk's claimed length before it finds the data
  // missing (and only warns): a 53-byte thumbnail cost seconds and two gigabytes.
  const Bytes png = SimplePng(PNG_FORMAT_GRAY, 1, 1, "\x7F");
  ASSERT_TRUE(DecodePicture(png));
  for (const char* type : {"zTXt", "tEXt", "iTXt"}) {
    Bytes hostile(png.begin(), png.begin() + 33);  // signature and IHDR
    const std::uint8_t claim[4] = {0x7F, 0xFF, 0xFF, 0xFF};
    hostile.insert(hostile.end(), claim, claim + 4);
    hostile.insert(hostile.end(), type, type + 4);
    for (char c : std::string("Comment\0\0xx", 11)) hostile.push_back(static_cast<std::uint8_t>(c));
    EXPECT_LE(hostile.size(), 60u);
    EXPECT_FALSE(DecodePicture(hostile)) << type;
  }
  // A chunk that claims a little more than is left is refused the same way; an honest text
  // chunk is read.
  Bytes shortText(png.begin(), png.begin() + 33);
  const std::uint8_t text[] = {0, 0, 0, 5, 't', 'E', 'X', 't', 'a', 0, 'b', 'c', 'd'};
  shortText.insert(shortText.end(), text, text + sizeof text);
  const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, shortText.data() + 37, 9));
  for (int i = 0; i < 4; ++i) shortText.push_back(static_cast<std::uint8_t>(crc >> (24 - 8 * i)));
  Bytes honest = shortText;
  honest.insert(honest.end(), png.begin() + 33, png.end());
  EXPECT_TRUE(DecodePicture(honest));
  shortText[36] = 200;  // the same chunk claiming 200 bytes, then the file ends
  shortText.insert(shortText.end(), png.begin() + 33, png.end());
  EXPECT_FALSE(DecodePicture(shortText));
}

TEST(Pictures, AThumbnailLargerThan2048SquareIsRefusedUnread) {
  // A real progressive picture of 2100 x 2100: a picture file may hold it, a thumbnail may not.
  test::TempDir dir;
  const Bytes big = ProgressiveJpeg(2100, 2100);
  const std::string path = dir.File("big.jpg");
  ASSERT_TRUE(WriteFileAtomic(path, std::string(big.begin(), big.end())));
  EXPECT_TRUE(LoadPicture(path));
  EXPECT_FALSE(LoadThumbnail(path));
  // The 4096 x 4096 progressive picture of the fault report: refused at its header.
  const Bytes huge = ProgressiveJpeg(4096, 4096);
  ASSERT_TRUE(WriteFileAtomic(path, std::string(huge.begin(), huge.end())));
  EXPECT_FALSE(LoadThumbnail(path));
  const Bytes small = ProgressiveJpeg(145, 80);
  ASSERT_TRUE(WriteFileAtomic(path, std::string(small.begin(), small.end())));
  EXPECT_TRUE(LoadThumbnail(path));
}

}  // namespace
}  // namespace qlm::gfx
