// Skinned controls on a main-window-sized frame (843 x 560, the product's skin): hovering a
// button and typing a character into an edit put only that control's rectangle on the screen.
// Reported: time per change, and the flushed rectangle's size (a whole-window flush fails).
#include <benchmark/benchmark.h>

#include "framework/form.h"
#include "platform/headless/headless.h"
#include "platform/ui_loop.h"
#include "skin/skin_pictures.h"
#include "skin/zelk_button.h"
#include "skin/zelk_edit.h"
#include "skin/zelk_form.h"

namespace {

using namespace qlm;

struct Window {
  platform::Application app;
  fw::Form host;
  skin::TZelkForm* frame = nullptr;
  skin::TZelkButton* button = nullptr;
  skin::TZelkEdit* edit = nullptr;
  Window() {
    host.SetBounds({0, 0, 843, 560});
    frame = &host.Add<skin::TZelkForm>();
    frame->AttachTo(host);
    skin::ApplyProductSkin(*frame);
    frame->SetCaption("Quillmar");
    button = &frame->Add<skin::TZelkButton>();
    button->SetCaption("Add URL");
    button->SetBounds({40, 60, 160, 90});
    edit = &frame->Add<skin::TZelkEdit>();
    edit->SetBounds({200, 62, 600, 86});
    host.Show();
    platform::headless::RunUntilIdle();
  }
  const platform::headless::PresentedPicture& Picture() {
    return platform::headless::Picture(*host.Window());
  }
};

void HoverButton(benchmark::State& state) {
  Window w;
  bool in = false;
  for (auto _ : state) {
    in = !in;
    if (in)
      w.button->MouseEnter();
    else
      w.button->MouseLeave();
    platform::headless::RunUntilIdle();  // the frame: composed and flushed
  }
  const auto dirty = w.Picture().lastDirty;
  if (dirty.Width() != 120 || dirty.Height() != 30) state.SkipWithError("more than the button");
  state.counters["flushed_px"] = dirty.Width() * dirty.Height();
}
BENCHMARK(HoverButton)->Unit(benchmark::kMicrosecond);

void TypeIntoEdit(benchmark::State& state) {
  Window w;
  w.edit->SetFocus();
  platform::headless::RunUntilIdle();  // the focus change is a frame of its own
  int n = 0;
  for (auto _ : state) {
    char32_t ch = U'a' + static_cast<char32_t>(n++ % 26);
    w.edit->KeyPress(ch);
    if (w.edit->Text().size() > 40) w.edit->SetText("");
    platform::headless::RunUntilIdle();
  }
  const auto dirty = w.Picture().lastDirty;
  if (dirty.Width() != 400 || dirty.Height() != 24) state.SkipWithError("more than the edit");
  state.counters["flushed_px"] = dirty.Width() * dirty.Height();
}
BENCHMARK(TypeIntoEdit)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
