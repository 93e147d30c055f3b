// TZelkPopupMenu: the skin's popup menu (PopupMenuBase). Entries have a name, a caption ("-"
// is a separator; "&x" marks the access key), a value text and a shortcut text at the right,
// and enabled, checked, auto-check and radio flags; an entry with entries of its own opens a
// submenu. OnPopup runs before the menu shows (to enable entries). Each level is a layered
// window of its own with a soft shadow, placed within the work area (flipped up or left at the
// screen's edges). Keys: Up/Down, Enter, Esc, Right/Left into and out of submenus, access
// keys. The menu closes when its windows lose the focus. A chosen entry: the menu closes, an
// auto-check entry toggles, the other radio entries of its menu clear, then its OnClick runs.
#pragma once

#include <array>
#include <optional>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/alive_token.h"
#include "framework/form.h"
#include "gfx/text.h"

namespace qlm::skin {

using platform::Point;
using platform::Rect;

class TZelkMenuItem {
 public:
  std::string Name;
  std::string Caption;
  std::string Value;     // shown at the right, in grey
  std::string ShortCut;  // shown at the right
  bool Enabled = true;
  bool Checked = false;
  bool AutoCheck = false;
  bool RadioItem = false;
  std::function<void(TZelkMenuItem&)> OnClick;

  TZelkMenuItem& Add(std::string name, std::string caption);
  TZelkMenuItem* Find(std::string_view name);  // this entry or one below it
  const std::vector<std::unique_ptr<TZelkMenuItem>>& Items() const { return items_; }
  TZelkMenuItem* Parent() const { return parent_; }
  bool IsSeparator() const { return Caption == "-"; }
  bool HasSubmenu() const { return !items_.empty(); }
  char AccessKey() const;            // the lower-case letter after "&", or 0
  std::string ShownCaption() const;  // without the "&"

 private:
  std::vector<std::unique_ptr<TZelkMenuItem>> items_;
  TZelkMenuItem* parent_ = nullptr;
};

class TZelkPopupMenu : public fw::PopupMenuBase {
 public:
  enum FontState : std::uint8_t { kNormal, kHover, kPressed, kDisabled, kSelected };
  TZelkPopupMenu();
  ~TZelkPopupMenu() override;

  TZelkMenuItem Items;  // the root; its entries are the menu
  std::array<gfx::Font, 5> Fonts;
  std::function<void(TZelkPopupMenu&, fw::Control& sender)> OnPopup;

  // The access keys are underlined when the sender's window shows the keyboard's cues.
  void Popup(fw::Control& sender, Point screen) override;
  // The same, for a menu whose opener knows the key or the click that opened it.
  void PopupFrom(fw::Control& sender, Point screen, bool keyboard);
  void Close();
  bool Showing() const { return !levels_.empty(); }
  bool ShowsAccessKeys() const { return fromKeyboard_; }  // underlined as it was opened

  // For tests and the gallery: the open levels, their hot entries and the entries' places.
  int LevelCount() const { return static_cast<int>(levels_.size()); }
  fw::Form* LevelWindow(int level) const;
  int HotIndex(int level) const;
  Rect EntryRect(int level, int index) const;  // in the level window's coordinates

  static constexpr int kShadow = 6;  // the shadow margin around a level's picture

 private:
  class Level;
  friend class Level;
  void OpenLevel(TZelkMenuItem& menu, Point at, const Rect& parentEntry);
  void CloseAbove(int level);  // closes the levels after `level`
  void Choose(TZelkMenuItem& item);
  // Closes the menu from the keyboard or by a choice: the window it was opened from gets the
  // keyboard back (a click elsewhere leaves the activation where it went).
  void CloseBack();
  void Deactivated();
  // A level is closed from inside its own input handlers: it is hidden at once and freed
  // from the loop afterwards.
  void Retire(std::unique_ptr<Level> level);
  void FreeRetiredLater();
  std::vector<std::unique_ptr<Level>> levels_, retired_;
  int choosing_ = 0;                // entry actions running
  std::function<void()> giveBack_;  // activates the window the menu was opened from
  bool closing_ = false;
  // Opened while its window showed the keyboard's cues: the access keys are underlined.
  bool fromKeyboard_ = false;
  void Open(fw::Control& sender, Point screen, std::optional<bool> keyboard);
  platform::AliveToken alive_;  // for posted checks
};

}  // namespace qlm::skin
