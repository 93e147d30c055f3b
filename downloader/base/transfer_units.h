// The units of a running transfer, carried by their types: how long it has run and how fast
// it goes. The downloader reports time in days and rates in bytes per millisecond; the types
// say so, and convert where a person reads them.
#pragma once

#include <chrono>
#include <ratio>

namespace qlm {

// Time since a transfer started, in (fractional) days.
using ElapsedDays = std::chrono::duration<double, std::ratio<86400>>;

class TransferRate {
 public:
  constexpr TransferRate() = default;
  static constexpr TransferRate BytesPerMillisecond(double bytes) { return TransferRate(bytes); }
  constexpr double PerMillisecond() const { return perMs_; }
  constexpr double PerSecond() const { return perMs_ * 1000; }
  constexpr bool Moving() const { return perMs_ > 0; }
  friend constexpr bool operator==(TransferRate, TransferRate) = default;

 private:
  explicit constexpr TransferRate(double perMs) : perMs_(perMs) {}
  double perMs_ = 0;
};

}  // namespace qlm
