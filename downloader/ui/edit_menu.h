// The edit menu of a text box (Cut, Copy, Paste, Delete, Select All), its enabling before it
// opens, and the translation of a menu's entries by their names.
#pragma once

#include "skin/zelk_edit.h"
#include "skin/zelk_popup_menu.h"
#include "ui/form_translation.h"

namespace qlm::ui {

// Fills `menu` with the six entries ("pmcut", "pmcopy", "pmpaste", "pmdelete", a separator,
// "pmselectall") acting on `edit`.
void FillEditMenu(skin::TZelkPopupMenu& menu, skin::TZelkEdit& edit);
// Cut, Copy and Delete need a selection, Select All a text; Paste stays enabled. Menus with
// fewer than six entries are left alone.
void EnableEditMenu(skin::TZelkPopupMenu& menu, const skin::TZelkEdit& edit);
// Every named entry (submenus included) takes the "Translation" text of its name, its
// current caption as default.
void TranslateMenu(skin::TZelkMenuItem& items, const FormTranslation& t);

}  // namespace qlm::ui
