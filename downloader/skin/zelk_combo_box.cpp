#include "skin/zelk_combo_box.h"

#include "skin/skin_pictures.h"

#include <algorithm>

#include "platform/keys.h"
#include "platform/ui_loop.h"

namespace qlm::skin {
namespace {

constexpr int kArrowWidth = 20, kBarWidth = 10;
constexpr std::uint32_t kBorder = 0xB4BCC4, kHotBorder = 0x7A8896, kFocus = 0x0078D7,
                        kHotRow = 0xE5F1FB, kChosenRow = 0xCCE4F7, kInk = 0x5A6470,
                        kThumb = 0xB8C2CC;

}  // namespace

class TZelkComboBox::List : public fw::Form {
 public:
  explicit List(TZelkComboBox& box) : box_(box) {
    ToolWindow = true;
    TopMost = true;
    hotIndex_ = box.index_;
    // The close is posted, so it runs after this handler has returned. The task holds the box and
    // its token, not the list, which may be gone by then.
    OnDeactivate = [this](fw::Form&) {
      platform::PostTask([alive = box_.alive_.Watched(), b = &box_] {
        if (alive.Alive()) b->CloseUp();
      });
    };
    EnsureVisible(std::max(0, hotIndex_));
  }

  int Rows() const { return std::min(box_.DropDownCount, Count()); }
  int Count() const { return static_cast<int>(box_.Entries.size()); }
  int TopRow() const { return top_; }
  int HotIndex() const { return hotIndex_; }
  bool HasBar() const { return Count() > Rows(); }

  void Paint(Bitmap32& s, const Rect&) override {
    const Rect all = s.Bounds();
    s.FillRect(all, gfx::Opaque(0xFFFFFF));
    s.FrameRect(all, gfx::Opaque(kBorder), gfx::CombineMode::Copy);
    const int h = box_.RowHeight;
    // Leaves the right border and, if present, the bar free: in a window 200 wide with a bar, rows
    // run from 1 to 189.
    const int right = all.right - 1 - (HasBar() ? kBarWidth : 0);
    for (int r = 0; r < Rows(); ++r) {
      const int i = top_ + r;
      const Rect row{1, 1 + r * h, right, 1 + (r + 1) * h};
      // The mark wins over the chosen colour when both fall on one row.
      if (i == hotIndex_)
        s.FillRect(row, gfx::Opaque(kHotRow));
      else if (i == box_.index_)
        s.FillRect(row, gfx::Opaque(kChosenRow));
      gfx::DrawAlphaText(s, box_.Font, {row.left + 6, row.top, row.right - 4, row.bottom},
                         {.valign = gfx::VAlign::Center, .singleLine = true, .endEllipsis = true},
                         box_.Entries[static_cast<std::size_t>(i)].Text);
    }
    if (HasBar()) {
      int y = 0, thumb = 0;
      ThumbSpan(y, thumb);
      const Rect t{right + 2, y + 1, all.right - 3, y + thumb - 1};
      // The 11-wide picture is centred on a 6-wide rectangle: (6 - 11) / 2 truncates to -2, which
      // puts its left edge exactly where the rows end. The plain fill is used when DrawScrollThumb
      // returns false.
      if (!DrawScrollThumb(
              s,
              {t.left + (t.Width() - 11) / 2, t.top, t.left + (t.Width() - 11) / 2 + 11, t.bottom},
              dragging_))
        s.FillRect(t, gfx::Opaque(kThumb));
    }
  }

  void MouseDown(fw::MouseButton b, fw::KeyModifiers mods, Point p) override {
    fw::Form::MouseDown(b, mods, p);
    int y = 0, thumb = 0;
    ThumbSpan(y, thumb);
    if (b == fw::MouseButton::Left && HasBar() && p.x >= Width() - 1 - kBarWidth && p.y >= y &&
        p.y < y + thumb) {
      dragging_ = true;
      grab_ = p.y - y;
      Repaint();
    }
  }

  void MouseMove(fw::KeyModifiers mods, Point p) override {
    fw::Form::MouseMove(mods, p);
    if (dragging_) {
      // The thumb follows the pointer; the rows follow the thumb.
      int y = 0, thumb = 0;
      ThumbSpan(y, thumb);
      const int room = std::max(1, Rows() * box_.RowHeight - thumb);
      const int wanted = (p.y - grab_ - 1) * (Count() - Rows()) * 2 / room;
      const int top = std::clamp((wanted + 1) / 2, 0, std::max(0, Count() - Rows()));
      if (top != top_) {
        top_ = top;
        Repaint();
      }
      return;
    }
    const int at = RowAt(p);
    if (at >= 0 && at != hotIndex_) {
      hotIndex_ = at;
      Repaint();
    }
  }
  void MouseUp(fw::MouseButton b, fw::KeyModifiers mods, Point p) override {
    fw::Form::MouseUp(b, mods, p);
    if (b != fw::MouseButton::Left) return;
    if (dragging_) {
      dragging_ = false;
      Repaint();
      return;
    }
    if (HasBar() && p.x >= Width() - 1 - kBarWidth) {  // the bar: a page towards the click
      const int thumbMid = Height() * (top_ + Rows() / 2) / std::max(1, Count());
      Scroll(p.y < thumbMid ? -Rows() : Rows());
      return;
    }
    if (const int at = RowAt(p); at >= 0) box_.Choose(at);
  }
  bool MouseWheel(int delta, fw::KeyModifiers mods, Point p) override {
    if (fw::Form::MouseWheel(delta, mods, p)) return true;
    Scroll(-delta / 120 * 3);
    return true;
  }
  void KeyDown(int& key, fw::KeyModifiers mods) override {
    fw::Form::KeyDown(key, mods);
    namespace k = platform::keys;
    int to = hotIndex_;
    if (key == k::kDown)
      to = hotIndex_ + 1;
    else if (key == k::kUp)
      to = hotIndex_ - 1;
    else if (key == k::kNext)
      to = hotIndex_ + Rows();
    else if (key == k::kPrior)
      to = hotIndex_ - Rows();
    else if (key == k::kHome)
      to = 0;
    else if (key == k::kEnd)
      to = Count() - 1;
    else if (key == k::kReturn) {
      key = 0;
      if (hotIndex_ >= 0) box_.Choose(hotIndex_);
      return;
    } else if (key == k::kEscape || (mods.alt && key == k::kUp) || key == k::kF4) {
      key = 0;
      box_.CloseUp();
      return;
    } else {
      return;
    }
    key = 0;
    hotIndex_ = std::clamp(to, 0, Count() - 1);
    EnsureVisible(hotIndex_);
    Repaint();
  }

 private:
  // The thumb's top and length in the bar (window coordinates).
  void ThumbSpan(int& y, int& thumb) const {
    const int track = Rows() * box_.RowHeight;
    thumb = std::max(12, track * Rows() / std::max(1, Count()));
    y = 1 + (track - thumb) * top_ / std::max(1, Count() - Rows());
  }
  int RowAt(Point p) const {
    if (p.y < 1 || p.x >= Width() - 1 - (HasBar() ? kBarWidth : 0)) return -1;
    const int r = (p.y - 1) / box_.RowHeight;
    return r < Rows() ? top_ + r : -1;
  }
  void Scroll(int rows) {
    top_ = std::clamp(top_ + rows, 0, std::max(0, Count() - Rows()));
    Repaint();
  }
  void EnsureVisible(int i) {
    if (i < top_) top_ = i;
    if (i >= top_ + Rows()) top_ = i - Rows() + 1;
    top_ = std::clamp(top_, 0, std::max(0, Count() - Rows()));
  }

  TZelkComboBox& box_;
  int top_ = 0, hotIndex_ = -1;
  bool dragging_ = false;
  int grab_ = 0;  // where on the thumb the pointer took it
};

TZelkComboBox::TZelkComboBox() {
  Font.color = 0x383838;
}

TZelkComboBox::~TZelkComboBox() {
  // Without its handler, the window cannot post another close while it is being destroyed.
  if (list_) list_->OnDeactivate = nullptr;
  list_.reset();
  retired_.reset();
}

void TZelkComboBox::SetItemIndex(int index) {
  // PaintTo indexes Entries with this value unchecked, so code that shortens Entries must set the
  // index again.
  index_ = index >= 0 && index < static_cast<int>(Entries.size()) ? index : -1;
  FaceChanged();
}

fw::Form* TZelkComboBox::ListWindow() const {
  return list_.get();
}

int TZelkComboBox::ListTop() const {
  return list_ ? list_->TopRow() : -1;
}

int TZelkComboBox::ListHot() const {
  return list_ ? list_->HotIndex() : -1;
}

void TZelkComboBox::DropDown() {
  if (list_ || Entries.empty()) return;
  // Frees a list closed earlier whose posted task has not run yet.
  retired_.reset();
  list_ = std::make_unique<List>(*this);
  // The extra 2 are the top and bottom borders: 8 rows of 22 need 178.
  const int h = list_->Rows() * RowHeight + 2;
  const Point below = ToScreen({0, Height()});
  const Rect wa = list_->WorkArea();
  int top = below.y;
  if (top + h > wa.bottom) top = ToScreen({0, 0}).y - h;  // no room below: above the box
  list_->Owner = OwnerForm();
  list_->SetBounds({below.x, top, below.x + Width(), top + h});
  list_->Show();
  FaceChanged();
}

void TZelkComboBox::CloseUp() {
  if (!list_) return;
  // The list may be closing from inside its own handlers: hide it now, free it later. Its
  // form takes the focus back first: a focused window that hides hands the focus to whatever
  // window the system picks.
  list_->OnDeactivate = nullptr;
  if (fw::Form* form = OwnerForm();
      form && form->Window() && list_->Window() && list_->Window()->HasFocus())
    form->Window()->Activate();
  list_->Hide();
  retired_ = std::move(list_);
  platform::PostTask([alive = alive_.Watched(), this] {
    if (alive.Alive()) retired_.reset();
  });
  FaceChanged();
}

void TZelkComboBox::Choose(int index) {
  // Closed first, so an OnChange handler runs with the list already away.
  CloseUp();
  const int before = index_;
  SetItemIndex(index);
  if (index_ != before && OnChange) OnChange(*this);
}

void TZelkComboBox::Click() {
  TZelkButtonBase::Click();
  if (DroppedDown())
    CloseUp();
  else
    DropDown();
}

void TZelkComboBox::KeyDown(int& key, fw::KeyModifiers mods) {
  namespace k = platform::keys;
  // Tested before plain Down, so Alt+Down opens the list and leaves the choice alone.
  if ((mods.alt && key == k::kDown) || key == k::kF4) {
    key = 0;
    return DroppedDown() ? CloseUp() : DropDown();
  }
  const int n = static_cast<int>(Entries.size());
  int to = index_;
  if (key == k::kDown)
    to = index_ + 1;
  else if (key == k::kUp)
    to = index_ - 1;
  else if (key == k::kHome)
    to = 0;
  else if (key == k::kEnd)
    to = n - 1;
  else
    return TZelkButtonBase::KeyDown(key, mods);
  key = 0;
  if (n == 0) return;
  to = std::clamp(to, 0, n - 1);
  // At either end the clamp gives back the same index, and no event is raised.
  if (to == index_) return;
  SetItemIndex(to);
  if (OnChange) OnChange(*this);
}

void TZelkComboBox::PaintTo(Bitmap32& s) {
  const Rect r = SurfaceRect();
  const gfx::ScopedClip clip(s, r);
  if (clip.Empty()) return;
  const FaceState state = State();
  s.FillRect(r, gfx::Opaque(state == FaceState::Disabled ? 0xF4F5F7 : 0xFFFFFF));
  const std::uint32_t edge = Focused() || DroppedDown() ? kFocus
                             : state == FaceState::Hot  ? kHotBorder
                                                        : kBorder;
  s.FrameRect(r, gfx::Opaque(edge), gfx::CombineMode::Copy);
  if (index_ >= 0) {
    gfx::Font font = Font;
    if (state == FaceState::Disabled) font.color = 0xA0A6AC;
    gfx::DrawAlphaText(s, font, {r.left + 6, r.top, r.right - kArrowWidth, r.bottom},
                       {.valign = gfx::VAlign::Center, .singleLine = true, .endEllipsis = true},
                       Entries[static_cast<std::size_t>(index_)].Text);
  }
  DrawGlyph(s, Glyph::Down, {r.right - kArrowWidth / 2, (r.top + r.bottom) / 2},
            state != FaceState::Disabled);
}

fw::AccNode TZelkComboBox::Describe() const {
  fw::AccNode node;
  node.role = platform::AccRole::ComboBox;
  if (index_ >= 0 && index_ < static_cast<int>(Entries.size()))
    node.value = Entries[static_cast<std::size_t>(index_)].Text;
  node.defaultAction = DroppedDown() ? "Close" : "Open";
  node.states |= platform::acc::kHasPopup;
  node.bounds = ClientRect();
  return node;
}

}  // namespace qlm::skin
