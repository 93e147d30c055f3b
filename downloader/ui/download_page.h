// TFrmDownload: the downloading page. Every job of the manager is a 77-pixel row with its
// thumbnail, file name, quality, size and a status block (analysing, progress with speed and
// time left, error, waiting), and two buttons drawn by the page: the action (start, stop,
// continue, retry) and delete. A row menu opens the output folder, selects or unselects all,
// and deletes the selection. The page reads jobs and changes them only through their own
// operations and the manager's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/timer.h"
#include "skin/zelk_list_view.h"
#include "skin/zelk_popup_menu.h"
#include "ui/download_row_painter.h"

namespace qlm::ui {

class TFrmQLMMain;

// A row's data: the job it shows (by serial, so a job that is gone is never touched), the
// animation frame and whether the user is removing it.
struct TDownItem : skin::TZelkLvData {
  std::uint64_t Serial = 0;
  int AnimFrame = 0;
  bool Removing = false;
  int Thumb = 0;                // the thumbnail's image; 0 the placeholder until it loads
  std::string FailedThumbnail;  // a file that did not decode (tried again when it changes)
};

class TFrmDownload : public skin::TZelkFrameControl {
 public:
  explicit TFrmDownload(TFrmQLMMain& main);
  ~TFrmDownload() override;

  skin::TZelkListView* listdownload = nullptr;
  skin::TZelkPopupMenu pmdownload;
  platform::Timer anitimer;

  void AddJobItem(TDownJob& job);
  void TranslateForm();
  void RefreshList();  // when there are rows, the page shows and the list is not updating

  // The manager's job events.
  void JobChanged(TDownJob& job);
  void JobProgress(TDownJob& job);
  void JobStatus(TDownJob& job);
  void JobCompleted(TDownJob& job);

  // The job a row shows (null when there is none, or it is gone or shown by another row).
  TDownJob* JobOf(const skin::TZelkLvItem& row) const;
  static TDownItem* ItemOf(const skin::TZelkLvItem& row) { return row.DataAs<TDownItem>(); }
  void RemoveJobRow(skin::TZelkLvItem& row);  // asks first
  void DeleteSelection();                     // asks first
  void DropJob(TDownJob& job);                // its row and the job, without asking
  void OpenOutputPath();
  // The one selected row's job when it is waiting or failed (its quality can be chosen).
  TDownJob* ChoosableJob() const;

 private:
  void DrawRow(gfx::Bitmap32& canvas, skin::TZelkLvItem& row);
  void DrawEmptyView(gfx::Bitmap32& canvas);
  void MouseMoveOnRow(skin::TZelkLvItem& row, platform::Point at);
  void MouseDownOnRow(skin::TZelkLvItem& row, const skin::TZelkLvMouse& m);
  void MouseUpOnRow(skin::TZelkLvItem& row, const skin::TZelkLvMouse& m);
  void RunAction(skin::TZelkLvItem& row);
  void LoadThumbnail(skin::TZelkLvItem& row, const TDownJob& job);
  void Animate();
  // The row and the job go together: the row leaves the list, then the job its manager.
  void RemoveRowAndJob(skin::TZelkLvItem& row, TDownJob* job);

  TFrmQLMMain& main_;
  DownloadPictures pictures_;
  std::uint64_t lastRefreshTick_ = 0;
  // Each job's row, by the job's serial (a later row for the same job replaces the first).
  std::unordered_map<std::uint64_t, skin::TZelkLvItem*> rows_;
};

}  // namespace qlm::ui
