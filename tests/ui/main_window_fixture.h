// The real main window on the headless loop, with its data folder in a temporary folder and
// the local video service as the video site; message boxes answered by a script.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/text.h"
#include "engine/thumbnail_cache.h"
#include "framework/form.h"
#include "platform/headless/headless.h"
#include "platform/timer.h"
#include "platform/ui_loop.h"
#include "shell/language.h"
#include "support/service_fixture.h"
#include "support/temp_dir.h"
#include "skin/zelk_button.h"
#include "skin/zelk_check_box.h"
#include "skin/zelk_label.h"
#include "support/test_paths.h"
#include "ui/main_window.h"

namespace qlm::ui::test {

namespace hl = platform::headless;
using platform::Point;
using platform::Rect;
using qlm::test::TempDir;

class MainWindowTest : public qlm::test::ServiceTest {
 protected:
  platform::Application app;
  TempDir dir;
  std::unique_ptr<TFrmQLMMain> main;
  platform::TopWindow* w = nullptr;
  std::vector<skin::BoxKind> boxes;   // the kinds of the message boxes shown, in order
  std::vector<std::string> boxTexts;  // and their texts
  std::string saveBoxAs;              // the next box's picture, in test-results/ (when set)
  std::vector<int> answers;           // what to answer them (OK for the rest)
  // The command line the window is started with.
  std::vector<std::string> startArguments;

  std::string DataFolder() const { return dir.File("Quillmar") + PathSeparator(); }
  std::string Watch(const std::string& id) const {
    return "http://" + service->Authority() + "/watch?v=" + id;
  }

  // Settings that point at the local video service (and `extra` lines), then the window.
  void Start(const std::string& extra = "", bool show = true) {
    ASSERT_TRUE(CreateFolders(DataFolder()));
    const std::string ini = "[Service]\r\nWebHost=" + service->Authority() +
                            "\r\nDataHost=" + service->Authority() +
                            "\r\n[Settings]\r\nSavePath=" + dir.File("videos") + "\r\n" + extra;
    ASSERT_TRUE(WriteFileAtomic(DataFolder() + "config.ini", ini));
    MainWindowStart how;
    how.settings.programFolder = WithTrailingSeparator(qlm::test::BuildPath("downloader"));
    how.settings.appDataFolder = WithTrailingSeparator(dir.Path());
    how.settings.workArea = {0, 0, 1280, 800};
    how.settings.defaultSavePath = dir.File("videos");
    how.arguments = startArguments;
    how.hadArguments = !startArguments.empty();
    main = std::make_unique<TFrmQLMMain>(how);
    main->msgbx1.OnBoxShown = [this](skin::TZelkMessageBox& box, skin::BoxKind kind) {
      boxes.push_back(kind);
      boxTexts.push_back(box.Text());
      const int answer = answers.empty() ? fw::mrOk : answers.front();
      if (!answers.empty()) answers.erase(answers.begin());
      platform::PostTask([this, &box, answer] {
        if (!saveBoxAs.empty() && box.Window()) {
          hl::RunUntilIdle();
          EXPECT_TRUE(gfx::SavePng(box.Window()->Surface(),
                                   qlm::test::BuildPath("test-results/" + saveBoxAs)));
          saveBoxAs.clear();
        }
        box.Answer(answer);
      });
    };
    fw::SetMainForm(main.get());
    if (!show) return;
    main->Show();
    w = main->Window();
    hl::RunUntilIdle();
  }
  void TearDown() override {
    if (main) {
      fw::SetMainForm(nullptr);
      main.reset();
    }
    SetCurrentLanguageFile("");
    ReloadLanguageFile();
    SetThumbnailBasePath("");
    ServiceTest::TearDown();
  }
  // Runs the loop (real time, real network) until `done` or 20 seconds; when it gives up the
  // test's output names the waiting line.
  bool WaitFor(const std::function<bool()>& done,
               std::source_location from = std::source_location::current()) {
    platform::Timer tick;
    tick.Start(20, true, [] {});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    platform::RunModalLoop([&] { return done() || std::chrono::steady_clock::now() >= until; });
    if (done()) return true;
    ADD_FAILURE_AT(from.file_name(), static_cast<int>(from.line()))
        << "gave up waiting after 20 s for the condition of this line";
    return false;
  }
  // Runs `act` once, from the loop, as soon as `ready` holds (a modal dialog is up, say).
  void When(std::function<bool()> ready, std::function<void()> act) {
    auto timer = std::make_shared<platform::Timer>();
    timers_.push_back(timer);
    timer->Start(10, true, [timer = timer.get(), ready, act] {
      if (!ready()) return;
      timer->Stop();
      act();
    });
  }
  std::vector<std::shared_ptr<platform::Timer>> timers_;
  static Point Centre(const fw::Control& c) {
    const Rect r = c.SurfaceRect();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void Click(const fw::Control& c) {
    hl::InjectMouseMove(*w, Centre(c));
    hl::InjectMouseDown(*w, fw::MouseButton::Left, Centre(c));
    hl::InjectMouseUp(*w, fw::MouseButton::Left, Centre(c));
  }
  void Type(const std::string& text) {
    for (char c : text) hl::InjectChar(*w, static_cast<unsigned char>(c));
  }
  // Pixels of the window's last presented picture inside `r` that `match`.
  int CountPixels(const Rect& r, const std::function<bool(int red, int green, int blue)>& match) {
    const hl::PresentedPicture& pic = hl::Picture(*w);
    int n = 0;
    for (int y = std::max(0, r.top); y < std::min(pic.height, r.bottom); ++y)
      for (int x = std::max(0, r.left); x < std::min(pic.width, r.right); ++x) {
        const std::uint32_t p = pic.At(x, y);
        n += match((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) ? 1 : 0;
      }
    return n;
  }
  // The badge's red on a tab of the tab band.
  int BadgePixels(int tab) {
    const Rect bar = main->ZelkToolBar1->SurfaceRect();
    const Rect item = main->ZelkToolBar1->Items()[static_cast<std::size_t>(tab)].Bounds;
    return CountPixels(
        {bar.left + item.left, bar.top + item.top, bar.left + item.right, bar.top + item.bottom},
        [](int r, int g, int b) { return r > 0xC0 && g < 0x40 && b < 0x60; });
  }
  // Every caption under `root` that its control cuts or runs out of (shown ones; buttons with
  // their icon, check boxes with their mark, single-line labels that do not end in "..."),
  // as "name: caption"; measured with the font rasterised at `scale` against the control's
  // room in the pixels of that scale.
  static std::vector<std::string> CaptionsThatDoNotFit(fw::Control& root, double scale = 1.0) {
    std::vector<std::string> out;
    const auto test = [&](const fw::Control& c, const gfx::Font& font, const std::string& text,
                          int room) {
      if (!text.empty() &&
          gfx::MeasureTextPixels(font, text, scale).width > platform::ScaledLength(room, scale))
        out.push_back(c.Name + ": " + text);
    };
    const std::function<void(fw::Control&)> walk = [&](fw::Control& c) {
      if (!c.Visible()) return;
      if (const auto* b = dynamic_cast<const skin::TZelkButton*>(&c))
        test(c, b->Fonts[0], b->ShownCaption(),
             b->Icon() && !b->Icon()->Empty() ? c.Width() - 10 - b->Icon()->Width() - 4
                                              : c.Width() - 8);
      else if (const auto* k = dynamic_cast<const skin::TZelkCheckBox*>(&c))
        test(c, k->Font, k->ShownCaption(), c.Width() - 13 - 6);
      else if (const auto* l = dynamic_cast<const skin::TZelkLabel*>(&c);
               l && !l->WordWrap && !l->EndEllipsis)
        test(c, l->Fonts[0], l->ShownCaption(), c.Width());
      for (fw::Control* child : c.Children()) walk(*child);
    };
    walk(root);
    return out;
  }
  void Save(const std::string& name) {
    ASSERT_TRUE(CreateFolders(qlm::test::BuildPath("test-results")));
    main->ZelkForm1->FlushFrame();  // what waits for the loop
    EXPECT_TRUE(gfx::SavePng(main->Surface(), qlm::test::BuildPath("test-results/" + name)));
  }
};

}  // namespace qlm::ui::test
