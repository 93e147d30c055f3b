// Glimtip: points at the Quillmar icon on the desktop with a bubble that fades after nine
// seconds. Without such an icon it ends at once and shows nothing.
#include <windows.h>
#include <objbase.h>

#include "bubble_window.h"
#include "desktop_icons.h"
#include "resources.h"

namespace {

std::optional<glimtip::RgbaImage> ResourcePicture(int id) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return std::nullopt;
  return glimtip::DecodePng(
      {static_cast<const std::uint8_t*>(data), SizeofResource(module, found)});
}

// COM for the shell's automation object, for the life of the program.
struct ComScope {
  ComScope() { CoInitialize(nullptr); }
  ~ComScope() { CoUninitialize(); }
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  ComScope com;
  const auto icon = glimtip::FindDesktopIcon(L"Quillmar");
  if (!icon) return 0;
  auto back = ResourcePicture(GLIMTIP_IMG_BACK);
  auto back2 = ResourcePicture(GLIMTIP_IMG_BACK2);
  auto close = ResourcePicture(GLIMTIP_IMG_CLOSE);
  if (!back || !back2) return 1;
  const glimtip::BubblePictures pictures{std::move(*back), std::move(*back2),
                                         close ? std::move(*close) : glimtip::RgbaImage{}};
  const glimtip::Placement placement = glimtip::PlaceBubble(icon->x, icon->y, pictures.back.height);
  glimtip::BubbleWindow bubble(pictures, placement);
  if (!bubble.Created()) return 1;
  bubble.Show();
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
