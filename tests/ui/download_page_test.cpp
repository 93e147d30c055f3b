// The downloading page: its rows in every status a job goes through (real jobs against the
// local video service), the row buttons, and the numbers it shows.
#include <gtest/gtest.h>

#include <climits>

#include "platform/keys.h"
#include "ui/download_page.h"
#include "ui/format_clock.h"
#include "ui/watch_url_request.h"
#include "main_window_fixture.h"

namespace qlm::ui::test {
namespace {

class DownloadPageTest : public MainWindowTest {};

TEST_F(DownloadPageTest, RowsInEveryStatusAndTheirButtons) {
  Start();
  main->ZelkToolBar1->Select(2);
  TDownloadManager& m = *main->Manager;
  std::vector<std::uint64_t> serials;
  const auto add = [&](const char* id, bool start) {
    main->AddDownload(DownloadRequest(Watch(id)), start);
    serials.push_back(m.GetJob(m.JobCount() - 1)->Serial());
  };
  const auto job = [&](int i) { return m.FindJob(serials[static_cast<std::size_t>(i)]); };
  add("slowinfo1", true);  // analysing for a long while
  add("slow01", true);     // downloading slowly
  add("missing1", true);   // fails
  add("slow02", true);     // to be stopped
  ASSERT_TRUE(WaitFor([&] {
    return job(1)->Status() == jsDownloading && job(1)->Info().Received > 0 &&
           job(2)->Status() == jsFailed && job(3)->Status() == jsDownloading;
  }));
  add("plain01", false);  // waits
  EXPECT_EQ(job(4)->Status(), jsWaiting);
  TFrmDownload& page = *main->FrmDownload;
  ASSERT_EQ(page.listdownload->ItemCount(), 5);

  // The stop button of the fourth row: hot with its hint, pressed, released: the job stops.
  page.listdownload->RefreshView();
  hl::RunUntilIdle();
  skin::TZelkLvItem& fourth = *page.listdownload->ItemAt(3);
  page.listdownload->ScrollIntoView(fourth);
  hl::RunUntilIdle();
  const Rect action = RowLayout(fourth.ItemRect).action;
  const Point button = page.listdownload->ToSurface({action.left + 10, action.top + 10});
  hl::InjectMouseMove(*w, button);
  ASSERT_NE(main->HintShown(), nullptr);
  EXPECT_EQ(*main->HintShown(), "Stop Download");
  hl::InjectMouseDown(*w, fw::MouseButton::Left, button);
  hl::InjectMouseUp(*w, fw::MouseButton::Left, button);
  ASSERT_TRUE(WaitFor([&] { return job(3)->Status() == jsPaused; }));
  // Clicked again where it is, without a move in between: the start button continues it.
  hl::InjectMouseDown(*w, fw::MouseButton::Left, button);
  hl::InjectMouseUp(*w, fw::MouseButton::Left, button);
  ASSERT_TRUE(WaitFor([&] { return job(3)->Status() == jsDownloading; }));
  hl::InjectMouseMove(*w, {button.x + 1, button.y});
  hl::InjectMouseDown(*w, fw::MouseButton::Left, {button.x + 1, button.y});
  hl::InjectMouseUp(*w, fw::MouseButton::Left, {button.x + 1, button.y});
  ASSERT_TRUE(WaitFor([&] { return job(3)->Status() == jsPaused; }));
  page.listdownload->ScrollTo(0);
  page.listdownload->RefreshView();
  hl::RunUntilIdle();
  Save("downloading_page_statuses.png");
  EXPECT_EQ(job(0)->Status(), jsAnalyzing);

  // The delete button asks; No keeps the row, Yes removes it and its job.
  skin::TZelkLvItem& third = *page.listdownload->ItemAt(2);
  page.listdownload->ScrollIntoView(third);
  hl::RunUntilIdle();
  const Rect remove = RowLayout(third.ItemRect).remove;
  const Point cross = page.listdownload->ToSurface({remove.left + 5, remove.top + 5});
  for (int answer : {fw::mrNo, fw::mrYes}) {
    answers = {answer};
    hl::InjectMouseMove(*w, cross);
    hl::InjectMouseDown(*w, fw::MouseButton::Left, cross);
    hl::InjectMouseUp(*w, fw::MouseButton::Left, cross);
  }
  EXPECT_EQ(boxes, (std::vector<skin::BoxKind>{skin::BoxKind::Question, skin::BoxKind::Question}));
  EXPECT_EQ(page.listdownload->ItemCount(), 4);
  ASSERT_TRUE(WaitFor([&] { return m.JobCount() == 4; }));
  EXPECT_EQ(job(2), nullptr);

  // Select all from the menu's action, delete the selection: every row and job goes.
  answers = {fw::mrYes};
  page.listdownload->SelectAll();
  page.DeleteSelection();
  EXPECT_EQ(page.listdownload->ItemCount(), 0);
  ASSERT_TRUE(WaitFor([&] { return m.JobCount() == 0; }));
  Save("downloading_page_empty.png");
}

// Painting and hit testing read one layout: hovering a row's button changes pixels only inside
// the layout's rectangle for it, at the design width and maximised alike.
TEST_F(DownloadPageTest, ARowsButtonsLightUpWhereTheLayoutPutsThem) {
  Start();
  main->ZelkToolBar1->Select(2);
  main->AddDownload(DownloadRequest(Watch("plain01")), false);  // waits: start and delete
  TFrmDownload& page = *main->FrmDownload;
  const auto surface = [&] {
    main->ZelkForm1->FlushFrame();
    return main->Surface();
  };
  for (const bool maximised : {false, true}) {
    SCOPED_TRACE(maximised ? "maximised" : "design width");
    if (maximised) main->ZelkForm1->SetFormState(skin::ZelkFormState::Maximized);
    page.listdownload->RefreshView();
    hl::RunUntilIdle();
    skin::TZelkLvItem& row = *page.listdownload->ItemAt(0);
    const RowLayout layout(row.ItemRect);
    for (const Rect& button : {layout.action, layout.remove}) {
      hl::InjectMouseMove(*w, page.listdownload->ToSurface({row.ItemRect.left + 40, 40}));
      const gfx::Bitmap32 before = surface();
      const Point centre = page.listdownload->ToSurface(
          {(button.left + button.right) / 2, (button.top + button.bottom) / 2});
      hl::InjectMouseMove(*w, centre);
      const gfx::Bitmap32 after = surface();
      Rect changed{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
      for (int y = 0; y < after.Height(); ++y)
        for (int x = 0; x < after.Width(); ++x)
          if (before.At(x, y) != after.At(x, y))
            changed = {std::min(changed.left, x), std::min(changed.top, y),
                       std::max(changed.right, x + 1), std::max(changed.bottom, y + 1)};
      const Point origin = page.listdownload->ToSurface({button.left, button.top});
      const Rect expected{origin.x, origin.y, origin.x + button.Width(),
                          origin.y + button.Height()};
      ASSERT_LT(changed.left, changed.right) << "the hot face was drawn";
      EXPECT_GE(changed.left, expected.left);
      EXPECT_GE(changed.top, expected.top);
      EXPECT_LE(changed.right, expected.right);
      EXPECT_LE(changed.bottom, expected.bottom);
    }
  }
}

}  // namespace
}  // namespace qlm::ui::test
