// The main window's side of searching: starting and stopping, paging, and the searcher's
// events.
#include "engine/text_helpers.h"
#include "shell/language.h"
#include "ui/home_page.h"
#include "ui/main_window.h"
#include "ui/search_page.h"

namespace qlm::ui {

// One entry point for a button with two meanings: while a search runs the call stops it and
// ignores its arguments, so a new keyword needs a second call.
void TFrmQLMMain::StartOrStopSearch(const std::string& keyword, int startIndex, int maxResults,
                                    bool clearBeforeSearch) {
  if (Searcher->State == ssSearching) {
    Searcher->Stop();
    return;
  }
  if (keyword.empty()) {
    ShowMessageBox(ReadLanguageText("Message", "NoKeyWord", "Please input a keyword to search."),
                   ReadLanguageText("Translation", "Information", "Information"),
                   skin::BoxButtons::Ok, skin::BoxKind::Information);
    return;
  }
  // Marks this as a fresh search, which makes SearchStarted clear the old cards. SearchQuery is
  // kept in the window so that SearchMore can ask for the next page with the same keyword.
  MoreMode = false;
  SearchQuery.Keyword = keyword;
  SearchQuery.OrderBy.clear();
  SearchQuery.StartIndex = startIndex;
  SearchQuery.MaxResults = maxResults;
  Searcher->SearchData = SearchQuery;
  Searcher->ProxyInfo = Config.ProxyInfo;
  Searcher->ClearBeforeSearch = clearBeforeSearch;
  Searcher->Search();
}

// With 20 results and the more card there are 21 rows, so the next page starts at 21, the first
// result not yet shown. rowsBeforeMore_ keeps that 21 for SearchEnded to compare with. MoreMode
// stays true, so the cards are kept.
void TFrmQLMMain::SearchMore() {
  if (Searching || !FrmSearch) return;
  // The next page starts after the rows shown (the 1-based index counts the more card).
  SearchQuery.StartIndex = FrmSearch->listserach->ItemCount();
  SearchQuery.MaxResults = 20;
  rowsBeforeMore_ = FrmSearch->listserach->ItemCount();
  Searcher->SearchData = SearchQuery;
  Searcher->ClearBeforeSearch = false;
  Searcher->Search();
}

void TFrmQLMMain::SearchStarted() {
  Searching = true;
  searchFailed_ = false;
  ShowPage(Page::Search);
  if (!MoreMode) {
    FrmSearch->ClearResults();
    SelectVisiblePageTab();
    RepaintBadges();
  }
  Searchani->SetVisible(true);  // only while a search runs
  Searchani->SetActive(true);
  UpdateSearchButtons();
}

void TFrmQLMMain::SearchItemFound(int index) {
  if (!FrmSearch) return;
  if (const TSearchItem* item = Searcher->GetItem(index)) FrmSearch->AddResult(*item);
  RepaintBadges();
}

void TFrmQLMMain::SearchEnded() {
  Searchani->SetActive(false);
  Searchani->SetVisible(false);
  Searching = false;
  RepaintBadges();
  if (FrmSearch) {
    if (FrmSearch->listserach->ItemCount() > 0)
      ZelkToolBar1->Attention(TabOf(Page::Search));
    else if (FrmSearch->Showing())
      FrmSearch->listserach->RefreshView();
  }
  UpdateSearchButtons();
  if (!FrmSearch) return;
  // Paging counts only a search that ran to its end: a stopped or failed one says nothing
  // about whether more results exist.
  const bool complete = !searchFailed_ && !Searcher->Cancelled;
  const int n = FrmSearch->listserach->ItemCount();
  if (!complete) {
    FrmSearch->RepaintMoreCard();
    return;
  }
  if (MoreMode && n == rowsBeforeMore_) {
    FrmSearch->DisableMoreCard();  // a more page that brought nothing
    return;
  }
  if (n < 20) return;
  if (!MoreMode) {
    MoreMode = true;
    FrmSearch->AddMoreRow();
  } else if ((n - 1) % 20 != 0) {
    FrmSearch->DisableMoreCard();
  } else {
    FrmSearch->RepaintMoreCard();
  }
  RepaintBadges();
}

void TFrmQLMMain::SearchFailed(const std::string& text, int code) {
  searchFailed_ = true;
  Searchani->SetActive(false);
  Searchani->SetVisible(false);
  RepaintBadges();
  const std::string message =
      code == 0 || !text.empty() ? ErrorMessageText(text) : InternetErrorText(code);
  ShowMessageBox(
      ReadLanguageText("Message", "ErrorFound", "An error is encountered:") + " " + message,
      ReadLanguageText("Translation", "Error", "Error"), skin::BoxButtons::Ok,
      skin::BoxKind::Error);
}

void TFrmQLMMain::UpdateSearchButtons() {
  if (!Searcher || destroying_) return;
  btnSearch->SetCaption(Searcher->State == ssSearching
                            ? ReadLanguageText("Message", "StopSearch", "Stop")
                            : ReadLanguageText("Message", "StartSearch", "Search"));
  if (FrmHome) FrmHome->SetSearchCaption(btnSearch->Caption());
  if (!SearchQuery.Keyword.empty()) {
    if (EdtSearch->Text() != SearchQuery.Keyword) EdtSearch->SetText(SearchQuery.Keyword);
    if (FrmHome) FrmHome->SetKeyword(SearchQuery.Keyword);
  }
}

}  // namespace qlm::ui
