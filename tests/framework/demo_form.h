// A small form that exercises the framework (tests only): a header band, a body with three
// graphic swatches with hints, three focusable fields, a button that opens a modal dialog,
// and a status line.
#pragma once

#include <string>
#include <vector>

#include "plain_controls.h"
#include "framework/form.h"

namespace qlm::fw::demo {

// The forms build their control trees in their constructors: Add creates a control inside its
// parent and returns a reference, and the addresses worth reaching later are kept as plain
// pointers. Field and Button draw themselves in Paint, the swatches through OnPaint handlers,
// reading focus, hot and pressed state at that moment, so a changed state shows only after a
// repaint. Colours are 0xRRGGBB, wrapped in gfx::Opaque for fills and frames but given bare to
// fonts.
inline constexpr std::uint32_t kBlue = 0x006AC1;

// A focusable field: white, a blue frame while it has the focus.
class Field : public Control {
 public:
  explicit Field(std::string caption) : Control(true), caption_(std::move(caption)) {
    TabStop = true;
  }
  void Paint(Bitmap32& s, const Rect& a) override {
    s.FillRect(a, gfx::Opaque(0xFFFFFF));
    s.FrameRect(a, gfx::Opaque(Focused() ? kBlue : 0xABB3BC));
    // The second frame sits one pixel further in, so focus thickens the border to two pixels.
    if (Focused())
      s.FrameRect({a.left + 1, a.top + 1, a.right - 1, a.bottom - 1}, gfx::Opaque(kBlue));
    // A copy, so that painting leaves the control's own Font untouched.
    gfx::Font f = Font;
    f.color = 0x333333;
    gfx::DrawAlphaText(s, f, {a.left + 8, a.top, a.right - 8, a.bottom},
                       {.valign = gfx::VAlign::Center, .singleLine = true}, caption_);
  }

 private:
  std::string caption_;
};

// A graphic push button with hot and pressed looks.
class Button : public Control {
 public:
  explicit Button(std::string caption) : Control(false), caption_(std::move(caption)) {
    Cursor = CursorShape::Hand;
  }
  void MouseEnter() override {
    // This override replaces the base handler, whose own work happens only through this call; the
    // repaint then lets Paint choose the fill again.
    Control::MouseEnter();
    Repaint();
  }
  void MouseLeave() override {
    Control::MouseLeave();
    Repaint();
  }
  void MouseDown(MouseButton b, KeyModifiers m, Point p) override {
    Control::MouseDown(b, m, p);
    Repaint();
  }
  void MouseUp(MouseButton b, KeyModifiers m, Point p) override {
    Control::MouseUp(b, m, p);
    Repaint();
  }
  void Paint(Bitmap32& s, const Rect& a) override {
    // Pressed is tested before hot, so a button held down under the pointer gets the dark fill,
    // not the light one.
    const std::uint32_t fill = Pressed() ? 0x00528F : Hot() ? 0x1A7FD6 : kBlue;
    s.FillRect(a, gfx::Opaque(fill));
    gfx::Font f = Font;
    f.color = 0xFFFFFF;
    f.bold = true;
    gfx::DrawAlphaText(
        s, f, a, {.align = gfx::HAlign::Center, .valign = gfx::VAlign::Center, .singleLine = true},
        caption_);
  }

 private:
  std::string caption_;
};

class Dialog : public Form {
 public:
  Dialog() {
    Caption = "Confirm";
    Color = gfx::Opaque(0xFFFFFF);
    // Placement depends on the owner, so Owner is set before the dialog is shown.
    Position = FormPosition::OwnerCenter;
    SetBounds({0, 0, 260, 120});
    auto& text = Add<Label>();
    text.SetBounds({16, 14, 244, 50});
    text.SetCaption("Keep the changes you made?");
    text.Font.sizePt = 9;
    ok = &Add<Button>("OK");
    ok->SetBounds({64, 72, 148, 100});
    // Ends the modal loop; ShowModal returns this value.
    ok->OnClick = [this](Control&) { SetModalResult(mrOk); };
    cancel = &Add<Button>("Cancel");
    cancel->SetBounds({160, 72, 244, 100});
    cancel->OnClick = [this](Control&) { SetModalResult(mrCancel); };
  }
  Button* ok;
  Button* cancel;
};

class DemoForm : public Form {
 public:
  DemoForm() {
    Caption = "Framework demo";
    Color = gfx::Opaque(0xF4F6F9);
    SetBounds({100, 80, 100 + 420, 80 + 300});
    header = &Add<Panel>();
    header->Name = "header";
    header->Color = gfx::Opaque(kBlue);
    header->SetBounds({0, 0, 420, 44});
    header->SetAlign(Align::Top);
    title = &header->Add<Label>();
    title->SetBounds({16, 0, 400, 44});
    title->Font.sizePt = 11;
    title->Font.bold = true;
    title->Font.color = 0xFFFFFF;
    title->SetCaption("Quillmar \xE2\x80\x93 framework demo");
    status = &Add<Label>();
    status->Name = "status";
    status->SetBounds({0, 0, 420, 26});
    // Only the height of 26 matters in the bounds above: alignment moves the line to 274..300 in a
    // form 300 high.
    status->SetAlign(Align::Bottom);
    status->Color = gfx::Opaque(0xE4E8ED);
    status->Font.color = 0x555555;
    status->SetCaption("  Ready");
    body = &Add<Panel>();
    body->Name = "body";
    body->Color = gfx::Opaque(0xF4F6F9);
    // Takes what the two bands leave, 44 to 274 at the initial size, so it needs no bounds.
    body->SetAlign(Align::Client);
    const std::uint32_t colours[3] = {0xE8505B, 0xF9A825, 0x43A047};
    const char* hints[3] = {"Red swatch", "Amber swatch", "Green swatch"};
    for (int i = 0; i < 3; ++i) {
      auto& s = body->Add<PaintBox>();
      s.Name = "swatch" + std::to_string(i);
      s.Hint = hints[i];
      // Steps of 56 with a width of 44 leave gaps of 12 that belong to the body: swatch 0 ends at
      // 60, swatch 1 starts at 72.
      s.SetBounds({16 + i * 56, 16, 16 + i * 56 + 44, 60});
      const std::uint32_t c = colours[i];
      // The colour is captured by value because the handler outlives the loop and the local array.
      s.OnPaint = [c](Control& self, Bitmap32& surface, const Rect& a) {
        surface.FillRect(a, gfx::Opaque(c));
        if (self.Hot()) surface.FrameRect(a, gfx::Opaque(0x222222));
      };
      swatches.push_back(&s);
    }
    const char* names[3] = {"Field A", "Field B", "Field C"};
    // Tab follows these numbers, not creation order: B, C, A.
    const int orders[3] = {2, 0, 1};
    for (int i = 0; i < 3; ++i) {
      auto& f = body->Add<Field>(names[i]);
      f.Name = names[i];
      f.SetBounds({16, 74 + i * 36, 236, 104 + i * 36});
      f.TabOrder = orders[i];
      f.anchors.right = true;  // stretches with the form
      fields.push_back(&f);
    }
    open = &body->Add<Button>("Open dialog\xE2\x80\xA6");
    open->Name = "open";
    open->SetBounds({290, 170, 404, 200});
    // With left and top off, the button keeps its size and moves: a form 100 wider and 60 taller
    // shifts it from (290, 170) to (390, 230).
    open->anchors = {.left = false, .top = false, .right = true, .bottom = true};
    open->Hint = "Opens a modal dialog";
  }
  Panel* header;
  Label* title;
  Label* status;
  Panel* body;
  std::vector<PaintBox*> swatches;
  // In creation order, whatever the tab order: fields[1] is Field B, which gets the first focus.
  std::vector<Field*> fields;
  Button* open;
};

}  // namespace qlm::fw::demo
