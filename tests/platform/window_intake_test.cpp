// What reaches a real Win32 window from outside (under Wine): clipboard changes and whether
// the program made them, data handed over with WM_COPYDATA, and a drop through OLE.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/clipboard.h"
#include "platform/timer.h"
#include "platform/top_window.h"
#include "platform/ui_loop.h"
#include "support/win32_drag.h"

namespace qlm::platform {
namespace {

struct Recorder : WindowEvents {
  int clipboardChanges = 0;
  std::vector<std::pair<std::uint32_t, std::string>> handed;
  std::vector<DroppedData> drops;
  void OnClipboardChanged() override { ++clipboardChanges; }
  bool OnDataHandedOver(std::uint32_t kind, std::string_view data) override {
    handed.emplace_back(kind, std::string(data));
    return kind == 7;
  }
  void OnDrop(const DroppedData& data, Point) override { drops.push_back(data); }
};

// Runs the loop until `done` or five seconds.
bool PumpUntil(const std::function<bool()>& done) {
  Timer tick;
  tick.Start(20, true, [] {});
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  RunModalLoop([&] { return done() || std::chrono::steady_clock::now() >= until; });
  return done();
}

class WindowIntake : public ::testing::Test {
 protected:
  Application app;
  Recorder events;
  TopWindow window{{"intake", {100, 100, 300, 260}}, &events};
  void SetUp() override {
    std::vector<std::uint32_t> pixels(200 * 160, 0xFFFFFFFFu);  // opaque: it takes the drop
    window.Present({pixels.data(), 200, 160, 200});
    window.Show();
  }
};

TEST_F(WindowIntake, ClipboardChangesAreSeenAndOwnCopiesKnown) {
  window.WatchClipboard(true);
  ASSERT_TRUE(SetClipboardText("ours"));
  EXPECT_TRUE(ClipboardSetByThisProgram());
  ASSERT_TRUE(PumpUntil([&] { return events.clipboardChanges >= 1; }));
  EXPECT_EQ(GetClipboardText().value_or(""), "ours");
  window.WatchClipboard(false);
  const int seen = events.clipboardChanges;
  ASSERT_TRUE(SetClipboardText("again"));
  // A change that must not arrive: half a second is many times what the first one took.
  Timer wait;
  bool waited = false;
  wait.Start(500, false, [&] { waited = true; });
  PumpUntil([&] { return waited; });
  EXPECT_EQ(events.clipboardChanges, seen);
}

TEST_F(WindowIntake, HandedDataArrivesWhole) {
  const std::string data = "first\nsecond\n" + std::string(70000, 'x');
  EXPECT_TRUE(HandDataTo(window.Id(), 7, data, 2000));
  EXPECT_FALSE(HandDataTo(window.Id(), 8, "other kind", 2000));
  ASSERT_EQ(events.handed.size(), 2u);
  EXPECT_EQ(events.handed[0], (std::pair<std::uint32_t, std::string>{7, data}));
  EXPECT_FALSE(HandDataTo(0, 7, data, 2000));
}

TEST_F(WindowIntake, ADroppedLinkArrivesAsItsAddressAndText) {
  window.AcceptDrops(true);
  const Rect b = window.Bounds();
  ASSERT_TRUE(
      qlm::test::DragTextTo(b.left + 50, b.top + 50, L"http://example.test/watch?v=\u00e9t\u00e9"));
  ASSERT_EQ(events.drops.size(), 1u);
  const std::string text = "http://example.test/watch?v=\xc3\xa9t\xc3\xa9";
  EXPECT_EQ(events.drops[0].texts, (std::vector<std::string>{text, text}));
  EXPECT_TRUE(events.drops[0].files.empty());
  // Without drops accepted the window is no target.
  window.AcceptDrops(false);
  EXPECT_FALSE(qlm::test::DragTextTo(b.left + 50, b.top + 50, L"http://example.test/"));
  EXPECT_EQ(events.drops.size(), 1u);
}

}  // namespace
}  // namespace qlm::platform
