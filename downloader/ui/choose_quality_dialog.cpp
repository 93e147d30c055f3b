/*
 * Builds a dialog whose height follows the number of streams, and keeps the file name in step with
 * the selected one. A size probe runs beside it and fills in sizes and server-given names as they
 * arrive. Changes of stream, name or folder end in NameChanged, which decides whether Download is
 * enabled and warns of a name clash. DownloadClick leaves the outcome in answer_ for the caller.
 * Streams, radio buttons, size labels and probed names share one index.
 */
#include "ui/choose_quality_dialog.h"

#include <algorithm>

#include "engine/file_naming.h"
#include "engine/probe_header.h"
#include "framework/access_key.h"
#include "shell/language.h"
#include "shell/message_template.h"
#include "base/files.h"
#include "shell/public_funs.h"
#include "skin/skin_pictures.h"
#include "ui/form_controls.h"
#include "ui/form_translation.h"
#include "ui/main_window.h"
#include "ui/quality_choice.h"
#include "ui/ui_pictures.h"

namespace qlm::ui {
namespace {

constexpr int kWidth = 520, kRowPitch = 26, kRowsTop = 104;
// More streams than this are not offered by the service; the rest would not fit.
constexpr std::size_t kMostRows = 10;

}  // namespace

// The request is moved into request_, so the body must read the member and not the emptied
// parameter.
TFrmChooseQuality::TFrmChooseQuality(TFrmQLMMain& main, QualityChoiceRequest request)
    : main_(main), request_(std::move(request)) {
  AccessibleRole = platform::AccRole::Dialog;
  Name = "FrmChooseQuality";
  Caption = "Choose quality";
  // Cut before anything is built, so that the rows, the probe and the answer's index use the same
  // list.
  if (request_.streams.size() > kMostRows) request_.streams.resize(kMostRows);
  const int rows = static_cast<int>(request_.streams.size());
  // What lies below the rows is placed from y0: four streams give 104 + 4 * 26 + 8 = 216 and a
  // frame 436 high; ten give 372 and 592.
  const int y0 = kRowsTop + rows * kRowPitch + 8;
  ZelkForm1 = &MakeDialogFrame(*this, &main, kWidth, y0 + 220, "Choose quality");

  lbltitle = &AddLabel(*ZelkForm1, "lbltitle", request_.title, At(32, 52, 456, 20));
  lbltitle->Fonts[skin::TZelkLabel::kNormal].bold = true;
  lbltitle->EndEllipsis = true;
  AddLabel(*ZelkForm1, "lblquality", "Quality:", At(32, 78, 200, 20));
  for (int i = 0; i < rows; ++i) {
    const TDownloadURLInfo& s = request_.streams[static_cast<std::size_t>(i)];
    auto& radio =
        AddRadio(*ZelkForm1, "rbstream" + std::to_string(i), fw::LiteralCaption(StreamLabel(s)),
                 At(48, kRowsTop + i * kRowPitch, 300, 20));
    radio.TabOrder = i;
    radio.OnChange = [this](fw::Control&) { StreamSelected(); };
    streamButtons.push_back(&radio);
    // The radio's own band, the text centred in it as the radio's is: level at every scale.
    auto& size = AddLabel(*ZelkForm1, "lblsize" + std::to_string(i), StreamSizeText(-1, true),
                          At(356, kRowsTop + i * kRowPitch, 132, 20));
    size.Alignment = gfx::HAlign::Right;
    size.Layout = gfx::VAlign::Center;
    sizeLabels.push_back(&size);
  }
  // Lowers an index past the end: 12 becomes 9 for ten streams. For an empty list the subtraction
  // wraps to the largest value, and the check below keeps the index from being used.
  const std::size_t preferred = std::min(request_.preferred, request_.streams.size() - 1);
  if (!streamButtons.empty()) streamButtons[preferred]->SetChecked(true);

  lblname = &AddLabel(*ZelkForm1, "lblname", "File name:", At(32, y0, 200, 20));
  edtname = &AddEdit(*ZelkForm1, "edtname", At(32, y0 + 22, 456, 26));
  lblname->FocusControl = edtname;
  edtname->MaxLength = 200;
  edtname->TabOrder = rows;
  edtname->OnChange = [this](fw::Control&) { NameChanged(); };
  lblclash = &AddLabel(*ZelkForm1, "lblclash", "", At(32, y0 + 52, 456, 18));
  lblclash->Fonts[skin::TZelkLabel::kNormal].color = 0x8A5A00;
  lblclash->EndEllipsis = true;
  lblfolder = &AddLabel(*ZelkForm1, "lblfolder", "Folder:", At(32, y0 + 76, 200, 20));
  const gfx::ImageList icons = Strip("EDIT_ICONS", 16, 16);
  edtfolder = &AddEdit(*ZelkForm1, "edtfolder", At(32, y0 + 98, 400, 26), icons.Get(2));
  lblfolder->FocusControl = edtfolder;
  edtfolder->ReadOnly = true;
  edtfolder->SetText(request_.folder);
  edtfolder->TabOrder = rows + 1;
  btnbrowse = &AddButton(*ZelkForm1, "btnbrowse", "...", At(436, y0 + 98, 52, 26));
  btnbrowse->TabOrder = rows + 2;
  btnbrowse->OnClick = [this](fw::Control&) {
    std::string chosen;
    const std::string title =
        ReadLanguageText("Message", "SelectSaveDir", "Please select a folder to save videos.");
    if (BrowseForFolder(Window() ? Window()->Id() : 0, title, "desktop", chosen) &&
        !chosen.empty()) {
      edtfolder->SetText(WithTrailingSeparator(chosen));
      // Called by hand because the folder box has no change handler, and another folder can make
      // or resolve a name clash.
      NameChanged();
    }
  };
  chkkeep =
      &AddCheck(*ZelkForm1, "chkkeep", "Use this quality from now on", At(32, y0 + 136, 456, 20));
  chkkeep->TabOrder = rows + 3;
  BtnDownload = &AddButton(*ZelkForm1, "BtnDownload", "Download", At(282, y0 + 172, 100, 28));
  BtnDownload->Default = true;
  BtnDownload->TabOrder = rows + 4;
  BtnDownload->OnClick = [this](fw::Control&) { DownloadClick(); };
  btnCancel = &AddButton(*ZelkForm1, "btnCancel", "Cancel", At(388, y0 + 172, 100, 28));
  btnCancel->Cancel = true;
  btnCancel->TabOrder = rows + 5;
  btnCancel->OnClick = [this](fw::Control&) { Close(); };
  UseDialogKeys(*this, *ZelkForm1);
  // The name box and autoName_ are both still empty and therefore equal, so this first call fills
  // in the default name.
  StreamSelected();

  // Sized before the probe is created, because its callback stores names by stream index.
  probedNames_.resize(request_.streams.size());
  sizes_ = std::make_unique<StreamSizeProbe>(
      request_.streams, request_.proxy,
      [this](std::size_t i, std::int64_t size, const std::vector<std::string>& lines) {
        if (i >= sizeLabels.size()) return;
        sizeLabels[i]->SetCaption(StreamSizeText(size, false));
        // Readers hear the size with the stream it belongs to.
        streamButtons[i]->AccessibleName =
            streamButtons[i]->ShownCaption() + ", " + sizeLabels[i]->Caption();
        streamButtons[i]->NotifyReaders(platform::AccEvent::NameChange);
        // The empty folder and LastPathComponent leave a bare file name, which suits the name box;
        // the folder has its own.
        probedNames_[i] = LastPathComponent(
            UnchosenFileName("", request_.title, lines, request_.streams[i].Extension));
        if (i == Selected()) StreamSelected();  // an untouched name becomes the server's
      });
  OnShow = [this](fw::Form&) {
    TranslateForm();
    if (!streamButtons.empty()) FocusControl(streamButtons[Selected()]);
  };
}

// Defaulted here rather than in the class, where StreamSizeProbe is complete, as unique_ptr needs
// in order to delete it.
TFrmChooseQuality::~TFrmChooseQuality() = default;

// Returns 0 when no button is checked and also when there are none, so a caller must rule out an
// empty list before using it as an index.
std::size_t TFrmChooseQuality::Selected() const {
  for (std::size_t i = 0; i < streamButtons.size(); ++i)
    if (streamButtons[i]->Checked()) return i;
  return 0;
}

// The full path from name, folder and the selected stream's extension. An empty result means there
// is nothing to save under; NameChanged and DownloadClick both test for it.
std::string TFrmChooseQuality::ChosenFile() const {
  if (request_.streams.empty()) return {};
  return ChosenFileName(edtname->Text(), edtfolder->Text(), request_.streams[Selected()].Extension);
}

void TFrmChooseQuality::StreamSelected() {
  if (request_.streams.empty()) return;
  // A name the user did not type follows the stream.
  if (edtname->Text() == autoName_) {
    autoName_ = DefaultName(Selected());
    edtname->SetText(autoName_);
  }
  // Needed for a typed name too, because the path's extension comes from the stream and the clash
  // may differ.
  NameChanged();
}

// Prefers the probed name. The bounds check matters during construction, when the first call comes
// before probedNames_ has its size. The fallback joins the parts as they are, so the extension
// must bring its own dot.
std::string TFrmChooseQuality::DefaultName(std::size_t index) const {
  if (index < probedNames_.size() && !probedNames_[index].empty()) return probedNames_[index];
  return request_.stem + request_.streams[index].Extension;
}

void TFrmChooseQuality::NameChanged() {
  const std::string chosen = ChosenFile();
  if (chosen.empty()) {
    lblclash->SetCaption(ReadLanguageText("Message", "ChooseNoName", "Please enter a file name."));
    BtnDownload->SetEnabled(false);
    return;
  }
  BtnDownload->SetEnabled(true);
  // Used for the notice alone: DownloadClick answers with the chosen path, not with this one.
  const std::string saved = ClashFreeName(chosen, request_.ownDataFile);
  lblclash->SetCaption(
      saved == chosen
          ? std::string()
          : FillTemplate(ReadLanguageText("Message", "ChooseNameTaken",
                                          "That name is taken: it will be saved as %1."),
                         {LastPathComponent(saved)}));
}

void TFrmChooseQuality::DownloadClick() {
  const std::string chosen = ChosenFile();
  if (chosen.empty()) return;
  // Stored before closing, so it is there when the modal call returns; Cancel closes without
  // setting it.
  answer_ = QualityChoiceAnswer{Selected(), chosen, chkkeep->Checked()};
  SetModalResult(fw::mrOk);
  Close();
}

void TFrmChooseQuality::TranslateForm() {
  const FormTranslation t(Name, Font);
  CopyFontBasics(Font, ZelkForm1->CaptionFont);
  ZelkForm1->SetCaption(t.Text(Name + ".caption", ZelkForm1->Caption()));
  // Walks the children because some labels, such as "lblquality", have no member pointing to them.
  // The title, the clash notice and the sizes are left out, since their texts are made at run time
  // and a translation would overwrite them.
  for (fw::Control* c : ZelkForm1->Children()) {
    if (auto* l = dynamic_cast<skin::TZelkLabel*>(c);
        l && l != lbltitle && l != lblclash &&
        std::find(sizeLabels.begin(), sizeLabels.end(), l) == sizeLabels.end())
      t.Label(*l);
  }
  t.CheckBox(*chkkeep);
  for (skin::TZelkButton* b : {btnbrowse, BtnDownload, btnCancel}) t.Button(*b);
  for (skin::TZelkEdit* e : {edtname, edtfolder}) CopyFontBasics(Font, e->Font);
}

}  // namespace qlm::ui
