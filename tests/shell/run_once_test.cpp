// The single-instance block within one process: the first activation claims the block, a
// later one restores the stored application window and raises the stored main window.
#include "shell/run_once.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/single_instance.h"
#include "platform/top_window.h"
#include "platform/ui_loop.h"

namespace qlm {
namespace {

TEST(RunOnce, FirstClaimsLaterRestoresAndRaises) {
  platform::Application app;
  int restores = 0;
  platform::SetApplicationRestoreHandler([&] { ++restores; });
  // A block of this test's own: a program running meanwhile does not hold it.
  OpenInstanceBlock("{QLM-run-once-test-" +
                    std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
                    "}");
  ASSERT_EQ(InstanceBlockAppWindow(), 0u);

  EXPECT_FALSE(ActivatePreviousInstance(platform::ApplicationWindow()));
  EXPECT_EQ(InstanceBlockAppWindow(), platform::HandleToU32(platform::ApplicationWindow()));
  EXPECT_EQ(InstanceBlockMainWindow(), 0u);
  // Before the main window exists a second start only restores.
  EXPECT_TRUE(ActivatePreviousInstance(platform::ApplicationWindow()));
  EXPECT_EQ(restores, 1);

  platform::TopWindow main({"Quillmar", {50, 50, 250, 150}}, nullptr);
  RegisterMainWindow(main.Id());
  EXPECT_EQ(platform::U32ToHandle(InstanceBlockMainWindow()), main.Id());
  EXPECT_TRUE(ActivatePreviousInstance(platform::ApplicationWindow()));
  EXPECT_EQ(restores, 2);
  EXPECT_EQ(main.Bounds(), (platform::Rect{50, 50, 250, 150}));  // raised, not moved

  CloseInstanceBlock();
  EXPECT_FALSE(ActivatePreviousInstance(platform::ApplicationWindow()));  // unmapped
  EXPECT_EQ(InstanceBlockAppWindow(), 0u);
}

}  // namespace
}  // namespace qlm
