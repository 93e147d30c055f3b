// Test controls of the headless backend: the virtual clock, running the loop until idle,
// injected input, and the pictures windows presented.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/notification_icon.h"
#include "platform/power.h"
#include "platform/shell_services.h"
#include "platform/top_window.h"

namespace qlm::platform::headless {

// Dispatches every queued message and task and every timer due now; repeats until nothing
// is left. Does not move the clock.
void RunUntilIdle();
// Moves the virtual clock forward by `ms`, firing due timers in deadline order with the loop
// run until idle between them.
void AdvanceClock(std::uint64_t ms);
// Waits (real time) up to `realMs` for a message from another thread, then runs until idle.
// True when something arrived.
bool WaitForCrossThreadWork(int realMs);

// The last picture a window presented.
struct PresentedPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  int presentCount = 0;
  Rect lastDirty;  // window coordinates of the last present's changed area
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
const PresentedPicture& Picture(const TopWindow& window);

std::vector<TopWindow*> Windows();  // every live top window, oldest first
TopWindow* FocusedWindow();
// Every change of the focused window since the last clear, as ids; 0 where none of the
// program's windows had it (a focused window hid: the system gives it to another program).
const std::vector<WindowId>& FocusTrail();
void ClearFocusTrail();

void InjectMouseMove(TopWindow& w, Point p, KeyModifiers m = {});
void InjectMouseDown(TopWindow& w, MouseButton b, Point p, KeyModifiers m = {});
void InjectMouseUp(TopWindow& w, MouseButton b, Point p, KeyModifiers m = {});
// Down + up at the same point.
void InjectClick(TopWindow& w, Point p, MouseButton b = MouseButton::Left);
void InjectDoubleClick(TopWindow& w, MouseButton b, Point p, KeyModifiers m = {});
void InjectMouseLeave(TopWindow& w);
void InjectWheel(TopWindow& w, int delta, Point p, KeyModifiers m = {});
void InjectKeyDown(TopWindow& w, int key, KeyModifiers m = {});
void InjectKeyUp(TopWindow& w, int key, KeyModifiers m = {});
void InjectChar(TopWindow& w, char32_t ch);
void InjectCloseRequest(TopWindow& w);
void InjectUserMessage(TopWindow& w, std::uint32_t msg);
// The system's minimise (the window is minimised afterwards) and maximise commands.
void InjectSystemMinimize(TopWindow& w);
void InjectSystemMaximize(TopWindow& w);
// The shell stand-ins: every ShellOpen (target, parameters), the folder browser's answer
// (nullopt: cancelled), and the windows RaiseWithoutMoving was asked to raise.
const std::vector<std::pair<std::string, std::string>>& ShellOpened();
// Programs started (StartProgram), and what StartProgram answers (true unless set).
struct StartedProgram {
  std::string program;
  std::string parameters;
  bool elevated = false;
};
const std::vector<StartedProgram>& Started();
void SetStartAnswer(bool started);
void SetInstallation(Installation installation);
const std::vector<std::string>& Revealed();             // every RevealInFolder's path
void SetSystemVersion(unsigned major, unsigned minor);  // what SystemVersion reports (10.0)
void SetBrowseAnswer(std::optional<std::string> folder);
const std::vector<WindowId>& RaisedWindows();

// Another program puts `text` on the clipboard (nullopt: something that is not text); the
// windows that watch it are told, and the loop runs until idle.
void SetForeignClipboardText(std::optional<std::string> text);
// A drop on the window: false (and nothing delivered) unless it accepts drops.
bool InjectDrop(TopWindow& w, const DroppedData& data, Point at);
bool WatchesClipboard(const TopWindow& w);
int TaskbarFlashes(const TopWindow& w);
// What the window's task-bar button shows, and how many times it was set.
struct TaskbarShown {
  TaskbarProgress state = TaskbarProgress::None;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  int calls = 0;
};
TaskbarShown TaskbarProgressOf(const TopWindow& w);

// The notification area: the icons there now (oldest first), their tips, every balloon any
// icon showed, and the user's actions on an icon (run through the loop until idle).
struct BalloonShown {
  std::string title;
  std::string text;
  BalloonKind kind = BalloonKind::Info;
};
std::vector<NotificationIcon*> NotificationIcons();
std::string TipOf(const NotificationIcon& icon);
const std::vector<BalloonShown>& Balloons();
void SetNotificationAreaMissing(bool missing);  // icons are refused while set
void InjectIconOpen(NotificationIcon& icon);
void InjectIconMenu(NotificationIcon& icon, Point screen, bool keyboard = false);
void InjectBalloonClick(NotificationIcon& icon);
// Every power action asked for, and what the system answers (true unless set).
const std::vector<PowerAction>& PowerRequests();
void SetPowerAnswer(bool granted);
std::string TitleOf(const TopWindow& w);  // as other programs read it

// The tree screen readers would read (null: none), and every event the window raised on it.
AccessibleTree* AccessibleTreeOf(const TopWindow& w);
struct RaisedAccEvent {
  AccEvent event;
  std::int32_t id;
};
const std::vector<RaisedAccEvent>& AccessibleEventsOf(const TopWindow& w);

// The next BeginMoveDrag moves its window by `offset` (the user's drag); without one a drag
// moves nothing.
void SetNextDrag(Point offset);
// The pointer shape the window asked for.
CursorShape CursorOf(const TopWindow& window);

// Sets the primary work area (defaults to 1280 x 760 at the origin).
void SetWorkArea(const Rect& area);
// The screen's dots per inch (96 unless set): what windows made from now on report.
void SetScreenDpi(int dpi);
// The window is moved to a screen of `dpi`; the system suggests `suggested` for it.
void InjectDpiChange(TopWindow& w, int dpi, const Rect& suggested);

}  // namespace qlm::platform::headless
