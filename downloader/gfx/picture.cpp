#include "gfx/picture.h"

#include <png.h>

#include "base/files.h"

// libjpeg's headers need FILE and size_t first.
#include <cstdio>
#include <csetjmp>
#include <memory>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace qlm::gfx {
namespace {

constexpr std::uint32_t kMaxSide = 16384;
// A progressive JPEG's cost grows with its scans (each one passes over the whole picture);
// real pictures have about ten.
constexpr int kMaxJpegScans = 100;
// The most pixels one byte of a file can stand for: deflate packs at most 1032 bytes into
// one, of 1-bit pixels; a Huffman-coded JPEG spends at least one bit on each 8 x 8 block.
// A picture that declares more is refused before anything is allocated for it.
constexpr std::uint64_t kPngPixelsPerByte = 8 * 1032;
constexpr std::uint64_t kJpegPixelsPerByte = 64 * 8;

bool DataCanHold(std::uint64_t width, std::uint64_t height, std::size_t bytes,
                 std::uint64_t pixelsPerByte) {
  return width * height <= static_cast<std::uint64_t>(bytes) * pixelsPerByte;
}

bool SizeAllowed(std::uint64_t width, std::uint64_t height, std::int64_t maxPixels) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
         width * height <= static_cast<std::uint64_t>(maxPixels);
}

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

// Every chunk's declared length fits in the bytes that follow it. libpng's simplified reader
// allocates (and clears) a text chunk's claimed length before it finds the data missing, and
// only warns: a 53-byte file could cost gigabytes and seconds.
bool PngChunksFit(std::span<const std::uint8_t> bytes) {
  std::size_t at = 8;
  while (at + 12 <= bytes.size()) {
    const std::uint32_t length = BigEndian32(bytes.data() + at);
    if (length > 0x7FFFFFFFu || length > bytes.size() - at - 12) return false;
    const bool end = std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                                bytes.begin() + static_cast<std::ptrdiff_t>(at) + 8, "IEND");
    at += 12 + std::size_t{length};
    if (end) return true;
  }
  return false;  // no end chunk: a truncated file
}

// libpng's simplified reader owns its own structures; this frees them on every path.
struct PngReader {
  png_image image{};
  PngReader() { image.version = PNG_IMAGE_VERSION; }
  ~PngReader() { png_image_free(&image); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
};

// libjpeg reports fatal errors through error_exit, which by default ends the process: ours
// jumps back instead. A premature end of data, only a warning to libjpeg, is an error here.
struct JpegError {
  jpeg_error_mgr mgr{};
  std::jmp_buf jump{};
};

[[noreturn]] void JpegFail(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

void JpegMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) JpegFail(cinfo);
}

void JpegSilence(j_common_ptr) {}

void JpegProgress(j_common_ptr cinfo) {
  const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (cinfo->is_decompressor && d->input_scan_number > kMaxJpegScans) JpegFail(cinfo);
}

// Everything the decoder touches lives on the heap: a longjmp leaves it intact.
struct JpegJob {
  jpeg_decompress_struct cinfo{};
  JpegError error;
  jpeg_progress_mgr progress{};
  bool created = false;
  Bitmap32 out;
  std::vector<std::uint8_t> row;
  ~JpegJob() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

}  // namespace

PictureFormat SniffPictureFormat(std::span<const std::uint8_t> b) {
  static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (b.size() >= 8 && std::equal(kPng, kPng + 8, b.begin())) return PictureFormat::Png;
  if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return PictureFormat::Jpeg;
  return PictureFormat::Unknown;
}

std::optional<Bitmap32> DecodePng(std::span<const std::uint8_t> bytes, std::int64_t maxPixels) {
  if (SniffPictureFormat(bytes) != PictureFormat::Png || !PngChunksFit(bytes)) return std::nullopt;
  PngReader reader;
  if (!png_image_begin_read_from_memory(&reader.image, bytes.data(), bytes.size()) ||
      !SizeAllowed(reader.image.width, reader.image.height, maxPixels) ||
      !DataCanHold(reader.image.width, reader.image.height, bytes.size(), kPngPixelsPerByte))
    return std::nullopt;
  reader.image.format = PNG_FORMAT_BGRA;  // the bytes of a little-endian 0xAARRGGBB word
  Bitmap32 out(static_cast<int>(reader.image.width), static_cast<int>(reader.image.height));
  if (!png_image_finish_read(&reader.image, nullptr, out.Pixels().data(), 0, nullptr))
    return std::nullopt;
  for (Pixel& p : out.Pixels()) p = Premultiply(p);
  return out;
}

std::optional<Bitmap32> DecodeJpeg(std::span<const std::uint8_t> bytes, std::int64_t maxPixels) {
  if (SniffPictureFormat(bytes) != PictureFormat::Jpeg) return std::nullopt;
  auto job = std::make_unique<JpegJob>();
  job->cinfo.err = jpeg_std_error(&job->error.mgr);
  job->error.mgr.error_exit = JpegFail;
  job->error.mgr.emit_message = JpegMessage;
  job->error.mgr.output_message = JpegSilence;
  if (setjmp(job->error.jump)) return std::nullopt;
  jpeg_create_decompress(&job->cinfo);
  job->created = true;
  job->progress.progress_monitor = JpegProgress;
  job->cinfo.progress = &job->progress;
  jpeg_mem_src(&job->cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&job->cinfo, TRUE) != JPEG_HEADER_OK) return std::nullopt;
  if (!SizeAllowed(job->cinfo.image_width, job->cinfo.image_height, maxPixels)) return std::nullopt;
  // (Arithmetic coding can spend less than a bit on a block; the scan limit still holds.)
  if (!job->cinfo.arith_code && !DataCanHold(job->cinfo.image_width, job->cinfo.image_height,
                                             bytes.size(), kJpegPixelsPerByte))
    return std::nullopt;
  job->cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&job->cinfo);
  const int width = static_cast<int>(job->cinfo.output_width);
  job->out.SetSize(width, static_cast<int>(job->cinfo.output_height));
  job->row.resize(static_cast<std::size_t>(width) * 3);
  while (job->cinfo.output_scanline < job->cinfo.output_height) {
    JSAMPROW rows[1] = {job->row.data()};
    const int y = static_cast<int>(job->cinfo.output_scanline);
    if (jpeg_read_scanlines(&job->cinfo, rows, 1) != 1) return std::nullopt;
    Pixel* out = job->out.Row(y);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = job->row.data() + x * 3;
      out[x] = MakePixel(255, p[0], p[1], p[2]);
    }
  }
  jpeg_finish_decompress(&job->cinfo);
  return std::move(job->out);
}

std::optional<Bitmap32> DecodePicture(std::span<const std::uint8_t> bytes, std::int64_t maxPixels) {
  switch (SniffPictureFormat(bytes)) {
    case PictureFormat::Png:
      return DecodePng(bytes, maxPixels);
    case PictureFormat::Jpeg:
      return DecodeJpeg(bytes, maxPixels);
    case PictureFormat::Unknown:
      break;
  }
  return std::nullopt;
}

std::optional<Bitmap32> LoadPicture(std::string_view path, std::int64_t maxPixels) {
  const auto bytes = ReadFileBytes(path, 64 << 20);
  if (!bytes) return std::nullopt;
  return DecodePicture({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()},
                       maxPixels);
}

std::optional<Bitmap32> LoadThumbnail(std::string_view path) {
  return LoadPicture(path, kMaxThumbnailPixels);
}

}  // namespace qlm::gfx
