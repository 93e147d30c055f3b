#include "net/rate_budget.h"

#include <algorithm>

namespace qlm::net {
namespace {

// A share, and the pool, keep at most this much of the limit in hand: an idle moment is not
// banked into a burst later.
constexpr double kHeldSeconds = 0.25;
// A refill after a long quiet spell counts no more than this.
constexpr double kLongestRefillSeconds = 1.0;
// A held reading goes on once a share has this much of its part in hand (below kHeldSeconds,
// which would spill it into the pool).
constexpr double kBurstSeconds = 0.2;
// A waiting write is offered again at least this often (the pool may have filled meanwhile;
// it holds kHeldSeconds of the limit, so nothing spills while a share sleeps).
constexpr std::chrono::milliseconds kLongestWait{200};

}  // namespace

void RateBudget::SetLimit(std::int64_t bytesPerSecond) {
  limit_.store(std::max<std::int64_t>(0, bytesPerSecond), std::memory_order_relaxed);
}

void RateBudget::Refill(Clock::time_point now) {
  const double limit = static_cast<double>(Limit());
  const double seconds = std::clamp(std::chrono::duration<double>(now - lastRefill_).count(), 0.0,
                                    kLongestRefillSeconds);
  lastRefill_ = now;
  if (limit <= 0 || shares_.empty()) return;
  const double each = limit * seconds / static_cast<double>(shares_.size());
  const double held = limit * kHeldSeconds / static_cast<double>(shares_.size());
  for (double& tokens : shares_) {
    tokens += each;
    if (tokens > held) {
      pool_ += tokens - held;
      tokens = held;
    }
  }
  pool_ = std::min(pool_, limit * kHeldSeconds);
}

RateBudget::Share::Share(RateBudget& budget, Clock::time_point now) : budget_(budget) {
  const std::scoped_lock lock(budget_.mutex_);
  // The others' time so far is theirs: refill before this share counts.
  budget_.Refill(now);
  tokens_ = budget_.shares_.insert(budget_.shares_.end(), 0.0);
}

RateBudget::Share::~Share() {
  const std::scoped_lock lock(budget_.mutex_);
  budget_.shares_.erase(tokens_);  // what it held goes with it
}

bool RateBudget::Share::Take(std::size_t bytes, Clock::time_point now, double slack) {
  if (budget_.Limit() <= 0) return true;
  const std::scoped_lock lock(budget_.mutex_);
  budget_.Refill(now);
  double& tokens = *tokens_;
  const auto wanted = static_cast<double>(bytes);
  if (tokens <= 0 && budget_.pool_ > 0) {
    const double lent = std::min(budget_.pool_, wanted - tokens);
    tokens += lent;
    budget_.pool_ -= lent;
  }
  if (tokens <= -slack) return false;
  tokens -= wanted;
  return true;
}

std::chrono::milliseconds RateBudget::WaitFor(double tokens, double wanted) const {
  const double limit = static_cast<double>(Limit());
  if (limit <= 0 || tokens + pool_ > wanted) return std::chrono::milliseconds{0};
  const double rate = limit / static_cast<double>(shares_.size());
  const auto ms = static_cast<std::int64_t>((wanted - tokens - pool_) * 1000.0 / rate) + 1;
  return std::min(std::chrono::milliseconds{ms}, kLongestWait);
}

std::chrono::milliseconds RateBudget::Share::Wait(Clock::time_point now) {
  if (budget_.Limit() <= 0) return std::chrono::milliseconds{0};
  const std::scoped_lock lock(budget_.mutex_);
  budget_.Refill(now);
  return budget_.WaitFor(*tokens_, 0);
}

std::chrono::milliseconds RateBudget::Share::WaitForBurst(Clock::time_point now) {
  const double limit = static_cast<double>(budget_.Limit());
  if (limit <= 0) return std::chrono::milliseconds{0};
  const std::scoped_lock lock(budget_.mutex_);
  budget_.Refill(now);
  const double burst = limit * kBurstSeconds / static_cast<double>(budget_.shares_.size());
  return budget_.WaitFor(*tokens_, burst);
}

}  // namespace qlm::net
