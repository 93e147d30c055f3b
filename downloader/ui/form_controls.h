// The program's controls as its forms place them: named, at their design rectangle, in the
// product's look and the form's font (dark grey text).
#pragma once

#include <string>

#include "gfx/bitmap32.h"
#include "skin/zelk_button.h"
#include "skin/zelk_check_box.h"
#include "skin/zelk_edit.h"
#include "skin/zelk_form.h"
#include "skin/zelk_label.h"
#include "skin/zelk_list_view.h"
#include "skin/zelk_message_box.h"
#include "skin/zelk_panel.h"

namespace qlm::ui {

using platform::Point;
using platform::Rect;

inline constexpr std::uint32_t kTextColor = 0x383838;

// A design rectangle: left, top, width, height.
constexpr Rect At(int left, int top, int width, int height) {
  return {left, top, left + width, top + height};
}

gfx::Font FormFont();  // Tahoma 8 pt, dark grey

skin::TZelkButton& AddButton(fw::Control& parent, std::string name, std::string caption,
                             const Rect& bounds);
// A check box or radio item in the product's look.
skin::TZelkCheckBox& AddCheck(fw::Control& parent, std::string name, std::string caption,
                              const Rect& bounds);
skin::TZelkRadioButton& AddRadio(fw::Control& parent, std::string name, std::string caption,
                                 const Rect& bounds);
skin::TZelkLabel& AddLabel(fw::Control& parent, std::string name, std::string caption,
                           const Rect& bounds);
// The 35 x 35 sign of a dialog at `topLeft` (units) of `parent`, as the message box shows it
// for `kind`.
skin::TZelkImage& AddDialogSign(fw::Control& parent, Point topLeft, skin::BoxKind kind);
// A modal dialog of `width` x `height` centred on the screen above `owner`, with the product's
// frame: bold white caption, only the close button, not resizable; dragged by any free point
// unless `dragAnywhere` is false (then by its caption). Returns the frame.
skin::TZelkForm& MakeDialogFrame(fw::Form& dialog, fw::Form* owner, int width, int height,
                                 const std::string& caption, bool dragAnywhere = true);
// Enter clicks the dialog's default button and Esc its cancel button (buttons of `parent`),
// when the control with the focus did not take the key.
void UseDialogKeys(fw::Form& dialog, fw::Control& parent);
// A page of the work area (white, the form's font, 831 x 410 at design) named `pageName`,
// filled by one list named `listName` in `style`.
skin::TZelkListView& MakeListPage(skin::TZelkFrameControl& page, std::string pageName,
                                  std::string listName, skin::TZelkListViewStyle style);
// What an empty list page shows in `canvas` (the list's work bitmap): `picture` centred a
// little above the middle and `text` under it, bold 11 pt.
void DrawEmptyListView(gfx::Bitmap32& canvas, const skin::TZelkListView& list,
                       const gfx::Bitmap32* picture, const std::string& text);
// An edit with an optional 16 x 16 icon at its left.
skin::TZelkEdit& AddEdit(fw::Control& parent, std::string name, const Rect& bounds,
                         const gfx::Bitmap32* icon = nullptr);

}  // namespace qlm::ui
