// A host form with a skinned frame on it, as the program's windows have.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "base/files.h"
#include "framework/form.h"
#include "gfx/bitmap32.h"
#include "platform/ui_loop.h"
#include "skin/skin_pictures.h"
#include "skin/zelk_form.h"
#include "support/test_paths.h"

namespace qlm::skin::test {

class SkinTest : public testing::Test {
 protected:
  platform::Application app;
  std::unique_ptr<fw::Form> host;
  TZelkForm* frame = nullptr;

  // A host of `w` x `h` at (100, 100) with the product's skin; not shown yet.
  void MakeHost(int w = 400, int h = 300, bool productSkin = true) {
    host = std::make_unique<fw::Form>();
    host->SetBounds({100, 100, 100 + w, 100 + h});
    frame = &host->Add<TZelkForm>();
    frame->AttachTo(*host);
    if (productSkin) ApplyProductSkin(*frame);
  }
  void TearDown() override {
    if (fw::MainForm() == host.get()) fw::SetMainForm(nullptr);
    host.reset();
  }
  static void Save(const gfx::Bitmap32& b, const std::string& name) {
    ASSERT_TRUE(CreateFolders(qlm::test::BuildPath("test-results")));
    EXPECT_TRUE(gfx::SavePng(b, qlm::test::BuildPath("test-results/" + name)));
  }
};

}  // namespace qlm::skin::test
