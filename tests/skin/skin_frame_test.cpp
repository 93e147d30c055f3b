// The window frame on the headless backend: surface building, caption buttons, maximise and
// restore, resizing and moving by the mouse, the caption buttons' clicks.
#include <gtest/gtest.h>

#include "gfx/image_strip.h"
#include "skin_fixture.h"

#ifndef _WIN32
#include "platform/headless/headless.h"
#endif

namespace qlm::skin::test {
namespace {

using gfx::AlphaOf;
using gfx::Pixel;

TEST_F(SkinTest, TheFrameNeedsAFormForParent) {
  fw::Form form;
  auto& panel = form.Add<fw::Control>(true);
  auto& loose = panel.Add<TZelkForm>();
  try {
    loose.AttachTo(panel);
    FAIL() << "no error";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "A Paretn control must TForm");
  }
}

TEST_F(SkinTest, SurfaceWithoutASkinIsTheColourWithCutCorners) {
  MakeHost(60, 40, false);
  frame->Color = 0x336699;
  host->Show();
  const Bitmap32& s = frame->Surface();
  EXPECT_EQ(s.At(30, 20), gfx::Opaque(0x336699));
  // WcThree: each corner pixel with its two neighbours, 12 in all.
  int clear = 0;
  for (Pixel p : s.Pixels()) clear += p == 0;
  EXPECT_EQ(clear, 12);
  for (Point p : {Point{0, 0},
                  {1, 0},
                  {0, 1},
                  {59, 0},
                  {58, 0},
                  {59, 1},
                  {0, 39},
                  {1, 39},
                  {0, 38},
                  {59, 39},
                  {58, 39},
                  {59, 38}})
    EXPECT_EQ(s.At(p.x, p.y), 0u) << p.x << "," << p.y;
  EXPECT_NE(s.At(1, 1), 0u);
  // Alpha fades the whole surface; WcOne cuts four pixels; clNone is transparent.
  frame->SetAlpha(128);
  frame->CutPointMode = CutPoint::WcOne;
  frame->RebuildAll();
  EXPECT_EQ(s.At(30, 20), gfx::MakePixel(128, 0x1A, 0x33, 0x4D));
  clear = 0;
  for (Pixel p : s.Pixels()) clear += p == 0;
  EXPECT_EQ(clear, 4);
  frame->Color.reset();
  frame->RebuildAll();
  EXPECT_EQ(s.At(30, 20), 0u);
}

// A panel and a label of one colour each, painting their whole rectangles.
class SolidPanel : public TZelkParentControl {
 public:
  std::uint32_t colour = 0;
  void PaintTo(Bitmap32& s) override { s.FillRect(SurfaceRect(), gfx::Opaque(colour)); }
};
class SolidLabel : public TZelkGraphicControl {
 public:
  std::uint32_t colour = 0;
  void PaintTo(Bitmap32& s) override { s.FillRect(SurfaceRect(), gfx::Opaque(colour)); }
};

TEST_F(SkinTest, ChildrenAreClippedToTheirParents) {
  // A label that reaches past its panel's right and bottom edges: its part outside stays the
  // frame's colour, in a full composition and in a repaint of the label alone.
  MakeHost(200, 150, false);
  frame->Color = 0x336699;
  auto& panel = frame->Add<SolidPanel>();
  panel.colour = 0xEEEEEE;
  panel.SetBounds({20, 40, 120, 100});
  auto& label = panel.Add<SolidLabel>();
  label.colour = 0xCC0000;
  label.SetBounds({60, 30, 160, 90});  // 100 x 60, the panel is 100 x 60
  host->Show();
  const Bitmap32& s = frame->Surface();
  auto check = [&] {
    EXPECT_EQ(s.At(30, 50), gfx::Opaque(0xEEEEEE));    // panel
    EXPECT_EQ(s.At(100, 80), gfx::Opaque(0xCC0000));   // label inside the panel
    EXPECT_EQ(s.At(130, 80), gfx::Opaque(0x336699));   // label right of the panel
    EXPECT_EQ(s.At(100, 110), gfx::Opaque(0x336699));  // label below the panel
  };
  check();
  label.colour = 0x00AA00;
  label.Repaint();
  frame->FlushFrame();  // a repaint waits for the loop's next frame
  EXPECT_EQ(s.At(100, 80), gfx::Opaque(0x00AA00));
  EXPECT_EQ(s.At(130, 80), gfx::Opaque(0x336699));
  label.colour = 0xCC0000;
  frame->RebuildAll();
  check();
}

TEST(ShippedPictures, TheControlsArtCutsIntoItsFrames) {
  const struct {
    const char* name;
    int frames, width, height;
  } art[] = {{"BUTTON_FACE", 5, 100, 28}, {"CHECK_MARKS", 8, 16, 16},  {"RADIO_MARKS", 8, 16, 16},
             {"TAB_ICONS", 8, 80, 80},    {"SEARCH_ANIM", 12, 22, 22}, {"BADGE", 1, 24, 18}};
  for (const auto& a : art) {
    const auto strip = SkinPicture(a.name);
    ASSERT_TRUE(strip) << a.name;
    const auto frames = gfx::CutStrip(*strip, a.frames);
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(a.frames)) << a.name;
    EXPECT_EQ(frames[0].Width(), a.width) << a.name;
    EXPECT_EQ(frames[0].Height(), a.height) << a.name;
  }
  EXPECT_EQ(ProductTabIcons().Count(), 8);
}

TEST_F(SkinTest, SkinnedSurfaceIsNinePiecesAndAlphaOnlyInsideTheMargin) {
  const auto skin = SkinPicture("FORM_SKIN");
  ASSERT_TRUE(skin);
  for (auto [w, h] : {std::pair{400, 300}, {100, 100}, {843, 560}}) {
    MakeHost(w, h);
    frame->ImgLogo.reset();  // only the skin on the surface
    frame->ImgBtnClose.reset();
    frame->ImgBtnSingleClose.reset();
    frame->FormBtns = {false, false, false, false};
    host->Show();
    const Bitmap32& s = frame->Surface();
    ASSERT_EQ(s.Width(), w);
    // Corners keep the skin's pixels (away from the cut corner pixels).
    for (int y = 2; y < 44; y += 3)
      for (int x = 2; x < 20; x += 3) {
        ASSERT_EQ(s.At(x, y), skin->At(x, y)) << w << ": " << x << "," << y;
        ASSERT_EQ(s.At(w - 20 + x, h - 20 + y % 20), skin->At(80 + x, 80 + y % 20));
      }
    // The top edge (caption band) is stretched along the width: one column repeats.
    for (int x = 20; x < w - 20; x += 7) ASSERT_EQ(s.At(x, 25), skin->At(50, 25)) << x;
    // The centre fills the body.
    EXPECT_EQ(s.At(w / 2, (44 + h - 20) / 2), skin->At(50, 60));
  }
  // Alpha 128: inside the margin halved, the shadow margin untouched.
  MakeHost(400, 300);
  host->Show();
  const Pixel shadow = frame->Surface().At(5, 150), body = frame->Surface().At(200, 150);
  frame->SetAlpha(128);
  EXPECT_EQ(frame->Surface().At(5, 150), shadow);
  EXPECT_EQ(AlphaOf(frame->Surface().At(200, 150)), AlphaOf(body) * 128 / 255);
  frame->FlushFrame();  // what waits for the loop
  Save(frame->Surface(), "skin_frame_alpha.png");
}

TEST_F(SkinTest, CaptionButtonsAreLaidOutFromTheRight) {
  struct Case {
    FormButtons buttons;
    std::vector<std::string> names;  // left to right
    std::vector<int> lefts;
  } cases[] = {
      {{false, false, false, false}, {"BtnClose"}, {358}},
      {{false, true, false, false}, {"BtnMin", "BtnClose"}, {330, 358}},
      {{false, false, true, false}, {"BtnMax", "BtnClose"}, {330, 358}},
      {{true, true, true, false},
       {"BtnMenu", "BtnMin", "BtnMax", "BtnClose"},
       {274, 302, 330, 358}},
      {{true, true, true, true},
       {"BtnSkin", "BtnMenu", "BtnMin", "BtnMax", "BtnClose"},
       {246, 274, 302, 330, 358}},
      {{true, false, false, true}, {"BtnSkin", "BtnMenu", "BtnClose"}, {302, 330, 358}},
  };
  for (const Case& c : cases) {
    MakeHost(400, 300);
    frame->FormBtns = c.buttons;
    frame->SetCaption("A title long enough to reach the caption buttons of this window frame");
    host->Show();
    std::vector<std::string> names;
    std::vector<int> lefts;
    std::vector<const TDFButton*> shown;
    for (Control* child : frame->Children())
      if (auto* b = dynamic_cast<TDFButton*>(child); b && b->Visible()) shown.push_back(b);
    std::sort(shown.begin(), shown.end(),
              [](const TDFButton* a, const TDFButton* b) { return a->Left() < b->Left(); });
    for (const TDFButton* b : shown) {
      names.push_back(b->Name);
      lefts.push_back(b->Left());
      EXPECT_EQ(b->Top(), 10);
      EXPECT_EQ(b->Width(), 28);
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(lefts, c.lefts);
    // The title stops at the first button.
    EXPECT_EQ(frame->TitleRect().right, c.lefts.front());
    EXPECT_EQ(frame->TitleRect().left, 10 + 4 + 16 + 4);  // after the logo
  }
  // Without menu, minimise and maximise the close button is the single-close picture.
  MakeHost(400, 300);
  frame->FormBtns = {false, false, false, false};
  host->Show();
  EXPECT_EQ(*frame->BtnClose()->Faces.Face(FaceState::Normal),
            gfx::CutStrip(*SkinPicture("BTN_SINGLE_CLOSE"), 3)[0]);
}

TEST_F(SkinTest, MaximiseCoversTheWorkAreaAndRestoreGoesBack) {
#ifndef _WIN32
  platform::headless::SetWorkArea({0, 0, 1280, 760});
#endif
  MakeHost(400, 300);
  int maxEvents = 0, restoreEvents = 0;
  frame->OnZelkFormMax = [&](TZelkForm&) { ++maxEvents; };
  frame->OnZelkFormRestore = [&](TZelkForm&) { ++restoreEvents; };
  host->Show();
  EXPECT_EQ(frame->RestoreBounds().Left, -1);
  const Rect wa = platform::PrimaryWorkArea();
  frame->BtnMax()->Click();
  EXPECT_EQ(frame->FormState(), ZelkFormState::Maximized);
  EXPECT_EQ(host->Bounds(), (Rect{wa.left - 10, wa.top - 10, wa.right + 10, wa.bottom + 10}));
  EXPECT_EQ(frame->Surface().Width(), wa.Width() + 20);
  EXPECT_TRUE(frame->BtnRestore()->Visible());
  EXPECT_FALSE(frame->BtnMax()->Visible());
  EXPECT_EQ(frame->BtnRestore()->Left(), frame->Surface().Width() - 10 - 28 - 4 - 28);
  const auto rb = frame->RestoreBounds();
  EXPECT_EQ((std::vector<int>{rb.Left, rb.Top, rb.Width, rb.Height}),
            (std::vector<int>{100, 100, 400, 300}));
  frame->SetFormState(ZelkFormState::Normal);
  EXPECT_EQ(host->Bounds(), (Rect{100, 100, 500, 400}));
  EXPECT_FALSE(frame->BtnRestore()->Visible());
  EXPECT_EQ(maxEvents, 1);
  EXPECT_EQ(restoreEvents, 1);
  // The same value again does nothing.
  frame->SetFormState(ZelkFormState::Normal);
  EXPECT_EQ(restoreEvents, 1);
}

#ifndef _WIN32
namespace hl = platform::headless;

TEST_F(SkinTest, DoubleClickInTheCaptionBandTogglesMaximise) {
  hl::SetWorkArea({0, 0, 1280, 760});
  MakeHost(400, 300);
  host->Show();
  platform::TopWindow& w = *host->Window();
  hl::InjectMouseMove(w, {150, 25});
  hl::InjectDoubleClick(w, fw::MouseButton::Left, {150, 25});
  hl::InjectMouseUp(w, fw::MouseButton::Left, {150, 25});
  EXPECT_EQ(frame->FormState(), ZelkFormState::Maximized);
  hl::InjectMouseMove(w, {150, 25});
  hl::InjectDoubleClick(w, fw::MouseButton::Left, {150, 25});
  hl::InjectMouseUp(w, fw::MouseButton::Left, {150, 25});
  EXPECT_EQ(host->Bounds(), (Rect{100, 100, 500, 400}));
  // Below the caption band: nothing.
  hl::InjectMouseMove(w, {150, 120});
  hl::InjectDoubleClick(w, fw::MouseButton::Left, {150, 120});
  hl::InjectMouseUp(w, fw::MouseButton::Left, {150, 120});
  EXPECT_EQ(frame->FormState(), ZelkFormState::Normal);
}

TEST_F(SkinTest, ResizingByEdgesAndCornersWithinLimits) {
  hl::SetWorkArea({0, 0, 1280, 760});
  MakeHost(400, 300);
  frame->SupportReSize = true;
  host->MinWidth = 300;
  host->MinHeight = 200;
  int changes = 0;
  frame->OnUserChangeFormSize = [&](TZelkForm&) { ++changes; };
  host->Show();
  platform::TopWindow& w = *host->Window();
  using Z = TZelkForm::Zone;
  struct Zone {
    Point at;
    Z zone;
    platform::CursorShape cursor;
  } zones[] = {
      {{12, 150}, Z::Left, platform::CursorShape::SizeWE},
      {{388, 150}, Z::Right, platform::CursorShape::SizeWE},
      {{200, 13}, Z::Top, platform::CursorShape::SizeNS},
      {{200, 287}, Z::Bottom, platform::CursorShape::SizeNS},
      {{12, 13}, Z::TopLeft, platform::CursorShape::SizeNWSE},
      {{388, 287}, Z::BottomRight, platform::CursorShape::SizeNWSE},
      {{388, 13}, Z::TopRight, platform::CursorShape::SizeNESW},
      {{12, 287}, Z::BottomLeft, platform::CursorShape::SizeNESW},
      {{200, 150}, Z::None, platform::CursorShape::Arrow},
  };
  for (const Zone& z : zones) {
    hl::InjectMouseMove(w, z.at);
    EXPECT_EQ(frame->ResizeZone(), z.zone) << z.at.x << "," << z.at.y;
    EXPECT_EQ(hl::CursorOf(w), z.cursor) << z.at.x << "," << z.at.y;
  }
  // The right edge: width = x + r.
  hl::InjectMouseMove(w, {388, 150});
  hl::InjectMouseDown(w, fw::MouseButton::Left, {388, 150});
  hl::InjectMouseMove(w, {490, 150});
  EXPECT_EQ(host->Bounds(), (Rect{100, 100, 600, 400}));
  EXPECT_EQ(frame->Surface().Width(), 500);
  EXPECT_EQ(frame->BtnClose()->Left(), 500 - 10 - 28 - 4);
  // Below the minimum: skipped.
  hl::InjectMouseMove(w, {200, 150});
  EXPECT_EQ(host->Width(), 500);
  hl::InjectMouseUp(w, fw::MouseButton::Left, {200, 150});
  // The left edge moves the left side.
  hl::InjectMouseMove(w, {12, 150});
  hl::InjectMouseDown(w, fw::MouseButton::Left, {12, 150});
  hl::InjectMouseMove(w, {-40, 150});
  EXPECT_EQ(host->Bounds(), (Rect{50, 100, 600, 400}));
  hl::InjectMouseUp(w, fw::MouseButton::Left, {-40, 150});
  // The top edge stops at the work area's height - t - 2 (here: a window reaching below it).
  host->SetBounds({50, 600, 600, 1000});
  hl::InjectMouseMove(w, {200, 13});
  hl::InjectMouseDown(w, fw::MouseButton::Left, {200, 13});
  hl::InjectMouseMove(w, {200, 210});
  EXPECT_EQ(host->Top(), 748);
  EXPECT_EQ(host->Height(), 252);
  hl::InjectMouseUp(w, fw::MouseButton::Left, {200, 210});
  // A corner: the horizontal step applies even when the vertical one is out of limits.
  hl::InjectMouseMove(w, {538, 239});
  EXPECT_EQ(frame->ResizeZone(), Z::BottomRight);
  hl::InjectMouseDown(w, fw::MouseButton::Left, {538, 239});
  hl::InjectMouseMove(w, {570, 50});
  EXPECT_EQ(host->Width(), 580);
  EXPECT_EQ(host->Height(), 252);
  hl::InjectMouseUp(w, fw::MouseButton::Left, {570, 50});
  EXPECT_GE(changes, 4);
  // A maximised frame does not resize.
  frame->Maximize();
  hl::InjectMouseMove(w, {5, 300});
  EXPECT_EQ(frame->ResizeZone(), Z::None);
}

TEST_F(SkinTest, DraggingTheCaptionMovesTheWindowAndKeepsItOnScreen) {
  hl::SetWorkArea({0, 0, 1280, 760});
  MakeHost(400, 300);
  host->Show();
  platform::TopWindow& w = *host->Window();
  hl::SetNextDrag({30, 40});
  hl::InjectMouseDown(w, fw::MouseButton::Left, {150, 25});
  hl::InjectMouseMove(w, {155, 25});
  EXPECT_EQ(host->Bounds(), (Rect{130, 140, 530, 440}));
  EXPECT_EQ(host->CaptureControl(), nullptr);
  hl::InjectMouseUp(w, fw::MouseButton::Left, {155, 25});
  // Dropped too low: the top comes back to the work area's height - 10.
  hl::SetNextDrag({0, 700});
  hl::InjectMouseDown(w, fw::MouseButton::Left, {150, 25});
  hl::InjectMouseMove(w, {155, 25});
  EXPECT_EQ(host->Top(), 750);
  hl::InjectMouseUp(w, fw::MouseButton::Left, {155, 25});
  // Only the caption band drags, unless CanMoveAny.
  hl::SetNextDrag({10, 10});
  hl::InjectMouseDown(w, fw::MouseButton::Left, {150, 150});
  hl::InjectMouseMove(w, {155, 150});
  EXPECT_EQ(host->Top(), 750);
  hl::InjectMouseUp(w, fw::MouseButton::Left, {155, 150});
  frame->CanMoveAny = true;
  hl::InjectMouseDown(w, fw::MouseButton::Left, {150, 150});
  hl::InjectMouseMove(w, {155, 150});
  EXPECT_EQ(host->Top(), 750);  // clamped again
  EXPECT_EQ(host->Left(), 140);
}

TEST_F(SkinTest, CaptionButtonsCloseMinimiseAndShowTheirStates) {
  MakeHost(400, 300);
  host->Show();
  platform::TopWindow& w = *host->Window();
  // Hot: the button's own rectangle goes to the screen with the hot frame.
  hl::RunUntilIdle();
  const Rect r = frame->BtnClose()->SurfaceRect();
  hl::InjectMouseMove(w, {r.left + 5, r.top + 5});
  EXPECT_EQ(hl::Picture(w).lastDirty, r);
  const Bitmap32 hot = *frame->BtnClose()->Faces.Face(FaceState::Hot);
  EXPECT_EQ(hl::Picture(w).At(r.left + 14, r.top + 2), hot.At(14, 2));
  // Not the main window: close and minimise just close it.
  hl::InjectClick(w, {r.left + 5, r.top + 5});
  EXPECT_FALSE(host->IsShowing());
  host->Show();
  const Rect m = frame->BtnMin()->SurfaceRect();
  hl::InjectClick(*host->Window(), {m.left + 5, m.top + 5});
  EXPECT_FALSE(host->IsShowing());
  EXPECT_FALSE(frame->MinimizedWithCaption());

  // The main window: minimise keeps it, marked, until it gets the focus back.
  fw::SetMainForm(host.get());
  host->Show();
  int back = 0;
  frame->OnFormMintoNormal = [&](TZelkForm&) { ++back; };
  hl::InjectClick(*host->Window(), {m.left + 5, m.top + 5});
  EXPECT_TRUE(frame->MinimizedWithCaption());
  EXPECT_TRUE(host->Window()->Minimized());
  host->OnActivate(*host);
  EXPECT_FALSE(frame->MinimizedWithCaption());
  EXPECT_EQ(back, 1);
  // The system's commands: minimise marks it the same way; maximise maximises.
  hl::InjectSystemMinimize(*host->Window());
  EXPECT_TRUE(frame->MinimizedWithCaption());
  host->OnActivate(*host);
  EXPECT_EQ(back, 2);
  hl::InjectSystemMaximize(*host->Window());
  EXPECT_EQ(frame->FormState(), ZelkFormState::Maximized);
  frame->Restore();
  // Close asks OnZelkCloseQuery; a refusal keeps the program running.
  bool allow = false;
  frame->OnZelkCloseQuery = [&](TZelkForm&, bool& canClose) { canClose = allow; };
  hl::InjectClick(*host->Window(), {r.left + 5, r.top + 5});
  EXPECT_TRUE(host->IsShowing());
  allow = true;
  hl::InjectClick(*host->Window(), {r.left + 5, r.top + 5});
  EXPECT_FALSE(host->IsShowing());
  EXPECT_FALSE(platform::RunModalLoop([] { return false; }));  // the quit is pending
}
#endif

}  // namespace
}  // namespace qlm::skin::test
