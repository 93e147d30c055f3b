// Whether the owner of a task posted to the UI loop still exists. The owner keeps an
// AliveToken; the task carries a Watch of it (copyable to any thread) and asks Alive() before
// it touches its owner. The token ends when the owner is destroyed, or earlier by Revoke()
// (a destructor that must stop its tasks before its members go).
#pragma once

#include <atomic>
#include <memory>

namespace qlm::platform {

class AliveToken {
 public:
  class Watch {
   public:
    bool Alive() const { return flag_ && flag_->load(); }

   private:
    friend class AliveToken;
    explicit Watch(std::shared_ptr<const std::atomic<bool>> flag) : flag_(std::move(flag)) {}
    std::shared_ptr<const std::atomic<bool>> flag_;
  };

  AliveToken() = default;
  ~AliveToken() { Revoke(); }
  AliveToken(const AliveToken&) = delete;
  AliveToken& operator=(const AliveToken&) = delete;

  Watch Watched() const { return Watch(flag_); }
  void Revoke() { flag_->store(false); }

 private:
  std::shared_ptr<std::atomic<bool>> flag_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace qlm::platform
