// Values the windows compute and show: the clock form, the progress bar's fill, the time
// left, the Exit question's text, and the download request made from a pasted URL.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ui/download_row_painter.h"
#include "ui/format_clock.h"
#include "ui/main_window.h"
#include "shell/service_hosts.h"
#include "ui/watch_url_request.h"

namespace qlm::ui {
namespace {

TEST(FormatClock, HoursMinutesSeconds) {
  const std::vector<std::pair<std::int64_t, std::string>> cases{
      {0, "00:00:00"},
      {59, "00:00:59"},
      {60, "00:01:00"},
      {61, "00:01:01"},
      {3599, "00:59:59"},
      {3600, "01:00:00"},
      {3661, "01:01:01"},
      {360000, "100:00:00"},
      // A negative count shows as no time, not as "00:00:-5".
      {-5, "00:00:00"}};
  for (const auto& [seconds, shown] : cases) EXPECT_EQ(FormatClock(seconds), shown) << seconds;
}

TEST(DownloadRow, ProgressAndTimeLeft) {
  EXPECT_EQ(ProgressWidth(100), 178);
  EXPECT_EQ(ProgressWidth(250), 178);
  EXPECT_EQ(ProgressWidth(0.5), 0);
  EXPECT_EQ(ProgressWidth(50), 89);
  TDownloadInfo info;
  EXPECT_EQ(SecondsLeft(info), -1);  // no rate yet
  info.ContentLength = 1'000'000;
  info.Received = 400'000;
  info.Speed = TransferRate::BytesPerMillisecond(10);  // 10 000 a second
  EXPECT_EQ(SecondsLeft(info), 60);
  info.ContentLength = -1;
  EXPECT_EQ(SecondsLeft(info), -1);
}

TEST(ExitQuestion, PlaceholdersThatFitAndThatDoNot) {
  const std::string builtIn = "3 jobs are running, are you make sure to exit the program now?";
  struct Case {
    std::string translated, shown;
  };
  for (const Case& c : std::vector<Case>{
           {"%d Aufgaben laufen. Trotzdem beenden?", "3 Aufgaben laufen. Trotzdem beenden?"},
           {"Still %s running", builtIn},
           {"%d of %d", builtIn},
           {"Quit anyway?", "Quit anyway?"},
           {"100%% sure? %d left", "100% sure? 3 left"},
           {"%5d left", "    3 left"},
           {"%ld left", builtIn},
       })
    EXPECT_EQ(TFrmQLMMain::ExitQuestion(c.translated, 3), c.shown) << c.translated;
}

TEST(WatchUrlRequest, TrimmedUrlAndTheTest) {
  EXPECT_EQ(DownloadRequest("  http://x/watch?v=1 \t").Url, "http://x/watch?v=1");
  EXPECT_TRUE(DownloadRequest("http://x/watch?v=1").Folder.empty());
  EXPECT_FALSE(IsAcceptableWatchUrl(""));
}

TEST(WatchUrlRequest, OneAddressIsAcceptedTwoRunTogetherAreNot) {
  SetServiceHosts("127.0.0.1:9", "127.0.0.1:9");
  const std::string a = "http://127.0.0.1:9/watch?v=s503key";
  struct Case {
    std::string text;
    bool accepted;
  };
  for (const Case& c : std::vector<Case>{
           {a, true},
           {"  " + a + "  ", true},
           {"look: " + a + " !", true},
           {"HTTP://127.0.0.1:9/WATCH?V=abc", true},
           {a + a, false},  // a paste after the pre-filled address
           {a + " " + a, false},
           {"https://127.0.0.1:9/watch?v=abc", false},
           {"http://127.0.0.1:9/watch?list=abc", false},
       })
    EXPECT_EQ(IsAcceptableWatchUrl(c.text), c.accepted) << c.text;
  SetServiceHosts(kDefaultVideoWebHost, kDefaultVideoDataHost);
}

}  // namespace
}  // namespace qlm::ui
