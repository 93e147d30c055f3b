/*
 * Builds a text box's edit menu and sets which entries are enabled each time it opens. The
 * handlers hold the edit by reference, so it must live as long as the menu can be used.
 */
#include "ui/edit_menu.h"

namespace qlm::ui {

void FillEditMenu(skin::TZelkPopupMenu& menu, skin::TZelkEdit& edit) {
  auto& items = menu.Items;
  items.Add("pmcut", "Cut").OnClick = [&edit](skin::TZelkMenuItem&) { edit.CutToClipboard(); };
  items.Add("pmcopy", "Copy").OnClick = [&edit](skin::TZelkMenuItem&) { edit.CopyToClipboard(); };
  items.Add("pmpaste", "Paste").OnClick = [&edit](skin::TZelkMenuItem&) {
    edit.PasteFromClipboard();
  };
  items.Add("pmdelete", "Delete").OnClick = [&edit](skin::TZelkMenuItem&) {
    edit.DeleteSelection();
  };
  items.Add("", "-");
  items.Add("pmselectall", "Select All").OnClick = [&edit](skin::TZelkMenuItem&) {
    edit.SelectAll();
  };
}

void EnableEditMenu(skin::TZelkPopupMenu& menu, const skin::TZelkEdit& edit) {
  const auto& entries = menu.Items.Items();
  // The entries are found by position, in the order FillEditMenu adds them: 2 is Paste and 4 the
  // separator. A new entry in the middle would shift these numbers.
  if (entries.size() < 6) return;
  const bool selection = edit.SelLength() > 0;
  entries[0]->Enabled = selection;
  entries[1]->Enabled = selection;
  entries[3]->Enabled = selection;
  entries[5]->Enabled = !edit.Text().empty();
}

void TranslateMenu(skin::TZelkMenuItem& items, const FormTranslation& t) {
  for (const auto& entry : items.Items()) {
    if (!entry->Name.empty() && !entry->IsSeparator())
      entry->Caption = t.Text(entry->Name, entry->Caption);
    // Entries are themselves item lists, so the recursion ends at an entry without children.
    TranslateMenu(*entry, t);
  }
}

}  // namespace qlm::ui
