// The seam's threading contract, the same source for both backends.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/clipboard.h"
#include "platform/message_window.h"
#include "platform/timer.h"
#include "platform/ui_loop.h"

namespace qlm::platform {
namespace {

// Checks how work from other threads and from timers reaches the thread that runs the loop.
// Workers send or post to a MessageWindow by its id, or post a task, and the handlers run on the
// test's thread while RunModalLoop pumps until its condition holds. A send from a worker blocks
// until that thread answers, so those tests pump first and join afterwards.
constexpr std::uint32_t kMsg = kUserMessage + 301;

class MessageLoopTest : public testing::Test {
 protected:
  Application app;
};

TEST_F(MessageLoopTest, SendFromWorkerWaitsForTheUiThreadAndReturnsItsResult) {
  std::atomic<bool> handled{false};
  std::thread::id handlerThread;
  // The reply mixes both parameters, 20 * 2 + 1 = 41, so a lost or swapped one would show in the
  // result.
  MessageWindow window("TQLMTestSend", [&](std::uint32_t msg, std::uintptr_t w, std::intptr_t l) {
    EXPECT_EQ(msg, kMsg);
    handlerThread = std::this_thread::get_id();
    handled = true;
    return static_cast<MessageResult>(w * 2 + l);
  });
  std::atomic<bool> done{false};
  MessageResult result = -1;
  bool handledBeforeReturn = false;
  std::thread worker([&] {
    result = SendMessageTo(window.Id(), kMsg, 20, 1);
    handledBeforeReturn = handled;
    done = true;
  });
  // Joining before this loop would deadlock: the worker waits in its send for this thread to
  // handle the message.
  ASSERT_TRUE(RunModalLoop([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(result, 41);
  EXPECT_TRUE(handledBeforeReturn);
  EXPECT_EQ(handlerThread, std::this_thread::get_id());
}

TEST_F(MessageLoopTest, SendOnTheUiThreadCallsTheHandlerDirectly) {
  int calls = 0;
  MessageWindow window("TQLMTestDirect", [&](std::uint32_t, std::uintptr_t w, std::intptr_t) {
    ++calls;
    return static_cast<MessageResult>(w + 1);
  });
  // No loop runs here, so the handler can only have been called from inside the send itself.
  EXPECT_EQ(SendMessageTo(window.Id(), kMsg, 6, 0), 7);
  EXPECT_EQ(calls, 1);
}

TEST_F(MessageLoopTest, PostsArriveInOrderAndTasksInterleaveInOrder) {
  std::vector<int> seen;
  MessageWindow window("TQLMTestPost", [&](std::uint32_t, std::uintptr_t w, std::intptr_t) {
    seen.push_back(static_cast<int>(w));
    return MessageResult{0};
  });
  std::thread worker([&] {
    for (int i = 0; i < 200; ++i) {
      // Every fiftieth item (49, 99, 149, 199) goes as a task, the rest as messages; both kinds
      // must share one order.
      if (i % 50 == 49)
        PostTask([&seen, i] { seen.push_back(i); });
      else
        PostMessageTo(window.Id(), kMsg, static_cast<std::uintptr_t>(i), 0);
    }
  });
  // Joining first is fine here, since posts don't wait for the handler. Both callbacks touch the
  // vector on this thread only, so it needs no lock.
  worker.join();
  ASSERT_TRUE(RunModalLoop([&] { return seen.size() == 200; }));
  for (int i = 0; i < 200; ++i) ASSERT_EQ(seen[i], i);
}

TEST_F(MessageLoopTest, MessagesToAGoneWindowAreHarmless) {
  int calls = 0;
  WindowId id = 0;
  {
    MessageWindow window("TQLMTestGone", [&](std::uint32_t, std::uintptr_t, std::intptr_t) {
      ++calls;
      return MessageResult{5};
    });
    // The id outlives its window, which is destroyed at the end of this block.
    id = window.Id();
  }
  MessageResult result = -1;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    result = SendMessageTo(id, kMsg, 0, 0);
    PostMessageTo(id, kMsg, 0, 0);
    done = true;
  });
  RunModalLoop([&] { return done.load(); });
  worker.join();
  std::atomic<bool> flushed{false};
  // Queued after the stray post, this task runs only once that message has had its turn, so a late
  // handler call would be counted.
  PostTask([&] { flushed = true; });
  RunModalLoop([&] { return flushed.load(); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(calls, 0);
}

TEST_F(MessageLoopTest, SendPendingWhileTheWindowIsDestroyedReturnsZero) {
  auto window = std::make_unique<MessageWindow>(
      "TQLMTestPending",
      [&](std::uint32_t, std::uintptr_t, std::intptr_t) { return MessageResult{9}; });
  const WindowId id = window->Id();
  std::atomic<bool> started{false}, done{false};
  MessageResult result = -1;
  std::thread worker([&] {
    // Set just before the send, so the window may go before or during the call; either way the
    // result must be 0, not the handler's 9.
    started = true;
    result = SendMessageTo(id, kMsg, 0, 0);
    done = true;
  });
  while (!started) std::this_thread::yield();
  window.reset();  // destroyed before the UI thread looked at its queue
  ASSERT_TRUE(RunModalLoop([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(result, 0);
}

TEST_F(MessageLoopTest, OneShotTimersFireInDeadlineOrder) {
  std::vector<int> order;
  Timer t30, t10, t20;
  // The names give the expected order, not the delays, which are 90, 30 and 60 ms. Starting the
  // longest first rules out plain start order.
  t30.Start(90, false, [&] { order.push_back(30); });
  t10.Start(30, false, [&] { order.push_back(10); });
  t20.Start(60, false, [&] { order.push_back(20); });
  EXPECT_TRUE(t10.Active());
  ASSERT_TRUE(RunModalLoop([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<int>{10, 20, 30}));
  EXPECT_FALSE(t10.Active());  // one-shot timers stop themselves
}

TEST_F(MessageLoopTest, RepeatingTimerTicksUntilStoppedAndAStoppedTimerIsSilent) {
  int ticks = 0, silent = 0;
  Timer repeating, stopped;
  stopped.Start(10, false, [&] { ++silent; });
  stopped.Stop();
  repeating.Start(15, true, [&] {
    // The timer is stopped from within its own callback, on the third tick.
    if (++ticks == 3) repeating.Stop();
  });
  ASSERT_TRUE(RunModalLoop([&] { return ticks == 3; }));
  Timer after;
  bool fired = false;
  // Waits four more periods of 15 ms, long enough for a tick after the stop, or the stopped timer,
  // to show up.
  after.Start(60, false, [&] { fired = true; });
  ASSERT_TRUE(RunModalLoop([&] { return fired; }));
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(silent, 0);
}

TEST_F(MessageLoopTest, QuitEndsTheLoopWithItsCode) {
  Timer t;
  // The quit comes from a timer so that it happens while the loop is already running.
  t.Start(10, false, [] { QuitMessageLoop(3); });
  EXPECT_EQ(RunMessageLoop(), 3);
}

TEST_F(MessageLoopTest, ClipboardTextRoundTrip) {
  // Ends in a two-byte and a three-byte UTF-8 character, so the text must survive any conversion
  // both ways.
  const std::string text = "http://www.example.com/watch?v=abc \xC3\xA9\xE2\x82\xAC";
  ASSERT_TRUE(SetClipboardText(text));
  EXPECT_EQ(GetClipboardText(), text);
}

}  // namespace
}  // namespace qlm::platform
