/*
 * Runs a message loop on a virtual clock, so that timers fire in a repeatable order without real
 * waiting. Any thread may queue items under the mutex; the UI thread takes them out one at a time
 * and turns to timers when the queue is empty. Time moves when a test advances it or when a modal
 * loop has nothing else to do. An Application must exist first, because it owns the state that the
 * free functions reach through one atomic pointer.
 */
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/headless/headless.h"
#include "platform/headless/loop_state.h"
#include "platform/ui_loop.h"

namespace qlm::platform {
namespace headless {
namespace {

// The Application's loop. Set and cleared only by Application; workers must not outlive it.
std::atomic<LoopState*> g_loop{nullptr};

bool WaitForItem(LoopState& L, std::chrono::milliseconds wait) {
  std::unique_lock lock(L.mutex);
  // The condition is tested before sleeping, so an item that is already queued returns true at
  // once.
  return L.wake.wait_for(lock, wait, [&] { return !L.queue.empty(); });
}

}  // namespace

LoopState& Loop() {
  LoopState* L = g_loop.load();
  if (!L) {
    std::fputs("headless platform used without an Application\n", stderr);
    std::abort();
  }
  return *L;
}

LoopState* LoopOrNull() {
  return g_loop.load();
}

void Enqueue(QueuedItem item) {
  LoopState& L = Loop();
  {
    std::lock_guard lock(L.mutex);
    L.queue.push_back(std::move(item));
  }
  L.wake.notify_all();
}

bool DispatchOne() {
  LoopState& L = Loop();
  // The item is moved out under the lock but run without it, so a handler can queue more work or
  // dispatch again without deadlock.
  QueuedItem item;
  {
    std::lock_guard lock(L.mutex);
    if (L.queue.empty()) return false;
    item = std::move(L.queue.front());
    L.queue.pop_front();
  }
  if (item.task) {
    item.task();
    return true;
  }
  MessageResult result = 0;
  // A window destroyed since the item was queued is skipped with result 0. The reply is still
  // given below, as the sending thread is blocked on it.
  if (auto it = L.messageWindows.find(item.window); it != L.messageWindows.end())
    result = (*it->second)(item.msg, item.wParam, item.lParam);
  if (item.reply) item.reply->set_value(result);
  return true;
}

std::optional<std::uint64_t> NextTimerDue() {
  LoopState& L = Loop();
  if (L.schedule.empty()) return std::nullopt;
  return L.schedule.begin()->first.first;
}

bool FireOneDueTimer() {
  LoopState& L = Loop();
  if (L.schedule.empty() || L.schedule.begin()->first.first > L.now) return false;
  const std::uint64_t id = L.schedule.begin()->second;
  // The schedule and timer entries are updated before the tick runs, so the tick sees consistent
  // state if it arms, stops or fires timers itself.
  L.schedule.erase(L.schedule.begin());
  TimerEntry& t = L.timers.at(id);
  std::function<void()> tick = t.onTick;  // the tick may stop or restart its own timer
  if (t.repeat) {
    // The next deadline counts from now, not from the old one, so a late timer does not fire in a
    // burst to catch up: interval 10 fired at 35 is next due at 45.
    t.due = L.now + t.interval;
    L.schedule.emplace(std::make_pair(t.due, ++L.armSequence), id);
  } else {
    L.timers.erase(id);
  }
  if (tick) tick();
  return true;
}

// Re-arming keeps the id and replaces the deadline and callback. Ids start at 1, so 0 can mean a
// new timer.
std::uint64_t ArmTimer(std::uint64_t existingId, std::uint32_t intervalMs, bool repeat,
                       std::function<void()> onTick) {
  LoopState& L = Loop();
  if (existingId) DisarmTimer(existingId);
  const std::uint64_t id = existingId ? existingId : L.nextTimerId++;
  const std::uint32_t interval = intervalMs == 0 ? 1 : intervalMs;  // a 0 ms timer would spin
  TimerEntry t{L.now + interval, interval, repeat, std::move(onTick)};
  // The sequence number makes keys unique and lets timers with equal deadlines fire in the order
  // they were armed.
  L.schedule.emplace(std::make_pair(t.due, ++L.armSequence), id);
  L.timers[id] = std::move(t);
  return id;
}

void DisarmTimer(std::uint64_t id) {
  LoopState* L = LoopOrNull();
  if (!L) return;
  auto it = L->timers.find(id);
  if (it == L->timers.end()) return;
  // The schedule is keyed by deadline, so the id has to be searched for. Both maps must lose the
  // timer together, because FireOneDueTimer looks up the scheduled id with at().
  std::erase_if(L->schedule, [&](const auto& e) { return e.second == id; });
  L->timers.erase(it);
}

bool TimerArmed(std::uint64_t id) {
  LoopState* L = LoopOrNull();
  return L && L->timers.count(id) != 0;
}

void RunUntilIdle() {
  // Queued items go before timers: a timer fires only once DispatchOne finds the queue empty.
  while (DispatchOne() || FireOneDueTimer()) {
  }
}

void AdvanceClock(std::uint64_t ms) {
  LoopState& L = Loop();
  const std::uint64_t target = L.now + ms;
  RunUntilIdle();
  // Stops at each deadline on the way, so ticks see their own due time. A repeating 10 ms timer
  // advanced by 25 from 0 fires at 10 and 20, and the clock ends at 25.
  for (;;) {
    const auto due = NextTimerDue();
    if (!due || *due > target) break;
    if (*due > L.now) L.now = *due;
    RunUntilIdle();
  }
  L.now = target;
  RunUntilIdle();
}

bool WaitForCrossThreadWork(int realMs) {
  const bool arrived = WaitForItem(Loop(), std::chrono::milliseconds(realMs));
  RunUntilIdle();
  return arrived;
}

}  // namespace headless

using namespace headless;

struct Application::Impl {
  LoopState loop;
};

Application::Application() : impl_(std::make_unique<Impl>()) {
  // The thread that constructs the Application becomes the UI thread. These fields are set before
  // the pointer is published, so another thread cannot see them unset.
  impl_->loop.uiThread = std::this_thread::get_id();
  impl_->loop.applicationWindow = impl_->loop.nextWindowId++;
  LoopState* expected = nullptr;
  if (!g_loop.compare_exchange_strong(expected, &impl_->loop))
    throw std::logic_error("only one platform::Application at a time");
}

Application::~Application() {
  if (g_loop.load() != &impl_->loop) return;
  // Cleared first, so later calls to PostTask or the send functions find no loop and return. Tasks
  // still queued are dropped without running.
  g_loop.store(nullptr);
  // Release every thread still waiting in a send.
  std::lock_guard lock(impl_->loop.mutex);
  for (QueuedItem& item : impl_->loop.queue)
    if (item.reply) item.reply->set_value(0);
  impl_->loop.queue.clear();
}

bool IsUiThread() {
  LoopState* L = LoopOrNull();
  return L && L->uiThread == std::this_thread::get_id();
}

// Returns true when `done` holds and false on quit. The quit code stays set, so that nested loops
// also end, until RunMessageLoop takes it.
bool RunModalLoop(const std::function<bool()>& done) {
  LoopState& L = Loop();
  for (;;) {
    for (;;) {
      if (done()) return true;
      if (L.quitCode) return false;
      if (!DispatchOne() && !FireOneDueTimer()) break;
    }
    // Idle: give worker threads a moment, then let virtual time run to the next timer.
    if (WaitForItem(L, std::chrono::milliseconds(5))) continue;
    if (const auto due = NextTimerDue()) {
      // Nothing is runnable, so the clock jumps straight to the next deadline; a timer an hour
      // away fires almost at once in real time.
      if (*due > L.now) L.now = *due;
      continue;
    }
    // With no timer armed, only new items can bring work; the limit makes the loop recheck `done`
    // now and then.
    WaitForItem(L, std::chrono::milliseconds(50));
  }
}

int RunMessageLoop() {
  LoopState& L = Loop();
  RunModalLoop([] { return false; });
  const int code = L.quitCode.value_or(0);
  // Cleared so that a later message loop does not end at once.
  L.quitCode.reset();
  return code;
}

void QuitMessageLoop(int exitCode) {
  Loop().quitCode = exitCode;
}

void PostTask(std::function<void()> task) {
  if (!LoopOrNull()) return;  // no loop any more: nobody to run it
  QueuedItem item;
  item.task = std::move(task);
  Enqueue(std::move(item));
}

unsigned long long TickCountMs() {
  return Loop().now;
}

}  // namespace qlm::platform
