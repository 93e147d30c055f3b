// Telling the user that downloads ended while they did something else: each completion or
// failure waits a moment for others, then one notice says it (one download by its title, a
// few together in one summary). Off when the user said so.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/notification_icon.h"
#include "platform/timer.h"

namespace qlm::ui {

struct EndedDownload {
  std::string title;
  std::string file;   // the finished file (empty for a failure)
  std::string error;  // why it failed (empty for a completion)
  bool failed = false;
};

struct Notice {
  std::string title;
  std::string text;
  platform::BalloonKind kind = platform::BalloonKind::Info;
  std::string reveal;  // the file a click shows in its folder; empty: the click shows the window
};

// The one notice for downloads that ended together (texts from the language file).
Notice SummaryNotice(std::span<const EndedDownload> ended);

class FinishNotices {
 public:
  // A notice waits this long after the last end for more, and never longer than kMostMs
  // after the first.
  static constexpr std::uint32_t kQuietMs = 2000, kMostMs = 8000;

  explicit FinishNotices(std::function<void(const Notice&)> show) : show_(std::move(show)) {}

  bool Enabled = true;  // "Tell me when downloads finish"
  void Ended(EndedDownload download);

 private:
  void Flush();
  std::function<void(const Notice&)> show_;
  std::vector<EndedDownload> pending_;
  unsigned long long firstEnd_ = 0;  // when the first pending download ended
  platform::Timer timer_;
};

}  // namespace qlm::ui
