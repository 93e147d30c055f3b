// What one input costs the screen: the real main window on the headless loop, with a full
// downloading page, counted in compositions and flushes (see TZelkForm::Stats) and in large
// bitmap allocations.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "gfx/bitmap32.h"
#include "ui/download_page.h"
#include "ui/file_page.h"
#include "ui/watch_url_request.h"
#include "main_window_fixture.h"

namespace qlm::ui::test {
namespace {

class FrameCostTest : public MainWindowTest {
 protected:
  // `rows` downloads on the downloading page (videos the service does not have: they fail
  // and stay).
  void StartWithRows(int rows) {
    Start();
    hl::AdvanceClock(1100);
    for (int i = 0; i < rows; ++i)
      main->AddDownload(DownloadRequest(Watch("nix" + std::to_string(i))), false);
    main->ZelkToolBar1->Select(2);
    hl::AdvanceClock(3000);  // the tab's bounce is over
  }
  struct Cost {
    std::uint64_t compositions, flushes, largeAllocations;
    Rect flushed;
  };
  Cost Measure(const std::function<void()>& input) {
    const skin::TZelkForm::FrameStats before = main->ZelkForm1->Stats();
    const std::uint64_t allocations = gfx::Bitmap32::LargeAllocations();
    input();
    const skin::TZelkForm::FrameStats& after = main->ZelkForm1->Stats();
    return {after.compositions - before.compositions, after.flushes - before.flushes,
            gfx::Bitmap32::LargeAllocations() - allocations, after.lastFlush};
  }
};

TEST_F(FrameCostTest, EachInputComposesOnceAndFlushesWhatChanged) {
  StartWithRows(20);
  skin::TZelkListView& list = *main->FrmDownload->listdownload;
  const Rect r = list.SurfaceRect();
  const Point inRow{r.left + 200, r.top + 40};
  hl::InjectMouseMove(*w, inRow);
  const Rect firstRow = list.ItemAt(0)->ItemRect, secondRow = list.ItemAt(1)->ItemRect;

  // The wheel: the list (and its scroll bar inside it) once, flushed once.
  Cost c = Measure([&] { hl::InjectWheel(*w, -120, inRow); });
  EXPECT_EQ(c.compositions, 1u);
  EXPECT_EQ(c.flushes, 1u);
  EXPECT_EQ(c.flushed, platform::Intersect(r, list.Parent()->SurfaceRect()));
  EXPECT_EQ(c.largeAllocations, 0u);
  c = Measure([&] { hl::InjectWheel(*w, 120, inRow); });
  EXPECT_EQ(c.compositions, 1u);
  EXPECT_EQ(c.flushes, 1u);
  EXPECT_EQ(c.largeAllocations, 0u);

  // From one row to the next: both rows, one flush of the two.
  c = Measure([&] { hl::InjectMouseMove(*w, {inRow.x, r.top + secondRow.top + 10}); });
  EXPECT_EQ(c.compositions, 1u);
  EXPECT_EQ(c.flushes, 1u);
  EXPECT_EQ(c.flushed, (Rect{r.left + firstRow.left, r.top + firstRow.top, r.left + firstRow.right,
                             r.top + secondRow.bottom}));
  EXPECT_EQ(c.largeAllocations, 0u);
  // Inside the same row: nothing.
  c = Measure([&] { hl::InjectMouseMove(*w, {inRow.x + 7, r.top + secondRow.top + 12}); });
  EXPECT_EQ(c.compositions, 0u);
  EXPECT_EQ(c.flushes, 0u);

  // A click on another page's tab: one composition, one flush.
  const Rect bar = main->ZelkToolBar1->SurfaceRect();
  const Rect tab = main->ZelkToolBar1->Items()[3].Bounds;
  const Point onTab{bar.left + (tab.left + tab.right) / 2, bar.top + (tab.top + tab.bottom) / 2};
  hl::InjectMouseMove(*w, onTab);
  c = Measure([&] {
    hl::InjectMouseDown(*w, fw::MouseButton::Left, onTab);
    hl::InjectMouseUp(*w, fw::MouseButton::Left, onTab);
  });
  EXPECT_TRUE(main->FrmFile && main->FrmFile->Showing());
  EXPECT_EQ(c.compositions, 2u);  // the press, then the release that shows the page
  EXPECT_EQ(c.flushes, 2u);
}

TEST_F(FrameCostTest, RunningDownloadsRepaintTheListOnceASecond) {
  StartWithRows(0);
  main->Config.ConnectionsPerDownload = 1;
  // The two slowest videos of the service: they run for many seconds.
  for (const char* id : {"slow01", "slow02"}) main->AddDownload(DownloadRequest(Watch(id)), true);
  ASSERT_TRUE(WaitFor([&] {
    for (int i = 0; i < 2; ++i)
      if (!main->Manager->GetJob(i) || main->Manager->GetJob(i)->Status() != jsDownloading ||
          main->Manager->GetJob(i)->Info().Received == 0)
        return false;
    return true;
  })) <<
      [&] {
        std::string s;
        for (int i = 0; i < main->Manager->JobCount(); ++i)
          s += std::to_string(main->Manager->GetJob(i)->Status()) + "/" +
               std::to_string(main->Manager->GetJob(i)->Info().Received) + " ";
        return s;
      }();
  ASSERT_TRUE(WaitFor([&] { return !main->ZelkToolBar1->Bouncing(2); }));  // the tab's attention
  // The transfers report several times a second each; the page shows them once a second.
  // 2.2 s on the loop's clock, moved by hand while the transfers run in real time: a loaded
  // machine cannot make the clock run ahead and fire the page's timer more often.
  const skin::TZelkForm::FrameStats before = main->ZelkForm1->Stats();
  for (int step = 0; step < 22; ++step) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    hl::AdvanceClock(100);
  }
  const skin::TZelkForm::FrameStats& after = main->ZelkForm1->Stats();
  EXPECT_GE(after.flushes - before.flushes, 1u);
  EXPECT_LE(after.compositions - before.compositions, 4u);
  EXPECT_LE(after.flushes - before.flushes, 4u);
  EXPECT_EQ(after.lastFlush, platform::Intersect(main->FrmDownload->listdownload->SurfaceRect(),
                                                 main->Pnlwork->SurfaceRect()));
}

}  // namespace
}  // namespace qlm::ui::test
