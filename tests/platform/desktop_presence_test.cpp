// The shell's side of a running download on a real Win32 window (under Wine): the icon in the
// notification area added, changed, telling and removed, and the task-bar button's progress.
#include <windows.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/notification_icon.h"
#include "platform/top_window.h"
#include "platform/ui_loop.h"
#include "platform/win32/taskbar_button.h"

namespace qlm::platform {
namespace {

TEST(DesktopPresence, TheNotificationAreaIconIsAddedChangedAndRemoved) {
  Application app;
  {
    NotificationIcon icon("Quillmar", {});
    ASSERT_TRUE(icon.Added()) << "the shell took the icon";
    EXPECT_TRUE(icon.SetTip("2 downloading, 40 %"));
    // Longer than the shell keeps (127 characters), with a character of two UTF-16 units
    // where the cut falls: cut whole.
    EXPECT_TRUE(icon.SetTip(std::string(126, 'x') + "\xF0\x9F\x8E\xAC" + "tail"));
    EXPECT_TRUE(
        icon.ShowBalloon("Downloaded: Steady Stream", "Steady Stream.mp4", BalloonKind::Info));
    EXPECT_TRUE(icon.ShowBalloon("Download failed: Gone", "", BalloonKind::Error));
    // The same id is free again once the icon is gone: a second icon can be added.
  }
  NotificationIcon again("Quillmar", {});
  EXPECT_TRUE(again.Added());
}

TEST(DesktopPresence, TheTaskbarButtonTakesEveryState) {
  Application app;
  WindowEvents events;
  TopWindow window({"Quillmar", {100, 100, 400, 300}}, &events);
  std::vector<std::uint32_t> pixels(300 * 200, 0xFFFFFFFFu);
  window.Present({pixels.data(), 300, 200, 300});
  window.Show();
  const HWND hwnd = reinterpret_cast<HWND>(window.Id());
  win32::TaskbarButton button;
  // Before the shell made the button nothing is sent, and nothing fails.
  EXPECT_FALSE(button.Set(hwnd, TaskbarProgress::Normal, 10, 100));
  ASSERT_TRUE(button.ButtonCreated(hwnd)) << "ITaskbarList3 made and the kept state shown";
  struct Case {
    TaskbarProgress state;
    std::uint64_t done, total;
  };
  for (const Case& c :
       {Case{TaskbarProgress::Indeterminate, 0, 0}, Case{TaskbarProgress::Normal, 450000, 900000},
        Case{TaskbarProgress::Paused, 450000, 900000}, Case{TaskbarProgress::Error, 1, 1},
        Case{TaskbarProgress::None, 0, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.state));
    EXPECT_TRUE(button.Set(hwnd, c.state, c.done, c.total));
  }
  // The window's own button follows the same calls without a word.
  window.SetTaskbarProgress(TaskbarProgress::Normal, 1, 2);
}

TEST(DesktopPresence, EachStateShowsItsOwnFlagOnTheButton) {
  // The shell cannot be asked what a button shows: the flag is checked where it is chosen.
  const std::pair<TaskbarProgress, int> cases[] = {
      {TaskbarProgress::None, TBPF_NOPROGRESS},
      {TaskbarProgress::Indeterminate, TBPF_INDETERMINATE},
      {TaskbarProgress::Normal, TBPF_NORMAL},
      {TaskbarProgress::Paused, TBPF_PAUSED},
      {TaskbarProgress::Error, TBPF_ERROR},
  };
  for (const auto& [state, flag] : cases)
    EXPECT_EQ(win32::TaskbarFlagOf(state), flag) << static_cast<int>(state);
}

}  // namespace
}  // namespace qlm::platform
