// RAII owners of GDI objects (backend-internal).
#pragma once

#include <windows.h>

#include <utility>

namespace qlm::platform::win32 {

// Owns GDI drawing memory for as long as the C++ object lives. DibSection builds on MemoryDc: it
// creates a pixel buffer, selects it into its own DC, and undoes both on destruction. Creation
// does not throw, so callers check Valid() before they use the bits or the DC.
class MemoryDc {
 public:
  MemoryDc() : dc_(CreateCompatibleDC(nullptr)) {}
  ~MemoryDc() {
    if (dc_) DeleteDC(dc_);
  }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  HDC Get() const { return dc_; }

 private:
  HDC dc_;
};

// A top-down 32-bit DIB section selected into its own memory DC.
class DibSection {
 public:
  DibSection(int width, int height) : width_(width), height_(height) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;  // top-down rows
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    // GDI allocates the pixels and stores their address in bits_; they belong to the bitmap and go
    // with it.
    bitmap_ = CreateDIBSection(dc_.Get(), &bi, DIB_RGB_COLORS, &bits_, nullptr, 0);
    if (bitmap_) old_ = SelectObject(dc_.Get(), bitmap_);
  }
  ~DibSection() {
    // A bitmap cannot be deleted while selected, so the previous one goes back first.
    if (old_) SelectObject(dc_.Get(), old_);
    if (bitmap_) DeleteObject(bitmap_);
  }
  DibSection(const DibSection&) = delete;
  DibSection& operator=(const DibSection&) = delete;

  bool Valid() const { return bitmap_ && bits_; }
  HDC Dc() const { return dc_.Get(); }
  unsigned* Bits() const { return static_cast<unsigned*>(bits_); }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  MemoryDc dc_;
  int width_, height_;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
};

}  // namespace qlm::platform::win32
