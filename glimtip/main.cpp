// Glimtip: points at the Quillmar icon on the desktop with a bubble that fades after nine
// seconds. Without such an icon it ends at once and shows nothing.
#include <windows.h>
#include <objbase.h>

#include <iterator>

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

// The desktop's dots per inch (the icons are on the primary screen); 96 before Windows 10.
int DesktopDpi() {
  using GetDpiForSystemFn = UINT(WINAPI*)();
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  const auto forSystem = user32 ? reinterpret_cast<GetDpiForSystemFn>(reinterpret_cast<void*>(
                                      GetProcAddress(user32, "GetDpiForSystem")))
                                : nullptr;
  const UINT dpi = forSystem ? forSystem() : 0;
  return dpi > 0 ? static_cast<int>(dpi) : 96;
}

// The picture `id` from the set at `percent`, or the 100 % one when that set lacks it.
std::optional<glimtip::RgbaImage> ScaledPicture(int id, int percent) {
  for (int k = 1; k < static_cast<int>(std::size(glimtip::kArtPercents)); ++k)
    if (glimtip::kArtPercents[k] == percent)
      if (auto picture = ResourcePicture(id + k * GLIMTIP_SET_STEP)) return picture;
  return ResourcePicture(id);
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
  // The bubble is drawn from the picture set nearest the desktop's scale, and placed by the
  // design's offsets at that scale (the icon's place is in screen pixels).
  const int percent = glimtip::ArtPercentFor(DesktopDpi());
  auto back = ScaledPicture(GLIMTIP_IMG_BACK, percent);
  auto back2 = ScaledPicture(GLIMTIP_IMG_BACK2, percent);
  auto close = ScaledPicture(GLIMTIP_IMG_CLOSE, percent);
  if (!back || !back2) return 1;
  const glimtip::BubblePictures pictures{std::move(*back), std::move(*back2),
                                         close ? std::move(*close) : glimtip::RgbaImage{}, percent};
  const glimtip::Placement placement =
      glimtip::PlaceBubble(icon->x, icon->y, pictures.back.height, percent);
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
