// TFrmFile: the downloaded-files page. The finished downloads of the main window's list as a
// report of four columns (format, file name, size, folder). Its row menu opens a file or its
// folder, or removes rows after a prompt that can also delete the files from disk.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/image_strip.h"
#include "skin/zelk_list_view.h"
#include "skin/zelk_popup_menu.h"

namespace qlm::ui {

class TFrmQLMMain;

struct TFileInfo : skin::TZelkLvData {
  std::string FileName;  // without the folder
  std::int64_t Size = 0;
  std::string Folder;  // ends in a separator
};

class TFrmFile : public skin::TZelkFrameControl {
 public:
  explicit TFrmFile(TFrmQLMMain& main);

  skin::TZelkListView* listfile = nullptr;
  skin::TZelkPopupMenu pmlist;
  // The prompt's answers.
  bool Confirmed = false;
  bool DeleteFiles = false;

  void FillRows();  // from the main window's DownloadedFiles
  void AddFileRow(const std::string& path, std::int64_t size);
  void TranslateForm();
  static TFileInfo* InfoOf(const skin::TZelkLvItem& row) { return row.DataAs<TFileInfo>(); }

  void OpenFile();
  void OpenFileFolder();
  void DeleteSelectedFiles();

 private:
  void DrawEmptyView(gfx::Bitmap32& canvas);

  TFrmQLMMain& main_;
  gfx::ImageList formats_;
  gfx::Bitmap32 selection_;
};

}  // namespace qlm::ui
