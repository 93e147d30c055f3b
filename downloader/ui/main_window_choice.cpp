// The main window: a download's choice of stream, name and folder, asked one at a time.
#include "base/files.h"
#include "platform/ui_loop.h"
#include "ui/choose_quality_dialog.h"
#include "ui/download_page.h"
#include "ui/main_window.h"
#include "ui/quality_choice.h"

namespace qlm::ui {

void TFrmQLMMain::AskForChoice(TDownJob& job) {
  choiceQueue_.push_back(job.Serial());
  // The job asks from inside its own event: the dialog's loop runs from the top instead.
  platform::PostTask([this, alive = Watched()] {
    if (alive.Alive()) ShowNextChoice();
  });
}

void TFrmQLMMain::ChooseQualityFor(TDownJob& job) {
  if (!IsStartable(job.Status())) return;
  job.AskQualityNext();
  Manager->StartOrQueue(job);
}

void TFrmQLMMain::ShowNextChoice() {
  if (choosing_ || destroying_ || !Manager) return;
  while (!choiceQueue_.empty() && !destroying_) {
    const std::uint64_t serial = choiceQueue_.front();
    choiceQueue_.pop_front();
    TDownJob* job = Manager->FindJob(serial);
    if (!job || !job->AwaitingChoice()) continue;
    QualityChoiceRequest request;
    request.title = job->Info().Title;
    const StreamList offered = job->Streams();
    request.streams = offered;
    request.preferred = DefaultChoice(request.streams, Config.Quality);
    request.folder =
        WithTrailingSeparator(job->Info().Folder.empty() ? Config.SavePath : job->Info().Folder);
    request.stem = SafeTitleFor(job->Info().Title);
    request.ownDataFile = job->Info().TempFile;
    request.proxy = Config.ProxyInfo;
    choosing_ = true;
    FrmChoose = std::make_unique<TFrmChooseQuality>(*this, std::move(request));
    FrmChoose->ShowModal();
    const std::optional<QualityChoiceAnswer> answer = FrmChoose->Answer();
    FrmChoose.reset();
    choosing_ = false;
    job = Manager->FindJob(serial);  // the dialog ran a loop of its own: the job may be gone
    if (!job || !job->AwaitingChoice()) continue;
    if (!answer) {
      // Cancel leaves things as they were: a download asked for just now is not there.
      if (job->DeclineChoice() && FrmDownload) FrmDownload->DropJob(*job);
      continue;
    }
    if (answer->keepPreference) {
      Config.Quality = QualityFor(offered, answer->stream);
      Config.AskQuality = false;
      Manager->Quality = Config.Quality;
      Manager->AskQuality = false;
    }
    job->Choose(answer->stream, answer->fileName);
  }
}

}  // namespace qlm::ui
