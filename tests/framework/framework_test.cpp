// The control tree on the platform's windows: hit testing and the order of mouse events,
// focus and Tab order, modal results, anchors and alignment, hints, dirty-rectangle presents.
// The demo form's surface is saved as a PNG under the build folder.
#include <gtest/gtest.h>

#include "base/files.h"
#include "demo_form.h"
#include "framework/access_key.h"
#include "framework/picture_store.h"
#include "framework/timer_component.h"
#include "platform/keys.h"
#include "platform/ui_loop.h"
#include "support/test_paths.h"

#ifndef _WIN32
#include "platform/headless/headless.h"
#endif

namespace qlm::fw {
namespace {

Point Centre(const Control& c) {
  const Rect r = c.SurfaceRect();
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class FrameworkTest : public testing::Test {
 protected:
  platform::Application app;
  std::unique_ptr<demo::DemoForm> form = std::make_unique<demo::DemoForm>();
  std::vector<std::string> log;

  void Record(Control& c) {
    c.OnMouseEnter = [this](Control& s) { log.push_back("enter " + s.Name); };
    c.OnMouseLeave = [this](Control& s) { log.push_back("leave " + s.Name); };
    c.OnMouseDown = [this](Control& s, MouseButton, KeyModifiers, Point) {
      log.push_back("down " + s.Name);
    };
    c.OnMouseUp = [this](Control& s, MouseButton, KeyModifiers, Point) {
      log.push_back("up " + s.Name);
    };
    c.OnClick = [this](Control& s) { log.push_back("click " + s.Name); };
    c.OnEnter = [this](Control& s) { log.push_back("focus " + s.Name); };
    c.OnExit = [this](Control& s) { log.push_back("blur " + s.Name); };
  }
};

// Shown on either platform: the demo composes, and its surface is kept as an artifact.
TEST_F(FrameworkTest, DemoFormShowsAndIsSavedAsPng) {
  form->Show();
  ASSERT_NE(form->Window(), nullptr);
  EXPECT_TRUE(form->IsShowing());
  const Bitmap32& s = form->Surface();
  EXPECT_EQ(s.Width(), 420);
  EXPECT_EQ(s.Height(), 300);
  EXPECT_EQ(s.At(2, 2), gfx::Opaque(demo::kBlue));  // the header band
  EXPECT_EQ(s.At(Centre(*form->swatches[0]).x, Centre(*form->swatches[0]).y),
            gfx::Opaque(0xE8505B));                   // a swatch
  EXPECT_EQ(s.At(2, 298), gfx::Opaque(0xE4E8ED));     // the status line at the bottom
  EXPECT_EQ(form->ActiveControl(), form->fields[1]);  // the lowest tab order first
  ASSERT_TRUE(CreateFolders(test::BuildPath("test-results")));
  EXPECT_TRUE(gfx::SavePng(s, test::BuildPath("test-results/framework_demo.png")));
}

TEST_F(FrameworkTest, AnchorsAndAlignFollowAResize) {
  form->Show();
  const Rect field = form->fields[0]->Bounds(), open = form->open->Bounds();
  form->SetBounds({100, 80, 100 + 520, 80 + 360});  // 100 wider, 60 taller
  EXPECT_EQ(form->header->Bounds(), (Rect{0, 0, 520, 44}));
  EXPECT_EQ(form->status->Bounds(), (Rect{0, 334, 520, 360}));
  EXPECT_EQ(form->body->Bounds(), (Rect{0, 44, 520, 334}));
  // Left and right anchors stretch; right and bottom move.
  EXPECT_EQ(form->fields[0]->Bounds(),
            (Rect{field.left, field.top, field.right + 100, field.bottom}));
  EXPECT_EQ(form->open->Bounds(),
            (Rect{open.left + 100, open.top + 60, open.right + 100, open.bottom + 60}));
  EXPECT_EQ(form->Surface().Width(), 520);
  // No smaller than the minimum size.
  form->MinWidth = 300;
  form->MinHeight = 200;
  form->SetBounds({100, 80, 200, 180});
  EXPECT_EQ(form->Bounds(), (Rect{100, 80, 400, 280}));
  form->SetBounds({100, 80, 100 + 520, 80 + 360});
  // A hidden aligned control gives its place away.
  form->status->SetVisible(false);
  EXPECT_EQ(form->body->Bounds(), (Rect{0, 44, 520, 360}));
}

TEST_F(FrameworkTest, ModalResultEndsTheModalLoop) {
  form->Show();
  demo::Dialog dialog;
  dialog.Owner = form.get();
  // A modal show runs the loop: the result is set from inside it.
  platform::PostTask([&] { dialog.ok->Click(); });
  EXPECT_EQ(dialog.ShowModal(), mrOk);
  EXPECT_FALSE(dialog.IsShowing());
  EXPECT_TRUE(form->Enabled());
  // Closing the dialog is a cancel; OnCloseQuery can refuse once.
  int asked = 0;
  dialog.OnCloseQuery = [&](Form&, bool& canClose) { canClose = ++asked > 1; };
  platform::PostTask([&] {
    dialog.Close();
    EXPECT_TRUE(dialog.IsShowing());  // refused
    dialog.Close();
  });
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  EXPECT_EQ(asked, 2);
  // Centred on its owner.
  const Rect o = form->Bounds(), d = dialog.Bounds();
  EXPECT_EQ(d.left - o.left, o.right - d.right);
  EXPECT_EQ(d.top - o.top, o.bottom - d.bottom);
}

TEST(FrameworkParts, TimersAndPictureStore) {
  platform::Application app;
  TimerComponent timer;
  int ticks = 0;
  timer.OnTimer = [&](TimerComponent& t) {
    if (++ticks == 3) t.SetEnabled(false);
  };
  timer.SetInterval(20);
  timer.SetEnabled(true);
  platform::RunModalLoop([&] { return !timer.Enabled(); });
  EXPECT_EQ(ticks, 3);
  PictureStore store;
  EXPECT_FALSE(store.PutEncoded("broken", "not a picture"));
  store.Put("dot", Bitmap32(2, 2, gfx::Opaque(0xFF0000)));
  ASSERT_NE(store.Get("dot"), nullptr);
  EXPECT_EQ(store.Get("dot")->Width(), 2);
  EXPECT_EQ(store.Get("missing"), nullptr);
}

#ifndef _WIN32
namespace hl = platform::headless;

TEST_F(FrameworkTest, MouseEventsHitTestingAndClicks) {
  form->Show();
  platform::TopWindow& w = *form->Window();
  for (auto* s : form->swatches) Record(*s);
  Record(*form->body);
  const Point a = Centre(*form->swatches[0]), b = Centre(*form->swatches[1]);
  hl::InjectMouseMove(w, a);
  hl::InjectMouseMove(w, b);
  // Pressed on one, released over another: no click; the release goes to the pressed one.
  hl::InjectMouseDown(w, MouseButton::Left, b);
  hl::InjectMouseMove(w, a);
  hl::InjectMouseUp(w, MouseButton::Left, a);
  // Pressed and released over the same control: a click.
  hl::InjectMouseDown(w, MouseButton::Left, a);
  hl::InjectMouseUp(w, MouseButton::Left, a);
  // Between the swatches: the body.
  hl::InjectMouseMove(w, {a.x + 28, a.y});
  EXPECT_EQ(log, (std::vector<std::string>{"enter swatch0", "leave swatch0", "enter swatch1",
                                           "down swatch1", "up swatch1", "leave swatch1",
                                           "enter swatch0", "down swatch0", "up swatch0",
                                           "click swatch0", "leave swatch0", "enter body"}));
  // A disabled control gives the mouse to its parent.
  log.clear();
  form->swatches[2]->SetEnabled(false);
  hl::InjectClick(w, Centre(*form->swatches[2]));
  EXPECT_EQ(log, (std::vector<std::string>{"down body", "up body", "click body"}));
  // Double click, wheel (handed up until taken), keys typed, the popup menu.
  log.clear();
  form->swatches[1]->OnDblClick = [this](Control& c) { log.push_back("double " + c.Name); };
  hl::InjectDoubleClick(w, MouseButton::Left, b);
  hl::InjectMouseUp(w, MouseButton::Left, b);
  form->body->OnMouseWheel = [this](Control& c, int delta, KeyModifiers, Point, bool& handled) {
    log.push_back("wheel " + c.Name + " " + std::to_string(delta));
    handled = true;
  };
  hl::InjectWheel(w, -120, b);
  struct Menu : PopupMenuBase {
    std::vector<std::string>& log;
    explicit Menu(std::vector<std::string>& l) : log(l) {}
    void Popup(Control& sender, Point screen) override {
      log.push_back("menu " + sender.Name + " at " + std::to_string(screen.x) + "," +
                    std::to_string(screen.y));
    }
  } menu(log);
  form->swatches[1]->PopupMenu = &menu;
  hl::InjectMouseDown(w, MouseButton::Right, b);
  hl::InjectMouseUp(w, MouseButton::Right, b);
  EXPECT_EQ(
      log, (std::vector<std::string>{"double swatch1", "up swatch1", "leave body", "enter swatch1",
                                     "wheel body -120", "down swatch1", "up swatch1",
                                     "menu swatch1 at " + std::to_string(form->Left() + b.x) + "," +
                                         std::to_string(form->Top() + b.y)}));
  std::u32string typed;
  form->fields[0]->OnKeyPress = [&](Control&, char32_t& ch) { typed += ch; };
  form->fields[0]->SetFocus();
  hl::InjectChar(w, U'é');
  hl::InjectChar(w, U'x');
  EXPECT_EQ(typed, U"éx");
  // The pointer shape follows the control under it.
  hl::InjectMouseMove(w, Centre(*form->open));
  EXPECT_EQ(hl::CursorOf(w), platform::CursorShape::Hand);
}

TEST_F(FrameworkTest, FocusFollowsTabOrderAndClicks) {
  form->Show();
  platform::TopWindow& w = *form->Window();
  for (auto* f : form->fields) Record(*f);
  // Tab orders 2, 0, 1: B first (shown), then C, then A, then round to B.
  ASSERT_EQ(form->ActiveControl(), form->fields[1]);
  hl::InjectKeyDown(w, platform::keys::kTab);
  hl::InjectKeyDown(w, platform::keys::kTab);
  hl::InjectKeyDown(w, platform::keys::kTab);
  hl::InjectKeyDown(w, platform::keys::kTab, {.shift = true});
  EXPECT_EQ(log, (std::vector<std::string>{"blur Field B", "focus Field C", "blur Field C",
                                           "focus Field A", "blur Field A", "focus Field B",
                                           "blur Field B", "focus Field A"}));
  // Hidden and disabled fields are skipped.
  form->fields[1]->SetVisible(false);
  form->fields[2]->SetEnabled(false);
  hl::InjectKeyDown(w, platform::keys::kTab);
  EXPECT_EQ(form->ActiveControl(), form->fields[0]);
  // A click focuses a focusable control; keys go to it.
  form->fields[2]->SetEnabled(true);
  int keys = 0;
  form->fields[2]->OnKeyDown = [&](Control&, int& key, KeyModifiers) { keys += key == 'X'; };
  hl::InjectClick(w, Centre(*form->fields[2]));
  EXPECT_EQ(form->ActiveControl(), form->fields[2]);
  hl::InjectKeyDown(w, 'X');
  EXPECT_EQ(keys, 1);
  // The focused field paints its blue frame.
  hl::RunUntilIdle();
  const Rect r = form->fields[2]->SurfaceRect();
  EXPECT_EQ(hl::Picture(w).At(r.left, r.top + 5), gfx::Opaque(demo::kBlue));
}

TEST(AccessKeys, TheMarkBeforeALetterIsTheKeyAndTwoMarksAreOne) {
  struct Case {
    const char* caption;
    const char* shown;
    int keyAt;
    char key;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"&Download", "Download", 0, 'd'},
           {"Add &URL", "Add URL", 4, 'u'},
           {"Tom && Jerry", "Tom & Jerry", -1, 0},
           {"R&&&D", "R&D", 2, 'd'},
           {"A&b&c", "Abc", 1, 'b'},  // only the first marks the key
           {"&1 more", "1 more", 0, '1'},
           {"Ends in &", "Ends in &", -1, 0},
           {"\xC3\x9C&ber",
            "\xC3\x9C"
            "ber",
            2, 'b'},
           {"&\xC3\x9C"
            "ber",
            "\xC3\x9C"
            "ber",
            -1, 0},  // not an ASCII letter: no key
           {"& then", " then", -1, 0},
       }) {
    const AccessKeyCaption parsed = ParseAccessKey(c.caption);
    EXPECT_EQ(parsed.shown, c.shown) << c.caption;
    EXPECT_EQ(parsed.keyAt, c.keyAt) << c.caption;
    EXPECT_EQ(parsed.key, c.key) << c.caption;
  }
  // Text from outside shows as it stands.
  const AccessKeyCaption title = ParseAccessKey(LiteralCaption("Tom & Jerry && &Co"));
  EXPECT_EQ(title.shown, "Tom & Jerry && &Co");
  EXPECT_EQ(title.key, 0);
  EXPECT_EQ(AccessKeyShortcut('u'), "Alt+U");
}

TEST_F(FrameworkTest, AltAndALetterActsOnItsControlOrGoesRoundThoseThatShareIt) {
  class KeyedField : public demo::Field {
   public:
    KeyedField(std::string caption, char key) : Field(std::move(caption)), key_(key) {}
    char AccessKey() const override { return key_; }
    void PressAccessKey() override {
      ++presses;
      Field::PressAccessKey();
    }
    int presses = 0;

   private:
    char key_;
  };
  auto& only = form->body->Add<KeyedField>("Only", 'o');
  auto& first = form->body->Add<KeyedField>("First", 's');
  auto& second = form->body->Add<KeyedField>("Second", 's');
  auto& hidden = form->body->Add<KeyedField>("Hidden", 'h');
  for (KeyedField* f : {&only, &first, &second, &hidden}) f->SetBounds({300, 10, 400, 30});
  hidden.SetVisible(false);
  form->Show();
  platform::TopWindow& w = *form->Window();
  const auto altKey = [&](int key) { hl::InjectKeyDown(w, key, {.alt = true}); };
  altKey('O');
  EXPECT_EQ(only.presses, 1);
  EXPECT_EQ(form->ActiveControl(), &only);
  // Two share "s": each press focuses the next of them and acts on neither.
  altKey('S');
  EXPECT_EQ(form->ActiveControl(), &first);
  altKey('S');
  EXPECT_EQ(form->ActiveControl(), &second);
  altKey('S');
  EXPECT_EQ(form->ActiveControl(), &first);
  EXPECT_EQ(first.presses + second.presses, 0);
  // A hidden control's key, a key nobody has and the letter without Alt reach no one.
  int typed = 0;
  first.OnKeyDown = [&](Control&, int& key, KeyModifiers) { typed += key == 'H' || key == 'Q'; };
  altKey('H');
  altKey('Q');
  hl::InjectKeyDown(w, 'O');
  EXPECT_EQ(hidden.presses, 0);
  EXPECT_EQ(only.presses, 1);
  EXPECT_EQ(form->ActiveControl(), &first);
  EXPECT_EQ(typed, 2);  // what no access key took goes on to the focused control
  // The underlines show while Alt is held, and go with it or with the window's focus.
  EXPECT_FALSE(form->AccessKeysShown());
  hl::InjectKeyDown(w, platform::keys::kMenu, {.alt = true});
  EXPECT_TRUE(form->AccessKeysShown());
  hl::InjectKeyUp(w, platform::keys::kMenu);
  EXPECT_FALSE(form->AccessKeysShown());
  hl::InjectKeyDown(w, platform::keys::kMenu, {.alt = true});
  demo::Dialog other;  // Alt+Tab: the release goes to another window
  other.Show();
  EXPECT_FALSE(form->AccessKeysShown());
}

TEST_F(FrameworkTest, TheOwnerTakesNoInputWhileADialogIsModal) {
  form->Show();
  Record(*form->swatches[0]);
  demo::Dialog dialog;
  dialog.Owner = form.get();
  platform::PostTask([&] {
    hl::InjectClick(*form->Window(), Centre(*form->swatches[0]));
    hl::InjectClick(*dialog.Window(), Centre(*dialog.cancel));
  });
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  EXPECT_TRUE(log.empty());
  hl::InjectClick(*form->Window(), Centre(*form->swatches[0]));
  EXPECT_FALSE(log.empty());
}

TEST_F(FrameworkTest, HintsAppearAfterAPauseAndGoOnPress) {
  form->Show();
  platform::TopWindow& w = *form->Window();
  hl::InjectMouseMove(w, Centre(*form->swatches[1]));
  hl::AdvanceClock(400);
  EXPECT_EQ(form->HintShown(), nullptr);
  hl::AdvanceClock(150);
  ASSERT_NE(form->HintShown(), nullptr);
  EXPECT_EQ(*form->HintShown(), "Amber swatch");
  EXPECT_EQ(hl::Windows().size(), 2u);  // the hint is a window of its own
  hl::InjectMouseDown(w, MouseButton::Left, Centre(*form->swatches[1]));
  EXPECT_EQ(form->HintShown(), nullptr);
  hl::InjectMouseUp(w, MouseButton::Left, Centre(*form->swatches[1]));
  // Moving to a control without a hint shows none.
  hl::InjectMouseMove(w, Centre(*form->fields[0]));
  hl::AdvanceClock(2000);
  EXPECT_EQ(form->HintShown(), nullptr);
  // A hint asked for from code shows at once and goes when asked (a list's truncated cell).
  form->ShowTextHint(*form->fields[0], "A cell too narrow for its text", {4, 4});
  ASSERT_NE(form->HintShown(), nullptr);
  EXPECT_EQ(*form->HintShown(), "A cell too narrow for its text");
  form->HideTextHint();
  EXPECT_EQ(form->HintShown(), nullptr);
  form->ShowTextHint(*form->fields[0], "Again", {4, 4});
  form->ShowTextHint(*form->fields[0], "", {4, 4});  // empty: hidden
  EXPECT_EQ(form->HintShown(), nullptr);
}

TEST_F(FrameworkTest, OnlyTheChangedRectangleIsPresented) {
  form->Show();
  platform::TopWindow& w = *form->Window();
  hl::RunUntilIdle();
  const int presents = hl::Picture(w).presentCount;
  form->status->SetCaption("  Downloading 3 files");
  hl::RunUntilIdle();
  EXPECT_EQ(hl::Picture(w).presentCount, presents + 1);
  EXPECT_EQ(hl::Picture(w).lastDirty, form->status->SurfaceRect());
  // Two changes before the loop runs go out as one present of their union.
  form->swatches[0]->Repaint();
  form->swatches[1]->Repaint();
  hl::RunUntilIdle();
  EXPECT_EQ(hl::Picture(w).presentCount, presents + 2);
  EXPECT_EQ(hl::Picture(w).lastDirty,
            Union(form->swatches[0]->SurfaceRect(), form->swatches[1]->SurfaceRect()));
  // The screen holds what the surface holds.
  const Bitmap32& s = form->Surface();
  for (int y = 0; y < s.Height(); y += 7)
    for (int x = 0; x < s.Width(); x += 7) ASSERT_EQ(hl::Picture(w).At(x, y), s.At(x, y));
}

TEST_F(FrameworkTest, EmbeddedFormsPaintIntoTheHostAndDieCleanly) {
  form->Show();
  platform::TopWindow& w = *form->Window();
  auto page = std::make_unique<Form>();
  page->Color = gfx::Opaque(0x123456);
  auto& inner = page->Add<demo::Field>("Inner");
  inner.Name = "inner";
  inner.SetBounds({10, 10, 110, 40});
  Record(inner);
  page->EmbedInto(*form->body);
  hl::RunUntilIdle();
  EXPECT_EQ(page->Bounds(), form->body->ClientRect());
  EXPECT_EQ(page->Window(), nullptr);
  const Rect r = inner.SurfaceRect();
  EXPECT_EQ(r.left, form->body->SurfaceRect().left + 10);
  EXPECT_EQ(hl::Picture(w).At(r.left - 3, r.top), gfx::Opaque(0x123456));
  hl::InjectClick(w, Centre(inner));
  EXPECT_EQ(form->ActiveControl(), &inner);
  EXPECT_EQ(log, (std::vector<std::string>{"enter inner", "focus inner", "down inner", "up inner",
                                           "click inner"}));
  // Destroying the page while its control has the focus and the pointer leaves nothing behind.
  page.reset();
  EXPECT_EQ(form->ActiveControl(), nullptr);
  EXPECT_EQ(form->HotControl(), nullptr);
  hl::InjectMouseMove(w, {r.left + 5, r.top + 5});
  hl::RunUntilIdle();
}
#endif

}  // namespace
}  // namespace qlm::fw
