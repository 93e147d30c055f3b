/*
 * Simulates top-level windows in memory, so that window code runs without a display. Each window
 * registers itself in the loop state under its id and keeps its own state in Impl; focus, the work
 * area and the pending drag are shared through the loop state. Input arrives through the Inject
 * functions, which call the window's WindowEvents directly and then RunUntilIdle, so work a
 * handler queued can run before the caller goes on. In the other direction, Present stores pixels
 * and CaptureScreen blends them into one picture.
 */
#include "platform/top_window.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/headless/headless.h"
#include "platform/headless/loop_state.h"

namespace qlm::platform {

using headless::Loop;
using headless::LoopOrNull;

struct TopWindow::Impl {
  WindowId id = 0;
  TopWindowParams params;
  // Not owned, and may be null: each use tests it first.
  WindowEvents* events = nullptr;
  Rect bounds;
  bool visible = false;
  bool minimized = false;
  bool captured = false;
  CursorShape cursor = CursorShape::Arrow;
  bool watchingClipboard = false;
  bool acceptingDrops = false;
  int flashes = 0;
  headless::TaskbarShown taskbar;
  int dpi = 96;
  headless::PresentedPicture picture;
  AccessibleTree* accessible = nullptr;
  std::vector<headless::RaisedAccEvent> accEvents;
};

// Registering the raw pointer makes the window reachable by id and by the functions that walk
// topWindows; the destructor takes it out again. No event is sent from here, and the window starts
// hidden.
TopWindow::TopWindow(const TopWindowParams& params, WindowEvents* events)
    : impl_(std::make_unique<Impl>()) {
  auto& L = Loop();
  impl_->id = L.nextWindowId++;
  impl_->params = params;
  impl_->events = events;
  impl_->bounds = params.bounds;
  // Copied once: a later SetScreenDpi affects only windows made after it, while InjectDpiChange
  // alters an existing one.
  impl_->dpi = SystemDpi();
  L.topWindows[impl_->id] = this;
}

TopWindow::~TopWindow() {
  // A window may be destroyed when there is no loop any more; then there is nothing to unregister
  // from.
  if (auto* L = LoopOrNull()) {
    L->topWindows.erase(impl_->id);
    if (L->focused == this) {
      L->focused = nullptr;
      // A 0 in the trail means that no window has the focus. Unlike Hide, destruction sends no
      // OnFocus(false).
      L->focusTrail.push_back(0);
    }
  }
}

// Copies the picture, so the caller's pixels are needed only during the call. Rows are stored
// without gaps, width pixels apart, whereas the source rows lie stride pixels apart.
void TopWindow::Present(const PixelView& picture, std::optional<Rect> dirty) {
  auto& p = impl_->picture;
  const Rect whole{0, 0, picture.width, picture.height};
  const bool resized = p.width != picture.width || p.height != picture.height;
  if (resized) {
    p.width = picture.width;
    p.height = picture.height;
    p.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, 0);
  }
  // After a size change the stored pixels are all zero, so the whole picture is copied even if a
  // dirty area was given. Otherwise the area is clipped to the picture, which keeps the row copies
  // inside both buffers.
  const Rect area = (dirty && !resized) ? Intersect(*dirty, whole) : whole;
  for (int y = area.top; y < area.bottom; ++y)
    std::memcpy(&p.pixels[static_cast<std::size_t>(y) * p.width + area.left],
                picture.pixels + static_cast<std::size_t>(y) * picture.stride + area.left,
                static_cast<std::size_t>(area.Width()) * sizeof(std::uint32_t));
  p.lastDirty = area;
  ++p.presentCount;
  // The upper-left corner stays and the size follows the picture: at left 100, a picture 300 wide
  // gives right 400. OnMoved is not sent for this.
  impl_->bounds.right = impl_->bounds.left + picture.width;
  impl_->bounds.bottom = impl_->bounds.top + picture.height;
}

// Sends OnMoved even when the bounds are the same as before. The stored picture is left alone
// until the next Present.
void TopWindow::SetBounds(const Rect& bounds) {
  impl_->bounds = bounds;
  if (impl_->events) impl_->events->OnMoved(bounds);
}
Rect TopWindow::Bounds() const {
  return impl_->bounds;
}

void TopWindow::Show(bool activate) {
  impl_->visible = true;
  impl_->minimized = false;
  if (activate) Activate();
}

// No other window gets the focus in place of this one. The window is already marked hidden and
// unfocused when OnFocus(false) runs, so a handler that asks sees the new state.
void TopWindow::Hide() {
  impl_->visible = false;
  auto& L = Loop();
  if (L.focused == this) {
    L.focused = nullptr;
    L.focusTrail.push_back(0);
    if (impl_->events) impl_->events->OnFocus(false);
  }
}

bool TopWindow::Visible() const {
  return impl_->visible;
}
void TopWindow::Minimize() {
  impl_->minimized = true;
}
void TopWindow::Restore() {
  impl_->minimized = false;
}
bool TopWindow::Minimized() const {
  return impl_->minimized;
}
void TopWindow::SetTitle(std::string_view title) {
  impl_->params.title = std::string(title);
}

// Activating the focused window again does nothing: no event and no new trail entry.
void TopWindow::Activate() {
  auto& L = Loop();
  if (L.focused == this) return;
  TopWindow* old = L.focused;
  // The shared focus changes before either handler runs, so HasFocus already gives the new answer
  // in both. The old window hears of its loss before this one hears of its gain.
  L.focused = this;
  // Keeps the trail from growing without end in long runs: at 1001 entries the oldest 500 go, and
  // the new id makes 502.
  if (L.focusTrail.size() > 1000)
    L.focusTrail.erase(L.focusTrail.begin(), L.focusTrail.begin() + 500);
  L.focusTrail.push_back(Id());
  if (old && old->impl_->events) old->impl_->events->OnFocus(false);
  if (impl_->events) impl_->events->OnFocus(true);
}

bool TopWindow::HasFocus() const {
  return Loop().focused == this;
}
void TopWindow::CaptureMouse() {
  impl_->captured = true;
}
void TopWindow::ReleaseMouse() {
  impl_->captured = false;
}
void TopWindow::SetCursor(CursorShape shape) {
  impl_->cursor = shape;
}

// Completes the whole drag at once, using the offset left by SetNextDrag. The offset serves one
// drag only; without one the window stays put and OnMoved is not sent. An offset of (10, -5) turns
// left 100, top 100 into 110 and 95, with the size unchanged.
void TopWindow::BeginMoveDrag() {
  impl_->captured = false;
  auto& L = Loop();
  if (!L.nextDrag) return;
  const Point d = *L.nextDrag;
  L.nextDrag.reset();
  impl_->bounds = {impl_->bounds.left + d.x, impl_->bounds.top + d.y, impl_->bounds.right + d.x,
                   impl_->bounds.bottom + d.y};
  if (impl_->events) impl_->events->OnMoved(impl_->bounds);
}

void TopWindow::WatchClipboard(bool on) {
  impl_->watchingClipboard = on;
}
void TopWindow::AcceptDrops(bool on) {
  impl_->acceptingDrops = on;
}
void TopWindow::FlashTaskbarButton() {
  ++impl_->flashes;
}

void TopWindow::SetTaskbarProgress(TaskbarProgress state, std::uint64_t done, std::uint64_t total) {
  auto& t = impl_->taskbar;
  t.state = state;
  t.done = done;
  t.total = total;
  ++t.calls;
}

// Pixels that no window covers stay opaque black. An area with negative width or height counts as
// empty and gives an empty result.
std::vector<std::uint32_t> CaptureScreen(const Rect& area) {
  // The presented pictures of the visible windows, oldest first, over black.
  std::vector<std::uint32_t> out(
      static_cast<std::size_t>(std::max(0, area.Width())) * std::max(0, area.Height()),
      0xFF000000u);
  for (auto& [id, w] : Loop().topWindows) {
    if (!w->Visible()) continue;
    const Rect b = w->Bounds();
    const auto& pic = headless::Picture(*w);
    // Clips to the overlap of area and picture, so neither buffer is read or written outside its
    // range. The extent comes from the stored picture, not from the right and bottom of the
    // bounds.
    for (int y = std::max(area.top, b.top); y < std::min(area.bottom, b.top + pic.height); ++y)
      for (int x = std::max(area.left, b.left); x < std::min(area.right, b.left + pic.width); ++x) {
        const std::uint32_t s = pic.At(x - b.left, y - b.top);
        std::uint32_t& d =
            out[static_cast<std::size_t>(y - area.top) * area.Width() + (x - area.left)];
        // Colours are already multiplied by alpha, so the source is added as it is and only the
        // pixel below is scaled. A channel of 64 at alpha 128 over 255 gives inv 127, then 64 +
        // (255 * 127 + 127) / 255 = 191. Adding 127 rounds the division; the cap at 255 keeps a
        // channel from spilling into the next.
        const std::uint32_t inv = 255 - (s >> 24);
        std::uint32_t r = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8)
          r |= std::min<std::uint32_t>(
                   255, ((s >> shift) & 0xFF) + (((d >> shift) & 0xFF) * inv + 127) / 255)
               << shift;
        d = r;
      }
  }
  return out;
}
WindowId TopWindow::Id() const {
  return impl_->id;
}
int TopWindow::Dpi() const {
  return impl_->dpi;
}

void TopWindow::SetAccessibleTree(AccessibleTree* tree) {
  impl_->accessible = tree;
}

void TopWindow::RaiseAccessibleEvent(AccEvent event, std::int32_t id) {
  impl_->accEvents.push_back({event, id});
}

Rect PrimaryWorkArea() {
  return Loop().workArea;
}
namespace {
// The simulated screen's scale: read before any loop exists (the pictures are chosen by it).
std::atomic<int> g_screenDpi{96};
}  // namespace

int SystemDpi() {
  return g_screenDpi.load();
}

// The test controls below reach the window's parts through this friend.
struct TopWindowAccess {
  static TopWindow::Impl& Of(const TopWindow& w) { return *w.impl_; }
};

namespace headless {
namespace {

WindowEvents* EventsOf(TopWindow& w) {
  return TopWindowAccess::Of(w).events;
}

}  // namespace

void NotifyClipboardWatchers() {
  for (auto& [id, w] : Loop().topWindows) {
    if (!TopWindowAccess::Of(*w).watchingClipboard) continue;
    QueuedItem item;
    // Captures the id, not the pointer, because the window may be gone when the task runs. The
    // watching flag is tested again for the same reason: it may have been switched off meanwhile.
    item.task = [windowId = id] {
      const auto& windows = Loop().topWindows;
      const auto it = windows.find(windowId);
      if (it == windows.end()) return;
      const auto& impl = TopWindowAccess::Of(*it->second);
      if (impl.watchingClipboard && impl.events) impl.events->OnClipboardChanged();
    };
    Enqueue(std::move(item));
  }
}

// The result tells whether the window accepts drops, not whether a handler used the data.
bool InjectDrop(TopWindow& w, const DroppedData& data, Point at) {
  if (!TopWindowAccess::Of(w).acceptingDrops) return false;
  if (auto* e = EventsOf(w)) e->OnDrop(data, at);
  RunUntilIdle();
  return true;
}
bool WatchesClipboard(const TopWindow& w) {
  return TopWindowAccess::Of(w).watchingClipboard;
}
AccessibleTree* AccessibleTreeOf(const TopWindow& w) {
  return TopWindowAccess::Of(w).accessible;
}

// Refers to the window's live list: later events are added to it, and it ends with the window.
const std::vector<RaisedAccEvent>& AccessibleEventsOf(const TopWindow& w) {
  return TopWindowAccess::Of(w).accEvents;
}

int TaskbarFlashes(const TopWindow& w) {
  return TopWindowAccess::Of(w).flashes;
}

TaskbarShown TaskbarProgressOf(const TopWindow& w) {
  return TopWindowAccess::Of(w).taskbar;
}

std::string TitleOf(const TopWindow& w) {
  return TopWindowAccess::Of(w).params.title;
}

const PresentedPicture& Picture(const TopWindow& window) {
  return TopWindowAccess::Of(window).picture;
}

std::vector<TopWindow*> Windows() {
  std::vector<TopWindow*> out;
  for (auto& [id, w] : Loop().topWindows) out.push_back(w);
  return out;
}

TopWindow* FocusedWindow() {
  return Loop().focused;
}

const std::vector<WindowId>& FocusTrail() {
  return Loop().focusTrail;
}
void ClearFocusTrail() {
  Loop().focusTrail.clear();
}

void InjectMouseMove(TopWindow& w, Point p, KeyModifiers m) {
  if (auto* e = EventsOf(w)) e->OnMouseMove(p, m);
  RunUntilIdle();
}
void InjectMouseDown(TopWindow& w, MouseButton b, Point p, KeyModifiers m) {
  if (auto* e = EventsOf(w)) e->OnMouseDown(b, p, m);
  RunUntilIdle();
}
void InjectMouseUp(TopWindow& w, MouseButton b, Point p, KeyModifiers m) {
  if (auto* e = EventsOf(w)) e->OnMouseUp(b, p, m);
  RunUntilIdle();
}
// Each step runs the loop before the next, so the window must outlive what its own handlers and
// queued tasks do.
void InjectClick(TopWindow& w, Point p, MouseButton b) {
  InjectMouseMove(w, p);
  InjectMouseDown(w, b, p);
  InjectMouseUp(w, b, p);
}
void InjectDoubleClick(TopWindow& w, MouseButton b, Point p, KeyModifiers m) {
  if (auto* e = EventsOf(w)) e->OnDoubleClick(b, p, m);
  RunUntilIdle();
}
void InjectMouseLeave(TopWindow& w) {
  if (auto* e = EventsOf(w)) e->OnMouseLeave();
  RunUntilIdle();
}
void InjectWheel(TopWindow& w, int delta, Point p, KeyModifiers m) {
  if (auto* e = EventsOf(w)) e->OnWheel(delta, p, m);
  RunUntilIdle();
}
void InjectKeyDown(TopWindow& w, int key, KeyModifiers m) {
  if (auto* e = EventsOf(w)) e->OnKeyDown(key, m);
  RunUntilIdle();
}
void InjectKeyUp(TopWindow& w, int key, KeyModifiers m) {
  if (auto* e = EventsOf(w)) e->OnKeyUp(key, m);
  RunUntilIdle();
}
void InjectChar(TopWindow& w, char32_t ch) {
  if (auto* e = EventsOf(w)) e->OnChar(ch);
  RunUntilIdle();
}
void InjectCloseRequest(TopWindow& w) {
  if (auto* e = EventsOf(w)) e->OnCloseRequest();
  RunUntilIdle();
}
void InjectUserMessage(TopWindow& w, std::uint32_t msg) {
  if (auto* e = EventsOf(w)) e->OnUserMessage(msg);
  RunUntilIdle();
}
void InjectSystemMinimize(TopWindow& w) {
  if (auto* e = EventsOf(w)) e->OnSystemMinimize();
  // Comes after the event, so the handler still sees the state from before minimising.
  w.Minimize();
  RunUntilIdle();
}
void InjectSystemMaximize(TopWindow& w) {
  if (auto* e = EventsOf(w)) e->OnSystemMaximize();
  RunUntilIdle();
}
void SetNextDrag(Point offset) {
  Loop().nextDrag = offset;
}
CursorShape CursorOf(const TopWindow& w) {
  return TopWindowAccess::Of(w).cursor;
}
void SetWorkArea(const Rect& area) {
  Loop().workArea = area;
}
void SetScreenDpi(int dpi) {
  g_screenDpi.store(dpi);
}
void InjectDpiChange(TopWindow& w, int dpi, const Rect& suggested) {
  TopWindowAccess::Of(w).dpi = dpi;
  if (auto* e = EventsOf(w)) e->OnDpiChanged(dpi, suggested);
  RunUntilIdle();
}

}  // namespace headless
}  // namespace qlm::platform

namespace qlm::platform {

// Calls the handler directly within this call, so the timeout has no use here. An unknown id, a
// window without events or no loop at all counts as not taken.
bool HandDataTo(WindowId window, std::uint32_t kind, std::string_view data, int) {
  auto* L = LoopOrNull();
  if (!L || window == 0) return false;
  const auto it = L->topWindows.find(window);
  if (it == L->topWindows.end()) return false;
  WindowEvents* events = TopWindowAccess::Of(*it->second).events;
  return events && events->OnDataHandedOver(kind, data);
}

}  // namespace qlm::platform
