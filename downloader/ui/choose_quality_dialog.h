// TFrmChooseQuality: the skinned dialog in which the user chooses, for one download, the
// stream (each offered one with its container, resolution, HD mark and size, probed when the
// dialog opens), the file's name (made safe; a name that is taken is shown with the "(n)" it
// will get) and its folder. Download / Cancel; "Use this quality from now on" asks to keep
// the chosen stream's preference. The caller shows it modally and reads Answer().
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/stream_map.h"
#include "engine/stream_sizes.h"
#include "framework/form.h"
#include "shell/download_config.h"
#include "skin/zelk_button.h"
#include "skin/zelk_check_box.h"
#include "skin/zelk_edit.h"
#include "skin/zelk_form.h"
#include "skin/zelk_label.h"

namespace qlm::ui {

class TFrmQLMMain;

struct QualityChoiceRequest {
  std::string title;
  StreamList streams;
  std::size_t preferred = 0;  // selected when it opens
  std::string folder;         // ends in a separator
  std::string stem;           // the file's name without its extension, from the title
  std::string ownDataFile;    // the download's own data file: it does not take a name
  TProxyInfo proxy;
};

struct QualityChoiceAnswer {
  std::size_t stream = 0;
  std::string fileName;  // the full path asked for (before any "(n)")
  bool keepPreference = false;
};

class TFrmChooseQuality : public fw::Form {
 public:
  TFrmChooseQuality(TFrmQLMMain& main, QualityChoiceRequest request);
  ~TFrmChooseQuality() override;

  skin::TZelkForm* ZelkForm1 = nullptr;
  skin::TZelkLabel* lbltitle = nullptr;
  std::vector<skin::TZelkRadioButton*> streamButtons;
  std::vector<skin::TZelkLabel*> sizeLabels;
  skin::TZelkLabel* lblname = nullptr;
  skin::TZelkEdit* edtname = nullptr;
  skin::TZelkLabel* lblclash = nullptr;  // the name it will get, or why there is none
  skin::TZelkLabel* lblfolder = nullptr;
  skin::TZelkEdit* edtfolder = nullptr;
  skin::TZelkButton* btnbrowse = nullptr;
  skin::TZelkCheckBox* chkkeep = nullptr;
  skin::TZelkButton* BtnDownload = nullptr;
  skin::TZelkButton* btnCancel = nullptr;

  // Set by Download; empty after Cancel or the close button.
  const std::optional<QualityChoiceAnswer>& Answer() const { return answer_; }
  std::size_t Selected() const;
  // The file the download would go to now ("" when the name is not usable).
  std::string ChosenFile() const;
  void DownloadClick();
  void TranslateForm();

 private:
  void StreamSelected();
  void NameChanged();
  // The name the download of stream `index` gets without the dialog: the server's, once its
  // probe has answered; the title's until then.
  std::string DefaultName(std::size_t index) const;

  TFrmQLMMain& main_;
  QualityChoiceRequest request_;
  std::unique_ptr<StreamSizeProbe> sizes_;
  std::string autoName_;  // the name the dialog put in the box (it follows the stream)
  std::vector<std::string> probedNames_;  // each stream's DefaultName once its probe answered
  std::optional<QualityChoiceAnswer> answer_;
};

}  // namespace qlm::ui
