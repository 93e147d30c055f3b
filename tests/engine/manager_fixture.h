// The real download manager on the headless loop against the local video service, with the
// owner's status and completion events recorded.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <source_location>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/files.h"
#include "engine/download_manager.h"
#include "engine/thumbnail_cache.h"
#include "platform/timer.h"
#include "platform/ui_loop.h"
#include "support/service_fixture.h"
#include "support/temp_dir.h"

namespace qlm::test {

class ManagerTest : public ServiceTest {
 protected:
  platform::Application app;
  TempDir dir;
  std::unique_ptr<TDownloadManager> manager;
  std::vector<std::pair<std::uint64_t, int>> statuses;  // (job serial, status)
  std::vector<std::uint64_t> completed;

  void SetUp() override {
    ServiceTest::SetUp();
    SetThumbnailBasePath(dir.Path());
    manager = std::make_unique<TDownloadManager>();
    manager->DefaultFolder = WithTrailingSeparator(dir.File("videos"));
    manager->DataFolder = WithTrailingSeparator(dir.Path());
    manager->RestoreSavedList({});  // none yet; from now on the manager may write it
    manager->OnJobStatus = [this](TDownJob& j) { statuses.push_back({j.Serial(), j.Status()}); };
    manager->OnJobCompleted = [this](TDownJob& j) { completed.push_back(j.Serial()); };
  }
  void TearDown() override {
    manager.reset();
    SetThumbnailBasePath("");
    ServiceTest::TearDown();
  }
  std::string Watch(const std::string& id, const std::string& extra = "") const {
    return "http://" + service->Authority() + "/watch?v=" + id + extra;
  }
  TDownJob& Add(const std::string& url, bool startNow = true) {
    TJobInfo info;
    info.Url = url;
    EXPECT_TRUE(manager->AddJob(info, startNow));
    return *manager->GetJob(manager->JobCount() - 1);
  }
  // Runs the loop until `done`, for at most `seconds` of real time; false (with the waiting
  // line in the test's output) when it gave up.
  bool WaitFor(const std::function<bool()>& done, int seconds = 60,
               std::source_location from = std::source_location::current()) {
    platform::Timer tick;  // keeps the loop turning while only the network works
    tick.Start(20, true, [] {});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    platform::RunModalLoop([&] { return done() || std::chrono::steady_clock::now() >= until; });
    if (done()) return true;
    ADD_FAILURE_AT(from.file_name(), static_cast<int>(from.line()))
        << "gave up waiting after " << seconds << " s for the condition of this line";
    return false;
  }
  bool Ended(const TDownJob& j) const {
    return j.Status() == jsCompleted || j.Status() == jsFailed;
  }
  // Keeps the loop running for a while of real time (nothing is expected to happen).
  void RunFor(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    platform::Timer tick;
    tick.Start(20, true, [] {});
    WaitFor([&] { return std::chrono::steady_clock::now() >= until; });
  }
  std::vector<int> StatusesOf(const TDownJob& j) const {
    std::vector<int> out;
    for (auto [serial, status] : statuses)
      if (serial == j.Serial() && (out.empty() || out.back() != status)) out.push_back(status);
    return out;
  }
};

}  // namespace qlm::test
