// Composing and presenting a main-window-sized surface (843 x 560) full of controls: the whole
// frame, and one 100 x 30 rectangle that changed, at 100 % (96 DPI), 150 % and 200 % (the
// argument). Targets at 100 %: under 2 ms and under 0.1 ms; at 200 % four times the pixels.
#include <benchmark/benchmark.h>

#include "plain_controls.h"
#include "framework/form.h"
#include "platform/headless/headless.h"
#include "platform/ui_loop.h"

namespace {

using namespace qlm;
using platform::Rect;

class BenchForm : public fw::Form {
 public:
  BenchForm() {
    SetBounds({0, 0, 843, 560});
    auto& header = Add<fw::Panel>();
    header.Color = gfx::Opaque(0x006AC1);
    header.SetBounds({0, 0, 843, 60});
    header.SetAlign(fw::Align::Top);
    auto& title = header.Add<fw::Label>();
    title.SetBounds({16, 0, 600, 60});
    title.Font.sizePt = 12;
    title.Font.color = 0xFFFFFF;
    title.SetCaption("Quillmar");
    auto& body = Add<fw::Panel>();
    body.Color = gfx::Opaque(0xF4F6F9);
    body.SetAlign(fw::Align::Client);
    // Twenty rows of a list: a translucent band, a title and a size each.
    for (int i = 0; i < 20; ++i) {
      auto& row = body.Add<fw::Panel>();
      row.Color = gfx::Premultiply(i % 2 ? 0x20006AC1 : 0x10000000);
      row.SetBounds({8, 8 + i * 24, 835, 30 + i * 24});
      auto& name = row.Add<fw::Label>();
      name.SetBounds({8, 0, 600, 22});
      name.SetCaption("A video title number " + std::to_string(i) + " that is fairly long.mp4");
      auto& size = row.Add<fw::Label>();
      size.SetBounds({700, 0, 800, 22});
      size.SetCaption(std::to_string(10 + i) + ".4 MB");
      if (i == 5) changing = &size;
    }
  }
  fw::Label* changing = nullptr;
};

// The screen's DPI for the forms made in a scope.
struct ScreenDpi {
  explicit ScreenDpi(int dpi) { platform::headless::SetScreenDpi(dpi); }
  ~ScreenDpi() { platform::headless::SetScreenDpi(96); }
};

void FullFrame(benchmark::State& state) {
  const ScreenDpi dpi(static_cast<int>(state.range(0)));
  platform::Application app;
  BenchForm form;
  form.Show();
  for (auto _ : state) {
    form.InvalidateSurface(form.Surface().Bounds());
    form.Update();
  }
  // The whole frame reached the window, and the labels drew their text into it.
  const auto& shown = platform::headless::Picture(*form.Window());
  const gfx::Bitmap32& s = form.Surface();
  const Rect title = s.ToPixels(Rect{16, 68, 300, 90});  // the first row's, on the light body
  int ink = 0;
  for (int y = title.top; y < title.bottom; ++y)
    for (int x = title.left; x < title.right; ++x) ink += gfx::RedOf(s.At(x, y)) < 0x80 ? 1 : 0;
  if (shown.lastDirty != s.PixelBounds() || ink == 0)
    state.SkipWithError("the frame was not drawn whole");
}
BENCHMARK(FullFrame)->Arg(96)->Arg(144)->Arg(192)->Unit(benchmark::kMicrosecond);

void DirtyRectangle(benchmark::State& state) {
  const ScreenDpi dpi(static_cast<int>(state.range(0)));
  platform::Application app;
  BenchForm form;
  form.Show();
  form.changing->SetBounds({700, 0, 800, 30});  // 100 x 30
  platform::headless::RunUntilIdle();
  int n = 0;
  for (auto _ : state) {
    form.changing->SetCaption(std::to_string(++n % 1000) + ".4 MB");
    form.Update();
  }
  if (platform::headless::Picture(*form.Window()).lastDirty !=
      form.Surface().ToPixels(form.changing->SurfaceRect()))
    state.SkipWithError("the dirty rectangle is not the label's");
}
BENCHMARK(DirtyRectangle)->Arg(96)->Arg(144)->Arg(192)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
