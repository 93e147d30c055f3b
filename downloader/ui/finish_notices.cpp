/*
 * Gathers downloads that end close together and reports them in one notice. Ended queues each
 * download and starts the timer again; when it fires, Flush takes the whole batch, has
 * SummaryNotice word it and hands the result to the callback.
 */
#include "ui/finish_notices.h"

#include <algorithm>

#include "base/files.h"
#include "platform/ui_loop.h"
#include "shell/language.h"
#include "shell/message_template.h"

namespace qlm::ui {

namespace {

std::string Text(const char* key, const char* builtIn) {
  return ReadLanguageText("Message", key, builtIn);
}

// The titles one per line, the first few only.
std::string TitleLines(std::span<const EndedDownload> ended, bool failed) {
  constexpr int kShown = 3;
  std::string lines;
  int shown = 0, left = 0;
  for (const EndedDownload& d : ended) {
    if (d.failed != failed) continue;
    // Titles past the third are only counted: five matching downloads give three lines and "and 2
    // more".
    if (shown == kShown) {
      ++left;
      continue;
    }
    if (!lines.empty()) lines += '\n';
    lines += d.title;
    ++shown;
  }
  if (left > 0)
    lines += '\n' + FillTemplate(Text("NoticeMore", "and %1 more"), {std::to_string(left)});
  return lines;
}

}  // namespace

Notice SummaryNotice(std::span<const EndedDownload> ended) {
  const auto failures = static_cast<int>(
      std::count_if(ended.begin(), ended.end(), [](const EndedDownload& d) { return d.failed; }));
  const int done = static_cast<int>(ended.size()) - failures;
  Notice notice;
  // A click shows the last finished file; with a failure among them, the window.
  const auto last =
      std::find_if(ended.rbegin(), ended.rend(), [](const EndedDownload& d) { return !d.failed; });
  // Searching from the back finds the most recent completion. Any failure leaves `reveal` empty.
  if (failures == 0 && last != ended.rend()) notice.reveal = last->file;
  if (failures > 0) notice.kind = platform::BalloonKind::Error;
  if (ended.size() == 1) {
    const EndedDownload& d = ended.front();
    notice.title = d.failed ? FillTemplate(Text("NoticeFailed", "Download failed: %1"), {d.title})
                            : FillTemplate(Text("NoticeDone", "Downloaded: %1"), {d.title});
    notice.text = d.failed ? d.error : FileNameOf(d.file);
    return notice;
  }
  if (failures == 0) {
    notice.title =
        FillTemplate(Text("NoticeManyDone", "%1 downloads finished"), {std::to_string(done)});
    notice.text = TitleLines(ended, false);
  } else if (done == 0) {
    notice.title =
        FillTemplate(Text("NoticeManyFailed", "%1 downloads failed"), {std::to_string(failures)});
    notice.text = TitleLines(ended, true);
  } else {
    notice.title = FillTemplate(Text("NoticeMixed", "%1 downloads finished, %2 failed"),
                                {std::to_string(done), std::to_string(failures)});
    // In a mixed batch only the failed titles are listed; the completions appear just as a number
    // in the title.
    notice.text = TitleLines(ended, true);
  }
  return notice;
}

void FinishNotices::Ended(EndedDownload download) {
  if (!Enabled) return;
  const unsigned long long now = platform::TickCountMs();
  if (pending_.empty()) firstEnd_ = now;
  pending_.push_back(std::move(download));
  // The wait is the quiet time, cut so that the batch never passes kMostMs. An end 1500 ms after
  // the first waits the full 2000; one at 7000 ms waits only 1000, and from 8000 ms on the wait is
  // 0.
  const unsigned long long waited = now - firstEnd_;
  const auto wait = static_cast<std::uint32_t>(
      std::min<unsigned long long>(kQuietMs, waited < kMostMs ? kMostMs - waited : 0));
  timer_.Start(wait, false, [this] { Flush(); });
}

void FinishNotices::Flush() {
  if (pending_.empty()) return;
  // The batch is taken out before the callback runs, so a download ending meanwhile starts a new
  // batch with its own firstEnd_.
  const std::vector<EndedDownload> ended = std::move(pending_);
  pending_.clear();
  // Enabled is tested again because it may have been switched off during the wait; the batch is
  // then dropped.
  if (Enabled && show_) show_(SummaryNotice(ended));
}

}  // namespace qlm::ui
