// The message box: its size, its buttons' places, and the results of clicks and keys.
#include <gtest/gtest.h>

#include "platform/keys.h"
#include "skin/zelk_message_box.h"
#include "skin_fixture.h"

#ifndef _WIN32
#include "platform/headless/headless.h"
#endif

namespace qlm::skin::test {
namespace {

class BoxTest : public SkinTest {
 protected:
  TZelkMessageBox box;
  void SetUp() override { ApplyProductSkin(box); }
  // `buttons` as the box's number: the table below tries numbers beside the named sets.
  int Show(int buttons, const std::string& text = "Delete the file?",
           BoxKind kind = BoxKind::Question) {
    return box.ShowBox({.caption = "Quillmar",
                        .text = text,
                        .buttons = static_cast<BoxButtons>(buttons),
                        .kind = kind});
  }
};

TEST_F(BoxTest, SizeAndButtonPlaces) {
  platform::PostTask([this] {
    EXPECT_EQ(box.BoxPicture().Width(), 485);
    EXPECT_EQ(box.BoxPicture().Height(), 176);
    const Rect yes = box.SecondButtonRect(), no = box.FirstButtonRect();
    EXPECT_EQ(no.left - yes.right, 4);
    EXPECT_EQ(yes.bottom, 176 - 26);
    EXPECT_EQ(no.bottom, 176 - 26);
    EXPECT_EQ(yes.Width(), 98);
    EXPECT_EQ(box.CloseRect(), (Rect{485 - 16 - 4 - 40, 16, 485 - 16 - 4, 36}));
    // The task may run before the box's first paint (under Wine it does): paint it now.
    box.Window()->InvalidateSurface(box.Window()->Surface().Bounds());
    box.Window()->Update();
    Save(box.Window()->Surface(), "message_box_question.png");  // with its buttons
    // A second box while one shows: 0 at once.
    EXPECT_EQ(Show(4), 0);
    box.Window()->Close();
  });
  EXPECT_EQ(Show(3), 7);  // closed another way: No

  // A message wider than 911 pixels widens the box: strip 140 + width / 3 + 32 + 10.
  const std::string wide(200, 'W');
  const int tw = gfx::MeasureText(box.FontMsg, wide).width;
  ASSERT_GT(tw, 911);
  platform::PostTask([&] {
    EXPECT_EQ(box.BoxPicture().Width(), 140 + tw / 3 + 32 + 10);
    EXPECT_EQ(box.BoxPicture().Height(), 176);
    EXPECT_EQ(box.FirstButtonRect().left, (box.BoxPicture().Width() - 98) / 2);
    box.Window()->InvalidateSurface({0, 0, box.BoxPicture().Width(), box.BoxPicture().Height()});
    box.Window()->Update();
    Save(box.Window()->Surface(), "message_box_wide.png");
    box.Window()->Close();
  });
  EXPECT_EQ(Show(4, wide, BoxKind::Error), 7);
  EXPECT_EQ(box.MsgRowCount, 3);
  // Centred on the work area.
  const Rect wa = platform::PrimaryWorkArea();
  EXPECT_EQ(box.Window()->Left(), (wa.Width() - box.BoxPicture().Width()) / 2);
}

#ifndef _WIN32
namespace hl = platform::headless;

#ifndef _WIN32
// One window serves every box; other programs (and the tests that drive ours) find a box by
// its title.
TEST_F(BoxTest, TheWindowIsTitledWithEachBoxsCaption) {
  std::vector<std::string> titles;
  box.OnBoxShown = [&](TZelkMessageBox& b, BoxKind) {
    titles.push_back(hl::TitleOf(*b.Window()->Window()));
    platform::PostTask([&b] { b.Answer(fw::mrOk); });
  };
  for (const char* caption : {"Error", "Information", "Error"})
    box.ShowBox({.caption = caption, .text = "text", .kind = BoxKind::Error});
  EXPECT_EQ(titles, (std::vector<std::string>{"Error", "Information", "Error"}));
}
#endif

TEST_F(BoxTest, ResultsOfClicksAndKeys) {
  auto centre = [](const Rect& r) { return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
  auto click = [&](Rect r) {
    platform::TopWindow& w = *box.Window()->Window();
    hl::InjectMouseMove(w, centre(r));
    hl::InjectMouseMove(w, {centre(r).x + 1, centre(r).y});
    hl::InjectMouseDown(w, fw::MouseButton::Left, centre(r));
    hl::InjectMouseUp(w, fw::MouseButton::Left, centre(r));
  };
  auto key = [&](int k) { hl::InjectKeyDown(*box.Window()->Window(), k); };
  struct Case {
    int buttons;
    std::function<void()> act;
    int result;
  } cases[] = {
      {3, [&] { click(box.SecondButtonRect()); }, 6},  // Yes
      {3, [&] { click(box.FirstButtonRect()); }, 7},   // No
      {3, [&] { click(box.CloseRect()); }, 7},
      {4, [&] { click(box.CloseRect()); }, 1},
      {4, [&] { click(box.FirstButtonRect()); }, 1},  // OK
      // Other sets with bit 4 show the OK button too, and it answers OK, not No.
      {5, [&] { click(box.FirstButtonRect()); }, 1},
      {12, [&] { key(platform::keys::kReturn); }, 1},
      {12, [&] { click(box.CloseRect()); }, 1},
      {3, [&] { key(platform::keys::kEscape); }, 1},
      {3, [&] { key(platform::keys::kReturn); }, 6},  // Yes has the focus
      {4, [&] { key(platform::keys::kReturn); }, 1},
      {3,
       [&] {
         key(platform::keys::kRight);
         key(platform::keys::kReturn);
       },
       7},
      {3,
       [&] {
         key(platform::keys::kLeft);
         key(platform::keys::kLeft);
         key(platform::keys::kReturn);
       },
       6},
      {4,
       [&] {
         key(platform::keys::kRight);
         key(platform::keys::kReturn);
       },
       1},  // no arrows
  };
  int n = 0;
  for (const Case& c : cases) {
    platform::PostTask(c.act);
    EXPECT_EQ(Show(c.buttons), c.result) << "case " << n;
    ++n;
  }
  // Pressed on a button, released off it: nothing; the box stays.
  platform::PostTask([&] {
    platform::TopWindow& w = *box.Window()->Window();
    const Point yes = centre(box.SecondButtonRect());
    hl::InjectMouseMove(w, yes);
    hl::InjectMouseDown(w, fw::MouseButton::Left, yes);
    hl::InjectMouseMove(w, {10, 100});
    hl::InjectMouseUp(w, fw::MouseButton::Left, {10, 100});
    EXPECT_TRUE(box.Window()->IsShowing());
    key(platform::keys::kEscape);
  });
  EXPECT_EQ(Show(3), 1);
}
#endif

}  // namespace
}  // namespace qlm::skin::test
