// The choice of quality, name and folder on the real main window against the local service:
// the dialog lists the video's streams with their probed sizes, the preference's stream
// selected; the chosen stream arrives under the chosen name; a taken name gets its "(n)";
// Cancel stops the download; "use from now on" keeps the preference; several downloads ask
// one after the other.
#include <gtest/gtest.h>

#include "base/files.h"
#include "shell/byte_size.h"
#include "main_window_fixture.h"
#include "ui/add_url_dialog.h"
#include "ui/choose_quality_dialog.h"
#include "ui/download_page.h"
#include "ui/quality_choice.h"
#include "ui/watch_url_request.h"

namespace qlm::ui::test {
namespace {

class ChooseQualityTest : public MainWindowTest {
 protected:
  bool DialogUp() { return main->FrmChoose && main->FrmChoose->IsShowing(); }
  // Runs `act` on the next dialog once every stream's size is known.
  void WhenSized(std::function<void(TFrmChooseQuality&)> act) {
    When([this] { return DialogUp(); },
         [this, act] {
           TFrmChooseQuality& d = *main->FrmChoose;
           WaitFor([&] {
             for (const skin::TZelkLabel* l : d.sizeLabels)
               if (l->Caption() == "\xE2\x80\xA6") return false;
             return true;
           });
           act(d);
         });
  }
  TJobInfo Asking(const std::string& id) {
    TJobInfo info = DownloadRequest(Watch(id));
    info.AskQuality = true;
    return info;
  }
  std::string Videos() const { return dir.File("videos") + PathSeparator(); }
};

TEST_F(ChooseQualityTest, TheChosenStreamArrivesUnderTheChosenName) {
  Start();
  bool shown = false;
  WhenSized([&](TFrmChooseQuality& d) {
    shown = true;
    // plain01 offers 22 (MP4 HD), 18 (MP4) and 43 (WebM); the best-quality preference takes 22.
    ASSERT_EQ(d.streamButtons.size(), 3u);
    EXPECT_EQ(d.streamButtons[0]->Caption(),
              "MP4 1280\xC3\x97"
              "720p HD");
    EXPECT_EQ(d.streamButtons[1]->Caption(),
              "MP4 640\xC3\x97"
              "360p");
    EXPECT_EQ(d.streamButtons[2]->Caption(),
              "WebM 640\xC3\x97"
              "360p");
    EXPECT_EQ(d.Selected(), 0u);
    EXPECT_EQ(d.sizeLabels[0]->Caption(), FormatByteSize(300000));
    EXPECT_EQ(d.sizeLabels[2]->Caption(), FormatByteSize(150000));
    // The name a download without the dialog gets (the server's), following the stream until
    // the user types one.
    EXPECT_EQ(d.edtname->Text(), "plain01.mp4");
    d.streamButtons[2]->Click();
    EXPECT_EQ(d.edtname->Text(), "plain01.flv");
    d.edtname->SetText("  my: clip ");
    EXPECT_EQ(d.ChosenFile(), Videos() + "my clip.flv");
    d.streamButtons[1]->Click();  // a typed name stays; the stream's extension is added
    d.streamButtons[2]->Click();
    EXPECT_EQ(d.edtname->Text(), "  my: clip ");
    hl::RunUntilIdle();
    ASSERT_TRUE(CreateFolders(qlm::test::BuildPath("test-results")));
    EXPECT_TRUE(gfx::SavePng(d.Surface(), qlm::test::BuildPath("test-results/choose_quality.png")));
    d.BtnDownload->Click();
  });
  main->AddDownload(Asking("plain01"), true);
  ASSERT_TRUE(WaitFor([&] { return FileExists(Videos() + "my clip.flv"); }));
  EXPECT_TRUE(shown);
  EXPECT_EQ(ReadFileBytes(Videos() + "my clip.flv"), Expected("plain01", 43, 150000));
  EXPECT_EQ(main->Config.Quality, 0);  // not kept: the preference stays
}

TEST_F(ChooseQualityTest, ATakenNameGetsItsNumberAndCancelStopsTheDownload) {
  Start();
  ASSERT_TRUE(CreateFolders(Videos()));
  ASSERT_TRUE(WriteFileAtomic(Videos() + "taken.mp4", "mine"));
  WhenSized([&](TFrmChooseQuality& d) {
    d.edtname->SetText("taken");
    EXPECT_NE(d.lblclash->Caption().find("taken(1).mp4"), std::string::npos)
        << d.lblclash->Caption();
    d.edtname->SetText("  ");
    EXPECT_FALSE(d.BtnDownload->Enabled());  // no name left: nothing to download into
    d.edtname->SetText("taken.mp4");
    d.BtnDownload->Click();
  });
  main->AddDownload(Asking("plain01"), true);
  ASSERT_TRUE(WaitFor([&] { return FileExists(Videos() + "taken(1).mp4"); }));
  EXPECT_EQ(ReadFileBytes(Videos() + "taken.mp4"), "mine");
  EXPECT_EQ(ReadFileBytes(Videos() + "taken(1).mp4"), Expected("plain01", 22, 300000));

  // Cancel on a download asked for just now: it is not there, nothing is fetched.
  bool asked = false;
  WhenSized([&](TFrmChooseQuality& d) {
    asked = true;
    d.btnCancel->Click();
  });
  main->AddDownload(Asking("sigfirst1"), true);
  ASSERT_TRUE(WaitFor([&] { return asked && main->Manager->JobCount() == 0; }));
  EXPECT_EQ(main->FrmDownload->listdownload->ItemCount(), 0);
  for (const auto& r : service->Log())
    EXPECT_FALSE(r.method == "GET" && r.path.starts_with("/videoplayback?id=sigfirst1"));
}

TEST_F(ChooseQualityTest, AnotherDownloadsDataFileTakesItsName) {
  // A download runs under "shared.mp4" (its data file there); a second one chosen under the
  // same name is told and gets the next free one.
  Start();
  WhenSized([&](TFrmChooseQuality& d) {
    d.edtname->SetText("shared");
    d.BtnDownload->Click();
  });
  main->AddDownload(Asking("slow01"), true);
  ASSERT_TRUE(WaitFor([&] { return FileExists(Videos() + "shared.mp4.bkd"); }));
  std::string clash;
  WhenSized([&](TFrmChooseQuality& d) {
    d.edtname->SetText("shared");
    clash = d.lblclash->Caption();
    d.BtnDownload->Click();
  });
  main->AddDownload(Asking("plain01"), true);
  ASSERT_TRUE(WaitFor([&] { return FileExists(Videos() + "shared(1).mp4"); }));
  EXPECT_NE(clash.find("shared(1).mp4"), std::string::npos) << clash;
  EXPECT_TRUE(ReadFileBytes(Videos() + "shared(1).mp4") == Expected("plain01", 22, 300000));
  EXPECT_TRUE(FileExists(Videos() + "shared.mp4.bkd")) << "the first one runs on";
}

// The server names the file river.mp4 whatever the stream; the name the dialog shows is the
// one the file gets, its number and extension included.
TEST_F(ChooseQualityTest, TheNameTheDialogShowsIsTheNameTheFileGets) {
  videoservice::Video river;
  river.id = "river01";
  river.title = "River Mouth";
  river.streams = {{18, "video/mp4", 6000}, {43, "video/webm", 4000}};
  river.behaviour.fileName = "river.mp4";
  service->Videos().Add(river);
  Start();
  ASSERT_TRUE(CreateFolders(Videos()));
  ASSERT_TRUE(WriteFileAtomic(Videos() + "river.mp4", "mine"));
  ASSERT_TRUE(WriteFileAtomic(Videos() + "taken.flv", "mine"));
  struct Case {
    std::string typed;  // empty: the name the dialog offers
    std::string shown, arrives;
  };
  for (const Case& c : std::vector<Case>{{"", "river(1).mp4", "river(1).mp4"},
                                         {"taken", "taken(1).flv", "taken(1).flv"}}) {
    std::string offered, clash;
    WhenSized([&](TFrmChooseQuality& d) {
      d.streamButtons[1]->Click();  // WebM
      offered = d.edtname->Text();
      if (!c.typed.empty()) d.edtname->SetText(c.typed);
      clash = d.lblclash->Caption();
      d.BtnDownload->Click();
    });
    main->AddDownload(Asking("river01"), true);
    ASSERT_TRUE(WaitFor([&] { return main->Manager->JobCount() == 0 && !offered.empty(); }))
        << c.typed;
    EXPECT_EQ(offered, "river.mp4") << "the server's name, as without the dialog";
    EXPECT_NE(clash.find(c.shown), std::string::npos) << clash;
    EXPECT_EQ(ReadFileBytes(Videos() + c.arrives), Expected("river01", 43, 4000)) << c.typed;
  }
}

TEST_F(ChooseQualityTest, CancelOnAFailedRowLeavesItFailedWithItsReason) {
  videoservice::Video busy;  // its streams answer 503: the row fails with the service's reason
  busy.id = "busy01";
  busy.title = "Busy";
  busy.streams = {{18, "video/mp4", 5000}, {43, "video/webm", 4000}};
  busy.behaviour.streamStatus = 503;
  service->Videos().Add(busy);
  Start();
  main->AddDownload(DownloadRequest(Watch("busy01")), true);
  TDownJob* job = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    job = main->Manager->JobCount() ? main->Manager->GetJob(0) : nullptr;
    return job && job->Status() == jsFailed;
  }));
  const std::string reason = job->ErrorText();
  const int code = job->ErrorCode();
  ASSERT_FALSE(reason.empty());
  bool asked = false;
  WhenSized([&](TFrmChooseQuality& d) {
    asked = true;
    d.btnCancel->Click();
  });
  main->ChooseQualityFor(*job);
  ASSERT_TRUE(WaitFor([&] { return asked && !job->AwaitingChoice(); }));
  hl::RunUntilIdle();
  ASSERT_EQ(main->Manager->JobCount(), 1);
  EXPECT_EQ(job->Status(), jsFailed);
  EXPECT_EQ(job->ErrorText(), reason);
  EXPECT_EQ(job->ErrorCode(), code);
}

TEST_F(ChooseQualityTest, UseFromNowOnKeepsThePreferenceAndSeveralAskOneAfterTheOther) {
  Start("AskQuality=1\r\n");
  EXPECT_TRUE(main->Config.AskQuality);
  int dialogs = 0, overlapping = 0;
  std::function<void(TFrmChooseQuality&)> answer;
  answer = [&](TFrmChooseQuality& d) {
    ++dialogs;
    if (dialogs == 1) {
      WhenSized(answer);  // the other download asks once this dialog has closed
      // WebM: the small-size preference's stream (either video offers it).
      for (skin::TZelkRadioButton* b : d.streamButtons)
        if (b->Caption().rfind("WebM", 0) == 0) b->Click();
      d.chkkeep->Click();
    }
    d.BtnDownload->Click();
  };
  WhenSized(answer);
  // A second dialog would show while the first is up.
  When([&] { return main->FrmChoose && !main->FrmChoose->IsShowing(); }, [&] { ++overlapping; });
  videoservice::Video other = *service->Videos().Find("plain01");
  other.id = "plain02";
  other.title = "Other";
  service->Videos().Add(other);
  main->AddDownload(DownloadRequest(Watch("plain01")), true);
  main->AddDownload(DownloadRequest(Watch("plain02")), true);
  ASSERT_TRUE(WaitFor([&] { return main->Manager->JobCount() == 0 && dialogs == 2; }));
  EXPECT_EQ(overlapping, 0);
  EXPECT_EQ(main->Config.Quality, 1);
  EXPECT_FALSE(main->Config.AskQuality);  // from now on this quality, without asking
  // The first one answered took WebM; the second, asked afresh, its preference's stream: the
  // kept small size, WebM again.
  EXPECT_EQ(ReadFileBytes(Videos() + "plain01.flv"), Expected("plain01", 43, 150000));
  EXPECT_EQ(ReadFileBytes(Videos() + "plain02.flv"), Expected("plain02", 43, 150000));
}

// The dialog's list from a stream set of its own: a size the server tells, one it does not,
// and a probe that fails; the stream the small-size preference takes is the one selected.
TEST_F(ChooseQualityTest, SizesKnownUnknownAndFailedAndTheDefaultSelection) {
  Start();
  videoservice::Video silent = *service->Videos().Find("plain01");
  silent.id = "silent01";
  silent.behaviour.noRange = silent.behaviour.noLength = true;
  service->Videos().Add(silent);
  QualityChoiceRequest request;
  request.title = "Set";
  request.streams.resize(3);
  request.streams[0].Url = StreamAddress("plain01", 22);
  request.streams[0].MimeType = "video/mp4";
  request.streams[0].Itag = 22;
  request.streams[0].Extension = ".mp4";
  request.streams[1].Url = StreamAddress("silent01", 18);
  request.streams[1].MimeType = "video/mp4";
  request.streams[1].Itag = 18;
  request.streams[1].Extension = ".mp4";
  request.streams[2].Url = "http://127.0.0.1:9/videoplayback?id=gone";
  request.streams[2].MimeType = "video/webm";
  request.streams[2].Itag = 43;
  request.streams[2].Extension = ".flv";
  request.preferred = DefaultChoice(request.streams, 1);
  request.folder = Videos();
  request.stem = "Set";
  TFrmChooseQuality d(*main, request);
  EXPECT_EQ(d.Selected(), 2u);  // 43 first for the small size
  EXPECT_EQ(d.edtname->Text(), "Set.flv");
  ASSERT_TRUE(WaitFor([&] {
    return d.sizeLabels[0]->Caption() != "\xE2\x80\xA6" &&
           d.sizeLabels[1]->Caption() != "\xE2\x80\xA6" &&
           d.sizeLabels[2]->Caption() != "\xE2\x80\xA6";
  }));
  EXPECT_EQ(d.sizeLabels[0]->Caption(), FormatByteSize(300000));
  EXPECT_EQ(d.sizeLabels[1]->Caption(), "unknown");
  EXPECT_EQ(d.sizeLabels[2]->Caption(), "unknown");
}

}  // namespace
}  // namespace qlm::ui::test
