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
// A waiting write is offered again at least this often (another share may have left its part
// meanwhile; a share holds kHeldSeconds of its rate, so nothing spills while it sleeps).
constexpr std::chrono::milliseconds kLongestWait{200};
// A share's rate is what it wrote over about this long, and it may hold this much more.
constexpr double kRateWindow = 0.5;
constexpr double kRateHeadroom = 1.5;

}  // namespace

void RateBudget::SetLimit(std::int64_t bytesPerSecond) {
  limit_.store(std::max<std::int64_t>(0, bytesPerSecond), std::memory_order_relaxed);
}

void RateBudget::Refill(Clock::time_point now) {
  const double limit = static_cast<double>(Limit());
  const double seconds = std::clamp(std::chrono::duration<double>(now - lastRefill_).count(), 0.0,
                                    kLongestRefillSeconds);
  lastRefill_ = now;
  if (limit <= 0 || shares_.empty() || seconds <= 0) return;
  // Water-filling: an even part for each share that has room; what a full share cannot hold
  // goes, evenly again, to those that still have room; what nobody can hold is not banked.
  for (Holding& h : shares_) {
    h.full = false;
    h.given = 0;
  }
  double left = limit * seconds;
  for (std::size_t open = shares_.size(); left > 1e-6 && open > 0;) {
    const double each = left / static_cast<double>(open);
    left = 0;
    for (Holding& h : shares_) {
      if (h.full) continue;
      const double take = std::min(each, std::max(0.0, kHeldSeconds * RateOf(h) - h.tokens));
      h.tokens += take;
      h.given += take;
      left += each - take;
      if (take < each) {
        h.full = true;
        --open;
      }
    }
  }
  // What each share wrote, averaged over about kRateWindow of time.
  const double weight = std::min(1.0, seconds / kRateWindow);
  for (Holding& h : shares_) {
    h.rate += (h.taken / seconds - h.rate) * weight;
    h.taken = 0;
    if (!h.full) h.inflow = h.given / seconds;
  }
}

double RateBudget::RateOf(const Holding& h) const {
  const double even = static_cast<double>(Limit()) / static_cast<double>(shares_.size());
  // Room to grow past what it wrote lately, so a share that others leave bytes to reaches
  // them within a few refills.
  return std::max(even, h.rate * kRateHeadroom);
}

RateBudget::Share::Share(RateBudget& budget, Clock::time_point now) : budget_(budget) {
  const std::scoped_lock lock(budget_.mutex_);
  // The others' time so far is theirs: refill before this share counts.
  budget_.Refill(now);
  holding_ = &budget_.shares_.emplace_back();
}

RateBudget::Share::~Share() {
  const std::scoped_lock lock(budget_.mutex_);
  // What it held goes with it.
  budget_.shares_.remove_if([this](const Holding& h) { return &h == holding_; });
}

bool RateBudget::Share::Take(std::size_t bytes, Clock::time_point now, double slack) {
  if (budget_.Limit() <= 0) return true;
  const std::scoped_lock lock(budget_.mutex_);
  budget_.Refill(now);
  if (holding_->tokens <= -slack) return false;
  holding_->tokens -= static_cast<double>(bytes);
  holding_->taken += static_cast<double>(bytes);
  return true;
}

std::chrono::milliseconds RateBudget::WaitFor(const Holding& h, double wanted) const {
  if (Limit() <= 0 || h.tokens > wanted) return std::chrono::milliseconds{0};
  // At the rate the refills give it now (others may leave it more than its rate).
  const double inflow = h.inflow > 0 ? h.inflow : RateOf(h);
  const auto ms = static_cast<std::int64_t>((wanted - h.tokens) * 1000.0 / inflow) + 1;
  return std::min(std::chrono::milliseconds{ms}, kLongestWait);
}

std::chrono::milliseconds RateBudget::Share::Wait(Clock::time_point now) {
  if (budget_.Limit() <= 0) return std::chrono::milliseconds{0};
  const std::scoped_lock lock(budget_.mutex_);
  budget_.Refill(now);
  return budget_.WaitFor(*holding_, 0);
}

std::chrono::milliseconds RateBudget::Share::WaitForBurst(Clock::time_point now) {
  if (budget_.Limit() <= 0) return std::chrono::milliseconds{0};
  const std::scoped_lock lock(budget_.mutex_);
  budget_.Refill(now);
  return budget_.WaitFor(*holding_, kBurstSeconds * budget_.RateOf(*holding_));
}

}  // namespace qlm::net
