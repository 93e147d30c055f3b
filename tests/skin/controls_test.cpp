// The skinned controls on a real frame, driven by injected mouse and keys on the headless
// loop: scripts of input in, a log of events and the controls' states out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "skin/zelk_animator.h"
#include "skin/zelk_button.h"
#include "platform/clipboard.h"
#include "skin/zelk_check_box.h"
#include "skin/zelk_combo_box.h"
#include "skin/zelk_edit.h"
#include "skin/zelk_label.h"
#include "skin/zelk_memo.h"
#include "skin/zelk_panel.h"
#include "skin/zelk_popup_menu.h"
#include "skin/zelk_scroll_bar.h"
#include "skin/zelk_tool_bar.h"
#include "gallery.h"
#include "skin_fixture.h"

#ifndef _WIN32
#include "platform/headless/headless.h"

namespace qlm::skin::test {
namespace {

namespace hl = platform::headless;
namespace k = platform::keys;

class ControlsTest : public SkinTest {
 protected:
  std::vector<std::string> log;
  platform::TopWindow* w = nullptr;

  void Show() {
    host->Show();
    w = host->Window();
    hl::RunUntilIdle();
  }
  static Point Centre(const Control& c) {
    const Rect r = c.SurfaceRect();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void Click(const Control& c) { ClickAt(Centre(c)); }
  void ClickAt(Point p) {
    hl::InjectMouseMove(*w, p);
    hl::InjectMouseDown(*w, fw::MouseButton::Left, p);
    hl::InjectMouseUp(*w, fw::MouseButton::Left, p);
  }
};

TEST_F(ControlsTest, ButtonsClickOnReleaseOverThemAndFromTheKeyboard) {
  MakeHost(300, 200, false);
  auto& b = frame->Add<TZelkButton>();
  b.SetCaption("Add URL");
  b.SetBounds({20, 50, 120, 80});
  FaceState atClick = FaceState::Normal;
  b.OnClick = [&](Control&) {
    log.push_back("click");
    atClick = b.State();
  };
  Show();
  const Point c = Centre(b);
  hl::InjectMouseMove(*w, c);
  EXPECT_EQ(b.State(), FaceState::Hot);
  EXPECT_EQ(hl::Picture(*w).lastDirty, b.SurfaceRect());  // only the button is flushed
  hl::InjectMouseDown(*w, fw::MouseButton::Left, c);
  EXPECT_EQ(b.State(), FaceState::Pressed);
  hl::InjectMouseUp(*w, fw::MouseButton::Left, c);
  EXPECT_EQ(log, std::vector<std::string>{"click"});
  EXPECT_NE(atClick, FaceState::Pressed);  // released before the click ran
  // Pressed, then released away from it: no click; dragged off it shows raised.
  hl::InjectMouseDown(*w, fw::MouseButton::Left, c);
  hl::InjectMouseMove(*w, {250, 150});
  EXPECT_EQ(b.State(), FaceState::Focused);
  hl::InjectMouseMove(*w, c);
  EXPECT_EQ(b.State(), FaceState::Pressed);
  hl::InjectMouseMove(*w, {250, 150});
  hl::InjectMouseUp(*w, fw::MouseButton::Left, {250, 150});
  EXPECT_EQ(log.size(), 1u);
  // The focus came with the press: Enter clicks at once, Space on its release.
  EXPECT_TRUE(b.Focused());
  hl::InjectKeyDown(*w, k::kReturn);
  EXPECT_EQ(log.size(), 2u);
  hl::InjectKeyDown(*w, k::kSpace);
  EXPECT_EQ(b.State(), FaceState::Pressed);
  EXPECT_EQ(log.size(), 2u);
  hl::InjectKeyUp(*w, k::kSpace);
  EXPECT_EQ(log.size(), 3u);
  // A disabled button shows so and does nothing.
  b.SetEnabled(false);
  EXPECT_EQ(b.State(), FaceState::Disabled);
  Click(b);
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(ControlsTest, TabStripButtonsSelectOneAndIgnoreClicksOnTheSelected) {
  MakeHost(400, 200, false);
  std::vector<TZelkButton*> tabs;
  for (int i = 0; i < 3; ++i) {
    auto& t = frame->Add<TZelkButton>();
    t.GroupIndex = 1;
    t.SetCaption("Tab " + std::to_string(i));
    t.SetBounds({20 + i * 100, 50, 110 + i * 100, 80});
    t.OnSelect = [&, i](Control&) { log.push_back("select " + std::to_string(i)); };
    t.OnClick = [&, i](Control&) { log.push_back("click " + std::to_string(i)); };
    tabs.push_back(&t);
  }
  Show();
  tabs[0]->Select();  // from code: the select event comes, no click
  Click(*tabs[1]);
  Click(*tabs[1]);  // the selected one: nothing
  EXPECT_EQ(log, (std::vector<std::string>{"select 0", "select 1", "click 1"}));
  EXPECT_FALSE(tabs[0]->Selected());
  EXPECT_TRUE(tabs[1]->Selected());
  hl::InjectMouseMove(*w, {390, 190});
  EXPECT_EQ(tabs[1]->State(), FaceState::Selected);
  // Bold buttons grow with their Tag in the translation pass.
  tabs[2]->GrowFonts(2);
  EXPECT_EQ(tabs[2]->FontOf(FaceState::Hot).sizePt, tabs[0]->FontOf(FaceState::Hot).sizePt + 2);
  // The default and cancel roles answer Enter and Esc.
  tabs[0]->Default = true;
  tabs[2]->Cancel = true;
  EXPECT_EQ(RoleButton(*frame, k::kReturn), tabs[0]);
  EXPECT_EQ(RoleButton(*frame, k::kEscape), tabs[2]);
  tabs[2]->SetEnabled(false);
  EXPECT_EQ(RoleButton(*frame, k::kEscape), nullptr);
}

TEST_F(ControlsTest, LinkLabelsTakeTheHandAndClick) {
  MakeHost(300, 200, false);
  auto& plain = frame->Add<TZelkLabel>();
  plain.SetBounds({20, 50, 200, 70});
  plain.SetCaption("Plain text");
  auto& link = frame->Add<TZelkLabel>();
  link.SetBounds({20, 90, 200, 110});
  link.SetCaption("support@example.com");
  link.Fonts[TZelkLabel::kHover].underline = true;
  link.SetLinkMode(true);
  link.OnClick = [&](Control&) { log.push_back("link"); };
  Show();
  hl::InjectMouseMove(*w, Centre(plain));
  EXPECT_EQ(plain.State(), TZelkLabel::kNormal);
  EXPECT_EQ(hl::CursorOf(*w), platform::CursorShape::Arrow);
  hl::InjectMouseMove(*w, Centre(link));
  EXPECT_EQ(link.State(), TZelkLabel::kHover);
  EXPECT_EQ(hl::CursorOf(*w), platform::CursorShape::Hand);
  EXPECT_EQ(hl::Picture(*w).lastDirty, link.SurfaceRect());
  Click(link);
  EXPECT_EQ(log, std::vector<std::string>{"link"});
}

TEST_F(ControlsTest, CheckBoxesToggleRadioItemsFormAGroupCodeRaisesNothing) {
  MakeHost(300, 200, false);
  auto& check = frame->Add<TZelkCheckBox>();
  check.SetCaption("Use Proxy");
  check.SetBounds({20, 40, 200, 60});
  check.OnChange = [&](Control&) { log.push_back(check.Checked() ? "on" : "off"); };
  std::vector<TZelkRadioButton*> radios;
  for (int i = 0; i < 2; ++i) {
    auto& r = frame->Add<TZelkRadioButton>();
    r.SetCaption(i == 0 ? "Best Quality" : "Small Size");
    r.SetBounds({20, 80 + i * 30, 200, 100 + i * 30});
    r.OnChange = [&, i](Control&) { log.push_back("radio " + std::to_string(i)); };
    radios.push_back(&r);
  }
  Show();
  check.SetChecked(true);
  radios[0]->SetChecked(true);
  EXPECT_TRUE(log.empty());
  Click(check);
  EXPECT_FALSE(check.Checked());
  Click(*radios[1]);
  EXPECT_TRUE(radios[1]->Checked());
  EXPECT_FALSE(radios[0]->Checked());
  Click(*radios[1]);                 // already checked: no change
  hl::InjectKeyDown(*w, k::kSpace);  // the focus is on it: Space clicks it again
  hl::InjectKeyUp(*w, k::kSpace);
  EXPECT_EQ(log, (std::vector<std::string>{"off", "radio 1"}));
}

TEST_F(ControlsTest, ScrollBarsClampStepRepeatDragAndWheel) {
  MakeHost(300, 300, false);
  auto& bar = frame->Add<TZelkScrollBar>();
  bar.SetBounds({250, 40, 267, 240});  // 200 long: arrows of 17, a track of 166
  bar.OnScroll = [&](Control&) { log.push_back(std::to_string(bar.Position())); };
  Show();
  const struct {
    int min, max, page, position, expected;
  } ranges[] = {{0, 100, 0, 150, 100}, {0, 100, 10, 150, 91}, {0, 100, 10, -5, 0},
                {5, 5, 0, 9, 5},       {0, 9, 20, 3, 0},      {10, 50, 11, 45, 40}};
  for (const auto& r : ranges) {
    bar.SetRange(r.min, r.max, r.page);
    bar.SetPosition(r.position);
    EXPECT_EQ(bar.Position(), r.expected) << r.min << ".." << r.max << " page " << r.page;
  }
  EXPECT_TRUE(log.empty());  // code moves raise nothing
  bar.SetRange(0, 99, 10);   // positions 0..90
  bar.SetPosition(0);
  bar.LargeChange = 10;
  // An arrow held: one step, then after 400 ms one every 50 ms.
  const Rect lineDown = bar.PartRect(TZelkScrollBar::Part::LineDown);
  const Point arrow{bar.SurfaceRect().left + 8, bar.SurfaceRect().top + lineDown.top + 8};
  hl::InjectMouseMove(*w, arrow);
  hl::InjectMouseDown(*w, fw::MouseButton::Left, arrow);
  EXPECT_EQ(bar.Position(), 1);
  hl::AdvanceClock(399);
  EXPECT_EQ(bar.Position(), 1);
  hl::AdvanceClock(1);
  EXPECT_EQ(bar.Position(), 2);
  hl::AdvanceClock(150);
  EXPECT_EQ(bar.Position(), 5);
  hl::InjectMouseUp(*w, fw::MouseButton::Left, arrow);
  hl::AdvanceClock(500);
  EXPECT_EQ(bar.Position(), 5);
  // A click on the track below the thumb: a page.
  const Rect pageDown = bar.PartRect(TZelkScrollBar::Part::PageDown);
  ClickAt({bar.SurfaceRect().left + 8, bar.SurfaceRect().top + pageDown.bottom - 4});
  EXPECT_EQ(bar.Position(), 15);
  // The wheel: three small steps a notch, towards the top for a positive delta.
  hl::InjectWheel(*w, 120, Centre(bar));
  EXPECT_EQ(bar.Position(), 12);
  // The thumb dragged to the far end and beyond: the last position.
  const Rect thumb = bar.PartRect(TZelkScrollBar::Part::Thumb);
  const Point grab{bar.SurfaceRect().left + 8, bar.SurfaceRect().top + thumb.top + 2};
  hl::InjectMouseMove(*w, grab);
  hl::InjectMouseDown(*w, fw::MouseButton::Left, grab);
  hl::InjectMouseMove(*w, {grab.x, grab.y + 400});
  hl::InjectMouseUp(*w, fw::MouseButton::Left, {grab.x, grab.y + 400});
  EXPECT_EQ(bar.Position(), 90);
  EXPECT_EQ(log.front(), "1");
  EXPECT_EQ(log.back(), "90");
  // Not in the Tab order, but focusable from code (a list focuses its bar): keys move it.
  bar.SetFocus();
  hl::InjectKeyDown(*w, k::kHome);
  hl::InjectKeyDown(*w, k::kNext);
  EXPECT_EQ(bar.Position(), 10);
}

TEST_F(ControlsTest, AnimatorsRunThroughTheirFramesOnlyWhileActive) {
  MakeHost(200, 150, false);
  auto& anim = frame->Add<TZelkAnimator>();
  anim.SetBounds({20, 40, 42, 62});
  Bitmap32 strip(22 * 12, 22);
  for (int i = 0; i < 12; ++i)
    strip.FillRect({i * 22, 0, i * 22 + 22, 22}, gfx::Opaque(0x101010u * static_cast<unsigned>(i)));
  ASSERT_TRUE(anim.SetFrames(strip, 12));
  EXPECT_FALSE(anim.SetFrames(Bitmap32(25, 22), 12));
  ASSERT_TRUE(anim.SetFrames(strip, 12));
  anim.Interval = 50;
  Show();
  anim.SetActive(true);
  hl::AdvanceClock(50 * 14);
  EXPECT_EQ(anim.FrameIndex(), 2);  // fourteen steps round twelve frames
  EXPECT_EQ(frame->Surface().At(30, 50), gfx::Opaque(0x202020));
  anim.SetActive(false);
  hl::AdvanceClock(500);
  EXPECT_EQ(anim.FrameIndex(), 2);
  anim.SetFrameIndex(-1);
  EXPECT_EQ(anim.FrameIndex(), 11);
}

class EditTest : public ControlsTest {
 protected:
  TZelkEdit* edit = nullptr;
  void MakeEdit(int width = 200) {
    MakeHost(300, 120, false);
    edit = &frame->Add<TZelkEdit>();
    edit->SetBounds({20, 50, 20 + width, 74});
    edit->OnChange = [&](Control&) { log.push_back("change:" + edit->Text()); };
    Show();
    Click(*edit);
    log.clear();
  }
  void Type(std::u32string_view text) {
    for (const char32_t c : text) hl::InjectChar(*w, c);
  }
  void Key(int key, fw::KeyModifiers m = {}) { hl::InjectKeyDown(*w, key, m); }
};

TEST_F(EditTest, TypingMovingAndDeletingByWholeCharacters) {
  MakeEdit();
  ASSERT_TRUE(edit->Focused());
  Type(U"h\u00e9\U0001F600 ok");  // h, e acute (2 bytes), an emoji (4 bytes), blank, ok
  EXPECT_EQ(edit->Text(), "h\xC3\xA9\xF0\x9F\x98\x80 ok");
  EXPECT_EQ(log.size(), 6u);
  const fw::KeyModifiers shift{.shift = true}, ctrl{.ctrl = true};
  const struct {
    int key;
    fw::KeyModifiers mods;
    std::size_t caret, selLength;
  } moves[] = {
      {k::kHome, {}, 0, 0},     {k::kRight, {}, 1, 0},    {k::kRight, {}, 3, 0},
      {k::kRight, shift, 7, 4}, {k::kLeft, {}, 3, 0},     {k::kRight, ctrl, 8, 0},
      {k::kLeft, ctrl, 0, 0},   {k::kEnd, shift, 10, 10}, {k::kRight, {}, 10, 0},
      {k::kLeft, shift, 9, 1},  {k::kHome, {}, 0, 0},
  };
  for (const auto& m : moves) {
    Key(m.key, m.mods);
    EXPECT_EQ(edit->CaretPos(), m.caret) << m.key;
    EXPECT_EQ(edit->SelLength(), m.selLength) << m.key;
  }
  Key(k::kRight);
  Key(k::kRight);
  Key(k::kBack);  // the e acute, whole
  EXPECT_EQ(edit->Text(), "h\xF0\x9F\x98\x80 ok");
  Key(k::kDelete);  // the emoji, whole
  EXPECT_EQ(edit->Text(), "h ok");
  Key(k::kEnd);
  Key(k::kBack, ctrl);  // a word
  EXPECT_EQ(edit->Text(), "h ");
  // Enter reaches OnKeyPress as 13 and is not inserted.
  char32_t seen = 0;
  edit->OnKeyPress = [&](Control&, char32_t& ch) { seen = ch; };
  Type(U"\r");
  EXPECT_EQ(seen, U'\r');
  EXPECT_EQ(edit->Text(), "h ");
}

TEST_F(EditTest, ClipboardPasswordMaximumLengthAndReadOnly) {
  MakeEdit();
  Type(U"watch me");
  Key(k::kA, {.ctrl = true});
  Key(k::kC, {.ctrl = true});
  EXPECT_EQ(platform::GetClipboardText().value_or(""), "watch me");
  Key(k::kHome);
  Key(k::kRight, {.shift = true, .ctrl = true});  // "watch "
  Key(k::kX, {.ctrl = true});
  EXPECT_EQ(edit->Text(), "me");
  EXPECT_EQ(platform::GetClipboardText().value_or(""), "watch ");
  // A pasted text keeps its first line.
  platform::SetClipboardText("http://h/watch?v=abc\r\nthanks");
  Key(k::kEnd);
  Key(k::kV, {.ctrl = true});
  EXPECT_EQ(edit->Text(), "mehttp://h/watch?v=abc");
  // At most MaxLength characters, counted as characters, however they arrive.
  edit->MaxLength = 5;
  edit->SetText("\xC3\xA9\xC3\xA9");
  Type(U"abcd");
  EXPECT_EQ(edit->Text(),
            "\xC3\xA9\xC3\xA9"
            "abc");
  edit->SetText("");
  platform::SetClipboardText(
      "\xC3\xA9"
      "12345");
  Key(k::kV, {.ctrl = true});
  EXPECT_EQ(edit->Text(),
            "\xC3\xA9"
            "1234");
  // A password: shown as its character, never copied.
  edit->MaxLength = 0;
  edit->PasswordChar = U'*';
  edit->SetText("s3cret");
  platform::SetClipboardText("unchanged");
  Key(k::kA, {.ctrl = true});
  Key(k::kC, {.ctrl = true});
  EXPECT_EQ(platform::GetClipboardText().value_or(""), "unchanged");
  // Read-only: moves and copies, never changes.
  edit->PasswordChar = 0;
  edit->ReadOnly = true;
  edit->SetText("D:\\videos");
  log.clear();
  Type(U"x");
  Key(k::kBack);
  Key(k::kV, {.ctrl = true});
  Key(k::kA, {.ctrl = true});
  Key(k::kX, {.ctrl = true});
  EXPECT_EQ(edit->Text(), "D:\\videos");
  EXPECT_TRUE(log.empty());
}

TEST_F(EditTest, MousePlacesSelectsWordsAndLinesAndTheCaretBlinks) {
  MakeEdit(400);
  edit->SetText("alpha beta gamma");
  const Rect r = edit->SurfaceRect();
  const int y = (r.top + r.bottom) / 2;
  auto xOf = [&](std::string_view prefix) {
    return r.left + 4 + gfx::MeasureText(edit->Font, prefix).width;
  };
  ClickAt({xOf("alpha be") + 1, y});
  EXPECT_EQ(edit->CaretPos(), 8u);
  // Drag from there to the end of "gamma".
  hl::InjectMouseDown(*w, fw::MouseButton::Left, {xOf("alpha ") + 1, y});
  hl::InjectMouseMove(*w, {xOf("alpha beta gam") + 1, y});
  hl::InjectMouseUp(*w, fw::MouseButton::Left, {xOf("alpha beta gam") + 1, y});
  EXPECT_EQ(edit->SelText(), "beta gam");
  // Double-click: the word; a third click at once: the line.
  hl::InjectMouseDown(*w, fw::MouseButton::Left, {xOf("alpha b"), y});
  hl::InjectMouseUp(*w, fw::MouseButton::Left, {xOf("alpha b"), y});
  hl::InjectDoubleClick(*w, fw::MouseButton::Left, {xOf("alpha b"), y});
  hl::InjectMouseUp(*w, fw::MouseButton::Left, {xOf("alpha b"), y});
  EXPECT_EQ(edit->SelText(), "beta");
  hl::InjectMouseDown(*w, fw::MouseButton::Left, {xOf("alpha b"), y});
  hl::InjectMouseUp(*w, fw::MouseButton::Left, {xOf("alpha b"), y});
  EXPECT_EQ(edit->SelText(), "alpha beta gamma");
  // The caret blinks while focused.
  Key(k::kEnd);
  EXPECT_TRUE(edit->CaretVisible());
  hl::AdvanceClock(530);
  EXPECT_FALSE(edit->CaretVisible());
  hl::AdvanceClock(530);
  EXPECT_TRUE(edit->CaretVisible());
}

TEST_F(ControlsTest, PanelsAndPicturesPaintInsideTheirRectangles) {
  MakeHost(200, 150, false);
  frame->Color = 0x336699;
  auto& panel = frame->Add<TZelkPanel>();
  panel.SetBounds({20, 40, 120, 100});
  panel.SetColor(0xFFFFFF);
  panel.SetBorderColor(0xB4BCC4);
  auto& image = panel.Add<TZelkImage>();
  image.SetBounds({10, 10, 90, 50});
  image.Placement = TZelkImage::Fit::Center;
  Show();
  const Bitmap32& s = frame->Surface();
  EXPECT_EQ(s.At(20, 40), gfx::Opaque(0xB4BCC4));
  EXPECT_EQ(s.At(21, 41), gfx::Opaque(0xFFFFFF));
  image.SetPicture(Bitmap32(20, 10, gfx::Opaque(0xCC0000)));
  hl::RunUntilIdle();  // a repaint is composed with the loop's next frame
  // Centred in 80 x 40 at (30, 50): from (60, 65) to (80, 75).
  EXPECT_EQ(s.At(60, 65), gfx::Opaque(0xCC0000));
  EXPECT_EQ(s.At(79, 74), gfx::Opaque(0xCC0000));
  EXPECT_EQ(s.At(59, 65), gfx::Opaque(0xFFFFFF));
  image.Placement = TZelkImage::Fit::Stretch;
  image.Repaint();
  hl::RunUntilIdle();
  EXPECT_EQ(s.At(31, 51), gfx::Opaque(0xCC0000));
  panel.SetColor(std::nullopt);  // transparent: the frame shows through
  frame->RebuildAll();
  EXPECT_EQ(s.At(25, 95), gfx::Opaque(0x336699));
  // A bank of pictures of different sizes by index.
  TZelkPictureBank bank;
  EXPECT_EQ(bank.Add(Bitmap32(178, 20)), 0);
  EXPECT_EQ(bank.Add(Bitmap32(16, 16)), 1);
  EXPECT_EQ(bank.Get(1)->Width(), 16);
  EXPECT_EQ(bank.Get(2), nullptr);
  EXPECT_EQ(bank.Get(-1), nullptr);
}

TEST_F(ControlsTest, ToolBarTabsSelectHoverAndBounceForAttention) {
  MakeHost(420, 160, false);
  gfx::ImageList icons(32, 32);
  for (std::uint32_t c : {0xCC0000u, 0xEE4444u, 0x00AA00u, 0x44CC44u})
    icons.Add(Bitmap32(32, 32, gfx::Opaque(c)));
  auto& bar = frame->Add<TZelkToolBar>();
  bar.SetBounds({10, 40, 410, 120});
  bar.Images = &icons;
  bar.AddItem(1, 0, "Home");
  bar.AddItem(2, 2, "Search");
  bar.AddItem(3, 0, "Downloading");
  bar.AddItem(4, 2, "Downloaded");
  std::vector<int> drawn;
  bar.OnAfterDrawItem = [&](TZelkToolBar&, int i, Bitmap32&, const Rect&) { drawn.push_back(i); };
  bar.OnSelect = [&](TZelkToolBar&, int i) { log.push_back("select " + std::to_string(i)); };
  bar.OnItemClick = [&](TZelkToolBar&, int i) { log.push_back("click " + std::to_string(i)); };
  // Four items of 64 with margins of 16, centred in 400: the first from 48.
  EXPECT_EQ(bar.Items()[0].Bounds, (Rect{48, 8, 112, 72}));
  EXPECT_EQ(bar.Items()[3].Bounds.left, 48 + 3 * 80);
  Show();
  EXPECT_GE(drawn.size(), 4u);
  bar.Select(0);  // from code: the event comes
  auto itemCentre = [&](int i) {
    const Rect b = bar.Items()[static_cast<std::size_t>(i)].Bounds;
    return Point{bar.SurfaceRect().left + (b.left + b.right) / 2,
                 bar.SurfaceRect().top + (b.top + b.bottom) / 2};
  };
  ClickAt(itemCentre(1));
  ClickAt(itemCentre(1));  // the selected one: nothing
  EXPECT_EQ(log, (std::vector<std::string>{"select 0", "select 1", "click 1"}));
  // The selected item shows its next picture.
  EXPECT_EQ(frame->Surface().At(itemCentre(1).x, itemCentre(1).y), gfx::Opaque(0x44CC44));
  EXPECT_EQ(bar.HotItem(), 1);
  // Its picture is the whole of its look: nothing lightens the box round it (a rounded tile's
  // corners would show a square), as round an item that is neither selected nor hot.
  const auto corner = [&](int i) {
    const Rect b = bar.Items()[static_cast<std::size_t>(i)].Bounds;
    return frame->Surface().At(bar.SurfaceRect().left + b.left + 1,
                               bar.SurfaceRect().top + b.top + 1);
  };
  EXPECT_EQ(corner(1), corner(2));
  // Hovering an item shows its text at once (a click hid it).
  hl::InjectMouseMove(*w, itemCentre(0));
  hl::InjectMouseMove(*w, itemCentre(1));
  ASSERT_NE(host->HintShown(), nullptr);
  EXPECT_EQ(*host->HintShown(), "Search");
  // Attention: not for the hovered item; others bounce from 0 up to -12 and down to +2 in
  // steps of 3 every 33 ms, five strokes, then rest at 0.
  bar.Attention(1);
  EXPECT_FALSE(bar.Bouncing(1));
  bar.Attention(3);
  ASSERT_TRUE(bar.Bouncing(3));
  std::vector<int> offsets;
  for (int t = 0; t < 60; ++t) {
    hl::AdvanceClock(33);
    offsets.push_back(bar.Items()[3].Offset);
  }
  const std::vector<int> firstStrokes = {-3, -6, -9, -12, -9, -6, -3, 0, 2, -1, -4};
  EXPECT_EQ(std::vector<int>(offsets.begin(), offsets.begin() + 11), firstStrokes);
  EXPECT_EQ(*std::min_element(offsets.begin(), offsets.end()), -12);
  EXPECT_EQ(*std::max_element(offsets.begin(), offsets.end()), 2);
  // Strokes of ten steps after the first nine: the fourth turns at step 39, the fifth comes
  // to rest at step 49 instead of turning.
  EXPECT_EQ(offsets[38], 2);
  EXPECT_EQ(offsets[46], -3);
  EXPECT_EQ(offsets[48], 0);
  EXPECT_FALSE(bar.Bouncing(3));
  EXPECT_EQ(bar.Items()[3].Offset, 0);
}

class MenuTest : public ControlsTest {
 protected:
  TZelkPopupMenu menu;
  TZelkButton* sender = nullptr;
  void SetUp() override {
    MakeHost(300, 200, false);
    sender = &frame->Add<TZelkButton>();
    sender->SetBounds({20, 50, 120, 80});
    auto entry = [&](const std::string& name, const std::string& caption) -> TZelkMenuItem& {
      TZelkMenuItem& i = menu.Items.Add(name, caption);
      i.OnClick = [&, name](TZelkMenuItem& item) {
        log.push_back(name + (item.Checked ? " checked" : "") + (menu.Showing() ? " open" : ""));
      };
      return i;
    };
    entry("pmHelp", "&Help");
    entry("pmCheckNew", "Check for new version").AutoCheck = true;
    entry("sep", "-");
    entry("pmDisabled", "Disabled").Enabled = false;
    TZelkMenuItem& lang = entry("pmLang", "&Language");
    for (const char* l : {"English", "Deutsch"}) {
      TZelkMenuItem& i = lang.Add(std::string("lang") + l, l);
      i.RadioItem = true;
      i.OnClick = [&, l](TZelkMenuItem&) { log.push_back(std::string("lang ") + l); };
    }
    lang.Items()[0]->Checked = true;
    entry("pmAbout", "&About").ShortCut = "F1";
    Show();
  }
  fw::Form& LevelOf(int level) { return *menu.LevelWindow(level); }
  Point EntryCentre(int level, int index) {
    const Rect r = menu.EntryRect(level, index);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void ClickEntry(int level, int index) {
    platform::TopWindow& lw = *LevelOf(level).Window();
    hl::InjectMouseMove(lw, EntryCentre(level, index));
    hl::InjectMouseDown(lw, fw::MouseButton::Left, EntryCentre(level, index));
    hl::InjectMouseUp(lw, fw::MouseButton::Left, EntryCentre(level, index));
  }
};

// An entry's action that runs a loop of its own (a question box, a dialog) while the level it
// was chosen on is still in its click: the level lives until the action is over.
TEST_F(MenuTest, AnActionThatRunsALoopOutlivesNoLevel) {
  int turns = 0;
  menu.Items.Find("pmCheckNew")->OnClick = [&](TZelkMenuItem&) {
    platform::RunModalLoop([&] { return ++turns > 20; });
  };
  menu.Popup(*sender, {150, 150});
  ClickEntry(0, 1);
  EXPECT_GT(turns, 20);
  EXPECT_FALSE(menu.Showing());
  hl::RunUntilIdle();
  menu.Popup(*sender, {150, 150});  // and it opens again
  EXPECT_TRUE(menu.Showing());
}

TEST_F(MenuTest, EntriesCloseToggleClearRadiosThenAct) {
  menu.OnPopup = [&](TZelkPopupMenu& m, Control& from) {
    log.push_back("popup from " + std::to_string(from.Left()));
    m.Items.Find("pmHelp")->Enabled = true;
  };
  menu.Popup(*sender, {150, 150});
  ASSERT_TRUE(menu.Showing());
  EXPECT_EQ(log, std::vector<std::string>{"popup from 20"});
  EXPECT_EQ(LevelOf(0).Bounds().left, 150);
  ClickEntry(0, 1);  // auto-check: closed first, then toggled, then the action
  EXPECT_EQ(log.back(), "pmCheckNew checked");
  EXPECT_FALSE(menu.Showing());
  // A separator and a disabled entry do nothing; the menu stays.
  menu.Popup(*sender, {150, 150});
  ClickEntry(0, 2);
  ClickEntry(0, 3);
  EXPECT_TRUE(menu.Showing());
  // The submenu opens on hover; a radio entry clears the others of its menu.
  hl::InjectMouseMove(*LevelOf(0).Window(), EntryCentre(0, 4));
  ASSERT_EQ(menu.LevelCount(), 2);
  {  // Both levels side by side, as they stand on the screen, for a person to look at.
    const Rect a = LevelOf(0).Bounds(), b = LevelOf(1).Bounds();
    Bitmap32 picture(b.right - a.left + 10, std::max(a.bottom, b.bottom) - a.top + 10,
                     gfx::Opaque(0xDDE3EA));
    picture.Draw(LevelOf(0).Surface(), {5, 5}, gfx::CombineMode::Merge);
    picture.Draw(LevelOf(1).Surface(), {5 + b.left - a.left, 5 + b.top - a.top},
                 gfx::CombineMode::Merge);
    Save(picture, "popup_menu.png");
  }
  // The submenu's box starts where its menu's box ends (the shadows overlap).
  EXPECT_NEAR(LevelOf(1).Bounds().left + TZelkPopupMenu::kShadow,
              LevelOf(0).Bounds().right - TZelkPopupMenu::kShadow, 1);
  ClickEntry(1, 1);
  EXPECT_EQ(log.back(), "lang Deutsch");
  EXPECT_FALSE(menu.Items.Find("langEnglish")->Checked);
  EXPECT_TRUE(menu.Items.Find("langDeutsch")->Checked);
  EXPECT_FALSE(menu.Showing());
}

TEST_F(MenuTest, KeysMoveOpenCloseAndPickByAccessKey) {
  menu.Popup(*sender, {150, 150});
  platform::TopWindow& top = *LevelOf(0).Window();
  hl::InjectKeyDown(top, k::kDown);
  EXPECT_EQ(menu.HotIndex(0), 0);
  hl::InjectKeyDown(top, k::kDown);
  hl::InjectKeyDown(top, k::kDown);  // over the separator and the disabled entry
  EXPECT_EQ(menu.HotIndex(0), 4);
  hl::InjectKeyDown(top, k::kRight);
  ASSERT_EQ(menu.LevelCount(), 2);
  EXPECT_EQ(menu.HotIndex(1), 0);
  hl::InjectKeyDown(*LevelOf(1).Window(), k::kLeft);
  EXPECT_EQ(menu.LevelCount(), 1);
  hl::InjectKeyDown(top, k::kUp);
  EXPECT_EQ(menu.HotIndex(0), 1);
  hl::InjectChar(top, U'a');  // "&About"
  EXPECT_EQ(log, std::vector<std::string>{"pmAbout"});
  EXPECT_FALSE(menu.Showing());
  menu.Popup(*sender, {150, 150});
  hl::InjectKeyDown(*LevelOf(0).Window(), k::kEscape);
  EXPECT_FALSE(menu.Showing());
}

TEST_F(MenuTest, FocusLeavingTheMenuClosesItAndItStaysOnTheWorkArea) {
  menu.Popup(*sender, {150, 150});
  hl::InjectMouseMove(*LevelOf(0).Window(), EntryCentre(0, 4));
  ASSERT_EQ(menu.LevelCount(), 2);
  hl::RunUntilIdle();
  EXPECT_TRUE(menu.Showing());  // the focus went to the submenu: still open
  host->Window()->Activate();
  hl::RunUntilIdle();
  EXPECT_FALSE(menu.Showing());
  // At the bottom right corner of the work area the menu opens up and to the left.
  const Rect wa = platform::PrimaryWorkArea();
  menu.Popup(*sender, {wa.right - 5, wa.bottom - 5});
  const Rect b = LevelOf(0).Bounds();
  EXPECT_LE(b.right, wa.right);
  EXPECT_LE(b.bottom, wa.bottom);
  EXPECT_GE(b.top, wa.top);
}

TEST_F(ControlsTest, AContentOffsetScrollsChildrenForPaintingAndHitting) {
  MakeHost(200, 200, false);
  frame->Color = 0x336699;
  auto& panel = frame->Add<TZelkPanel>();
  panel.SetColor(0xFFFFFF);
  panel.SetBounds({20, 40, 120, 140});
  std::vector<TZelkButton*> rows;
  for (int i = 0; i < 4; ++i) {
    auto& b = panel.Add<TZelkButton>();
    b.SetBounds({0, i * 40, 100, i * 40 + 40});
    b.OnClick = [&, i](Control&) { log.push_back("row " + std::to_string(i)); };
    rows.push_back(&b);
  }
  Show();
  panel.SetContentOffset({0, 50});  // row 1 now starts 10 pixels below the panel's top
  frame->RebuildAll();
  EXPECT_EQ(rows[1]->SurfaceRect(), (Rect{20, 30, 120, 70}));
  ClickAt({70, 45});   // inside the panel, on row 1
  ClickAt({70, 125});  // row 3 (from 110 to 150 of the surface, clipped at 140)
  EXPECT_EQ(log, (std::vector<std::string>{"row 1", "row 3"}));
  // Row 0 is scrolled out above the panel: nothing of it shows over the frame.
  EXPECT_EQ(frame->Surface().At(70, 35), gfx::Opaque(0x336699));
}

TEST_F(ControlsTest, MemosWrapScrollSelectCopyAndEdit) {
  MakeHost(300, 220, false);
  auto& memo = frame->Add<TZelkMemo>();
  memo.SetBounds({20, 40, 220, 120});  // 80 high: a few lines
  std::string thanks;
  for (int i = 0; i < 12; ++i)
    thanks += "Thanks to everyone who helped number " + std::to_string(i) + ". ";
  memo.SetText(thanks + "\nLast line");
  Show();
  const auto& lines = memo.Lines();
  ASSERT_GT(lines.size(), 6u);
  for (const auto& l : lines)  // every line fits the text width
    EXPECT_LE(gfx::MeasureText(memo.Font, memo.Text().substr(l.begin, l.end - l.begin)).width,
              200 - 8 - 17);
  EXPECT_EQ(memo.Text().substr(lines.back().begin), "Last line");
  EXPECT_TRUE(memo.ScrollBar().Visible());
  hl::InjectWheel(*w, -120, Centre(memo));
  EXPECT_EQ(memo.TopLine(), 3);
  EXPECT_EQ(memo.ScrollBar().Position(), 3);
  // Select all and copy; read-only: typing changes nothing.
  Click(memo);
  hl::InjectKeyDown(*w, k::kA, {.ctrl = true});
  hl::InjectKeyDown(*w, k::kC, {.ctrl = true});
  EXPECT_EQ(platform::GetClipboardText().value_or(""), memo.Text());
  frame->FlushFrame();  // what waits for the loop
  Save(frame->Surface(), "memo.png");
  hl::InjectChar(*w, U'x');
  EXPECT_EQ(memo.Text(), thanks + "\nLast line");
  // Editable: typing replaces the selection, Enter breaks the line, Backspace deletes.
  memo.ReadOnly = false;
  memo.SetText("ab");
  hl::InjectKeyDown(*w, k::kRight);
  hl::InjectChar(*w, U'\r');
  hl::InjectChar(*w, U'\u00e9');
  EXPECT_EQ(memo.Text(),
            "a\n\xC3\xA9"
            "b");
  EXPECT_EQ(memo.Lines().size(), 2u);
  hl::InjectKeyDown(*w, k::kBack);
  hl::InjectKeyDown(*w, k::kBack);
  EXPECT_EQ(memo.Text(), "ab");
  // Up and Down keep the column as far as the other line allows, and scroll to it.
  memo.SetText("first line\nab\nthird line");
  for (int i = 0; i < 6; ++i) hl::InjectKeyDown(*w, k::kRight);  // "first |line"
  hl::InjectKeyDown(*w, k::kDown);
  EXPECT_EQ(memo.SelStart(), 13u);  // the end of "ab"
  hl::InjectKeyDown(*w, k::kDown, {.shift = true});
  EXPECT_EQ(memo.SelStart(), 13u);
  EXPECT_GT(memo.SelLength(), 0u);
  hl::InjectKeyDown(*w, k::kUp);
  hl::InjectKeyDown(*w, k::kUp);
  EXPECT_LT(memo.SelStart(), 5u);  // on the first line, below the width of "ab"
  EXPECT_EQ(memo.SelLength(), 0u);
}

TEST_F(ControlsTest, DropDownListsChooseByMouseAndKeysAndCloseOnFocusLoss) {
  MakeHost(300, 220, false);
  auto& combo = frame->Add<TZelkComboBox>();
  combo.SetBounds({20, 40, 220, 64});
  for (int i = 0; i < 12; ++i) combo.Entries.push_back({"Language " + std::to_string(i), {}});
  combo.OnChange = [&](Control&) { log.push_back("change " + std::to_string(combo.ItemIndex())); };
  Show();
  combo.SetItemIndex(10);  // from code: no event
  EXPECT_TRUE(log.empty());
  Click(combo);
  ASSERT_TRUE(combo.DroppedDown());
  fw::Form& list = *combo.ListWindow();
  // Eight rows at most, below the box, scrolled so that the chosen entry shows.
  EXPECT_EQ(list.Height(), 8 * 22 + 2);
  EXPECT_EQ(list.Bounds().top, combo.ToScreen({0, combo.Height()}).y);
  EXPECT_EQ(combo.ListTop(), 3);
  EXPECT_EQ(combo.ListHot(), 10);
  {  // The box and its open list, as they stand on the screen.
    const Rect box = combo.SurfaceRect();
    Bitmap32 picture(box.Width() + 20, box.Height() + list.Height() + 20, gfx::Opaque(0xF4F6F9));
    picture.Draw(frame->Surface(), box, {10, 10}, gfx::CombineMode::Copy);
    picture.Draw(list.Surface(), {10, 10 + box.Height()}, gfx::CombineMode::Copy);
    Save(picture, "drop_down_list.png");
  }
  hl::InjectWheel(*list.Window(), 120, {50, 50});
  EXPECT_EQ(combo.ListTop(), 0);
  // The bar's thumb drags the rows: to the end and half way back; nothing is chosen.
  const int barX = list.Width() - 6;
  hl::InjectMouseMove(*list.Window(), {barX, 10});
  hl::InjectMouseDown(*list.Window(), fw::MouseButton::Left, {barX, 10});
  hl::InjectMouseMove(*list.Window(), {barX, 300});
  EXPECT_EQ(combo.ListTop(), 4);
  hl::InjectMouseMove(*list.Window(), {barX, 10 + 29});
  EXPECT_EQ(combo.ListTop(), 2);
  hl::InjectMouseUp(*list.Window(), fw::MouseButton::Left, {barX, 10 + 29});
  ASSERT_TRUE(combo.DroppedDown());
  EXPECT_EQ(combo.ItemIndex(), 10);
  hl::InjectWheel(*list.Window(), 360, {50, 50});
  // Pointer over the third row, click: chosen, closed.
  hl::InjectMouseMove(*list.Window(), {50, 1 + 2 * 22 + 10});
  EXPECT_EQ(combo.ListHot(), 2);
  hl::InjectMouseDown(*list.Window(), fw::MouseButton::Left, {50, 1 + 2 * 22 + 10});
  hl::InjectMouseUp(*list.Window(), fw::MouseButton::Left, {50, 1 + 2 * 22 + 10});
  EXPECT_FALSE(combo.DroppedDown());
  EXPECT_EQ(combo.ItemIndex(), 2);
  // Keys: Alt+Down opens, Down twice and Enter choose; Esc closes without a change.
  hl::RunUntilIdle();
  combo.SetFocus();
  hl::InjectKeyDown(*w, k::kDown, {.alt = true});
  ASSERT_TRUE(combo.DroppedDown());
  hl::InjectKeyDown(*combo.ListWindow()->Window(), k::kDown);
  hl::InjectKeyDown(*combo.ListWindow()->Window(), k::kDown);
  hl::InjectKeyDown(*combo.ListWindow()->Window(), k::kReturn);
  EXPECT_EQ(combo.ItemIndex(), 4);
  hl::RunUntilIdle();
  combo.DropDown();
  hl::InjectKeyDown(*combo.ListWindow()->Window(), k::kUp);
  hl::InjectKeyDown(*combo.ListWindow()->Window(), k::kEscape);
  EXPECT_FALSE(combo.DroppedDown());
  EXPECT_EQ(combo.ItemIndex(), 4);
  // With the list closed, Up and End change the choice directly.
  hl::RunUntilIdle();
  combo.SetFocus();
  hl::InjectKeyDown(*w, k::kUp);
  hl::InjectKeyDown(*w, k::kEnd);
  EXPECT_EQ(combo.ItemIndex(), 11);
  // The list goes when the focus goes elsewhere.
  combo.DropDown();
  host->Window()->Activate();
  hl::RunUntilIdle();
  EXPECT_FALSE(combo.DroppedDown());
  EXPECT_EQ(log, (std::vector<std::string>{"change 2", "change 4", "change 3", "change 11"}));
}

TEST_F(ControlsTest, GalleryOfTheControlsInTheirStates) {
  // Every control of this set in its states, on the product's frame, saved for a person to
  // look at (test-results/controls_gallery.png).
  MakeHost(520, 440);
  Gallery g;
  BuildGallery(*frame, g);
  Show();
  hl::InjectMouseMove(*w, Centre(*g.hot));
  const Point p = Centre(*g.pressed);
  hl::InjectMouseMove(*w, p);
  hl::InjectMouseDown(*w, fw::MouseButton::Left, p);
  g.hot->MouseEnter();  // two states at once, for the picture
  g.edit->SetFocus();
  g.edit->Select(11, 7);
  frame->FlushFrame();  // what waits for the loop
  Save(frame->Surface(), "controls_gallery.png");
  hl::InjectMouseUp(*w, fw::MouseButton::Left, p);
  EXPECT_EQ(g.pressed->State(), FaceState::Hot);
}

}  // namespace
}  // namespace qlm::skin::test
#endif
