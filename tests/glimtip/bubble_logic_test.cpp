// Where the bubble goes, the close button's rules, the wait and the fade, the item records.
#include "bubble_logic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "item_record.h"

namespace glimtip {
namespace {

TEST(BubblePlacement, LevelWithTheIconNearTheTopElseAbove) {
  struct Case {
    int x, y;
    Placement expected;
  } cases[] = {
      {100, 216, {124, 216, true}},   // 216 - 100 = 116 < 117: no room above
      {100, 217, {124, 117, false}},  // 117 is not below the height
      {100, 600, {124, 500, false}},
      {1900, 300, {1924, 200, false}},  // no clamping at the right edge
      {-30, -5, {-6, -5, true}},
  };
  for (const Case& c : cases) {
    const Placement p = PlaceBubble(c.x, c.y);
    EXPECT_EQ(p.left, c.expected.left) << c.x << "," << c.y;
    EXPECT_EQ(p.top, c.expected.top) << c.x << "," << c.y;
    EXPECT_EQ(p.upperLeftArrow, c.expected.upperLeftArrow) << c.x << "," << c.y;
  }
}

TEST(BubblePlacement, TheDesignsOffsetsAtTheDisplaysScale) {
  struct Case {
    int dpi, percent;
    int x, y;
    Placement expected;
  } cases[] = {
      {96, 100, 100, 600, {124, 500, false}},
      {110, 125, 100, 600, {130, 475, false}},  // 114.6 %: the 125 % set is nearer
      {120, 125, 100, 600, {130, 475, false}},
      {144, 150, 100, 600, {136, 450, false}},
      {168, 200, 100, 600, {148, 400, false}},  // 175 %: a tie goes to the larger set
      {192, 200, 100, 600, {148, 400, false}},
      {288, 200, 100, 250, {148, 250, true}},  // 300 %: the largest set; no room above
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    EXPECT_EQ(ArtPercentFor(c.dpi), c.percent);
    const Placement p = PlaceBubble(c.x, c.y, Scaled(kBubbleHeight, c.percent), c.percent);
    EXPECT_EQ(p.left, c.expected.left);
    EXPECT_EQ(p.top, c.expected.top);
    EXPECT_EQ(p.upperLeftArrow, c.expected.upperLeftArrow);
  }
  // The close button where the design puts it, in the scaled picture's pixels.
  const Rect r = CloseRectFor(52, 52, 200);
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
            (std::vector<int>{516, 8, 568, 60}));
}

TEST(CloseButton, HitAreaIsLeftTopInclusive) {
  const Rect r = CloseRectFor(26, 26);
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
            (std::vector<int>{258, 4, 284, 30}));
  EXPECT_TRUE(r.Contains(258, 4));
  EXPECT_TRUE(r.Contains(283, 29));
  EXPECT_FALSE(r.Contains(284, 20));
  EXPECT_FALSE(r.Contains(270, 30));
  EXPECT_FALSE(r.Contains(257, 10));
  // No frame: nothing hits.
  EXPECT_FALSE(CloseRectFor(0, 26).Contains(258, 4));
}

TEST(CloseButton, PressAndReleaseRules) {
  const int in[2] = {270, 16}, out[2] = {40, 60};
  struct Step {
    char what;  // m = move in, o = move out, l = leave, d = down, u = up
    Reaction reaction;
    CloseFrame frame;
  };
  const std::vector<std::vector<Step>> scripts = {
      // Press and release on the button: closes at once.
      {{'m', Reaction::Redraw, CloseFrame::Hot},
       {'d', Reaction::Redraw, CloseFrame::Pressed},
       {'u', Reaction::Close, CloseFrame::Pressed}},
      // Press, move off, release elsewhere: stays, the button returns to normal.
      {{'m', Reaction::Redraw, CloseFrame::Hot},
       {'d', Reaction::Redraw, CloseFrame::Pressed},
       {'o', Reaction::Redraw, CloseFrame::Pressed},  // held: still pressed
       {'u', Reaction::Redraw, CloseFrame::Normal}},
      // Press outside, release on the button: nothing.
      {{'d', Reaction::None, CloseFrame::Normal},
       {'m', Reaction::Redraw, CloseFrame::Hot},
       {'u', Reaction::None, CloseFrame::Hot}},
      // Leaving the window clears the hot state; moving within it changes nothing.
      {{'m', Reaction::Redraw, CloseFrame::Hot},
       {'m', Reaction::None, CloseFrame::Hot},
       {'l', Reaction::Redraw, CloseFrame::Normal},
       {'l', Reaction::None, CloseFrame::Normal}},
  };
  for (std::size_t s = 0; s < scripts.size(); ++s) {
    BubbleLogic logic(CloseRectFor(26, 26));
    for (std::size_t i = 0; i < scripts[s].size(); ++i) {
      const Step& step = scripts[s][i];
      Reaction r = Reaction::None;
      switch (step.what) {
        case 'm':
          r = logic.MouseMove(in[0], in[1]);
          break;
        case 'o':
          r = logic.MouseMove(out[0], out[1]);
          break;
        case 'l':
          r = logic.MouseLeave();
          break;
        case 'd':
          r = logic.MouseDown();
          break;
        case 'u':
          r = logic.MouseUp();
          break;
      }
      EXPECT_EQ(r, step.reaction) << "script " << s << " step " << i;
      EXPECT_EQ(logic.Frame(), step.frame) << "script " << s << " step " << i;
    }
  }
}

TEST(BubbleTimers, NineSecondsThenTwentyEightFadeSteps) {
  BubbleLogic logic(CloseRectFor(26, 26));
  for (int i = 1; i < 9; ++i) EXPECT_FALSE(logic.ShowTick()) << i;
  EXPECT_TRUE(logic.ShowTick());
  std::vector<int> alphas;
  Reaction r = Reaction::Redraw;
  while (r == Reaction::Redraw && alphas.size() < 100) {
    r = logic.FadeTick();
    alphas.push_back(logic.FadeAlpha());
  }
  EXPECT_EQ(r, Reaction::Close);
  ASSERT_EQ(alphas.size(), 28u);
  for (std::size_t i = 0; i < alphas.size(); ++i)
    EXPECT_EQ(alphas[i], 250 - 5 * static_cast<int>(i));
  EXPECT_EQ(logic.Alpha(), 115);  // the last frame is drawn at 115, not 0
}

TEST(ItemRecord, BothLayouts) {
  auto read32 = [](const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  };
  std::vector<std::uint8_t> b32(572, 0xEE), b64(572, 0xEE);
  WriteItemRecord(b32, ItemLayout::Bits32, 0x00120000);
  EXPECT_EQ(read32(b32, 0), 1u);
  EXPECT_EQ(read32(b32, 4), 0u);
  EXPECT_EQ(read32(b32, 8), 0u);
  EXPECT_EQ(read32(b32, 20), 0x00120034u);  // + 52
  EXPECT_EQ(read32(b32, 24), 100u);
  const std::uint64_t high = 0x000001D4'00120000ull;  // a buffer above 4 GiB
  WriteItemRecord(b64, ItemLayout::Bits64, high);
  EXPECT_EQ(read32(b64, 0), 1u);
  std::uint64_t pointer;
  std::memcpy(&pointer, b64.data() + 24, 8);
  EXPECT_EQ(pointer, high + 52);
  EXPECT_EQ(read32(b64, 32), 100u);
  // The text area is left to the list view.
  EXPECT_EQ(b64[52], 0xEE);
  EXPECT_EQ(b32[52], 0xEE);
}

}  // namespace
}  // namespace glimtip
