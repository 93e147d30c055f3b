/*
 * Keeps a list row for each job and turns mouse, key and menu input into operations on that job. A
 * row holds the job's serial, not a pointer, and JobOf turns it back into a job at the moment of
 * use, so most methods start there and give up on null. The manager's events mostly end in a
 * repaint, at which DrawRow reads the job afresh. Rows leave through RemoveRowAndJob, which keeps
 * rows_, the list and the manager in step. The questions asked before a removal let other events
 * run, so what they concern is looked up after the answer.
 */
#include "ui/download_page.h"

#include <algorithm>

#include "platform/keys.h"
#include "base/files.h"
#include "gfx/picture.h"
#include "platform/ui_loop.h"
#include "shell/language.h"
#include "shell/public_funs.h"
#include "ui/edit_menu.h"
#include "ui/form_controls.h"
#include "ui/form_translation.h"
#include "ui/main_window.h"
#include "skin/skin_pictures.h"

namespace qlm::ui {

using gfx::Bitmap32;
using platform::Point;

namespace {

// AnimFrame runs from 0 to 12 and wraps; PaintRowContent uses it as the index into the analysing
// pictures, so the two must agree.
constexpr int kAnimationFrames = 13;
// The buttons drawn on a row.
constexpr int kActionButton = 0, kDeleteButton = 1;

}  // namespace

TFrmDownload::TFrmDownload(TFrmQLMMain& main) : main_(main) {
  auto& list =
      MakeListPage(*this, "FrmDownload", "listdownload", skin::TZelkListViewStyle::WvsList);
  listdownload = &list;
  list.ItemHeight = 77;
  list.MarginItem = 0;
  list.MultiSelect = true;
  list.SupportRightSelect = true;
  list.HotTrack = true;
  list.BorderColor.reset();
  list.VerScrollBar = true;
  list.HeaderHeight = 19;
  list.Font = FormFont();
  list.PopupMenu = &pmdownload;
  // Enter and Space do what the row's button does; Delete asks, as the row's cross does, or
  // as the menu does when several rows are selected.
  list.OnItemKey = [this](skin::TZelkListView& l, skin::TZelkLvItem& row, int& key) {
    namespace k = platform::keys;
    // Delete with exactly one selected row takes that row, even if the key came to another; with
    // none selected it takes the row the key came to.
    if (key == k::kReturn || key == k::kSpace)
      RunAction(row);
    else if (key == k::kDelete && l.SelectedCount() > 1)
      DeleteSelection();
    else if (key == k::kDelete)
      RemoveJobRow(l.SelectedCount() == 1 ? *l.FirstSelected() : row);
    else
      return;
    // Only a key the page acted on is set to 0; the others leave through the return above with
    // their value kept.
    key = 0;
  };

  list.OnItemsDrawOffSet = [](skin::TZelkListView&, int& left, int& top) {
    left = 4;
    top = 4;
  };
  list.OnBeforeItemDraw = [this](skin::TZelkListView&, Bitmap32& c, int, skin::TZelkLvItem& row,
                                 bool& resetAlpha) {
    PaintRowBackground(c, row.ItemRect, row.Selected(), pictures_);
    resetAlpha = true;
  };
  list.OnDescribeItem = [this](const skin::TZelkListView&, const skin::TZelkLvItem& row,
                               fw::AccNode& node) {
    // A row whose job is gone leaves the node as it came.
    if (const TDownJob* job = JobOf(row)) {
      RowReading reading = ReadRow(*job);
      node.name = std::move(reading.name);
      node.value = std::move(reading.value);
      // What Enter does on the row: what its button does, in the button's own words.
      const HintText action = ActionHint(job->Status());
      node.defaultAction = ActionOf(job->Status()) == RowAction::None
                               ? std::string()
                               : ReadLanguageText("Download", action.key, action.text);
    }
  };
  list.OnItemShownName = [this](const skin::TZelkLvItem& row) {
    const TDownJob* job = JobOf(row);
    return job ? ShownRowName(job->Info()) : std::string();
  };
  list.OnItemOwnerDraw = [this](skin::TZelkListView&, Bitmap32& c, int, skin::TZelkLvItem& row,
                                bool& defaultDraw) {
    defaultDraw = false;
    DrawRow(c, row);
  };
  // The empty picture is drawn only while the list has no rows; otherwise the rows paint their own
  // backgrounds.
  list.OnDrawBackGround = [this](skin::TZelkListView& l, Bitmap32& c, const Rect&) {
    if (l.ItemCount() == 0) DrawEmptyView(c);
  };
  list.OnItemMouseMove = [this](skin::TZelkListView&, Bitmap32&, skin::TZelkLvItem& row,
                                const skin::TZelkLvMouse& m) { MouseMoveOnRow(row, m.at); };
  list.OnItemMouseDown = [this](skin::TZelkListView&, Bitmap32&, skin::TZelkLvItem& row,
                                const skin::TZelkLvMouse& m) { MouseDownOnRow(row, m); };
  list.OnItemMouseUP = [this](skin::TZelkListView&, Bitmap32&, skin::TZelkLvItem& row,
                              const skin::TZelkLvMouse& m) { MouseUpOnRow(row, m); };
  list.OnMouseLeave = [](fw::Control& c) { c.Hint.clear(); };

  auto& items = pmdownload.Items;
  skin::TZelkMenuItem& openFolder = items.Add("pmOpenFilePath", "Open Output Path");
  openFolder.OnClick = [this](skin::TZelkMenuItem&) { OpenOutputPath(); };
  items.Add("N1", "-");
  // Shared by both menu entries. The update bracket makes the change of many rows one change for
  // the list, and RefreshList and Animate hold back while it is open.
  const auto selectAll = [this](bool selected) {
    listdownload->BeginUpdate();
    for (int i = 0; i < listdownload->ItemCount(); ++i)
      listdownload->ItemAt(i)->SetSelected(selected);
    listdownload->EndUpdate();
  };
  skin::TZelkMenuItem& all = items.Add("pmSelectAll", "Select All");
  all.OnClick = [selectAll](skin::TZelkMenuItem&) { selectAll(true); };
  skin::TZelkMenuItem& none = items.Add("pmUnSelectAll", "UnSelect All");
  none.OnClick = [selectAll](skin::TZelkMenuItem&) { selectAll(false); };
  items.Add("N1", "-");
  skin::TZelkMenuItem& remove = items.Add("pmDelete", "Delete Selection");
  remove.OnClick = [this](skin::TZelkMenuItem&) { DeleteSelection(); };
  items.Add("N2", "-");
  skin::TZelkMenuItem& choose = items.Add("pmChooseQuality", "Choose quality...");
  // The job is looked up again at the click, since its status may have changed after the menu
  // opened.
  choose.OnClick = [this](skin::TZelkMenuItem&) {
    if (TDownJob* job = ChoosableJob()) main_.ChooseQualityFor(*job);
  };
  // The menu's entries live as long as the page.
  pmdownload.OnPopup = [this, &openFolder, &all, &none, &remove, &choose](skin::TZelkPopupMenu&,
                                                                          fw::Control&) {
    // Worked out each time the menu opens, so no other code has to keep the entries in step with
    // the selection or the jobs.
    const bool selected = listdownload->SelectedCount() > 0;
    const bool rows = listdownload->ItemCount() > 0;
    openFolder.Enabled = selected;
    all.Enabled = rows;
    none.Enabled = rows;
    remove.Enabled = selected;
    choose.Enabled = ChoosableJob() != nullptr;
  };
  // At 100 ms a frame, the 13 frames make one turn in about 1.3 seconds.
  anitimer.Start(100, true, [this] { Animate(); });
}

TFrmDownload::~TFrmDownload() {
  anitimer.Stop();
}

// ---- rows

TDownJob* TFrmDownload::JobOf(const skin::TZelkLvItem& row) const {
  // Answers a job only if the row has data, the manager exists, rows_ names this very row for the
  // serial and the manager still knows the serial. If two rows carry one serial, the earlier one
  // gets null here, so a job is drawn and operated through one row.
  const TDownItem* item = ItemOf(row);
  if (!item || !main_.Manager) return nullptr;
  const auto shown = rows_.find(item->Serial);
  if (shown == rows_.end() || shown->second != &row) return nullptr;
  return main_.Manager->FindJob(item->Serial);
}

void TFrmDownload::AddJobItem(TDownJob& job) {
  listdownload->BeginUpdate();
  auto item = std::make_unique<TDownItem>();
  item->Serial = job.Serial();
  auto row = std::make_unique<skin::TZelkLvItem>();
  row->SetData(std::move(item));
  row->SetImageIndex(0);
  // The list owns the row; rows_ keeps a bare pointer, which must be erased when the row is
  // deleted. It is entered before EndUpdate, so JobOf can already answer for the new row when the
  // list is released.
  rows_[job.Serial()] = &listdownload->AddItem(std::move(row));
  listdownload->EndUpdate();
}

void TFrmDownload::RefreshList() {
  if (listdownload->ItemCount() > 0 && Showing() && !listdownload->Updating())
    listdownload->RefreshView();
}

void TFrmDownload::TranslateForm() {
  const FormTranslation t(Name, Font);
  CopyFontBasics(Font, listdownload->Font);
  listdownload->AccessibleName = t.Text("btnDownloading", "Downloading");  // its tab's name
  TranslateMenu(pmdownload.Items, t);
  if (Showing()) listdownload->RefreshView();
}

void TFrmDownload::LoadThumbnail(skin::TZelkLvItem& row, const TDownJob& job) {
  TDownItem* item = ItemOf(row);
  // Runs at each drawing of the row, so it must end quickly: a loaded picture (Thumb not 0) is
  // kept, and a file that failed to decode is skipped while its path stays the same. A file that
  // does not exist yet is not marked as failed and is looked for again at the next drawing. The
  // caller has already checked that the row has data.
  if (item->Thumb != 0 || job.Info().ThumbnailFile.empty() ||
      job.Info().ThumbnailFile == item->FailedThumbnail || !FileExistsEx(job.Info().ThumbnailFile))
    return;
  const auto picture = gfx::LoadThumbnail(job.Info().ThumbnailFile);
  if (!picture || picture->Empty()) {
    item->FailedThumbnail = job.Info().ThumbnailFile;  // tried again when the file changes
    return;
  }
  // As many pixels as the box has on the screen: a sharper thumbnail at a larger scale.
  gfx::Bitmap32 scaled;
  scaled.SetScaledSize(110, 60, skin::ArtScale());
  scaled.Stretch(*picture, picture->Bounds(), scaled.Bounds(), gfx::CombineMode::Copy);
  item->Thumb = pictures_.thumbs.Add(scaled);
}

void TFrmDownload::DrawRow(Bitmap32& canvas, skin::TZelkLvItem& row) {
  TDownItem* item = ItemOf(row);
  // A row on its way out is left blank rather than drawn from a job that is being removed.
  if (!item || item->Removing) return;
  const TDownJob* job = JobOf(row);
  if (!job) return;
  LoadThumbnail(row, *job);
  RowLook look;
  look.selected = row.Selected();
  const skin::TZelkRowButtons& buttons = listdownload->RowButtons();
  look.actionHot = buttons.IsHot(row, kActionButton);
  look.actionPressed = buttons.IsPressed(row, kActionButton);
  look.deleteHot = buttons.IsHot(row, kDeleteButton);
  look.deletePressed = buttons.IsPressed(row, kDeleteButton);
  look.animFrame = item->AnimFrame;
  look.thumbIndex = item->Thumb;
  PaintRowContent(canvas, row.ItemRect, *job, look, pictures_, listdownload->Font);
}

void TFrmDownload::DrawEmptyView(Bitmap32& canvas) {
  DrawEmptyListView(canvas, *listdownload, main_.BankPictureOf(BankPicture::EmptyDownloads),
                    ReadLanguageText("Message", "NoDownloading", "No Video Downloading Task"));
}

void TFrmDownload::Animate() {
  if (!Showing() || listdownload->ItemCount() == 0 || listdownload->Updating()) return;
  const platform::Rect view{0, 0, listdownload->Width(), listdownload->Height()};
  for (int i = 0; i < listdownload->ItemCount(); ++i) {
    skin::TZelkLvItem* row = listdownload->ItemAt(i);
    // Only rows in view turn their wheel: a long list costs no more than a short one.
    if (platform::Intersect(row->ItemRect, view).Empty()) continue;
    TDownItem* item = ItemOf(*row);
    const TDownJob* job = JobOf(*row);
    // The wheel turns only while a job is analysing; a row in another state keeps its frame and
    // costs no repaint.
    if (!item || item->Removing || !job || job->Status() != jsAnalyzing) continue;
    item->AnimFrame = (item->AnimFrame + 1) % kAnimationFrames;
    listdownload->RepaintItem(row, true);
  }
}

// ---- the manager's events

void TFrmDownload::JobChanged(TDownJob&) {
  RefreshList();
}

void TFrmDownload::JobProgress(TDownJob&) {
  const std::uint64_t now = platform::TickCountMs();
  // One tick is shared by all jobs, so many running downloads together still cause about one
  // refresh a second. After a refresh at 5000, an event at 5900 is dropped (900) and one at 6001
  // passes (1001). Nothing is lost by dropping: the next drawing reads the job's current figures.
  if (now - lastRefreshTick_ <= 1000) return;
  lastRefreshTick_ = now;
  RefreshList();
  // Readers hear a running row's new figures at most once a second, with the picture.
  for (int i = 0; i < listdownload->ItemCount(); ++i)
    if (const TDownJob* job = JobOf(*listdownload->ItemAt(i));
        job && job->Status() == jsDownloading)
      listdownload->NotifyReaders(platform::AccEvent::ValueChange, i);
}

void TFrmDownload::JobStatus(TDownJob& job) {
  // A completed job's row is not refreshed here, because JobCompleted takes it out of the list.
  if (job.Status() != jsCompleted) RefreshList();
  const skin::TZelkLvItem* selected = listdownload->SelectedItem();
  // The tab follows the job only if no row is selected or the selected row shows this job; a
  // status change elsewhere leaves it alone.
  if (!selected || (ItemOf(*selected) && ItemOf(*selected)->Serial == job.Serial()))
    main_.SelectVisiblePageTab();
}

void TFrmDownload::JobCompleted(TDownJob& job) {
  const auto shown = rows_.find(job.Serial());
  if (job.Status() != jsCompleted || shown == rows_.end() || !listdownload->Contains(shown->second))
    return;
  skin::TZelkLvItem* row = shown->second;
  // The finished file is handed over first, because the next call removes the job and it must not
  // be read after that.
  main_.AddDownloadedFile(job);
  RemoveRowAndJob(*row, &job);
}

void TFrmDownload::RemoveRowAndJob(skin::TZelkLvItem& row, TDownJob* job) {
  // The serial is read from the row's data, so the entry in rows_ goes before DeleteItem. After
  // this method neither the row nor the job may be used by the caller. A null job is allowed: then
  // just the row goes.
  if (const TDownItem* item = ItemOf(row)) rows_.erase(item->Serial);
  listdownload->DeleteItem(&row);
  if (job) job->Remove();
}

// ---- the row's buttons

void TFrmDownload::MouseMoveOnRow(skin::TZelkLvItem& row, Point at) {
  const TDownJob* job = JobOf(row);
  if (!job) return;
  const RowLayout layout(row.ItemRect);
  // The action area counts only if the status offers an action; where no button is drawn, the
  // pointer finds nothing to press.
  const int over = ActionOf(job->Status()) != RowAction::None && layout.action.Contains(at)
                       ? kActionButton
                   : layout.remove.Contains(at) ? kDeleteButton
                                                : skin::TZelkRowButtons::kNone;
  // Hover gives back the place that was hot before, or nothing, and then neither hint nor picture
  // is touched. If the hot place was on another row, that row is repainted too, or its button
  // would keep its hot face.
  const auto before = listdownload->RowButtons().Hover(row, over);
  if (!before) return;
  if (before->row && before->row != &row) listdownload->RepaintItem(before->row, true);
  if (over == kActionButton) {
    const HintText action = ActionHint(job->Status());
    listdownload->ShowTextHint(ReadLanguageText("Download", action.key, action.text), at);
  } else if (over == kDeleteButton) {
    listdownload->ShowTextHint(ReadLanguageText("Download", "HintDel", "Delete This Task"), at);
  } else {
    listdownload->HideTextHint();
  }
  listdownload->RepaintItem(&row, true);
}

void TFrmDownload::MouseDownOnRow(skin::TZelkLvItem& row, const skin::TZelkLvMouse& m) {
  // The right button serves the row menu and must not press a row button.
  if (m.button == fw::MouseButton::Right) return;
  // The press finds its button where it is: a second click without moving in between (the
  // action before it let go of the hover) reaches the button too.
  MouseMoveOnRow(row, m.at);
  if (listdownload->RowButtons().Press(row)) listdownload->RepaintItem(&row, true);
}

void TFrmDownload::MouseUpOnRow(skin::TZelkLvItem& row, const skin::TZelkLvMouse&) {
  skin::TZelkRowButtons& buttons = listdownload->RowButtons();
  // The answer tells two things apart: where the press began, and whether it counts as a click.
  // The row pressed is repainted in either case, so a press dragged away and let go loses its
  // pressed face without acting.
  const auto released = buttons.ReleaseOn(row);
  if (!released.pressed.row) return;
  if (released.pressed.button == kDeleteButton) {
    // A question follows: nothing stays hot under its box.
    buttons.Leave();
    listdownload->HideTextHint();
  }
  // Repainted before the action runs, because RemoveJobRow may delete the row.
  listdownload->RepaintItem(released.pressed.row, true);
  if (!released.click) return;
  if (released.pressed.button == kActionButton)
    RunAction(row);
  else
    RemoveJobRow(row);
}

void TFrmDownload::RunAction(skin::TZelkLvItem& row) {
  // A job found here also proves that the manager exists, since JobOf answers null without one;
  // that is why Manager is used below without a test.
  TDownJob* job = JobOf(row);
  if (!job) return;
  switch (job->Status()) {
    case jsPaused:
    case jsShownAsPaused:
    case jsShownAsFailed:
    case jsFailed:
    case jsWaiting:
      main_.Manager->StartOrQueue(*job);
      break;
    case jsDownloading:
      job->Stop();
      break;
    default:
      break;
  }
  // The button's meaning changes with the status, for example from stop to start, so the old hint
  // and hot state are dropped.
  listdownload->RowButtons().Leave();
  listdownload->HideTextHint();
  RefreshList();
}

void TFrmDownload::RemoveJobRow(skin::TZelkLvItem& row) {
  // Noted before the question, to be compared after it: a new row could by then stand at the same
  // address, and its job must not be removed by an answer meant for the old one.
  const std::uint64_t serial = ItemOf(row) ? ItemOf(row)->Serial : 0;
  const int answer = main_.ShowMessageBox(
      ReadLanguageText("Message", "DeleteJob", "Do you want to remove the job and file?"),
      ReadLanguageText("Translation", "Confirm", "Confirmation"), skin::BoxButtons::YesNo,
      skin::BoxKind::Question);
  // The box ran a loop of its own: the row or its job may be gone by now.
  if (answer != fw::mrYes || !listdownload->Contains(&row)) return;
  TDownItem* item = ItemOf(row);
  TDownJob* job = JobOf(row);
  if (!item || item->Serial != serial) return;
  // Set before anything else happens to the row, so that DrawRow and Animate pass over it from
  // here on.
  item->Removing = true;
  if (!job) return;
  main_.ZelkToolBar1->Attention(TabOf(Page::Downloading));
  RemoveRowAndJob(row, job);
  main_.RepaintBadges();
}

void TFrmDownload::DropJob(TDownJob& job) {
  // A job without a row in the list is still removed from its manager; just the row's part is
  // skipped.
  const auto shown = rows_.find(job.Serial());
  if (shown != rows_.end() && listdownload->Contains(shown->second))
    RemoveRowAndJob(*shown->second, &job);
  else
    job.Remove();
  main_.RepaintBadges();
}

void TFrmDownload::DeleteSelection() {
  if (listdownload->SelectedCount() == 0) return;
  const int answer = main_.ShowMessageBox(
      ReadLanguageText("Message", "DeleteSelectJob", "Do you want to remove those Jobs?"),
      ReadLanguageText("Translation", "Confirm", "Confirmation"), skin::BoxButtons::YesNo,
      skin::BoxKind::Question);
  if (answer != fw::mrYes) return;
  listdownload->BeginUpdate();
  // Counts down because a deletion shifts the rows behind it. With rows 1 and 3 of five selected,
  // deleting 3 first leaves 1 where it was; counting up, the row after a deleted one would be
  // skipped.
  for (int i = listdownload->ItemCount() - 1; i >= 0; --i) {
    skin::TZelkLvItem* row = listdownload->ItemAt(i);
    if (!row || !row->Selected()) continue;
    if (TDownItem* item = ItemOf(*row)) item->Removing = true;
    // JobOf is answered before the call starts, while rows_ still has the entry that
    // RemoveRowAndJob erases.
    RemoveRowAndJob(*row, JobOf(*row));
  }
  listdownload->EndUpdate();
  main_.RepaintBadges();
}

TDownJob* TFrmDownload::ChoosableJob() const {
  if (listdownload->SelectedCount() != 1) return nullptr;
  const skin::TZelkLvItem* row = listdownload->FirstSelected();
  TDownJob* job = row ? JobOf(*row) : nullptr;
  if (!job) return nullptr;
  const TJobStatus s = job->Status();
  // Paused jobs are refused although ActionOf offers them the same Start as waiting ones; running
  // and analysing jobs are refused too.
  const bool waitingOrFailed =
      s == jsWaiting || s == jsNew || s == jsFailed || s == jsShownAsFailed;
  return waitingOrFailed ? job : nullptr;
}

void TFrmDownload::OpenOutputPath() {
  const skin::TZelkLvItem* row = listdownload->SelectedItem();
  const TDownJob* job = row ? JobOf(*row) : nullptr;
  if (!job) return;
  const std::string& folder = job->Info().Folder;
  // The folder is opened only if it exists at this moment. Without a main window the shell gets 0
  // as the owner.
  if (!folder.empty() && FileExistsEx(folder))
    OpenInShell(main_.Window() ? main_.Window()->Id() : 0, folder);
}

}  // namespace qlm::ui
