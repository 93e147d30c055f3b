// A real skinned window and a message box on the screen (a layered window under Wine in
// Xvfb; the headless backend's composition natively): the screen's pixels carry the skin,
// through a maximise and a restore. Screenshots are kept under the build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "plain_controls.h"
#include "platform/timer.h"
#include "skin/zelk_message_box.h"
#include "gallery.h"
#include "skin_fixture.h"

namespace qlm::skin::test {
namespace {

gfx::Bitmap32 Shot(const Rect& area) {
  const auto pixels = platform::CaptureScreen(area);
  gfx::Bitmap32 b(area.Width(), area.Height());
  std::copy(pixels.begin(), pixels.end(), b.Pixels().begin());
  return b;
}

// Captures `area` until `ready` holds for the capture (a layered window reaches the X server
// a moment after it is updated), for at most ten seconds; the last capture either way, so the
// checks that follow say what was wrong.
gfx::Bitmap32 ShotWhen(const Rect& area, const std::function<bool(const gfx::Bitmap32&)>& ready) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  gfx::Bitmap32 shot = Shot(area);
  platform::Timer tick;
  while (!ready(shot) && std::chrono::steady_clock::now() < until) {
    bool ticked = false;
    tick.Start(25, false, [&] { ticked = true; });
    platform::RunModalLoop([&] { return ticked; });
    shot = Shot(area);
  }
  return shot;
}

bool Bluish(gfx::Pixel p) {
  return gfx::BlueOf(p) > 150 && gfx::RedOf(p) < 80 && gfx::GreenOf(p) > 70 &&
         gfx::GreenOf(p) < 160;
}

TEST_F(SkinTest, ASkinnedWindowAndAMessageBoxOnTheScreen) {
  MakeHost(480, 320);
  frame->SetCaption("Quillmar");
  auto& text = frame->Add<fw::Label>();
  text.SetBounds({24, 60, 456, 90});
  text.Font.sizePt = 10;
  text.Font.color = 0x333333;
  text.SetCaption("A skinned window drawn into one layered surface.");
  host->Show();
  const Rect b = host->Bounds();
  gfx::Bitmap32 shot = ShotWhen(b, [](const gfx::Bitmap32& s) { return Bluish(s.At(200, 25)); });
  Save(shot, "skin_window_screen.png");
  // The caption band is the product's blue; the body is light; the shadow is darker than it.
  EXPECT_TRUE(Bluish(shot.At(200, 25))) << std::hex << shot.At(200, 25);
  EXPECT_GT(gfx::RedOf(shot.At(200, 200)), 220u);
  EXPECT_LT(gfx::RedOf(shot.At(2, 200)), gfx::RedOf(shot.At(200, 200)));

  frame->Maximize();
  const Rect wa = platform::PrimaryWorkArea();
  gfx::Bitmap32 max =
      ShotWhen(wa, [&](const gfx::Bitmap32& s) { return Bluish(s.At(wa.Width() / 2, 15)); });
  Save(max, "skin_window_maximised.png");
  EXPECT_TRUE(Bluish(max.At(wa.Width() / 2, 15)));
  EXPECT_EQ(host->Width(), wa.Width() + 20);
  frame->Restore();
  EXPECT_EQ(host->Bounds(), b);
  // Restored: the band is back at the window's place, and the screen beside the window is no
  // longer the maximised band.
  const Rect beside{b.right + 10, b.top + 20, b.right + 11, b.top + 21};
  const gfx::Bitmap32 besideShot =
      ShotWhen(beside, [](const gfx::Bitmap32& s) { return !Bluish(s.At(0, 0)); });
  EXPECT_FALSE(Bluish(besideShot.At(0, 0)));
  EXPECT_TRUE(Bluish(Shot(b).At(200, 25)));

  TZelkMessageBox box;
  ApplyProductSkin(box);
  platform::PostTask([&] {
    const Rect r = box.Window()->Bounds();
    gfx::Bitmap32 boxShot =
        ShotWhen(r, [&](const gfx::Bitmap32& s) { return Bluish(s.At(r.Width() / 2, 30)); });
    Save(boxShot, "message_box_screen.png");
    EXPECT_TRUE(Bluish(boxShot.At(r.Width() / 2, 30)));
    EXPECT_GT(gfx::RedOf(boxShot.At(r.Width() / 2, 100)), 230u);
    box.Window()->Close();
  });
  EXPECT_EQ(box.ShowBox({.caption = "Quillmar",
                         .text = "The download of \"Big Buck Bunny\" failed: the server "
                                 "closed the connection.",
                         .kind = BoxKind::Error,
                         .owner = host.get(),
                         .centreOnScreen = false}),
            7);
}

TEST_F(SkinTest, TheControlsOnTheScreen) {
  MakeHost(520, 440);
  Gallery g;
  BuildGallery(*frame, g);
  host->Show();
  g.hot->MouseEnter();
  g.edit->SetFocus();
  g.edit->Select(11, 7);
  const Rect b = host->Bounds();
  // The checked box is the accent blue; the hot button's face is the light blue of its art.
  const Rect tick = g.checked->SurfaceRect();
  const auto blueTick = [&](const gfx::Bitmap32& s) {
    for (int y = tick.top; y < tick.bottom; ++y)
      for (int x = tick.left; x < tick.left + 13; ++x)
        if (s.At(x, y) == gfx::Opaque(0x0067C0)) return true;
    return false;
  };
  const Rect hot = g.hot->SurfaceRect();
  const auto hotFace = [&](const gfx::Bitmap32& s) {
    return s.At(hot.left + 10, hot.top + 22) == gfx::Opaque(0xEAF3FC);
  };
  gfx::Bitmap32 shot =
      ShotWhen(b, [&](const gfx::Bitmap32& s) { return blueTick(s) && hotFace(s); });
  Save(shot, "controls_gallery_screen.png");
  EXPECT_TRUE(blueTick(shot));
  EXPECT_EQ(shot.At(hot.left + 10, hot.top + 22), gfx::Opaque(0xEAF3FC));
}

}  // namespace
}  // namespace qlm::skin::test
