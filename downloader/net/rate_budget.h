// One speed limit over every connection of every download. The budget hands out bytes at the
// limit's rate, an equal share to each download taking part; what a download leaves unused
// (its bytes in hand reach a quarter of a second's worth) is shared evenly, at each refill,
// among the downloads that want more — never to whoever asks first. A download starts with
// nothing in hand: it is held to its share from its first byte. The limit may change at any
// time; the next refill uses it. Without a limit a Take is one atomic load: no clock, no
// lock, no timer.
//
// A write is taken whole (a transfer cannot take part of one), so a share runs into debt by
// up to one write (and the slack its transfer allows); its transfer then holds its reading
// until Wait says the debt is paid. A write that finds more debt than that waits too.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>

namespace qlm::net {

// A share's bytes in hand (negative: in debt) and what it wrote lately.
struct Holding {
  double tokens = 0;
  double rate = 0;    // bytes a second it wrote lately
  double taken = 0;   // bytes it wrote since the last refill
  double inflow = 0;  // bytes a second the last refill with room gave it
  // Of the refill under way: what it gave, and whether the share took all it can hold.
  double given = 0;
  bool full = false;
};

class RateBudget {
 public:
  using Clock = std::chrono::steady_clock;

  // Bytes a second for all downloads together; 0 or less: no limit.
  void SetLimit(std::int64_t bytesPerSecond);
  std::int64_t Limit() const { return limit_.load(std::memory_order_relaxed); }

  // A download's place in the budget while it transfers: it takes part from construction to
  // destruction. Used by the download's own worker thread.
  class Share {
   public:
    explicit Share(RateBudget& budget, Clock::time_point now = Clock::now());
    ~Share();
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;

    // `bytes` arrived: true when they may be written now (the share may go `slack` bytes
    // into debt for them); false when the write must wait.
    bool Take(std::size_t bytes, double slack = 0) {
      return budget_.Limit() <= 0 || Take(bytes, Clock::now(), slack);
    }
    bool Take(std::size_t bytes, Clock::time_point now, double slack = 0);
    // How long a waiting write should wait before it is offered again (zero: now).
    std::chrono::milliseconds Wait(Clock::time_point now);
    // How long a transfer that holds its reading should go on holding it: until the share
    // has a burst in hand (a fifth of a second of its part, or what the pool can lend), so a
    // limited download wakes a few times a second rather than for every write.
    std::chrono::milliseconds WaitForBurst(Clock::time_point now);

   private:
    RateBudget& budget_;
    struct Holding* holding_;
  };

 private:
  // Hands out what the time since the last refill is worth (under the lock).
  void Refill(Clock::time_point now);
  // The bytes a second `h` gets now: its even share, or more while others leave theirs.
  double RateOf(const Holding& h) const;
  // How long until `h` holds more than `wanted` bytes (under the lock).
  std::chrono::milliseconds WaitFor(const Holding& h, double wanted) const;

  std::atomic<std::int64_t> limit_{0};
  std::mutex mutex_;
  std::list<Holding> shares_;
  Clock::time_point lastRefill_{};
};

}  // namespace qlm::net
