// The elements a TZelkListView holds: items (rows or tiles), their report-view cells and the
// header's columns. Users create them, fill them and hand them to the list, which owns them
// from then on. Rectangles are the list's client coordinates from its last paint (all -1 when
// not laid out).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace qlm::skin {

class TZelkListView;
class TZelkLvItem;

inline constexpr platform::Rect kNoRect{-1, -1, -1, -1};

// The user's record of a row (a page derives its own): the row owns it and lets it go when the
// row leaves the list, right after OnItemDataDelete.
class TZelkLvData {
 public:
  virtual ~TZelkLvData() = default;
};

class TZelkLvSubitem {
 public:
  explicit TZelkLvSubitem(std::string text = {}, int imageIndex = -1)
      : ImageIndex(imageIndex), text_(std::move(text)) {}

  TZelkLvItem* Item() const { return item_; }
  const std::string& Text() const { return text_; }
  void SetText(std::string text);  // refreshes the list when it changed

  bool Truncated = false;  // the text did not fit its cell at the last paint
  platform::Rect SubItemRect = kNoRect;
  int ImageIndex = -1;

 private:
  friend class TZelkLvItem;
  TZelkLvItem* item_ = nullptr;
  std::string text_;
};

class TZelkLvItem {
 public:
  TZelkLvItem() = default;
  explicit TZelkLvItem(std::string caption) : caption_(std::move(caption)) {}
  TZelkLvItem(const TZelkLvItem&) = delete;
  TZelkLvItem& operator=(const TZelkLvItem&) = delete;

  TZelkListView* ListView() const { return list_; }

  // Each setter does nothing for an unchanged value, else stores it and refreshes the list.
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  bool Selected() const { return selected_; }
  void SetSelected(bool selected);  // raises no event
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int index);

  // The user's record; DataAs gives it as the page's own type (null for none or another).
  TZelkLvData* Data() const { return data_.get(); }
  void SetData(std::unique_ptr<TZelkLvData> data) { data_ = std::move(data); }
  template <typename T>
  T* DataAs() const {
    return dynamic_cast<T*>(data_.get());
  }

  TZelkLvSubitem& AddSubItem(std::unique_ptr<TZelkLvSubitem> subitem);
  TZelkLvSubitem& AddSubItem(std::string text, int imageIndex = -1);
  int SubItemCount() const { return static_cast<int>(subitems_.size()); }
  TZelkLvSubitem* SubItemAt(int index) const;  // null out of range

  bool Enabled = true;  // takes part in hovering, hit tests and selection
  bool Visible = true;  // laid out and drawn
  platform::Rect ItemRect = kNoRect;
  platform::Rect ImageRect = kNoRect;
  platform::Rect TextRect = kNoRect;

 private:
  friend class TZelkListView;
  friend class TZelkLvSubitem;
  void Refresh();

  TZelkListView* list_ = nullptr;
  std::string caption_;
  std::vector<std::unique_ptr<TZelkLvSubitem>> subitems_;
  int imageIndex_ = -1;
  bool selected_ = false;
  std::unique_ptr<TZelkLvData> data_;
};

// A header column (report view).
struct TZelkLvHeadItem {
  explicit TZelkLvHeadItem(std::string caption = {}, int width = 100)
      : Caption(std::move(caption)), Width(width) {}

  TZelkListView* ListView = nullptr;
  std::string Caption;
  bool AutoSize = false;  // the first visible AutoSize column takes the list's width changes
  bool Visible = true;
  bool Enabled = true;  // a disabled column uses the disabled frames and ignores the mouse
  int Width = 100;
  bool AllowResize = true;
  bool ShowSortArrow = false;  // a click cycles SortState
  enum class SortArrow : std::uint8_t { None, First, Second };
  SortArrow SortState = SortArrow::None;
  platform::Rect ColumnRect = kNoRect;
  platform::Rect SplitRect = kNoRect;
};

}  // namespace qlm::skin
