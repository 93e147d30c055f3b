#include "skin/zelk_message_box.h"

#include <algorithm>

#include "gfx/image_strip.h"
#include "platform/keys.h"

namespace qlm::skin {
namespace {

using gfx::Bitmap32;

// Plain parts for a box given no skin: a white box with a grey frame, flat buttons.
Bitmap32 PlainForm() {
  Bitmap32 b(320, 140, gfx::Opaque(0xFFFFFF));
  b.FrameRect(b.Bounds(), gfx::Opaque(0x8C96A0), gfx::CombineMode::Copy);
  return b;
}

// Lays the frames side by side, the form in which StatePictures::Cut is given its strips. The
// array in fills must hold at least as many colours as there are frames.
Bitmap32 PlainStrip(int frameW, int frameH, int frames, const std::uint32_t* fills) {
  Bitmap32 strip(frameW * frames, frameH);
  for (int i = 0; i < frames; ++i) {
    const Rect r{i * frameW, 0, (i + 1) * frameW, frameH};
    strip.FillRect(r, gfx::Opaque(fills[i]));
    strip.FrameRect(r, gfx::Opaque(0x8C96A0), gfx::CombineMode::Copy);
  }
  return strip;
}

// Lines that fit `rect` whole (an edit control's rule); the last shown line ends in "..."
// when text is left over.
std::string FittingText(const gfx::Font& font, const std::string& text, const Rect& rect) {
  const auto lines = gfx::LayoutLines(font, text, rect.Width(), {.wordWrap = true});
  const int lineHeight = std::max(1, gfx::LineHeight(font));
  // Part of a line does not count: a height of 54 with a line height of 20 leaves room for 2. With
  // room for none the result is empty.
  const std::size_t room = static_cast<std::size_t>(std::max(0, rect.Height() / lineHeight));
  std::string out;
  for (std::size_t i = 0; i < std::min(room, lines.size()); ++i) {
    std::string line = lines[i];
    if (i + 1 == room && lines.size() > room) {
      std::string rest = line;
      for (std::size_t j = i + 1; j < lines.size(); ++j) rest += " " + lines[j];
      line = gfx::LayoutLines(font, rest + " ...", rect.Width(),
                              {.singleLine = true, .endEllipsis = true})[0];
      if (!line.ends_with("...")) line += "...";
    }
    out += (out.empty() ? "" : "\n") + line;
  }
  return out;
}

}  // namespace

// The box's window: an alert whose items are its text and its buttons (Yes before No, as
// the box shows them).
class TZelkMessageBox::BoxWindow final : public fw::Form {
 public:
  explicit BoxWindow(TZelkMessageBox& box) : box_(box) {
    AccessibleRole = platform::AccRole::Alert;
  }

  int AccessibleItemCount() const override { return 1 + static_cast<int>(Buttons().size()); }
  fw::AccNode DescribeItem(int index) const override {
    fw::AccNode node;
    if (index == 0) {
      node.role = platform::AccRole::StaticText;
      node.name = box_.text_;
      node.states = platform::acc::kReadOnly;
      node.bounds = box_.textRect_;
      return node;
    }
    const auto buttons = Buttons();
    if (index < 1 || index > static_cast<int>(buttons.size())) return node;
    const Button& b = *buttons[static_cast<std::size_t>(index - 1)];
    node.role = platform::AccRole::PushButton;
    node.name = b.caption;
    node.defaultAction = "Press";
    node.states = platform::acc::kFocusable;
    if (b.focused) node.states |= platform::acc::kFocused;
    node.bounds = b.rect;
    return node;
  }
  int AccessibleItemAt(Point local) const override {
    const auto buttons = Buttons();
    for (std::size_t i = 0; i < buttons.size(); ++i)
      if (buttons[i]->rect.Contains(local)) return static_cast<int>(i) + 1;
    return 0;
  }
  int AccessibleFocusItem() const override {
    const auto buttons = Buttons();
    for (std::size_t i = 0; i < buttons.size(); ++i)
      if (buttons[i]->focused) return static_cast<int>(i) + 1;
    return -1;
  }
  bool DoItemDefaultAction(int index) override {
    const auto buttons = Buttons();
    if (index < 1 || index > static_cast<int>(buttons.size())) return false;
    const Button* b = buttons[static_cast<std::size_t>(index - 1)];
    box_.Answer(b == &box_.second_ ? fw::mrYes
                                   : (HasOkButton(box_.buttons_) ? fw::mrOk : fw::mrNo));
    return true;
  }

 private:
  std::vector<const Button*> Buttons() const {
    std::vector<const Button*> out;
    for (const Button* b : {&box_.second_, &box_.first_})
      if (b->present) out.push_back(b);
    return out;
  }
  TZelkMessageBox& box_;
};

TZelkMessageBox::TZelkMessageBox() = default;
TZelkMessageBox::~TZelkMessageBox() = default;

bool TZelkMessageBox::ComposeBox(const std::string& caption, const std::string& text,
                                 BoxKind kind) {
  static constexpr std::uint32_t kCloseFills[3] = {0xF0F0F0, 0xE81123, 0xA50D1B};
  const Bitmap32 form = ImgForm && !ImgForm->Empty() ? *ImgForm : PlainForm();
  const SplitRect split = ImgForm && !ImgForm->Empty() ? FormSplit : SplitRect{8, 8, 312, 132};
  const Bitmap32 closeStrip =
      ImgClose && !ImgClose->Empty() ? *ImgClose : PlainStrip(40, 20, 3, kCloseFills);
  using F = FaceState;
  closeFaces_ = StatePictures::Cut(closeStrip, {F::Normal, F::Hot, F::Pressed});
  if (closeFaces_.Empty()) return false;
  const int A = AlphaWidth;
  const bool hasIcons = ImgMsg && !ImgMsg->Empty();
  const int iconsW = hasIcons ? ImgMsg->Width() : 0, iconsH = hasIcons ? ImgMsg->Height() : 0;

  // 1. Size.
  int W = form.Width(), H = form.Height();
  gfx::TextSize textSize = gfx::MeasureText(FontMsg, text);
  if (split.Valid()) {
    W = std::max(form.Width(), iconsW + textSize.width / 3 + 2 * A + 10);
    H = std::max(form.Height(), iconsH + 3 * textSize.height + 2 * A + 10);
  }
  const int cornersW = split.Left + (form.Width() - split.Right) + 1;
  const int cornersH = split.Top + (form.Height() - split.Bottom) + 1;
  Bitmap32 picture;
  if ((W == form.Width() && H == form.Height()) || !split.Valid() || W < cornersW || H < cornersH) {
    W = form.Width();
    H = form.Height();
    picture = form;
  } else {
    picture.SetSize(W, H);
    picture.DrawNineSlice(form, {split.Left, split.Top, split.Right, split.Bottom},
                          picture.Bounds(), gfx::CombineMode::Copy, true);
  }
  // 2. Close rectangle.
  const Bitmap32& close = *closeFaces_.Face(FaceState::Normal);
  const int closeRight = W - A - BtnCloseLeft;
  closeRect_ = {closeRight - close.Width(), A, closeRight, A + close.Height()};
  // 3. Logo.
  int logoRight = -1;
  if (ImgLogo && !ImgLogo->Empty()) {
    const int top = A + (CaptionHeight - ImgLogo->Height()) / 2;
    picture.Draw(*ImgLogo, {A + 4, top}, gfx::CombineMode::Merge);
    logoRight = A + 4 + ImgLogo->Width();
  }
  // 4. Title.
  if (!caption.empty()) {
    const gfx::TextSize ts = gfx::MeasureText(FontTitle, caption);
    const int left = logoRight >= 0 ? logoRight + 2 : A + CaptionLeftFix + 4;
    const int right = std::min(left + ts.width, W - close.Width() - A - 4);
    const int top = A + (CaptionHeight - ts.height) / 2;
    gfx::DrawAlphaText(picture, FontTitle, {left, top, right, top + ts.height},
                       {.singleLine = true, .endEllipsis = true}, caption);
  }
  // 5. Icon.
  const Rect icon{A + 4, A + CaptionHeight + 4, A + 4 + iconsW / 4, A + CaptionHeight + 4 + iconsH};
  if (hasIcons) {
    if (kind != BoxKind::Custom) {
      const auto icons = gfx::CutStrip(*ImgMsg, 4);
      if (!icons.empty())
        picture.Draw(icons[static_cast<std::size_t>(kind)], {icon.left, icon.top},
                     gfx::CombineMode::Merge);
    } else if (ImgCustom && !ImgCustom->Empty()) {
      picture.Draw(*ImgCustom, {icon.left, icon.top}, gfx::CombineMode::Merge);
    }
  }
  // 6. Message.
  if (!text.empty()) {
    const int th = textSize.height;
    const int top = hasIcons ? icon.top + th / 2 : A + CaptionHeight + 4;
    if (W > form.Width()) MsgRowCount = 3;  // and stays so
    // Clear of the icon by more than a hair.
    const Rect rect{hasIcons ? icon.right + 10 : A + CaptionHeight + 4, top, W - A - 4,
                    top + (th + 2) * MsgRowCount};
    gfx::DrawAlphaText(picture, FontMsg, rect, {}, FittingText(FontMsg, text, rect));
    textRect_ = rect;
  } else {
    textRect_ = {};
  }
  // 7. Over transparent pixels.
  box_.SetSize(W, H);
  box_.Draw(picture, {0, 0}, gfx::CombineMode::Merge);
  return true;
}

void TZelkMessageBox::MakeButton(Button& b, const std::string& caption, int left, int top) {
  b.caption = caption;
  static constexpr std::uint32_t kButtonFills[4] = {0xFFFFFF, 0xE8F2FC, 0xCBE0F5, 0xFFFFFF};
  const Bitmap32 strip = ImgBtn && !ImgBtn->Empty() ? *ImgBtn : PlainStrip(98, 24, 4, kButtonFills);
  using F = FaceState;
  b.faces = StatePictures::Cut(strip, {F::Normal, F::Hot, F::Pressed, F::Focused});
  if (b.faces.Empty()) return;
  b.present = true;
  const int w = b.faces.Width(), h = b.faces.Height();
  b.rect = {left, top, left + w, top + h};
  const gfx::TextSize ts = gfx::MeasureText(FontBtn, caption);
  const Rect textRect{(w - ts.width) / 2, (h - ts.height) / 2, (w - ts.width) / 2 + ts.width,
                      (h - ts.height) / 2 + ts.height};
  for (const F state : {F::Normal, F::Hot, F::Pressed, F::Focused})
    gfx::DrawAlphaText(*b.faces.Face(state), FontBtn, textRect,
                       {.singleLine = true, .endEllipsis = true}, caption);
}

void TZelkMessageBox::LayoutButtons() {
  // Clears the buttons, press states and focus of the previous box; a box without buttons would
  // otherwise still show the old ones.
  first_ = {};
  second_ = {};
  const int W = box_.Width(), H = box_.Height();
  const int bottom = H - AlphaWidth - 10;
  // The size is needed for centring before MakeButton cuts the strip, so the 98 by 24 used here
  // must match the plain strip made there.
  const int w = ImgBtn && !ImgBtn->Empty() ? ImgBtn->Width() / 4 : 98;
  const int h = ImgBtn && !ImgBtn->Empty() ? ImgBtn->Height() : 24;
  if (buttons_ == BoxButtons::YesNo) {
    // Centres the pair with a gap of 4: with W 320 and w 98, Yes starts at (320 - 196 - 4) / 2 =
    // 60 and No at 162. Yes begins with the focus.
    const int yesLeft = (W - 2 * w - 4) / 2;
    MakeButton(second_, BtnCaptionYes, yesLeft, bottom - h);
    MakeButton(first_, BtnCaptionNo, yesLeft + w + 4, bottom - h);
    second_.focused = true;
  } else if (HasOkButton(buttons_)) {
    MakeButton(first_, BtnCaptionOk, (W - w) / 2, bottom - h);
    first_.focused = true;
  }
}

void TZelkMessageBox::UpdateScreen() {
  if (!window_ || box_.Empty()) return;
  Bitmap32& work = window_->Surface();
  if (work.Width() != box_.Width() || work.Height() != box_.Height())
    work.SetSize(box_.Width(), box_.Height());
  // Copying replaces the last frame completely, so old button faces do not show through and the
  // fade below does not add up from one repaint to the next.
  work.Draw(box_, {0, 0}, gfx::CombineMode::Copy);
  if (const Bitmap32* face = closeFaces_.Pick(true, close_.Pressed(), close_.Hot()))
    work.Draw(*face, {closeRect_.left, closeRect_.top}, gfx::CombineMode::Merge);
  for (const Button* b : {&first_, &second_}) {
    if (!b->present) continue;
    if (const Bitmap32* face = b->faces.Pick(true, b->press.Pressed(), b->press.Hot(), b->focused))
      work.Draw(*face, {b->rect.left, b->rect.top}, gfx::CombineMode::Merge);
  }
  // The fade comes last so that it covers the buttons as well as the box.
  if (Alpha < 255) gfx::FadeRect(work, work.Bounds(), Alpha);
  window_->PresentSurface();
}

void TZelkMessageBox::Finish(int result) {
  result_ = result;
  // The trackers are cleared so that no hover or press is carried over once the box has its
  // answer.
  close_.Reset();
  for (Button* b : {&first_, &second_}) {
    b->press.Reset();
    b->focused = false;
  }
  if (window_) window_->SetModalResult(result);
}

int TZelkMessageBox::ShowBox(const BoxRequest& request) {
  const auto& [caption, text, buttons, kind, around, centreOnScreen] = request;
  if (showing_) return 0;
  showing_ = true;
  buttons_ = buttons;
  result_ = 0;
  text_ = text;
  kind_ = kind;
  if (!ComposeBox(caption, text, kind)) {
    showing_ = false;
    return 0;
  }
  LayoutButtons();
  if (!window_) {
    window_ = std::make_unique<BoxWindow>(*this);
    window_->OnCompose = [this](const Rect&) { UpdateScreen(); };
    window_->OnMouseMove = [this](Control&, fw::KeyModifiers, Point p) { MouseMoved(p); };
    window_->OnMouseDown = [this](Control&, fw::MouseButton b, fw::KeyModifiers, Point) {
      if (b == fw::MouseButton::Left) leftHeld_ = true;
      MousePressed();
    };
    window_->OnMouseUp = [this](Control&, fw::MouseButton b, fw::KeyModifiers, Point) {
      if (b == fw::MouseButton::Left) leftHeld_ = false;
      MouseReleased();
    };
    window_->OnKeyDown = [this](Control&, int& key, fw::KeyModifiers) { KeyPressed(key); };
    window_->OnShow = [this](fw::Form&) {
      if (OnBoxShown) OnBoxShown(*this, kind_);
    };
  }
  // One window serves every box: its title is this box's caption.
  window_->Caption = caption;
  if (window_->Window()) window_->Window()->SetTitle(caption);
  window_->Owner = around;
  const int W = box_.Width(), H = box_.Height();
  const Rect wa = window_->WorkArea();
  int left = (wa.Width() - W) / 2, top = (wa.Height() - H) / 2;
  if (!centreOnScreen && around) {
    const Rect o = around->Bounds();
    left = o.left + (o.Width() - W) / 2;
    top = o.top + (o.Height() - H) / 2;
  }
  window_->Position = fw::FormPosition::Designed;
  window_->SetBounds({left, top, left + W, top + H});
  const int modal = window_->ShowModal();
  if (result_ == 0 && (modal == fw::mrOk || modal == fw::mrYes)) result_ = modal;
  if (result_ != fw::mrOk && result_ != fw::mrYes) result_ = fw::mrNo;
  close_.Reset();
  leftHeld_ = false;
  showing_ = false;
  return result_;
}

void TZelkMessageBox::MouseMoved(Point p) {
  // Read before the hover states change below, so a press that began on a button does not turn
  // into a drag of the box.
  const bool busy = close_.Hot() || close_.Pressed() || first_.press.Hot() ||
                    first_.press.Pressed() || second_.press.Hot() || second_.press.Pressed();
  // Dragging the box needs the left button held; the move loop of the system would otherwise
  // keep the box on the pointer until the next click.
  if (!busy && leftHeld_ && window_ && window_->Window()) {
    // Cleared before the drag starts, so later moves do not begin another one until the button is
    // pressed again.
    leftHeld_ = false;
    window_->CancelMouseCapture();
    window_->Window()->BeginMoveDrag();
    return;
  }
  if (close_.Hover(closeRect_.Contains(p))) return UpdateScreen();
  for (Button* b : {&first_, &second_})
    if (b->present && b->press.Hover(b->rect.Contains(p))) return UpdateScreen();
}

void TZelkMessageBox::MousePressed() {
  close_.Press();
  // A press on a button gives it the focus.
  for (Button* b : {&first_, &second_})
    if (b->present && b->press.Press()) {
      // One button takes the focus and the other loses it, so Return has a single answer. A press
      // outside both leaves the focus where it was.
      first_.focused = b == &first_;
      second_.focused = b == &second_;
    }
  UpdateScreen();
}

void TZelkMessageBox::MouseReleased() {
  // The first button is OK whenever there is an OK button (the layout's rule), else No.
  const int firstResult = HasOkButton(buttons_) ? fw::mrOk : fw::mrNo;
  // The three trackers are released before any result is looked at; stopping at the first match
  // would leave the others unreleased.
  const bool close = close_.Release(), first = first_.press.Release(),
             second = second_.press.Release();
  if (close || first) return Finish(firstResult);
  if (second) return Finish(fw::mrYes);
  UpdateScreen();
}

void TZelkMessageBox::KeyPressed(int& key) {
  namespace k = platform::keys;
  if (key == k::kEscape) {
    key = 0;
    return Finish(fw::mrOk);
  }
  if (key == k::kReturn) {
    key = 0;
    int result = result_;
    // The focused button decides. With none focused, as in a box without buttons, result stays 0
    // and the answer is No.
    if (first_.present && first_.focused) result = HasOkButton(buttons_) ? fw::mrOk : fw::mrNo;
    if (second_.present && second_.focused) result = fw::mrYes;
    return Finish(result == 0 ? fw::mrNo : result);
  }
  // The range test relies on the four arrow keys having consecutive codes. Since one of the two
  // buttons holds the focus, swapping the flags moves it to the other, whichever arrow was
  // pressed.
  if (key >= k::kLeft && key <= k::kDown && buttons_ == BoxButtons::YesNo) {
    key = 0;
    std::swap(first_.focused, second_.focused);
    UpdateScreen();
  }
}

}  // namespace qlm::skin
