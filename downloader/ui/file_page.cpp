#include "ui/file_page.h"

#include <algorithm>

#include "platform/keys.h"
#include "base/files.h"
#include "base/text.h"
#include "engine/file_naming.h"
#include "platform/shell_services.h"
#include "shell/byte_size.h"
#include "shell/language.h"
#include "shell/public_funs.h"
#include "ui/ask_dialog.h"
#include "ui/edit_menu.h"
#include "ui/form_controls.h"
#include "ui/form_translation.h"
#include "ui/main_window.h"
#include "ui/ui_pictures.h"

namespace qlm::ui {

using gfx::Bitmap32;

namespace {

// `key` names the caption in the language section "Header", and `caption` is the default when that
// text is absent.
struct Column {
  const char* key;
  const char* caption;
  int width;
  bool resize;
};
// AddFileRow fills the columns in this order: the row's image stands under Format, then its three
// sub-items follow.
constexpr Column kColumns[4] = {{"Format", "Format", 60, false},
                                {"FileName", "File Name", 300, true},
                                {"Size", "Size", 80, false},
                                {"FilePath", "File Path", 370, true}};

}  // namespace

TFrmFile::TFrmFile(TFrmQLMMain& main)
    : main_(main), formats_(Strip("FILE_ICONS", 29, 16)), selection_(Picture("ROW_SELECT")) {
  auto& list = MakeListPage(*this, "FrmFile", "listfile", skin::TZelkListViewStyle::WvsReport);
  listfile = &list;
  list.HeaderHeight = 19;
  list.ItemHeight = 24;
  list.MarginItem = 0;
  list.MultiSelect = true;
  list.SupportRightSelect = true;
  list.BorderColor.reset();
  list.VerScrollBar = true;
  list.Font = FormFont();
  list.HeaderFont = FormFont();
  list.ImageList = &formats_;
  list.PopupMenu = &pmlist;
  list.OnItemKey = [this](skin::TZelkListView&, skin::TZelkLvItem&, int& key) {
    namespace k = platform::keys;
    if (key == k::kReturn)
      OpenFile();
    else if (key == k::kDelete)
      DeleteSelectedFiles();
    else
      return;
    key = 0;
  };
  list.BeginUpdate();
  for (const Column& c : kColumns) {
    auto column = std::make_unique<skin::TZelkLvHeadItem>(c.caption, c.width);
    column->AllowResize = c.resize;
    column->AutoSize = std::string_view(c.key) == "FileName";
    list.AddHeadItem(std::move(column));
  }
  list.EndUpdate();
  list.OnBeforeItemDraw = [this](skin::TZelkListView&, Bitmap32& c, int index,
                                 skin::TZelkLvItem& row, bool& resetAlpha) {
    if (row.Selected() && !selection_.Empty())
      c.Stretch(selection_, selection_.Bounds(), row.ItemRect, gfx::CombineMode::Copy);
    else
      c.FillRect(row.ItemRect, gfx::Opaque(index % 2 ? 0xF4F7FC : 0xFFFFFF));
    resetAlpha = true;
  };
  list.OnDrawBackGround = [this](skin::TZelkListView& l, Bitmap32& c, const Rect&) {
    if (l.ItemCount() == 0) DrawEmptyView(c);
  };
  pmlist.Items.Add("pmOpen", "Open").OnClick = [this](skin::TZelkMenuItem&) { OpenFile(); };
  pmlist.Items.Add("pmDeleteFile", "Delete File").OnClick = [this](skin::TZelkMenuItem&) {
    DeleteSelectedFiles();
  };
  pmlist.Items.Add("N1", "-");
  pmlist.Items.Add("pmOpenFilePath", "Open File Path").OnClick = [this](skin::TZelkMenuItem&) {
    OpenFileFolder();
  };
  pmlist.OnPopup = [this](skin::TZelkPopupMenu& m, fw::Control&) {
    const bool selected = listfile->SelectedCount() > 0;
    for (const auto& e : m.Items.Items()) e->Enabled = selected;
  };
}

void TFrmFile::FillRows() {
  // Paths whose file is gone get no row, but they stay in DownloadedFiles.
  for (const std::string& path : main_.DownloadedFiles)
    if (FileExistsEx(path)) AddFileRow(path, FileSize(path).value_or(0));
}

void TFrmFile::AddFileRow(const std::string& path, std::int64_t size) {
  if (!FileExistsEx(path)) return;
  if (size < 0) size = FileSize(path).value_or(0);  // the server never told the length
  listfile->BeginUpdate();
  auto info = std::make_unique<TFileInfo>();
  info->FileName = FileNameOf(path);
  info->Folder = FolderOf(path);
  info->Size = size;
  const std::string name = ToLowerText(info->FileName);
  // Only the last four characters count, in lower case: "Clip.FLV" takes picture 0 and "clip.mp4"
  // picture 1. The length test keeps the subtraction from wrapping on names shorter than four
  // characters.
  const bool flv = name.size() >= 4 && name.compare(name.size() - 4, 4, ".flv") == 0;
  auto row = std::make_unique<skin::TZelkLvItem>();
  row->SetImageIndex(flv ? 0 : 1);
  row->AddSubItem(info->FileName);
  row->AddSubItem(FormatByteSize(size));
  row->AddSubItem(info->Folder);
  // The row takes over `info` here, so the sub-items above have to be read from it first.
  row->SetData(std::move(info));
  listfile->AddItem(std::move(row));
  listfile->EndUpdate();
}

void TFrmFile::TranslateForm() {
  const FormTranslation t(Name, Font);
  for (gfx::Font& f : pmlist.Fonts) CopyFontBasics(Font, f);
  pmlist.Fonts[skin::TZelkPopupMenu::kNormal].color = kTextColor;
  CopyFontBasics(Font, listfile->HeaderFont);
  CopyFontBasics(Font, listfile->Font);
  listfile->AccessibleName = t.Text("btnDownloaded", "Downloaded");  // its tab's name
  for (int i = 0; i < 4; ++i)
    listfile->HeadItemAt(i)->Caption =
        ReadLanguageText("Header", kColumns[i].key, kColumns[i].caption);
  if (Showing()) listfile->RefreshView();
  TranslateMenu(pmlist.Items, t);
}

void TFrmFile::DrawEmptyView(Bitmap32& c) {
  DrawEmptyListView(c, *listfile, main_.BankPictureOf(BankPicture::EmptyFiles),
                    ReadLanguageText("Message", "NoFile", "No Video File Find"));
}

void TFrmFile::OpenFile() {
  const skin::TZelkLvItem* row = listfile->SelectedItem();
  const TFileInfo* info = row ? InfoOf(*row) : nullptr;
  if (!info) return;
  const std::string path = WithTrailingSeparator(info->Folder) + info->FileName;
  // The file itself, never "clip.exe" found for "clip"; and only a video is opened: anything
  // else (a program a server named) is only shown in its folder.
  if (!FileExists(path)) return;
  const platform::WindowId owner = main_.Window() ? main_.Window()->Id() : 0;
  if (IsVideoExtension(ExtensionOf(path)))
    OpenInShell(owner, path);
  else
    platform::RevealInFolder(owner, path);
}

void TFrmFile::OpenFileFolder() {
  const skin::TZelkLvItem* row = listfile->SelectedItem();
  const TFileInfo* info = row ? InfoOf(*row) : nullptr;
  if (!info) return;
  const std::string path = WithTrailingSeparator(info->Folder) + info->FileName;
  const platform::WindowId owner = main_.Window() ? main_.Window()->Id() : 0;
  // When the file has been moved or deleted, its folder is opened instead; when that is gone too,
  // nothing happens.
  if (FileExists(path))
    platform::RevealInFolder(owner, path);
  else if (DirectoryExists(info->Folder))
    OpenInShell(owner, info->Folder);
}

void TFrmFile::DeleteSelectedFiles() {
  if (listfile->SelectedCount() == 0) return;
  DeleteFiles = Confirmed = false;
  {
    TFrmAsk ask(&main_, Confirmed, DeleteFiles);
    ask.ZelkForm1->SetCaption(ReadLanguageText("Translation", "Confirm", "Confirmation"));
    ask.lblhint->SetCaption(
        ReadLanguageText("Message", "DeleteFile", "Do you want to remove the file?"));
    ask.chkdel->SetCaption(ReadLanguageText("Message", "DeleteVideo", "Delete Real Video files"));
    ask.Btnok->SetCaption(ReadLanguageText("Message", "BtnOk", "Ok"));
    ask.BtnCancel->SetCaption(ReadLanguageText("Message", "BtnCancel", "Cancel"));
    ask.ShowModal();
  }
  if (!Confirmed) return;
  listfile->BeginUpdate();
  for (int i = listfile->ItemCount() - 1; i >= 0; --i) {
    skin::TZelkLvItem* row = listfile->ItemAt(i);
    if (!row || !row->Selected() || !InfoOf(*row)) continue;
    const std::string path = WithTrailingSeparator(InfoOf(*row)->Folder) + InfoOf(*row)->FileName;
    if (DeleteFiles) ForceDeleteFile(path);
    listfile->DeleteItem(row);
    auto& files = main_.DownloadedFiles;
    if (const auto last = std::find(files.rbegin(), files.rend(), path); last != files.rend())
      files.erase(std::next(last).base());
  }
  listfile->EndUpdate();
  main_.DownloadedFilesChanged();
  main_.RepaintBadges();
}

}  // namespace qlm::ui
