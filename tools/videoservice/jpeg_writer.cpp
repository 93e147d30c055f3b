#include "jpeg_writer.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace qlm::videoservice {
namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

void OnError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Owns the compressor and the memory it writes into.
struct Compressor {
  jpeg_compress_struct cinfo{};
  ErrorManager errors{};
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  Compressor() {
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
  }
  ~Compressor() {
    jpeg_destroy_compress(&cinfo);
    std::free(out);
  }
};

}  // namespace

std::string GradientJpeg(int width, int height, std::uint32_t seed) {
  Compressor c;
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
  if (setjmp(c.errors.jump)) return {};
  jpeg_create_compress(&c.cinfo);
  jpeg_mem_dest(&c.cinfo, &c.out, &c.outSize);
  c.cinfo.image_width = static_cast<JDIMENSION>(width);
  c.cinfo.image_height = static_cast<JDIMENSION>(height);
  c.cinfo.input_components = 3;
  c.cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c.cinfo);
  jpeg_set_quality(&c.cinfo, 85, TRUE);
  jpeg_start_compress(&c.cinfo, TRUE);
  const int r0 = static_cast<int>(seed & 0xFF), g0 = static_cast<int>((seed >> 8) & 0xFF),
            b0 = static_cast<int>((seed >> 16) & 0xFF);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool frame = x < 3 || y < 3 || x >= width - 3 || y >= height - 3;
      unsigned char* p = &row[static_cast<std::size_t>(x) * 3];
      p[0] = static_cast<unsigned char>(frame ? 255 : (r0 + x * 128 / width) & 0xFF);
      p[1] = static_cast<unsigned char>(frame ? 255 : (g0 + y * 128 / height) & 0xFF);
      p[2] =
          static_cast<unsigned char>(frame ? 255 : (b0 + (x + y) * 64 / (width + height)) & 0xFF);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c.cinfo, rows, 1);
  }
  jpeg_finish_compress(&c.cinfo);
  return std::string(reinterpret_cast<const char*>(c.out), c.outSize);
}

}  // namespace qlm::videoservice
