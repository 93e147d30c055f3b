// The main window's side of searching: starting and stopping, paging, and the searcher's
// events.
#include "engine/text_helpers.h"
#include "shell/language.h"
#include "ui/home_page.h"
#include "ui/main_window.h"

namespace qlm::ui {

void TFrmQLMMain::StartOrStopSearch(const std::string& keyword, int startIndex, int maxResults,
                                    bool clearBeforeSearch) {
  if (Searcher->State == ssSearching) {
    Searcher->Stop();
    return;
  }
  if (keyword.empty()) {
    ShowMessageBox(ReadLanguageText("Message", "NoKeyWord", "Please input a keyword to search."),
                   ReadLanguageText("Translation", "Information", "Information"), kButtonsOk,
                   kKindInformation);
    return;
  }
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

void TFrmQLMMain::SearchMore() {
  // The search results page brings the "more" row; without it there is nothing to page.
}

void TFrmQLMMain::SearchStarted() {
  Searching = true;
  Searchani->SetActive(true);
  UpdateSearchButtons();
}

void TFrmQLMMain::SearchItemFound(int /*index*/) {}

void TFrmQLMMain::SearchEnded() {
  Searchani->SetActive(false);
  Searching = false;
  UpdateSearchButtons();
}

void TFrmQLMMain::SearchFailed(const std::string& text, int code) {
  Searchani->SetActive(false);
  const std::string message =
      code == 0 || !text.empty() ? ErrorMessageText(text) : InternetErrorText(code);
  ShowMessageBox(
      ReadLanguageText("Message", "ErrorFound", "An error is encountered:") + " " + message,
      ReadLanguageText("Translation", "Error", "Error"), kButtonsOk, kKindError);
}

void TFrmQLMMain::UpdateSearchButtons() {
  if (!Searcher || destroying_) return;
  btnSearch->Caption = Searcher->State == ssSearching
                           ? ReadLanguageText("Message", "StopSearch", "Stop")
                           : ReadLanguageText("Message", "StartSearch", "Search");
  btnSearch->Invalidate();
  if (FrmHome) FrmHome->SetSearchCaption(btnSearch->Caption);
  if (!SearchQuery.Keyword.empty()) {
    if (EdtSearch->Text() != SearchQuery.Keyword) EdtSearch->SetText(SearchQuery.Keyword);
    if (FrmHome) FrmHome->SetKeyword(SearchQuery.Keyword);
  }
}

}  // namespace qlm::ui
