// TFrmQLMMain: the program's only top-level window and the hub of its user interface. It owns
// the settings, the searcher and the download manager; hosts the pages (Home, Search results,
// Downloading, Downloaded files) in its work panel behind a tool bar of four tabs; handles the
// searcher's events; opens the Add-URL and settings dialogs; switches languages; asks before it
// closes while downloads run; and saves everything when it goes.
#pragma once

#include <array>
#include <deque>
#include <optional>
#include <unordered_set>
#include <memory>
#include <string>
#include <vector>

#include "engine/download_manager.h"
#include "engine/overall_progress.h"
#include "engine/title_lookup.h"
#include "engine/video_searcher.h"
#include "framework/form.h"
#include "gfx/image_strip.h"
#include "platform/timer.h"
#include "shell/config_store.h"
#include "shell/download_config.h"
#include "shell/public_funs.h"
#include "skin/zelk_animator.h"
#include "skin/zelk_button.h"
#include "skin/zelk_edit.h"
#include "skin/zelk_form.h"
#include "skin/zelk_list_view.h"
#include "skin/zelk_message_box.h"
#include "skin/zelk_panel.h"
#include "skin/zelk_popup_menu.h"
#include "skin/zelk_tool_bar.h"
#include "ui/clipboard_catch.h"
#include "ui/countdown_box.h"
#include "ui/finish_notices.h"
#include "ui/tray_icon.h"
#include "ui/when_done.h"
#include "ui/update_flow.h"
#include "ui/update_notice.h"

namespace qlm::ui {

class TFrmHome;
class TFrmDownload;
class TFrmSearch;
class TFrmFile;
class TFrmSettings;
class TFrmAddUrl;
class TFrmChooseQuality;
class TCaughtUrlNotice;

// The pictures of the main window's picture bank, in the order they are added.
enum class BankPicture : int { Badge = 0, EmptySearch = 1, EmptyDownloads = 2, EmptyFiles = 3 };

// What the window takes from the program's start; tests give their own folders.
struct MainWindowStart {
  SettingsEnvironment settings;
  std::string programFile;    // its version block is read once
  bool hadArguments = false;  // started with a command-line argument (the clipboard decides)
  // The command line's texts: the watch addresses in them are added at start.
  std::vector<std::string> arguments;
};

// The pages of the work area; each one's tab has the page's number as its index.
enum class Page : int { Home = 0, Search = 1, Downloading = 2, Downloaded = 3, None = 4 };
constexpr int TabOf(Page page) {
  return static_cast<int>(page);
}
// The tab bar, in its order: each page's tab, its item identifier (also its icon's index; the
// selected icon follows it) and its text's key and built-in text.
struct PageTab {
  Page page;
  int id;
  const char* key;
  const char* text;
};
inline constexpr std::array<PageTab, 4> kPageTabs = {{
    {Page::Home, 0, "btnHome", "Home"},
    {Page::Search, 2, "btnSearch", "Search"},
    {Page::Downloading, 4, "btnDownloading", "Downloading"},
    {Page::Downloaded, 6, "btnDownloaded", "Downloaded"},
}};
// The identifier that shows no page (no tab carries it).
inline constexpr int kNoPageTabId = 8;
// The page a tab identifier shows; nullopt for identifiers that belong to nothing.
constexpr std::optional<Page> PageOfTabId(int id) {
  for (const PageTab& tab : kPageTabs)
    if (tab.id == id) return tab.page;
  if (id == kNoPageTabId) return Page::None;
  return std::nullopt;
}

class TFrmQLMMain : public fw::Form {
 public:
  explicit TFrmQLMMain(const MainWindowStart& start);
  ~TFrmQLMMain() override;  // saves the settings; the manager writes the download list

  // ---- the window's state
  TDownloadConfig Config;
  ConfigStore IniStore;
  std::unique_ptr<TVideoSearcher> Searcher;
  TSearchData SearchQuery;
  std::unique_ptr<TDownloadManager> Manager;
  std::vector<std::string> LanguageList;
  std::vector<std::string> DownloadedFiles;
  TFixedFileInfo VersionInfo;
  bool FirstShowDone = false;
  bool Searching = false;
  bool MoreMode = false;

  // ---- controls
  skin::TZelkForm* ZelkForm1 = nullptr;
  skin::TZelkButton* btnaddrul = nullptr;
  skin::TZelkImage* ZelkImage1 = nullptr;
  skin::TZelkButton* BtnFolder = nullptr;
  skin::TZelkAnimator* Searchani = nullptr;
  skin::TZelkEdit* EdtSearch = nullptr;
  skin::TZelkButton* btnSearch = nullptr;
  skin::TZelkPanel* Pnlwork = nullptr;
  skin::TZelkPanel* PnlTabs = nullptr;  // the band the tab bar sits on
  skin::TZelkToolBar* ZelkToolBar1 = nullptr;
  TCaughtUrlNotice* CaughtNotice = nullptr;  // copied addresses offered for download
  TUpdateNotice* UpdateNotice = nullptr;     // a newer version found at start
  gfx::ImageList ZelkImageList1;
  skin::TZelkPictureBank imgbank;  // by BankPicture
  skin::TZelkPopupMenu pmsys;
  skin::TZelkPopupMenu pmedit;
  skin::TZelkMessageBox msgbx1;
  platform::Timer tmrjob;

  // ---- pages and dialogs, made on first use
  std::unique_ptr<TFrmHome> FrmHome;
  std::unique_ptr<TFrmSearch> FrmSearch;
  std::unique_ptr<TFrmFile> FrmFile;
  std::unique_ptr<TFrmDownload> FrmDownload;
  std::unique_ptr<TFrmAddUrl> FrmAddUrl;
  std::unique_ptr<TFrmSettings> FrmSettings;     // only while it is open
  std::unique_ptr<TFrmChooseQuality> FrmChoose;  // the one open choice of a download
  std::unique_ptr<TUpdateFlow> Updates;
  // ---- beside the window: the notification area, the countdown before sleep or shut down
  std::unique_ptr<TTrayIcon> TrayIcon;
  std::unique_ptr<TFrmCountdown> FrmCountdown;  // while it counts
  WhenDone WhenDoneChoice = WhenDone::Nothing;  // for this run only

  // ---- what the pages and dialogs call
  const gfx::Bitmap32* BankPictureOf(BankPicture picture) const {
    return imgbank.Get(static_cast<int>(picture));
  }
  void AddDownload(const TJobInfo& info, bool startNow);
  // A download waits for the user's choice of stream, name and folder: one dialog at a time,
  // in the order the downloads asked, each opened from the loop (never inside an event).
  void AskForChoice(TDownJob& job);
  // "Choose quality..." on a waiting or failed download: it resolves again and asks.
  void ChooseQualityFor(TDownJob& job);
  // The finished file joins the Downloaded page and "FileListConfig.ini" at once.
  void AddDownloadedFile(const TDownJob& job);
  void RecordDownloadedFile(const std::string& path);
  void StartOrStopSearch(const std::string& keyword, int startIndex, int maxResults,
                         bool clearBeforeSearch);
  void SearchMore();
  void SelectVisiblePageTab();
  skin::TZelkListView* VisibleList() const;  // the shown page's list; none on the home page
  // Answers fw::mrOk, mrYes or mrNo. An OK message asked for while a box is open is shown
  // after it (answered mrOk at once).
  int ShowMessageBox(const std::string& text, const std::string& caption, skin::BoxButtons buttons,
                     skin::BoxKind kind);
  void ShowPage(Page page);
  // The pages by Ctrl+Tab and Ctrl+1..4, the menu by F10.
  void KeyDown(int& key, fw::KeyModifiers mods) override;
  void UpdateSearchButtons();
  // Every change of a page's count repaints the tab badges.
  void RepaintBadges();
  // The list of finished files changed: "FileListConfig.ini" is written (at most once a
  // quarter second), so a crash does not forget a finished download.
  void DownloadedFilesChanged();
  // A badge's text: the count, or "99+" from 100 on.
  static std::string BadgeText(int count);
  // The window a message box belongs to: the open dialog, else the main window.
  fw::Form* BoxOwner();
  // "ErrorUrl": the text is no watch URL ("ErrorUrlTooLong": too long to be one).
  void ShowBadUrlBox(bool tooLong = false);
  // "ListSetAside": the saved list could not be read and was kept as `keptAs`.
  void ShowListSetAsideBox(const std::string& keptAs);
  void ShowAlreadyListedBox();  // the video is in the download list already
  void TranslateAll();          // the translation pass over every form that exists
  void SwitchLanguage(const std::string& baseName);

  // ---- actions a user (or another instance) starts
  void AddUrlAction();   // the Add URL button: the dialog, modal
  void PasteWatchUrl();  // a watch URL on the clipboard: restore, raise, the dialog
  bool CloseQuery();     // true when the window may close (asks while downloads run)
  // Addresses from outside (they passed the URL test): each one not in the list yet is added
  // and started; when every one was there already, the "already downloading" box says so.
  // Before the saved list is back they wait for it.
  void AddAddresses(const std::vector<std::string>& urls);
  void ClipboardChanged();  // offers the copied watch addresses (when the setting is on)
  // A drop: every watch address in its texts and Internet shortcuts, else "ErrorUrl" once.
  void TakeDrop(const platform::DroppedData& data);
  // A second start's addresses (WM_COPYDATA); true when the data was such a hand-off.
  bool TakeHandedAddresses(std::uint32_t kind, std::string_view data);
  void OpenSettings(bool aboutPage);
  // The notification area's actions.
  void ShowFromTray();  // shown, restored and raised
  void ExitFromTray();  // asks as the close button does while downloads run, then ends
  void PauseAll();      // stops every running download
  void ContinueAll();   // starts every stopped one again
  // The speed limit of the settings, on every running download at once; the quick switch
  // of the menus turns it on or off (and keeps that).
  void ApplySpeedLimit();
  void ToggleSpeedLimit();
  // "Limit downloads to N KB/s" for the menus' switch.
  std::string SpeedLimitCaption() const;
  // "When downloads finish": a choice other than Nothing counts down once the last running
  // or waiting download has ended.
  void SetWhenDone(WhenDone choice);

  // The text of the Exit question for `running` downloads (the built-in English text when the
  // translated one does not take a whole number).
  static std::string ExitQuestion(const std::string& translated, int running);

 private:
  void CreateControls();
  void BuildMenus();
  void BuildToolBar();
  void FormShow();
  void LoadSavedDownloads();
  TFrmHome& Home();
  TFrmDownload& Downloads();
  TFrmSearch& SearchPage();
  TFrmFile& Files();
  // A page made the first time it is asked for: hidden, filled with its rows (a page that
  // keeps rows of its own), embedded in the work area and translated.
  template <typename P>
  P& PageOnDemand(std::unique_ptr<P>& page);
  void DrawBadge(int index, gfx::Bitmap32& surface, const platform::Rect& item);
  void TranslateSelf();

  // Searcher events.
  void SearchStarted();
  void SearchItemFound(int index);
  void SearchEnded();
  void SearchFailed(const std::string& text, int code);

  void ApplyStartGeometry();
  void SaveEverything();  // the settings and the finished files (the manager keeps its list)
  // ---- the downloads seen from outside the window
  void BuildPresence();
  void TranslatePresence();
  void JobStatusChanged(const TDownJob& job);
  void DownloadEnded(const TDownJob& job, bool failed);
  void JobsChanged();  // the task-bar button and the icon's tip follow, twice a second
  void ShowProgressNow();
  bool HideToTray();       // the close button with the notification area kept: hidden
  void CheckQueueEnded();  // after a download ended: the countdown when it was the last
  void CancelCountdown();
  void WhenDoneElapsed();
  std::unique_ptr<FinishNotices> notices_;
  platform::Timer progressTimer_;
  TaskbarFigure shownFigure_;
  std::unordered_set<std::uint64_t> seenRunning_;  // jobs that ran since they were listed
  bool exitRequested_ = false;  // an end that no hiding may stop (the tray's Exit, updates)
  void CreateCaughtNotice();
  // At the bottom right, or at the top right while the keyboard is on what it would cover.
  void PlaceCaughtNotice();
  // A download of the address's video is listed, or one finished in this run.
  bool HeldOrDownloaded(std::string_view url) const;
  std::unordered_set<std::string> downloadedVideos_;  // the video ids finished in this run
  ClipboardCatch clipboardCatch_;
  std::unique_ptr<TitleLookup> titleLookup_;
  std::vector<std::string> waitingAddresses_;  // arrived before the saved list was back
  bool savedDownloadsLoaded_ = false;
  std::deque<skin::BoxRequest> pendingMessages_;
  platform::Timer fileListTimer_;
  platform::Timer updateTimer_;  // the check at start, a moment after the window shows
  void ShowNextChoice();
  std::deque<std::uint64_t> choiceQueue_;  // jobs by serial
  bool choosing_ = false;
  bool closeConfirmed_ = false;
  bool destroying_ = false;
  bool hadArguments_ = false;
  bool searchFailed_ = false;  // the search that runs reported an error
  int rowsBeforeMore_ = 0;     // the rows when a "more" search started
};

}  // namespace qlm::ui
