#include "skin/zelk_popup_menu.h"

#include "base/ascii.h"
#include "skin/skin_pictures.h"

#include <algorithm>
#include <utility>

#include "framework/access_key.h"
#include "gfx/bitmap32.h"
#include "platform/keys.h"
#include "platform/ui_loop.h"

namespace qlm::skin {
namespace {

using gfx::Bitmap32;

constexpr int kEntryHeight = 24, kSeparatorHeight = 9, kPad = 4, kMarkWidth = 26, kArrowWidth = 18,
              kMinWidth = 140;
constexpr std::uint32_t kBackground = 0xFFFFFF, kBorder = 0xC9CFD6, kHot = 0xE5F1FB,
                        kPressedFill = 0xCCE4F7, kSeparator = 0xE1E5EA, kGrey = 0x8A939C,
                        kMark = 0x0067C0;

bool Selectable(const TZelkMenuItem& item) {
  return !item.IsSeparator() && item.Enabled;
}

}  // namespace

// ------------------------------------------------------------------ entries

TZelkMenuItem& TZelkMenuItem::Add(std::string name, std::string caption) {
  auto item = std::make_unique<TZelkMenuItem>();
  item->Name = std::move(name);
  item->Caption = std::move(caption);
  // The child keeps a raw pointer to this entry, so an entry must not be moved once it has
  // children. The returned reference stays good as items_ grows, since the vector holds pointers.
  item->parent_ = this;
  items_.push_back(std::move(item));
  return *items_.back();
}

// Searches depth first, so with duplicate names a parent wins over its children and an earlier
// branch over a later one.
TZelkMenuItem* TZelkMenuItem::Find(std::string_view name) {
  if (Name == name) return this;
  for (const auto& i : items_)
    if (TZelkMenuItem* hit = i->Find(name)) return hit;
  return nullptr;
}

char TZelkMenuItem::AccessKey() const {
  return fw::ParseAccessKey(Caption).key;
}

std::string TZelkMenuItem::ShownCaption() const {
  return fw::ParseAccessKey(Caption).shown;
}

// ------------------------------------------------------------------ one level's window

class TZelkPopupMenu::Level : public fw::Form {
 public:
  Level(TZelkPopupMenu& owner, TZelkMenuItem& menu, int depth)
      : owner_(owner), menu_(menu), depth_(depth) {
    ToolWindow = true;
    TopMost = true;
    Color = gfx::kTransparent;
    HintPause = 0xFFFFFFFF;
    AccessibleRole = platform::AccRole::Menu;
    OnDeactivate = [this](fw::Form&) { owner_.Deactivated(); };
    Layout();
  }

  int AccessibleItemCount() const override { return Count(); }
  fw::AccNode DescribeItem(int index) const override {
    fw::AccNode node;
    if (index < 0 || index >= Count()) return node;
    const TZelkMenuItem& item = *menu_.Items()[static_cast<std::size_t>(index)];
    node.bounds = rects_[static_cast<std::size_t>(index)];
    if (item.IsSeparator()) {
      node.role = platform::AccRole::Separator;
      return node;
    }
    node.role = platform::AccRole::MenuItem;
    node.name = item.ShownCaption();
    node.value = item.Value;
    node.keyboardShortcut = item.ShortCut;
    node.defaultAction = item.HasSubmenu() ? "Open" : "Execute";
    namespace acc = platform::acc;
    node.states = acc::kFocusable | acc::kSelectable;
    if (index == hotIndex_) node.states |= acc::kFocused | acc::kHotTracked;
    if (item.Checked) node.states |= acc::kChecked;
    if (item.HasSubmenu()) node.states |= acc::kHasPopup;
    if (!item.Enabled) node.states |= acc::kUnavailable;
    return node;
  }
  int AccessibleItemAt(Point local) const override { return EntryAt(local); }
  int AccessibleFocusItem() const override { return hotIndex_; }
  bool DoItemDefaultAction(int index) override {
    if (index < 0 || index >= Count()) return false;
    SetHotIndex(index);
    Activate(index);
    return true;
  }
  bool SelectItem(int index) override {
    if (index < 0 || index >= Count()) return false;
    SetHotIndex(index);
    return true;
  }

  TZelkMenuItem& Menu() { return menu_; }
  int HotIndex() const { return hotIndex_; }
  Rect EntryRect(int index) const { return rects_[static_cast<std::size_t>(index)]; }
  int Count() const { return static_cast<int>(rects_.size()); }
  int ContentWidth() const { return width_; }
  int ContentHeight() const { return height_; }

  void SetHotIndex(int index) {
    if (index == hotIndex_) return;
    hotIndex_ = index;
    Repaint();
    if (index >= 0) RaiseAccessibleEvent(platform::AccEvent::Focus, *this, index);
  }

  void Paint(Bitmap32& s, const Rect&) override {
    s.Clear(gfx::kTransparent);
    // The window is 2 * kShadow larger than the box each way, but the box sits only kShadow / 2
    // down: with a margin of 6 there are 3 pixels above it and 9 below, room for the lowered
    // shadow.
    const Rect box{kShadow, kShadow / 2, kShadow + width_, kShadow / 2 + height_};
    // A soft shadow: rings of falling alpha around the box, a little lower than it.
    for (int d = kShadow; d > 0; --d) {
      // The rings are full rectangles merged from the outside in, so alpha builds up towards the
      // box: the outermost (d = 6) adds 6, the innermost (d = 1) adds 36.
      const auto a = static_cast<std::uint32_t>(6 * (kShadow - d + 1));
      s.FillRect({box.left - d, box.top - d + 2, box.right + d, box.bottom + d + 2},
                 gfx::Premultiply(a << 24), gfx::CombineMode::Merge);
    }
    s.FillRect(box, gfx::Opaque(kBackground));
    s.FrameRect(box, gfx::Opaque(kBorder), gfx::CombineMode::Copy);
    for (int i = 0; i < Count(); ++i) PaintEntry(s, i);
  }

  void MouseMove(fw::KeyModifiers mods, Point p) override {
    fw::Form::MouseMove(mods, p);
    const int at = EntryAt(p);
    if (at < 0 || at == hotIndex_) return;
    SetHotIndex(at);
    TZelkMenuItem& item = *menu_.Items()[static_cast<std::size_t>(at)];
    owner_.CloseAbove(depth_);
    if (item.HasSubmenu() && item.Enabled) OpenSubmenu(at);
  }
  void MouseDown(fw::MouseButton b, fw::KeyModifiers mods, Point p) override {
    fw::Form::MouseDown(b, mods, p);
    pressed_ = EntryAt(p);
    Repaint();
  }
  void MouseUp(fw::MouseButton b, fw::KeyModifiers mods, Point p) override {
    const int at = EntryAt(p), was = pressed_;
    pressed_ = -1;
    fw::Form::MouseUp(b, mods, p);
    if (at < 0 || at != was) return Repaint();
    TZelkMenuItem& item = *menu_.Items()[static_cast<std::size_t>(at)];
    if (Selectable(item) && !item.HasSubmenu()) owner_.Choose(item);
  }
  void KeyDown(int& key, fw::KeyModifiers mods) override {
    fw::Form::KeyDown(key, mods);
    namespace k = platform::keys;
    if (key == k::kDown || key == k::kUp) {
      Move(key == k::kDown ? 1 : -1);
    } else if (key == k::kReturn) {
      if (hotIndex_ >= 0) Activate(hotIndex_);
    } else if (key == k::kEscape || (key == k::kLeft && depth_ > 0)) {
      Back();
    } else if (key == k::kRight) {
      if (hotIndex_ >= 0 && menu_.Items()[static_cast<std::size_t>(hotIndex_)]->HasSubmenu())
        OpenSubmenu(hotIndex_, true);
    } else {
      return;
    }
    key = 0;
  }
  void KeyPress(char32_t& ch) override {
    fw::Form::KeyPress(ch);
    const char32_t lower = AsciiLower(ch);
    for (int i = 0; i < Count(); ++i) {
      const TZelkMenuItem& item = *menu_.Items()[static_cast<std::size_t>(i)];
      if (Selectable(item) && item.AccessKey() != 0 &&
          static_cast<char32_t>(item.AccessKey()) == lower) {
        SetHotIndex(i);
        Activate(i);
        return;
      }
    }
  }

 private:
  void Layout() {
    const gfx::Font& font = owner_.Fonts[kNormal];
    int textW = 0, rightW = 0;
    for (const auto& item : menu_.Items()) {
      textW = std::max(textW, gfx::MeasureText(font, item->ShownCaption()).width);
      const std::string right = !item->Value.empty() ? item->Value : item->ShortCut;
      if (!right.empty()) rightW = std::max(rightW, gfx::MeasureText(font, right).width + 16);
    }
    // A caption of 80 pixels with a value of 40 gives 26 + 80 + (40 + 16) + 18 + 4 = 184; without
    // the value it would be 128, raised to 140.
    width_ = std::max(kMinWidth, kMarkWidth + textW + rightW + kArrowWidth + kPad);
    int y = kPad;
    rects_.clear();
    for (const auto& item : menu_.Items()) {
      const int h = item->IsSeparator() ? kSeparatorHeight : kEntryHeight;
      // Rectangles are in window coordinates, shadow margin included, and stop one pixel short of
      // the box's sides to spare the border. For entry, separator, entry, y runs 4, 28, 37, 61 and
      // the height is 65.
      rects_.push_back({kShadow + 1, kShadow / 2 + y, kShadow + width_ - 1, kShadow / 2 + y + h});
      y += h;
    }
    height_ = y + kPad;
  }

  int EntryAt(Point p) const {
    for (int i = 0; i < Count(); ++i)
      if (rects_[static_cast<std::size_t>(i)].Contains(p)) return i;
    return -1;
  }

  void PaintEntry(Bitmap32& s, int i) {
    const TZelkMenuItem& item = *menu_.Items()[static_cast<std::size_t>(i)];
    const Rect r = rects_[static_cast<std::size_t>(i)];
    if (item.IsSeparator()) {
      const int y = (r.top + r.bottom) / 2;
      s.FillRect({r.left + kMarkWidth, y, r.right - kPad, y + 1}, gfx::Opaque(kSeparator));
      return;
    }
    const bool hot = i == hotIndex_ && item.Enabled;
    if (hot) s.FillRect(r, gfx::Opaque(i == pressed_ ? kPressedFill : kHot));
    FontState state = kNormal;
    if (!item.Enabled)
      state = kDisabled;
    else if (i == pressed_)
      state = kPressed;
    else if (hot)
      state = kHover;
    else if (item.Checked)
      state = kSelected;
    const gfx::Font& font = owner_.Fonts[state];
    if (item.Checked) {
      DrawGlyph(s, item.RadioItem ? Glyph::Radio : Glyph::Check,
                {r.left + kMarkWidth / 2, (r.top + r.bottom) / 2}, item.Enabled);
    }
    const Rect text{r.left + kMarkWidth, r.top, r.right - kArrowWidth, r.bottom};
    const fw::AccessKeyCaption caption = fw::ParseAccessKey(item.Caption);
    gfx::DrawAlphaText(s, font, text,
                       {.valign = gfx::VAlign::Center,
                        .singleLine = true,
                        .underlineAt = owner_.fromKeyboard_ ? caption.keyAt : -1},
                       caption.shown);
    const std::string right = !item.Value.empty() ? item.Value : item.ShortCut;
    if (!right.empty()) {
      gfx::Font grey = font;
      if (!item.Value.empty()) grey.color = kGrey;
      gfx::DrawAlphaText(
          s, grey, text,
          {.align = gfx::HAlign::Right, .valign = gfx::VAlign::Center, .singleLine = true}, right);
    }
    if (item.HasSubmenu()) {
      DrawGlyph(s, Glyph::Right, {r.right - kArrowWidth / 2 - 2, (r.top + r.bottom) / 2},
                item.Enabled);
    }
  }

  void Move(int direction) {
    const int n = Count();
    for (int step = 1; step <= n; ++step) {
      const int i =
          ((hotIndex_ < 0 ? (direction > 0 ? -1 : 0) : hotIndex_) + direction * step + n) % n;
      if (Selectable(*menu_.Items()[static_cast<std::size_t>(i)])) return SetHotIndex(i);
    }
  }
  void Activate(int i) {
    TZelkMenuItem& item = *menu_.Items()[static_cast<std::size_t>(i)];
    if (!Selectable(item)) return;
    if (item.HasSubmenu())
      OpenSubmenu(i, true);
    else
      owner_.Choose(item);
  }
  void Back() {
    if (depth_ == 0) return owner_.CloseBack();
    owner_.CloseAbove(depth_ - 1);
  }
  void OpenSubmenu(int i, bool withKeyboard = false) {
    const Rect r = rects_[static_cast<std::size_t>(i)];
    const Rect screen = Bounds();
    const Rect entry{screen.left + r.left, screen.top + r.top, screen.left + r.right,
                     screen.top + r.bottom};
    owner_.OpenLevel(*menu_.Items()[static_cast<std::size_t>(i)],
                     {entry.right - kShadow, entry.top - kShadow / 2 - kPad}, entry);
    if (withKeyboard && owner_.LevelCount() > depth_ + 1)
      static_cast<Level*>(owner_.LevelWindow(depth_ + 1))->Move(1);
  }

  TZelkPopupMenu& owner_;
  TZelkMenuItem& menu_;
  int depth_;
  std::vector<Rect> rects_;
  int width_ = 0, height_ = 0;
  int hotIndex_ = -1, pressed_ = -1;
};

// ------------------------------------------------------------------ the menu

TZelkPopupMenu::TZelkPopupMenu() {
  gfx::Font f;
  f.color = 0x383838;
  Fonts.fill(f);
  Fonts[kDisabled].color = 0xA0A6AC;
  Fonts[kSelected].bold = false;
}

TZelkPopupMenu::~TZelkPopupMenu() {
  // Left set for good, so windows going away below can't post a check on a dying menu.
  closing_ = true;
  levels_.clear();
  retired_.clear();
}

void TZelkPopupMenu::Retire(std::unique_ptr<Level> level) {
  // Hiding the active window may fire its OnDeactivate, which Deactivated must not take for a loss
  // of focus.
  closing_ = true;
  level->Hide();
  closing_ = false;
  retired_.push_back(std::move(level));
  FreeRetiredLater();
}

void TZelkPopupMenu::FreeRetiredLater() {
  // An entry's action may run a loop of its own (a question) while the level it was chosen
  // on is still inside its input handler: that level waits until the action is over.
  platform::PostTask([this, alive = alive_.Watched()] {
    // While an action runs the task does nothing; Choose posts another once the last action has
    // returned.
    if (alive.Alive() && choosing_ == 0) retired_.clear();
  });
}

fw::Form* TZelkPopupMenu::LevelWindow(int level) const {
  return level >= 0 && level < LevelCount() ? levels_[static_cast<std::size_t>(level)].get()
                                            : nullptr;
}

int TZelkPopupMenu::HotIndex(int level) const {
  return level >= 0 && level < LevelCount() ? levels_[static_cast<std::size_t>(level)]->HotIndex()
                                            : -1;
}

// Both arguments must name an open level and one of its entries; unlike in LevelWindow and
// HotIndex, they are not checked.
Rect TZelkPopupMenu::EntryRect(int level, int index) const {
  return levels_[static_cast<std::size_t>(level)]->EntryRect(index);
}

void TZelkPopupMenu::Popup(fw::Control& sender, Point screen) {
  Open(sender, screen, std::nullopt);
}

void TZelkPopupMenu::PopupFrom(fw::Control& sender, Point screen, bool keyboard) {
  Open(sender, screen, keyboard);
}

void TZelkPopupMenu::Open(fw::Control& sender, Point screen, std::optional<bool> keyboard) {
  Close();
  giveBack_ = nullptr;
  fromKeyboard_ = keyboard.value_or(false);
  if (fw::Form* form = sender.OwnerForm()) {
    fromKeyboard_ = keyboard.value_or(form->KeyboardCues());
    giveBack_ = [form, watch = form->Watched()] {
      if (watch.Alive() && form->Window()) form->Window()->Activate();
    };
  }
  if (OnPopup) OnPopup(*this, sender);
  if (Items.Items().empty()) return;
  OpenLevel(Items, screen, {screen.x, screen.y, screen.x, screen.y});
}

void TZelkPopupMenu::OpenLevel(TZelkMenuItem& menu, Point at, const Rect& parentEntry) {
  if (levels_.size() > 0 && &levels_.back()->Menu() == &menu) return;  // open already
  auto level = std::make_unique<Level>(*this, menu, LevelCount());
  const int w = level->ContentWidth() + 2 * kShadow, h = level->ContentHeight() + 2 * kShadow;
  const Rect wa = level->WorkArea();
  int left = at.x, top = at.y;
  // Within the work area: a submenu goes to the left of its entry, a menu upwards.
  if (left + w > wa.right)
    left = (parentEntry.left > wa.left ? parentEntry.left : at.x) - w +
           (parentEntry.Width() > 0 ? kShadow : 0);
  if (top + h > wa.bottom)
    top = std::max(wa.top, (parentEntry.Height() > 0 ? parentEntry.bottom : at.y) - h);
  left = std::max(left, wa.left);
  if (!levels_.empty()) level->Owner = levels_.front()->Owner;
  level->SetBounds({left, top, left + w, top + h});
  level->Show();
  levels_.push_back(std::move(level));
}

void TZelkPopupMenu::CloseAbove(int level) {
  // The level that stays takes the focus first (see CloseBack).
  if (fw::Form* w = LevelWindow(level); w && w->Window() && !w->Window()->HasFocus()) {
    closing_ = true;
    w->Window()->Activate();
    closing_ = false;
  }
  while (LevelCount() > level + 1) {
    std::unique_ptr<Level> last = std::move(levels_.back());
    levels_.pop_back();
    Retire(std::move(last));
  }
}

void TZelkPopupMenu::Close() {
  while (!levels_.empty()) {
    std::unique_ptr<Level> last = std::move(levels_.back());
    levels_.pop_back();
    Retire(std::move(last));
  }
}

void TZelkPopupMenu::Deactivated() {
  if (closing_) return;
  // Focus moving between the menu's own windows is not a loss; decide once it has settled.
  platform::PostTask([this, alive = alive_.Watched()] {
    if (!alive.Alive()) return;
    for (const auto& l : levels_)
      if (l->Window() && l->Window()->HasFocus()) return;
    Close();
  });
}

void TZelkPopupMenu::CloseBack() {
  // The window it came from takes the focus back before the menu's windows hide: a focused
  // window that hides hands the focus to whatever window the system picks.
  if (const auto back = std::exchange(giveBack_, nullptr)) {
    closing_ = true;
    back();
    closing_ = false;
  }
  Close();
}

void TZelkPopupMenu::Choose(TZelkMenuItem& item) {
  CloseBack();
  if (item.AutoCheck) item.Checked = !item.Checked;
  if (item.RadioItem && item.Parent()) {
    for (const auto& other : item.Parent()->Items())
      if (other.get() != &item && other->RadioItem) other->Checked = false;
    item.Checked = true;
  }
  if (!item.OnClick) return;
  const auto alive = alive_.Watched();
  ++choosing_;
  item.OnClick(item);
  if (!alive.Alive()) return;
  if (--choosing_ == 0 && !retired_.empty()) FreeRetiredLater();
}

}  // namespace qlm::skin
