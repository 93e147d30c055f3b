// The main window: creation, pages, downloads, window state, closing and destruction.
#include "ui/main_window.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>

#include "base/files.h"
#include "platform/keys.h"
#include "engine/text_helpers.h"
#include "engine/thumbnail_cache.h"
#include "platform/clipboard.h"
#include "platform/single_instance.h"
#include "platform/ui_loop.h"
#include "shell/language.h"
#include "shell/message_template.h"
#include "shell/run_once.h"
#include "shell/service_hosts.h"
#include "skin/skin_pictures.h"
#include "ui/add_url_dialog.h"
#include "ui/caught_url_notice.h"
#include "ui/choose_quality_dialog.h"
#include "ui/address_intake.h"
#include "ui/download_page.h"
#include "ui/file_page.h"
#include "ui/form_controls.h"
#include "ui/home_page.h"
#include "ui/search_page.h"
#include "ui/settings_dialog.h"
#include "ui/ui_pictures.h"

namespace qlm::ui {

TFrmQLMMain::TFrmQLMMain(const MainWindowStart& start)
    : ZelkImageList1(skin::ProductTabIcons()), hadArguments_(start.hadArguments) {
  Name = "FrmQLMMain";
  Caption = "Quillmar Beta";
  Font = FormFont();
  MinWidth = 820;
  MinHeight = 480;
  SetBounds(At(0, 0, kDesignFormWidth, kDesignFormHeight));
  CreateControls();

  FirstShowDone = false;
  ReadFixedVersionInfo(start.programFile, VersionInfo);
  LanguageList = EnumerateLanguages(start.settings.programFolder);
  Searcher = std::make_unique<TVideoSearcher>();
  IniStore.LoadSettings(Config, start.settings);
  // The service's host is known now: the command line's watch addresses wait for the list.
  for (const std::string& argument : start.arguments) AppendWatchUrls(argument, waitingAddresses_);
  SetThumbnailBasePath(Config.DataPath);
  Searcher->ProxyInfo = Config.ProxyInfo;
  Searcher->OnSearchError = [this](TVideoSearcher&, const std::string& text, std::int32_t code) {
    SearchFailed(text, code);
  };
  Searcher->OnSearchStart = [this](TVideoSearcher&) { SearchStarted(); };
  Searcher->OnItemFound = [this](TVideoSearcher&, std::int32_t index) { SearchItemFound(index); };
  Searcher->OnSearchEnd = [this](TVideoSearcher&) { SearchEnded(); };
  Searcher->SearchData = SearchQuery;
  Manager = std::make_unique<TDownloadManager>();
  Manager->DefaultFolder = Config.SavePath;
  Manager->ProxyInfo = Config.ProxyInfo;
  Manager->DataFolder = Config.DataPath;
  Manager->OnSavedListSetAside = [this](const std::string& keptAs) {
    platform::PostTask([this, alive = Watched(), keptAs] {
      if (alive.Alive()) ShowListSetAsideBox(keptAs);
    });
  };
  ApplySpeedLimit();
  BuildMenus();
  SwitchLanguage(Config.Language);
  ShowPage(Page::Home);
  DownloadedFiles = LoadDownloadedFiles(Config.FileListFile);
  BuildToolBar();
  TrimWorkingSet();
  Searching = false;
  ApplyStartGeometry();

  OnShow = [this](fw::Form&) { FormShow(); };
  // A second start restores this one: shown again from the notification area or minimised.
  platform::SetApplicationRestoreHandler([this] {
    if (FirstShowDone) ShowFromTray();
  });
  OnUserMessage = [this](fw::Form&, std::uint32_t msg) {
    if (msg == WM_PASTE_WATCH_URL) PasteWatchUrl();
  };
  OnCloseQuery = [this](fw::Form&, bool& canClose) {
    if (closeConfirmed_) return;
    canClose = !HideToTray() && CloseQuery();
  };
  // Closed other ways than by its close button (the taskbar, Alt+F4, an update): the program
  // ends, as with the button, instead of running on without a window.
  OnClose = [](fw::Form&, fw::CloseAction&) { platform::QuitMessageLoop(0); };
  OnClipboardChanged = [this](fw::Form&) { ClipboardChanged(); };
  OnDataHandedOver = [this](fw::Form&, std::uint32_t kind, std::string_view data, bool& taken) {
    taken = TakeHandedAddresses(kind, data);
  };
  // A drop runs inside the drag source's loop: a message box must not.
  OnDrop = [this](fw::Form&, const platform::DroppedData& data, platform::Point) {
    platform::PostTask([this, alive = Watched(), data] {
      if (alive.Alive()) TakeDrop(data);
    });
  };
  // The wheel anywhere over the window (tab band, header, caption) scrolls the page's list.
  OnMouseWheel = [this](fw::Control&, int delta, fw::KeyModifiers mods, platform::Point,
                        bool& handled) {
    if (skin::TZelkListView* list = VisibleList()) handled = list->MouseWheel(delta, mods, {});
  };
}

TFrmQLMMain::~TFrmQLMMain() {
  // Comes first because DownloadedFilesChanged and the message queue in ShowMessageBox check it:
  // no new delayed write starts and no further waiting box opens.
  destroying_ = true;
  // The handler captures this window, so it is cleared before a second start could call into a
  // destroyed object.
  platform::SetApplicationRestoreHandler({});
  titleLookup_.reset();
  if (Window()) {
    Window()->WatchClipboard(false);
    Window()->AcceptDrops(false);
  }
  tmrjob.Stop();
  // A delayed write that was still pending is not lost: SaveEverything below stores the current
  // list.
  fileListTimer_.Stop();
  progressTimer_.Stop();
  FrmCountdown.reset();
  notices_.reset();
  TrayIcon.reset();
  // Runs while the controls still exist, because it reads the window bounds from them.
  SaveEverything();
  if (Searcher) {
    // Raised before the reset, so the searcher's own destructor already sees it.
    Searcher->Destroying = true;
    Searcher.reset();
  }
  // The manager's handlers hold a reference to the Downloading page (see AddDownload), so the
  // manager must go before FrmDownload does.
  if (Manager) {
    Manager->Destroying = true;
    Manager.reset();
  }
  // The pages go before the controls they are embedded in.
  FrmSettings.reset();
  FrmAddUrl.reset();
  FrmDownload.reset();
  FrmFile.reset();
  FrmSearch.reset();
  FrmHome.reset();
  ClearThumbnailCache();
}

void TFrmQLMMain::SaveEverything() {
  // Without a host there are no real bounds to read, and an empty rectangle is passed instead.
  const Rect now = ZelkForm1->Host() ? Bounds() : Rect{};
  // While maximised, Bounds() gives the maximised size, so the normal size comes from the skin's
  // restore bounds. A width of 0 means none were kept, and the current bounds serve for both.
  const auto kept = ZelkForm1->RestoreBounds();
  const Rect normal = ZelkForm1->FormState() == skin::ZelkFormState::Maximized && kept.Width > 0
                          ? At(kept.Left, kept.Top, kept.Width, kept.Height)
                          : now;
  IniStore.SaveSettings(Config, {now, normal}, DownloadedFiles);
}

void TFrmQLMMain::CreateControls() {
  ZelkForm1 = &Add<skin::TZelkForm>();
  ZelkForm1->AttachTo(*this);
  skin::ApplyProductSkin(*ZelkForm1);
  ZelkForm1->FormBtns = {.Menu = true, .Minimize = true, .Maximize = true, .Skin = true};
  ZelkForm1->CanMoveAny = true;
  ZelkForm1->SupportReSize = true;
  ZelkForm1->BtnPopuMenu = &pmsys;
  ZelkForm1->CaptionFont.bold = true;
  ZelkForm1->CaptionFont.color = 0xFFFFFF;  // on the blue caption band
  ZelkForm1->SetCaption(Caption);
  ZelkForm1->OnBtnSkinClick = [this](skin::TDFButton&) { OpenSettings(false); };
  ZelkForm1->OnZelkCloseQuery = [this](skin::TZelkForm&, bool& canClose) {
    canClose = !HideToTray() && CloseQuery();
    closeConfirmed_ = canClose;
  };
  ZelkForm1->OnZelkFormMax = [this](skin::TZelkForm&) {
    TrimWorkingSet();
    Config.FormIsMax = true;
  };
  ZelkForm1->OnZelkFormRestore = [this](skin::TZelkForm&) {
    TrimWorkingSet();
    Config.FormIsMax = false;
  };

  const gfx::ImageList tools = Strip("TOOL_ICONS", 16, 16);
  btnaddrul = &AddButton(*ZelkForm1, "btnaddrul", "Add URL", At(14, 40, 111, 27));
  if (tools.Get(0)) btnaddrul->SetIcon(*tools.Get(0));
  btnaddrul->OnClick = [this](fw::Control&) { AddUrlAction(); };
  ZelkImage1 = &ZelkForm1->Add<skin::TZelkImage>();
  ZelkImage1->SetBounds(At(132, 38, 4, 33));
  gfx::Bitmap32 separator;
  separator.SetScaledSize(4, 33, skin::ArtScale());
  separator.FillRect({1, 4, 2, 29}, gfx::Opaque(0xD5DBE1));
  ZelkImage1->SetPicture(separator);
  BtnFolder = &AddButton(*ZelkForm1, "BtnFolder", "Download Folder", At(142, 40, 134, 27));
  if (tools.Get(1)) BtnFolder->SetIcon(*tools.Get(1));
  BtnFolder->OnClick = [this](fw::Control&) {
    if (!Config.SavePath.empty()) {
      CreateFolders(Config.SavePath);
      OpenInShell(Window() ? Window()->Id() : 0, Config.SavePath);
    }
  };

  const fw::Anchors topRight{.left = false, .top = true, .right = true, .bottom = false};
  Searchani = &ZelkForm1->Add<skin::TZelkAnimator>();
  Searchani->SetBounds(At(598, 44, 22, 22));
  skin::ApplyProductSkin(*Searchani);
  Searchani->Interval = 100;
  Searchani->anchors = topRight;
  Searchani->SetVisible(false);  // shown while a search runs
  const gfx::ImageList editIcons = Strip("EDIT_ICONS", 16, 16);
  EdtSearch = &AddEdit(*ZelkForm1, "EdtSearch", At(622, 42, 145, 25), editIcons.Get(1));
  EdtSearch->anchors = topRight;
  EdtSearch->PopupMenu = &pmedit;
  EdtSearch->OnKeyPress = [this](fw::Control&, char32_t& ch) {
    if (ch != 13) return;
    ch = 0;
    StartOrStopSearch(EdtSearch->Text(), 1, 20, true);
  };
  btnSearch = &AddButton(*ZelkForm1, "btnSearch", "Search", At(767, 42, 61, 25));
  btnSearch->anchors = topRight;
  btnSearch->OnClick = [this](fw::Control&) { StartOrStopSearch(EdtSearch->Text(), 1, 20, true); };

  // The tab band lies below the pages, across the frame's bottom.
  PnlTabs = &ZelkForm1->Add<skin::TZelkPanel>();
  PnlTabs->TabOrder = 1;  // the tabs after the page, in reading order
  PnlTabs->SetColor(0x0A6FC2);
  // Inside the frame's border (its shadow margin is 10, its line 1).
  PnlTabs->SetBounds({11, 456, kDesignFormWidth - 11, kDesignFormHeight - 11});
  PnlTabs->anchors = {.left = true, .top = false, .right = true, .bottom = true};
  ZelkToolBar1 = &PnlTabs->Add<skin::TZelkToolBar>();
  ZelkToolBar1->SetBounds({0, 0, PnlTabs->Width(), PnlTabs->Height()});
  ZelkToolBar1->anchors = {.left = true, .top = true, .right = true, .bottom = true};
  ZelkToolBar1->Images = &ZelkImageList1;
  ZelkToolBar1->ItemSize = 64;
  ZelkToolBar1->Margin = 16;
  ZelkToolBar1->VerticalOffset = -6;
  ZelkToolBar1->OnSelect = [this](skin::TZelkToolBar& bar, int index) {
    if (const auto page = PageOfTabId(bar.Items()[static_cast<std::size_t>(index)].Id))
      ShowPage(*page);
  };
  ZelkToolBar1->OnAfterDrawItem = [this](skin::TZelkToolBar&, int index, gfx::Bitmap32& s,
                                         const Rect& item) { DrawBadge(index, s, item); };

  Pnlwork = &ZelkForm1->Add<skin::TZelkPanel>();
  Pnlwork->Name = "Pnlwork";
  Pnlwork->SetBounds({11, 76, kDesignFormWidth - 11, 456});
  Pnlwork->anchors = {.left = true, .top = true, .right = true, .bottom = true};

  imgbank.Add(Picture("BADGE"));
  imgbank.Add(Picture("EMPTY_SEARCH"));
  imgbank.Add(Picture("EMPTY_DOWNLOADS"));
  imgbank.Add(Picture("EMPTY_FILES"));
  skin::ApplyProductSkin(msgbx1);
  tmrjob.Stop();
  CreateCaughtNotice();
  TUpdateFlow::Hooks hooks;
  hooks.owner = this;
  hooks.showBox = [this](const std::string& text, const std::string& caption,
                         skin::BoxButtons buttons, skin::BoxKind kind) {
    return ShowMessageBox(text, caption, buttons, kind);
  };
  hooks.endBox = [this] { msgbx1.Answer(fw::mrOk); };
  hooks.offerNotice = [this](const update::UpdateFeed& feed) { UpdateNotice->Offer(feed); };
  hooks.closeProgram = [this] {
    exitRequested_ = true;  // an installer waits for the program to end
    Close();
  };
  Updates = std::make_unique<TUpdateFlow>(Config, std::move(hooks));
  // Over the pages at the bottom left, where the address offer (bottom right) leaves room.
  UpdateNotice = &ZelkForm1->Add<TUpdateNotice>();
  const int left = 11 + 14, bottom = 456 - 14;
  UpdateNotice->SetBounds(
      {left, bottom - TUpdateNotice::kHeight, left + TUpdateNotice::kWidth, bottom});
  UpdateNotice->anchors = {.left = true, .top = false, .right = false, .bottom = true};
  UpdateNotice->OnOpen = [this](const update::UpdateFeed& feed) { Updates->OfferInstall(feed); };
  UpdateNotice->OnHidden = [this] { Pnlwork->Repaint(); };
}

void TFrmQLMMain::BuildToolBar() {
  // Each item's identifier is its image index; the selected image follows it.
  for (const PageTab& tab : kPageTabs)
    ZelkToolBar1->AddItem(tab.id, tab.id, ReadLanguageText("Translation", tab.key, tab.text));
  // Select takes a position, not an identifier: Downloading is position 2 but identifier 4. The
  // entries of kPageTabs must therefore stay in the order of Page's numbers.
  ZelkToolBar1->Select(TabOf(Page::Home));
}

void TFrmQLMMain::ApplyStartGeometry() {
  // Set before maximising, so that the size to restore later is the saved one and not the design
  // size.
  SetBounds(At(Config.FormLeft, Config.FormTop, Config.FormWidth, Config.FormHeight));
  if (Config.FormIsMax) ZelkForm1->SetFormState(skin::ZelkFormState::Maximized);
}

void TFrmQLMMain::FormShow() {
  // Runs at each show; everything after the FirstShowDone test is set up once.
  TranslateAll();
  if (FirstShowDone) return;
  FirstShowDone = true;
  if (platform::TopWindow* w = Window()) {
    w->WatchClipboard(true);
    w->AcceptDrops(true);
  }
  // The saved list is loaded one second after the first show, from the message loop, so the window
  // can appear first.
  tmrjob.Start(1000, false, [this] { LoadSavedDownloads(); });
  updateTimer_.Start(5000, false, [this] {
    updateTimer_.Stop();
    Updates->CheckAtStart(std::time(nullptr));
  });
  // Addresses on the command line are added (once the saved list is back); a start with
  // other arguments only says that a URL may wait on the clipboard.
  if (!hadArguments_ || !waitingAddresses_.empty()) return;
  // The dialog is modal, so it is posted to open after FormShow has returned instead of blocking
  // inside it. A clipboard without text, or with text that is no watch address, opens nothing.
  if (const auto text = platform::GetClipboardText(); text && !text->empty() && IsWatchUrl(*text))
    platform::PostTask([this] { AddUrlAction(); });
}

void TFrmQLMMain::LoadSavedDownloads() {
  // Stopped before the work starts, so the list cannot be restored a second time.
  tmrjob.Stop();
  // The first callback lists a saved download again, with JobInfoFromSaved deciding through start
  // whether it runs at once. The second takes entries that had already finished and records their
  // files.
  Manager->RestoreSavedList(
      [this](const SavedDownload& d) {
        bool start = false;
        const TJobInfo info = JobInfoFromSaved(d, Config.SavePath, start);
        AddDownload(info, start);
      },
      [this](const SavedDownload& d) { RecordDownloadedFile(d.fileName); });
  // Must be set before the next call, since addresses are put aside until the saved list is back.
  // The exchange empties the waiting list, so nothing in it is added twice.
  savedDownloadsLoaded_ = true;
  AddAddresses(std::exchange(waitingAddresses_, {}));
}

// ---- pages

TFrmHome& TFrmQLMMain::Home() {
  if (!FrmHome) {
    FrmHome = std::make_unique<TFrmHome>(*this);
    FrmHome->EmbedInto(*Pnlwork);
  }
  return *FrmHome;
}

template <typename P>
P& TFrmQLMMain::PageOnDemand(std::unique_ptr<P>& page) {
  if (!page) {
    page = std::make_unique<P>(*this);
    page->SetVisible(false);
    if constexpr (requires { page->FillRows(); }) page->FillRows();
    page->EmbedInto(*Pnlwork);
    page->TranslateForm();
  }
  return *page;
}

TFrmSearch& TFrmQLMMain::SearchPage() {
  return PageOnDemand(FrmSearch);
}

TFrmFile& TFrmQLMMain::Files() {
  return PageOnDemand(FrmFile);
}

TFrmDownload& TFrmQLMMain::Downloads() {
  return PageOnDemand(FrmDownload);
}

void TFrmQLMMain::ShowPage(Page page) {
  if (page != Page::Home && FrmHome) FrmHome->SetVisible(false);
  if (page != Page::Search && FrmSearch) FrmSearch->SetVisible(false);
  if (page != Page::Downloading && FrmDownload) FrmDownload->SetVisible(false);
  if (page != Page::Downloaded && FrmFile) FrmFile->SetVisible(false);
  if (page == Page::Home) Home().SetVisible(true);
  if (page == Page::Search) {
    SearchPage().SetVisible(true);
    FrmSearch->listserach->RefreshView();
  }
  if (page == Page::Downloading) {
    Downloads().SetVisible(true);
    FrmDownload->RefreshList();
  }
  if (page == Page::Downloaded) {
    Files().SetVisible(true);
    FrmFile->listfile->RefreshView();
  }
  Pnlwork->Repaint();
  // The keyboard goes with the page when it was on the one that went.
  if (IsShowing() && (!ActiveControl() || !ActiveControl()->Showing()) && !FocusFirstIn(*Pnlwork))
    ZelkToolBar1->SetFocus();
}

void TFrmQLMMain::KeyDown(int& key, fw::KeyModifiers mods) {
  fw::Form::KeyDown(key, mods);
  namespace k = platform::keys;
  // Esc closes a notice over the pages.
  if (key == k::kEscape && !mods.ctrl && !mods.alt) {
    for (TNoticeCard* notice : std::initializer_list<TNoticeCard*>{CaughtNotice, UpdateNotice})
      if (notice && notice->Visible()) {
        key = 0;
        notice->Dismiss();
        return;
      }
  }
  // F10 opens the window's menu, as the menu button does.
  if (key == k::kF10 && !mods.shift && !mods.ctrl) {
    key = 0;
    if (skin::TDFButton* menu = ZelkForm1->BtnMenu(); menu && menu->Showing()) menu->Click();
    return;
  }
  const int tabs = static_cast<int>(ZelkToolBar1->Items().size());
  if (!mods.ctrl || mods.alt || tabs == 0) return;
  int to = -1;
  // Ctrl+Tab and Ctrl+Shift+Tab go round the pages; Ctrl+1 to Ctrl+4 pick one.
  if (key == k::kTab)
    to = ((ZelkToolBar1->Selected() + (mods.shift ? -1 : 1)) % tabs + tabs) % tabs;
  if (key >= '1' && key < '1' + tabs) to = key - '1';
  if (to < 0) return;
  key = 0;
  ZelkToolBar1->Select(to);
  // The keyboard goes into the page (to its tabs when it has nothing to focus).
  if (!FocusFirstIn(*Pnlwork)) ZelkToolBar1->SetFocus();
}

skin::TZelkListView* TFrmQLMMain::VisibleList() const {
  if (FrmDownload && FrmDownload->Visible()) return FrmDownload->listdownload;
  if (FrmFile && FrmFile->Visible()) return FrmFile->listfile;
  if (FrmSearch && FrmSearch->Visible()) return FrmSearch->listserach;
  return nullptr;
}

void TFrmQLMMain::SelectVisiblePageTab() {
  Page page = Page::None;
  if (FrmHome && FrmHome->Visible())
    page = Page::Home;
  else if (FrmDownload && FrmDownload->Visible())
    page = Page::Downloading;
  else if (FrmFile && FrmFile->Visible())
    page = Page::Downloaded;
  else if (FrmSearch && FrmSearch->Visible())
    page = Page::Search;
  // With no page in view the selected tab is left as it is.
  if (page == Page::None) return;
  ZelkToolBar1->Select(TabOf(page));
  ShowPage(page);  // a selection from code shows the page again even when the tab was selected
}

// ---- downloads

void TFrmQLMMain::AddDownload(const TJobInfo& info, bool startNow) {
  TFrmDownload& page = Downloads();
  Manager->OnJobStatus = [this, &page](TDownJob& job) {
    page.JobStatus(job);
    JobStatusChanged(job);
  };
  Manager->OnJobProgress = [this, &page](TDownJob& job) {
    page.JobProgress(job);
    JobsChanged();
  };
  Manager->OnJobChanged = [&page](TDownJob& job) { page.JobChanged(job); };
  Manager->OnJobCompleted = [this, &page](TDownJob& job) {
    DownloadEnded(job, false);  // before the page lets the job go
    page.JobCompleted(job);
  };
  Manager->Quality = Config.Quality;
  Manager->AskQuality = Config.AskQuality;
  Manager->OnJobNeedsChoice = [this](TDownJob& job) { AskForChoice(job); };
  Manager->ConnectionsPerDownload = Config.ConnectionsPerDownload;
  Manager->ProxyInfo = Config.ProxyInfo;
  Manager->DefaultFolder = Config.SavePath;
  if (Manager->AddJob(info, startNow)) {
    // An address on offer that is now listed is not offered again.
    if (CaughtNotice)
      CaughtNotice->Drop([this](const std::string& url) { return HeldOrDownloaded(url); });
    CancelCountdown();  // more to download: the machine stays on
    page.AddJobItem(*Manager->GetJob(Manager->JobCount() - 1));
    ZelkToolBar1->Attention(TabOf(Page::Downloading));
    RepaintBadges();
  } else {
    ShowAlreadyListedBox();
  }
}

void TFrmQLMMain::AddDownloadedFile(const TDownJob& job) {
  if (!job.Info().VideoId.empty()) downloadedVideos_.insert(job.Info().VideoId);
  RecordDownloadedFile(job.Info().FileName);
}

// A path that is already listed changes nothing. A file whose size cannot be read still gets its
// row, with -1 as its size.
void TFrmQLMMain::RecordDownloadedFile(const std::string& path) {
  // A finish recorded before a crash comes back from the saved list once more.
  if (std::find(DownloadedFiles.begin(), DownloadedFiles.end(), path) != DownloadedFiles.end())
    return;
  // A page made just now filled its rows from the list, which does not hold this file yet.
  Files().AddFileRow(path, FileSize(path).value_or(-1));
  DownloadedFiles.push_back(path);
  // Written at once: the download leaves the saved list right after this.
  fileListTimer_.Stop();
  // Stores the whole list, which also covers the delayed write that was just stopped.
  SaveDownloadedFiles(Config.FileListFile, DownloadedFiles);
  ZelkToolBar1->Attention(TabOf(Page::Downloaded));
  RepaintBadges();
}

void TFrmQLMMain::DownloadedFilesChanged() {
  // A timer that is already running is left alone, so a burst shares one write: changes at 0, 100
  // and 200 ms are all saved at 250 ms, because the callback reads the list when it fires.
  if (destroying_ || fileListTimer_.Active()) return;
  fileListTimer_.Start(250, false,
                       [this] { SaveDownloadedFiles(Config.FileListFile, DownloadedFiles); });
}

fw::Form* TFrmQLMMain::BoxOwner() {
  // The open dialog the box is about gets the keyboard back when the box closes.
  for (fw::Form* dialog :
       std::initializer_list<fw::Form*>{FrmChoose.get(), FrmSettings.get(), FrmAddUrl.get()})
    if (dialog && dialog->IsShowing()) return dialog;
  return this;
}

int TFrmQLMMain::ShowMessageBox(const std::string& text, const std::string& caption,
                                skin::BoxButtons buttons, skin::BoxKind kind) {
  if (msgbx1.Showing()) {
    // One box at a time: a message that arrives meanwhile waits for its turn. A question
    // cannot wait (its caller needs the answer now) and counts as No.
    if (buttons == skin::BoxButtons::YesNo) return fw::mrNo;
    pendingMessages_.push_back(
        {.caption = caption, .text = text, .buttons = buttons, .kind = kind, .owner = BoxOwner()});
    return fw::mrOk;
  }
  const int answer = msgbx1.ShowBox(
      {.caption = caption, .text = text, .buttons = buttons, .kind = kind, .owner = BoxOwner()});
  while (!pendingMessages_.empty() && !destroying_) {
    const skin::BoxRequest next = std::move(pendingMessages_.front());
    pendingMessages_.pop_front();
    msgbx1.ShowBox(next);
  }
  return answer;
}

void TFrmQLMMain::ShowAlreadyListedBox() {
  ShowMessageBox(
      ReadLanguageText("Message", "VideoHasDownlonging", "The select video has downloding."),
      ReadLanguageText("Translation", "Information", "Information"), skin::BoxButtons::Ok,
      skin::BoxKind::Information);
}

void TFrmQLMMain::ShowListSetAsideBox(const std::string& keptAs) {
  ShowMessageBox(FillTemplate(ReadLanguageText("Message", "ListSetAside",
                                               "The list of unfinished downloads could not be "
                                               "read. It was kept as \"%1\", and a new list "
                                               "was started."),
                              {keptAs}),
                 ReadLanguageText("Translation", "Information", "Information"),
                 skin::BoxButtons::Ok, skin::BoxKind::Information);
}

void TFrmQLMMain::ShowBadUrlBox(bool tooLong) {
  ShowMessageBox(
      tooLong
          ? ReadLanguageText("Message", "ErrorUrlTooLong",
                             "This address is longer than 2048 characters. Copy the address "
                             "of the video's page again from the browser's address bar.")
          : ReadLanguageText("Message", "ErrorUrl", "Please input correct play URL of YouTube."),
      ReadLanguageText("Translation", "Error", "Error"), skin::BoxButtons::Ok,
      skin::BoxKind::Error);
}

void TFrmQLMMain::AddUrlAction() {
  // The dialog object is kept between uses, which is why its text is cleared before each new
  // opening.
  if (!FrmAddUrl) FrmAddUrl = std::make_unique<TFrmAddUrl>(*this);
  if (FrmAddUrl->IsShowing()) {
    // Already open: take the new URL into it.
    FrmAddUrl->TakeClipboardUrl();
    return;
  }
  FrmAddUrl->edtUrl->SetText("");
  FrmAddUrl->ShowModal();
  // Brings the tab bar back in line with the page that is in view after the dialog.
  SelectVisiblePageTab();
}

void TFrmQLMMain::PasteWatchUrl() {
  const auto text = platform::GetClipboardText();
  // Checked before the window is raised, so a request without a watch address on the clipboard
  // does not disturb the user.
  if (!text || text->empty() || !IsWatchUrl(*text)) return;
  ShowFromTray();  // restored and raised, also from the notification area
  AddUrlAction();
}

void TFrmQLMMain::OpenSettings(bool aboutPage) {
  if (FrmSettings) return;  // open already
  FrmSettings = std::make_unique<TFrmSettings>(*this);
  if (aboutPage) FrmSettings->btnabout->Select();
  FrmSettings->Config = Config;
  FrmSettings->LanguageList = &LanguageList;
  FrmSettings->LoadConfig();
  const std::string language = Config.Language;
  FrmSettings->ShowModal();
  // Cancel leaves the copy as it was loaded, so taking it back changes nothing.
  Config = FrmSettings->Config;
  FrmSettings.reset();
  if (notices_) notices_->Enabled = Config.NotifyWhenDone;
  if (TrayIcon) TrayIcon->SetKept(Config.KeepInTray);
  ApplySpeedLimit();
  if (Config.Language != language) SwitchLanguage(Config.Language);
}

// ---- closing

std::string TFrmQLMMain::ExitQuestion(const std::string& translated, int running) {
  static const std::string kBuiltIn =
      "%d jobs are running, are you make sure to exit the program now?";
  // At most one placeholder, and one that takes a whole number: anything else (a "%s" would
  // read a string that is not there) gives the built-in text.
  int placeholders = 0;
  bool wholeNumber = true;
  for (std::size_t i = 0; i < translated.size(); ++i) {
    if (translated[i] != '%') continue;
    // "%%" prints a percent sign and takes no argument, so both characters are skipped and not
    // counted.
    if (i + 1 < translated.size() && translated[i + 1] == '%') {
      ++i;
      continue;
    }
    ++placeholders;
    // Steps over flags and width to the conversion letter: in "%05d" it passes 0 and 5 and stops
    // at d. A precision or length, as in "%.2d" or "%ld", stops it at a character outside "diu"
    // and so selects the built-in text.
    std::size_t j = i + 1;
    while (j < translated.size() &&
           std::string_view("-+ 0#123456789").find(translated[j]) != std::string_view::npos)
      ++j;
    // A lone "%" at the end of the text runs past the last character and is refused as well.
    if (j >= translated.size() ||
        std::string_view("diu").find(translated[j]) == std::string_view::npos)
      wholeNumber = false;
    // Continues after the conversion letter, as the loop adds one more.
    i = j;
  }
  // A text with no placeholder at all is accepted: snprintf ignores the extra number.
  const std::string& pattern = placeholders > 1 || !wholeNumber ? kBuiltIn : translated;
  // The 32 extra bytes leave room for the number and the closing null. A very large field width
  // gives a longer result, which snprintf cuts to the buffer.
  std::vector<char> text(pattern.size() + 32);
  std::snprintf(text.data(), text.size(), pattern.c_str(), running);
  return text.data();
}

bool TFrmQLMMain::CloseQuery() {
  // Without a manager nothing can be running, so the window may close unasked.
  const int running = Manager ? Manager->ActiveCount() : 0;
  if (running == 0) return true;
  const std::string plural = ReadLanguageText(
      "Message", "ExitProgram", "%d jobs are running, are you make sure to exit the program now?");
  // A language may say the singular its own way; without it the one text serves both.
  const std::string text = ExitQuestion(
      running == 1 ? ReadLanguageText("Message", "ExitProgramOne", plural) : plural, running);
  // If another box is already open, ShowMessageBox answers No at once and the window stays open.
  return ShowMessageBox(text, ReadLanguageText("Translation", "Confirm", "Confirmation"),
                        skin::BoxButtons::YesNo, skin::BoxKind::Question) == fw::mrYes;
}

}  // namespace qlm::ui
