// The list view with 10,000 rows of 77 pixels in list view on a main-window-sized frame (the
// downloading page's shape): one row repainted and flushed, a wheel step, and 10,000 rows added
// inside one update. Each checks that it did the work (the flushed rectangle) and reports the
// large bitmap allocations it made (none is the goal).
#include <benchmark/benchmark.h>

#include <string>

#include "framework/form.h"
#include "gfx/bitmap32.h"
#include "platform/headless/headless.h"
#include "platform/ui_loop.h"
#include "skin/skin_pictures.h"
#include "skin/zelk_form.h"
#include "skin/zelk_list_view.h"

namespace {

using namespace qlm;
namespace hl = platform::headless;
using platform::Point;
using platform::Rect;

constexpr int kRows = 10000;

// Builds the scene that the benchmarks share. `host` is declared after `app`, so it is created
// later and destroyed first; `frame` and `list` point at controls added beneath `host` and must
// not outlive it.
struct Window {
  platform::Application app;
  fw::Form host;
  skin::TZelkForm* frame = nullptr;
  skin::TZelkListView* list = nullptr;
  explicit Window(int rows) {
    host.SetBounds({0, 0, 843, 560});
    frame = &host.Add<skin::TZelkForm>();
    frame->AttachTo(host);
    skin::ApplyProductSkin(*frame);
    list = &frame->Add<skin::TZelkListView>();
    list->ViewStyle = skin::TZelkListViewStyle::WvsList;
    list->ItemHeight = 77;
    list->VerScrollBar = true;
    list->SetBounds({11, 76, 832, 456});
    // Rows go in before the window is shown, and the idle run below drains the first paint, so
    // neither falls inside a timed loop.
    Fill(rows);
    host.Show();
    hl::RunUntilIdle();
  }
  // Appends without clearing, so a caller that wants exactly `rows` items must empty the list
  // first.
  void Fill(int rows) {
    list->BeginUpdate();
    for (int i = 0; i < rows; ++i)
      list->AddItem(std::make_unique<skin::TZelkLvItem>("Video number " + std::to_string(i)));
    list->EndUpdate();
  }
  // Holds just the latest flush, so a check after the loop vouches for the final iteration.
  Rect Flushed() const { return frame->Stats().lastFlush; }
};

void RepaintOneRow(benchmark::State& state) {
  Window w(kRows);
  skin::TZelkLvItem* row = w.list->ItemAt(1);
  // Read after the setup, so the counter shows what the loop allocated, summed over all
  // iterations.
  const std::uint64_t allocations = gfx::Bitmap32::LargeAllocations();
  for (auto _ : state) {
    w.list->RepaintItem(row, true);
    hl::RunUntilIdle();  // the frame: flushed
  }
  // `ItemRect` is relative to the list while the flush is in surface coordinates: with an origin y
  // of 76, a row top of 77 becomes 153.
  const Point origin = w.list->ToSurface({0, 0});
  const Rect want{origin.x + row->ItemRect.left, origin.y + row->ItemRect.top,
                  origin.x + row->ItemRect.right, origin.y + row->ItemRect.bottom};
  if (w.Flushed() != want) state.SkipWithError("the flush is not the row");
  state.counters["large_allocations"] =
      static_cast<double>(gfx::Bitmap32::LargeAllocations() - allocations);
}
BENCHMARK(RepaintOneRow)->Unit(benchmark::kMicrosecond);

void WheelStep(benchmark::State& state) {
  Window w(kRows);
  const std::uint64_t allocations = gfx::Bitmap32::LargeAllocations();
  int n = 0;
  for (auto _ : state) {
    // Alternating the sign (-120 at n = 0, 120 at n = 1) undoes each step with the next, so a long
    // run doesn't pile up against the end of the list.
    w.list->MouseWheel(n++ % 2 == 0 ? -120 : 120, {}, {100, 100});
    hl::RunUntilIdle();
  }
  if (w.Flushed() != w.list->SurfaceRect()) state.SkipWithError("the flush is not the list");
  state.counters["large_allocations"] =
      static_cast<double>(gfx::Bitmap32::LargeAllocations() - allocations);
}
BENCHMARK(WheelStep)->Unit(benchmark::kMicrosecond);

void AddRowsInOneUpdate(benchmark::State& state) {
  Window w(0);
  for (auto _ : state) {
    // Emptying the list and painting it empty stay off the clock; without the idle run, that
    // pending work would be charged to the fill.
    state.PauseTiming();
    w.list->BeginUpdate();
    w.list->Clear();
    w.list->EndUpdate();
    hl::RunUntilIdle();
    state.ResumeTiming();
    w.Fill(kRows);
    hl::RunUntilIdle();
  }
  // Rows left over from an earlier iteration would push the count past `kRows` and fail here too.
  if (w.list->ItemCount() != kRows || w.Flushed() != w.list->SurfaceRect())
    state.SkipWithError("the rows did not arrive");
}
BENCHMARK(AddRowsInOneUpdate)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
