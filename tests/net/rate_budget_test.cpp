// The shared speed limit on a clock of its own: downloads that write as fast as the budget
// lets them (or at a pace of their own), and what each one got in the end.
#include "net/rate_budget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace qlm::net {
namespace {

using Clock = RateBudget::Clock;
using namespace std::chrono_literals;

constexpr double kMB = 1024.0 * 1024.0;
constexpr double kHungry = std::numeric_limits<double>::infinity();

// One download: it could take `pace` bytes a second (kHungry: as much as it gets), offered in
// writes of `chunk` bytes, as a transfer would: a write the budget refuses waits, then is
// offered again.
struct Download {
  double pace = kHungry;
  std::size_t chunk = 64 * 1024;
  std::unique_ptr<RateBudget::Share> share;
  double arrived = 0;  // bytes the server has sent that are not written yet
  double written = 0;
  Clock::time_point retryAt{};
  // As the transfer does it: a refused write holds the reading until the share has a burst
  // in hand (rather than being offered again as soon as the debt is paid).
  bool bursty = false;
};

// Runs `downloads` for `seconds` in steps of a millisecond from `start`; `each` runs before
// every step (to change the limit on the way).
void RunFor(std::vector<Download>& downloads, double seconds, Clock::time_point& now,
            const std::function<void(double elapsed)>& each = {}) {
  const auto end =
      now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  const auto start = now;
  for (; now < end; now += 1ms) {
    if (each) each(std::chrono::duration<double>(now - start).count());
    for (Download& d : downloads) {
      d.arrived += std::isinf(d.pace) ? static_cast<double>(d.chunk) : d.pace * 0.001;
      while (d.arrived >= static_cast<double>(d.chunk) && now >= d.retryAt) {
        if (!d.share->Take(d.chunk, now)) {
          d.retryAt = now + (d.bursty ? d.share->WaitForBurst(now) : d.share->Wait(now));
          break;
        }
        d.written += static_cast<double>(d.chunk);
        d.arrived -= static_cast<double>(d.chunk);
      }
    }
  }
}

std::vector<Download> Downloads(RateBudget& budget, const std::vector<double>& paces,
                                Clock::time_point now) {
  std::vector<Download> all(paces.size());
  for (std::size_t i = 0; i < paces.size(); ++i) {
    all[i].pace = paces[i];
    all[i].share = std::make_unique<RateBudget::Share>(budget, now);
  }
  return all;
}

TEST(RateBudget, SharesTheLimitEvenlyAndLeavesWhatASlowDownloadDoesNotTake) {
  struct Case {
    const char* name;
    double limitMB;
    std::vector<double> paces;     // bytes a second each could take
    std::vector<double> expectMB;  // a second, each
  };
  const double slow = 0.5 * kMB;
  const std::vector<Case> cases = {
      {"one download at 1 MB/s", 1, {kHungry}, {1}},
      {"three downloads at 8 MB/s", 8, {kHungry, kHungry, kHungry}, {8.0 / 3, 8.0 / 3, 8.0 / 3}},
      {"five downloads at 40 MB/s", 40, std::vector<double>(5, kHungry), std::vector<double>(5, 8)},
      {"a slow one leaves its share to the others", 3, {kHungry, slow, kHungry}, {1.25, 0.5, 1.25}},
      {"every one slower than its share", 10, {slow, slow}, {0.5, 0.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RateBudget budget;
    budget.SetLimit(static_cast<std::int64_t>(c.limitMB * kMB));
    Clock::time_point now = Clock::now();
    std::vector<Download> downloads = Downloads(budget, c.paces, now);
    constexpr double kSeconds = 20;
    RunFor(downloads, kSeconds, now);
    double total = 0, expectTotal = 0;
    for (std::size_t i = 0; i < downloads.size(); ++i) {
      const double got = downloads[i].written / kSeconds / kMB;
      EXPECT_NEAR(got, c.expectMB[i], c.expectMB[i] * 0.2) << "download " << i;
      total += got;
      expectTotal += c.expectMB[i];
    }
    EXPECT_NEAR(total, expectTotal, expectTotal * 0.05);
  }
}

TEST(RateBudget, AChangedLimitHoldsFromTheNextRefillAndNoLimitTakesEverything) {
  RateBudget budget;
  budget.SetLimit(static_cast<std::int64_t>(2 * kMB));
  Clock::time_point now = Clock::now();
  std::vector<Download> downloads = Downloads(budget, {kHungry, kHungry}, now);
  RunFor(downloads, 10, now);
  const double firstHalf = downloads[0].written + downloads[1].written;
  EXPECT_NEAR(firstHalf / kMB, 20, 1);
  budget.SetLimit(static_cast<std::int64_t>(4 * kMB));
  RunFor(downloads, 10, now);
  const double secondHalf = downloads[0].written + downloads[1].written - firstHalf;
  EXPECT_NEAR(secondHalf / kMB, 40, 2);

  // Off: every write is taken at once, whatever came before.
  budget.SetLimit(0);
  for (int i = 0; i < 1000; ++i) EXPECT_TRUE(downloads[0].share->Take(512 * 1024, now));
  EXPECT_EQ(downloads[0].share->Wait(now), 0ms);
}

TEST(RateBudget, ADownloadThatLeavesGivesItsShareToTheOthers) {
  RateBudget budget;
  budget.SetLimit(static_cast<std::int64_t>(6 * kMB));
  Clock::time_point now = Clock::now();
  std::vector<Download> downloads = Downloads(budget, {kHungry, kHungry, kHungry}, now);
  RunFor(downloads, 5, now);
  downloads.pop_back();  // it finished
  const double before = downloads[0].written + downloads[1].written;
  RunFor(downloads, 10, now);
  const double after = downloads[0].written + downloads[1].written - before;
  EXPECT_NEAR(after / kMB, 60, 3);
  EXPECT_NEAR(downloads[0].written / downloads[1].written, 1.0, 0.1);
}

TEST(RateBudget, WhatSlowDownloadsLeaveIsSharedEvenlyEverySecond) {
  // Two fast downloads beside two slow ones: each fast one gets half of what the slow ones
  // leave, second by second, whichever asks first.
  const double slow = 0.5 * kMB;
  for (const std::vector<double>& paces : std::vector<std::vector<double>>{
           {kHungry, kHungry, slow, slow}, {slow, kHungry, slow, kHungry}}) {
    RateBudget budget;
    budget.SetLimit(static_cast<std::int64_t>(10 * kMB));
    Clock::time_point now = Clock::now();
    std::vector<Download> downloads = Downloads(budget, paces, now);
    for (Download& d : downloads) d.bursty = true;
    RunFor(downloads, 2, now);  // settled
    const double even = (10 * kMB - 2 * slow) / 2;
    for (int second = 0; second < 10; ++second) {
      SCOPED_TRACE("second " + std::to_string(second));
      std::vector<double> before;
      for (const Download& d : downloads) before.push_back(d.written);
      RunFor(downloads, 1, now);
      for (std::size_t i = 0; i < downloads.size(); ++i) {
        const double got = downloads[i].written - before[i];
        const double expect = std::isinf(paces[i]) ? even : slow;
        EXPECT_NEAR(got, expect, expect * 0.2) << "download " << i;
      }
    }
  }
}

TEST(RateBudget, ADownloadThatJoinsIsHeldToItsShareFromItsFirstByte) {
  // Three run at the limit; a fourth joins and is held to its quarter from the start: in its
  // first quarter second, and over its first three seconds, never more than its share (and
  // one write taken whole).
  RateBudget budget;
  const double limit = 8 * kMB;
  budget.SetLimit(static_cast<std::int64_t>(limit));
  Clock::time_point now = Clock::now();
  std::vector<Download> downloads = Downloads(budget, {kHungry, kHungry, kHungry}, now);
  for (Download& d : downloads) d.bursty = true;
  RunFor(downloads, 3, now);
  downloads.emplace_back();
  downloads.back().bursty = true;
  downloads.back().share = std::make_unique<RateBudget::Share>(budget, now);
  const double chunk = static_cast<double>(downloads.back().chunk);
  RunFor(downloads, 0.25, now);
  EXPECT_LE(downloads.back().written, limit / 4 * 0.25 + chunk);
  RunFor(downloads, 2.75, now);
  EXPECT_LE(downloads.back().written, limit / 4 * 3 * 1.2);
  EXPECT_GE(downloads.back().written, limit / 4 * 3 * 0.8);
  // Beside slow ones that leave most of the limit: it gets what they leave, from the first
  // quarter second on, and no more (nothing they left before it came is banked for it).
  RateBudget quiet;
  quiet.SetLimit(static_cast<std::int64_t>(limit));
  const double slow = 0.5 * kMB, left = limit - 3 * slow;
  std::vector<Download> slowOnes = Downloads(quiet, {slow, slow, slow}, now);
  RunFor(slowOnes, 3, now);
  slowOnes.emplace_back();
  slowOnes.back().bursty = true;
  slowOnes.back().share = std::make_unique<RateBudget::Share>(quiet, now);
  RunFor(slowOnes, 0.25, now);
  EXPECT_LE(slowOnes.back().written, left * 0.25 + chunk);
  RunFor(slowOnes, 2.75, now);
  EXPECT_NEAR(slowOnes.back().written, left * 3, left * 3 * 0.2);
  // Alone from the start: no more than the limit's own quarter second either.
  RateBudget fresh;
  fresh.SetLimit(static_cast<std::int64_t>(limit));
  std::vector<Download> one = Downloads(fresh, {kHungry}, now);
  RunFor(one, 0.25, now);
  EXPECT_LE(one[0].written, limit * 0.25 + chunk);
}

TEST(RateBudget, NoSecondPassesTheLimitWhenItIsSwitchedOnChangedOrFollowsASlowSpell) {
  // Two downloads through a day of changes, each second measured: no limit, then one switched
  // on under way, a slow spell that leaves the budget unused followed by a hungry download (a
  // pool that kept what was unused would burst far past the limit), a lower limit, and the
  // limit lifted. Any second may pass the limit by what a share holds in hand (a quarter of a
  // second) and one write per download, never more.
  RateBudget budget;
  Clock::time_point now{};
  auto downloads = Downloads(budget, {kHungry, kHungry}, now);
  const double chunk = 64 * 1024;
  struct Phase {
    const char* name;
    std::int64_t limit;  // 0: none
    double paces[2];
    int seconds;
  } phases[] = {
      {"no limit", 0, {kHungry, kHungry}, 2},
      {"switched on under way", static_cast<std::int64_t>(kMB), {kHungry, kHungry}, 4},
      {"a slow spell", static_cast<std::int64_t>(kMB), {100e3, 100e3}, 3},
      {"then hungry again", static_cast<std::int64_t>(kMB), {kHungry, 100e3}, 4},
      {"a lower limit", static_cast<std::int64_t>(kMB / 2), {kHungry, kHungry}, 4},
      {"lifted", 0, {kHungry, kHungry}, 2},
  };
  for (const Phase& phase : phases) {
    SCOPED_TRACE(phase.name);
    budget.SetLimit(phase.limit);
    for (std::size_t i = 0; i < downloads.size(); ++i) downloads[i].pace = phase.paces[i];
    for (int second = 0; second < phase.seconds; ++second) {
      double before = 0;
      for (const Download& d : downloads) before += d.written;
      RunFor(downloads, 1.0, now);
      double wrote = -before;
      for (const Download& d : downloads) wrote += d.written;
      SCOPED_TRACE("second " + std::to_string(second + 1));
      if (phase.limit > 0) {
        const double limit = static_cast<double>(phase.limit);
        EXPECT_LE(wrote, limit * 1.25 + 2 * chunk);
        // Once settled, hungry downloads get the limit (what slow ones leave included).
        if (second > 0 && std::isinf(phase.paces[0])) {
          EXPECT_GE(wrote, limit * 0.9);
        }
      } else {
        EXPECT_GT(wrote, 10 * kMB) << "no limit: as fast as they write";
      }
    }
  }
}

}  // namespace
}  // namespace qlm::net
