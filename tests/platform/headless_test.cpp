// The headless backend's own controls: virtual clock, presented pictures, injected input.
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless.h"
#include "platform/keys.h"
#include "platform/timer.h"
#include "platform/top_window.h"
#include "platform/ui_loop.h"

namespace qlm::platform {
namespace {

// Drives the headless backend by hand and checks what comes back: virtual time through timers,
// injected input through a window's events, presented pixels through the stored picture. Nothing
// waits for real time, as timers fire inside AdvanceClock, on the test's own thread. The fixture's
// Application exists before each test body makes its timers and windows, and outlives them.
class HeadlessTest : public testing::Test {
 protected:
  Application app;
};

TEST_F(HeadlessTest, VirtualClockFiresTimersExactlyOnTime) {
  std::vector<std::pair<int, unsigned long long>> fired;
  Timer every100, once250;
  const auto start = TickCountMs();
  every100.Start(100, true, [&] { fired.push_back({100, TickCountMs() - start}); });
  once250.Start(250, false, [&] { fired.push_back({250, TickCountMs() - start}); });
  headless::AdvanceClock(99);
  EXPECT_TRUE(fired.empty());
  // One jump from 99 to 400 crosses five deadlines. Each callback must read the clock at its own
  // deadline, not at the end of the jump, so the one-shot at 250 lands between the repeats at 200
  // and 300.
  headless::AdvanceClock(301);
  EXPECT_EQ(fired, (std::vector<std::pair<int, unsigned long long>>{
                       {100, 100}, {100, 200}, {250, 250}, {100, 300}, {100, 400}}));
  EXPECT_EQ(TickCountMs() - start, 400u);
}

TEST_F(HeadlessTest, RestartingATimerMovesItsDeadline) {
  int ticks = 0;
  Timer t;
  t.Start(100, false, [&] { ++ticks; });
  headless::AdvanceClock(60);
  // Restarted at 60, the deadline moves from 100 to 160. At 120 the old deadline has passed
  // silently, and at 160 just one tick comes.
  t.Start(100, false, [&] { ++ticks; });
  headless::AdvanceClock(60);
  EXPECT_EQ(ticks, 0);
  headless::AdvanceClock(40);
  EXPECT_EQ(ticks, 1);
}

// Turns each event into a short line of text, so a test can compare kinds, values and order in one
// step.
class RecordingEvents : public WindowEvents {
 public:
  std::vector<std::string> log;
  void OnMouseMove(Point p, KeyModifiers) override { Add("move", p); }
  void OnMouseDown(MouseButton b, Point p, KeyModifiers) override {
    Add(b == MouseButton::Left ? "down" : "rdown", p);
  }
  void OnMouseUp(MouseButton, Point p, KeyModifiers) override { Add("up", p); }
  void OnWheel(int delta, Point, KeyModifiers) override {
    log.push_back("wheel " + std::to_string(delta));
  }
  void OnKeyDown(int key, KeyModifiers m) override {
    log.push_back("key " + std::to_string(key) + (m.ctrl ? " ctrl" : ""));
  }
  void OnChar(char32_t c) override { log.push_back("char " + std::to_string(c)); }
  void OnFocus(bool gained) override { log.push_back(gained ? "focus" : "blur"); }

 private:
  void Add(const char* what, Point p) {
    log.push_back(std::string(what) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
  }
};

TEST_F(HeadlessTest, InjectedInputReachesTheWindowInOrder) {
  RecordingEvents ev;
  TopWindow w({"Test", {10, 10, 110, 60}}, &ev);
  w.Show();
  // One injected click yields three events: a move to the point, then down and up there. The
  // leading "focus" in the log comes from Show.
  headless::InjectClick(w, {5, 6});
  headless::InjectWheel(w, -120, {1, 1});
  headless::InjectKeyDown(w, keys::kV, {false, true, false});
  headless::InjectChar(w, U'\u00E9');
  EXPECT_EQ(ev.log, (std::vector<std::string>{"focus", "move 5,6", "down 5,6", "up 5,6",
                                              "wheel -120", "key 86 ctrl", "char 233"}));
  EXPECT_EQ(headless::FocusedWindow(), &w);
}

TEST_F(HeadlessTest, FocusMovesBetweenWindows) {
  RecordingEvents a, b;
  TopWindow wa({"A", {0, 0, 10, 10}}, &a), wb({"B", {0, 0, 10, 10}}, &b);
  wa.Show();
  wb.Show();
  EXPECT_TRUE(wb.HasFocus());
  EXPECT_EQ(a.log, (std::vector<std::string>{"focus", "blur"}));
  // Hiding the focused window leaves no window with focus; it does not go back to wa, though that
  // is still shown.
  wb.Hide();
  EXPECT_EQ(headless::FocusedWindow(), nullptr);
}

TEST_F(HeadlessTest, PresentKeepsThePictureAndCopiesOnlyTheDirtyArea) {
  TopWindow w({"Pic", {0, 0, 4, 3}}, nullptr);
  std::vector<std::uint32_t> px(4 * 3, 0xFF112233u);
  w.Present({px.data(), 4, 3, 4});
  const auto& pic = headless::Picture(w);
  EXPECT_EQ(pic.width, 4);
  EXPECT_EQ(pic.At(3, 2), 0xFF112233u);
  EXPECT_EQ(pic.lastDirty, (Rect{0, 0, 4, 3}));

  // The whole source changes, so a copy that strayed outside the dirty rectangle would show. Right
  // and bottom are exclusive: {1, 1, 3, 2} covers only pixels (1,1) and (2,1).
  std::fill(px.begin(), px.end(), 0x80000080u);
  w.Present({px.data(), 4, 3, 4}, Rect{1, 1, 3, 2});
  EXPECT_EQ(pic.At(1, 1), 0x80000080u);
  EXPECT_EQ(pic.At(2, 1), 0x80000080u);
  EXPECT_EQ(pic.At(0, 1), 0xFF112233u);  // outside the dirty rectangle: untouched
  EXPECT_EQ(pic.At(1, 2), 0xFF112233u);
  EXPECT_EQ(pic.presentCount, 2);
  EXPECT_EQ(w.Bounds().Width(), 4);
}

}  // namespace
}  // namespace qlm::platform
