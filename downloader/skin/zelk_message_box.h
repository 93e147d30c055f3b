// TZelkMessageBox: the skin's modal message box. A borderless layered window sized to the
// message: a nine-piece skin with a shadow margin, a title band with logo, title and close
// button, one of four icons, a word-wrapped message of MsgRowCount lines, and an OK button or
// Yes and No buttons. ShowBox answers fw::mrOk, fw::mrYes or fw::mrNo.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/form.h"
#include "gfx/text.h"
#include "framework/press_tracker.h"
#include "skin/state_pictures.h"
#include "skin/zelk_form.h"

namespace qlm::skin {

// The buttons of a box, by the box's own numbers: 3 is Yes and No; any other number with the
// bit 4 set shows OK; the rest show none.
enum class BoxButtons : int { None = 0, YesNo = 3, Ok = 4 };
// The icon of a box.
enum class BoxKind : int { Warning = 0, Error = 1, Information = 2, Question = 3, Custom = 4 };

// One box to show.
struct BoxRequest {
  std::string caption, text;
  BoxButtons buttons = BoxButtons::Ok;
  BoxKind kind = BoxKind::Information;
  // The window the box belongs to (and is centred over unless centreOnScreen); may be null.
  fw::Form* owner = nullptr;
  bool centreOnScreen = true;
};

class TZelkMessageBox {
 public:
  TZelkMessageBox();
  ~TZelkMessageBox();
  TZelkMessageBox(const TZelkMessageBox&) = delete;
  TZelkMessageBox& operator=(const TZelkMessageBox&) = delete;

  std::uint8_t Alpha = 255;
  int AlphaWidth = 8;
  int CaptionHeight = 30;
  int CaptionLeftFix = 0;
  int MsgRowCount = 3;
  int BtnCloseLeft = 4;
  gfx::Font FontTitle, FontMsg, FontBtn;
  std::optional<gfx::Bitmap32> ImgForm;
  SplitRect FormSplit;
  std::optional<gfx::Bitmap32> ImgClose;  // 3 frames: normal, hot, pressed
  std::optional<gfx::Bitmap32> ImgLogo;
  std::optional<gfx::Bitmap32> ImgBtn;     // 4 frames: normal, hot, pressed, focused
  std::optional<gfx::Bitmap32> ImgMsg;     // 4 icons: warning, error, information, question
  std::optional<gfx::Bitmap32> ImgCustom;  // the icon of BoxKind::Custom
  std::string BtnCaptionYes = "Yes";
  std::string BtnCaptionNo = "No";
  std::string BtnCaptionOk = "Ok";

  // Modal. Returns 0 at once when a box is already showing.
  static bool HasOkButton(BoxButtons buttons) {
    return buttons != BoxButtons::YesNo && (static_cast<int>(buttons) & 4) != 0;
  }
  int ShowBox(const BoxRequest& request);

  // For the program's tests and screenshots: the window, the composed picture and the places.
  fw::Form* Window() const { return window_.get(); }
  const gfx::Bitmap32& BoxPicture() const { return box_; }
  Rect CloseRect() const { return closeRect_; }
  Rect FirstButtonRect() const { return first_.rect; }    // No, or OK
  Rect SecondButtonRect() const { return second_.rect; }  // Yes
  bool Showing() const { return showing_; }
  // The text and kind of the box on screen (or shown last).
  const std::string& Text() const { return text_; }
  BoxKind Kind() const { return kind_; }
  // Raised once the box is on the screen (its modal loop runs).
  std::function<void(TZelkMessageBox&, BoxKind kind)> OnBoxShown;
  // Ends the box on the screen as its button would (fw::mrOk, mrYes, mrNo).
  void Answer(int result) {
    if (showing_) Finish(result);
  }

 private:
  std::string text_;
  BoxKind kind_ = BoxKind::Warning;
  class BoxWindow;  // readers see the text and the buttons as its items
  friend class BoxWindow;
  struct Button {
    std::string caption;
    Rect rect;
    StatePictures faces;  // normal, hot, pressed, focused; the caption drawn on each
    fw::PressTracker press;
    bool present = false, focused = false;
  };
  bool ComposeBox(const std::string& caption, const std::string& text, BoxKind kind);
  void LayoutButtons();
  void MakeButton(Button& b, const std::string& caption, int left, int top);
  void UpdateScreen();
  void Finish(int result);
  void MouseMoved(Point p);
  void MousePressed();
  void MouseReleased();
  void KeyPressed(int& key);

  gfx::Bitmap32 box_;
  StatePictures closeFaces_;  // normal, hot, pressed
  Rect closeRect_;
  Rect textRect_;  // where the message is drawn
  Button first_, second_;
  fw::PressTracker close_;
  bool leftHeld_ = false;
  BoxButtons buttons_ = BoxButtons::None;
  int result_ = 0;
  bool showing_ = false;
  std::unique_ptr<fw::Form> window_;
};

}  // namespace qlm::skin
