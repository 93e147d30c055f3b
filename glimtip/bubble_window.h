// The bubble: a borderless, always-on-top, per-pixel-alpha layered tool window that shows one
// of the two bubble pictures with the close button over it, waits nine seconds, fades out and
// closes. Closing it ends the message loop.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "bubble_logic.h"
#include "png_image.h"

namespace glimtip {

struct BubblePictures {
  RgbaImage back;   // arrow to the lower left
  RgbaImage back2;  // arrow to the upper left
  RgbaImage closeStrip;
  int percent = 100;  // the set they come from (the display's scale)
};

class BubbleWindow {
 public:
  BubbleWindow(const BubblePictures& pictures, const Placement& placement);
  ~BubbleWindow();
  BubbleWindow(const BubbleWindow&) = delete;
  BubbleWindow& operator=(const BubbleWindow&) = delete;

  bool Created() const { return hwnd_ != nullptr; }
  void Show();

 private:
  // Premultiplied BGRA, as the layered window takes it.
  struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
  };
  static Picture Premultiplied(const RgbaImage& image);
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void React(Reaction reaction);
  void UpdateBubble();
  void Close();

  HWND hwnd_ = nullptr;
  Placement placement_;
  Picture back_;
  std::optional<Picture> closeFrames_[3];
  BubbleLogic logic_;
  bool trackingLeave_ = false;
  // The surface handed to the layered window.
  HDC surfaceDc_ = nullptr;
  HBITMAP surfaceBitmap_ = nullptr;
  HGDIOBJ previousBitmap_ = nullptr;
  std::uint32_t* surfaceBits_ = nullptr;
};

}  // namespace glimtip
