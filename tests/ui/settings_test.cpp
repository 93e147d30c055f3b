// The settings dialog on the real main window: the copy in and out, the folder check, the
// proxy kinds and their credentials, the language switch and the About page.
#include <gtest/gtest.h>

#include "base/files.h"
#include "ui/settings_dialog.h"
#include "ui/watch_url_request.h"
#include "framework/access_key.h"
#include "main_window_fixture.h"
#include "support/record_printers.h"

namespace qlm::ui::test {
namespace {

// Each test starts the main window, edits the settings through WithDialog and then reads
// main->Config, or the part that uses it, once the dialog is gone. The action handed to WithDialog
// has to close the dialog itself, with OK or Cancel, since the checks after it run only when
// OpenSettings has returned.
class SettingsTest : public MainWindowTest {
 protected:
  // Opens the dialog (the About page when asked) and runs `act` on it once it shows.
  void WithDialog(bool about, std::function<void(TFrmSettings&)> act) {
    // OpenSettings returns only after the dialog has closed, so the action is registered
    // beforehand and runs from inside that call. This is also why the action can hold `ran` by
    // reference: the local outlives the call. Without the flag, a dialog that never showed would
    // pass unnoticed, as none of the action's checks would run.
    bool ran = false;
    When([this] { return main->FrmSettings && main->FrmSettings->IsShowing(); },
         [this, act, &ran] {
           ran = true;
           act(*main->FrmSettings);
         });
    main->OpenSettings(about);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(main->FrmSettings);  // freed after use
  }
  void SaveDialog(TFrmSettings& d, const std::string& name) {
    // Pending layout and painting have to finish first, or the picture would show a half-drawn
    // dialog.
    hl::RunUntilIdle();
    ASSERT_TRUE(CreateFolders(qlm::test::BuildPath("test-results")));
    EXPECT_TRUE(gfx::SavePng(d.Surface(), qlm::test::BuildPath("test-results/" + name)));
  }
};

// Two rounds on one window: the first edits two pages and cancels, the second edits the general
// page and presses OK. The whole config is compared after Cancel, so a leaked edit shows up in
// whichever field it lands.
TEST_F(SettingsTest, OkSavesTheEditsAndCancelDropsThem) {
  Start();
  const TDownloadConfig before = main->Config;
  WithDialog(false, [&](TFrmSettings& d) {
    d.FrmGeneral->cbsize->Click();
    d.FrmGeneral->edtPath->SetText(dir.File("new") + PathSeparator() + "deeper");
    d.btnProxy->Select();
    d.Frmproxy->chkproxy->Click();
    d.btnCancel->Click();
  });
  EXPECT_EQ(main->Config, before);

  WithDialog(false, [&](TFrmSettings& d) {
    SaveDialog(d, "settings_general.png");
    // The list starts at one connection, so the count is the index plus one: index 3 is 4
    // connections, and index 5 set below is stored as 6.
    EXPECT_EQ(d.FrmGeneral->cbbconn->ItemIndex(), 3);  // 4 connections, the default
    d.FrmGeneral->cbbconn->SetItemIndex(5);
    // Copied addresses are caught by default; "without asking" only means something then.
    EXPECT_TRUE(d.FrmGeneral->chkcatch->Checked());
    EXPECT_FALSE(d.FrmGeneral->chkcatchnow->Checked());
    EXPECT_TRUE(d.FrmGeneral->chkcatchnow->Enabled());
    // This box is clicked before chkcatch, because turning chkcatch off disables it. Its tick
    // still counts while it is disabled: DownloadCaughtAtOnce is stored as true although
    // CatchClipboard is false.
    d.FrmGeneral->chkcatchnow->Click();
    d.FrmGeneral->chkcatch->Click();
    EXPECT_FALSE(d.FrmGeneral->chkcatchnow->Enabled());
    d.FrmGeneral->cbsize->Click();
    d.FrmGeneral->edtPath->SetText(dir.File("new") + PathSeparator() + "deeper");
    // The entry is looked up by its value, so the test does not depend on the order of the
    // languages.
    for (int i = 0; i < static_cast<int>(d.FrmGeneral->cbblang->Entries.size()); ++i)
      if (d.FrmGeneral->cbblang->Entries[static_cast<std::size_t>(i)].Value == "German")
        d.FrmGeneral->cbblang->SetItemIndex(i);
    d.Btnok->Click();
  });
  EXPECT_EQ(main->Config.Quality, 1);
  EXPECT_EQ(main->Config.ConnectionsPerDownload, 6);
  EXPECT_FALSE(main->Config.CatchClipboard);
  EXPECT_TRUE(main->Config.DownloadCaughtAtOnce);
  // The path was typed without a trailing separator and is stored with one. OK also makes the
  // folder, including the parent "new" above it.
  EXPECT_EQ(main->Config.SavePath, dir.File("new") + PathSeparator() + "deeper" + PathSeparator());
  EXPECT_TRUE(DirectoryExists(dir.File("new") + PathSeparator() + "deeper"));
  EXPECT_EQ(main->Config.Language, "German");
  EXPECT_EQ(main->btnaddrul->ShownCaption(), "URL einfügen");  // the window switched at once
}

// Every caption of the dialog fits its control, on each page, in English and in German.
TEST_F(SettingsTest, CaptionsFitInBothLanguages) {
  Start();
  for (const char* language : {"English", "German"}) {
    SCOPED_TRACE(language);
    main->SwitchLanguage(language);
    WithDialog(false, [&](TFrmSettings& d) {
      for (skin::TZelkButton* page : {d.BtnGeneral, d.btnProxy, d.btnabout}) {
        // Captions are measured on the page in view, so each page is selected and laid out before
        // the check. Comparing with an empty list makes a failure print the captions that are too
        // long.
        page->Select();
        hl::RunUntilIdle();
        EXPECT_EQ(CaptionsThatDoNotFit(d), std::vector<std::string>{}) << page->Name;
      }
      d.btnCancel->Click();
    });
  }
}

// The three pages' controls start at one left edge, so that switching pages does not shift them.
TEST_F(SettingsTest, ThePagesShareTheirLeftEdge) {
  Start();
  WithDialog(false, [&](TFrmSettings& d) {
    std::vector<int> lefts;
    for (skin::TZelkButton* page : {d.BtnGeneral, d.btnProxy, d.btnabout}) {
      page->Select();
      hl::RunUntilIdle();
      // Starts from the general page's frame and is replaced when one of the other two pages is
      // selected.
      skin::TZelkFrameControl* shown = d.FrmGeneral.get();
      if (page == d.btnProxy) shown = d.Frmproxy.get();
      if (page == d.btnabout) shown = d.FrmAbout.get();
      // 1 << 20 lies far to the right of any real control, so the first one counted replaces it.
      // Hidden controls and those 300 or wider do not count. SurfaceRect measures on the dialog's
      // surface, which makes the edges of different frames comparable.
      int left = 1 << 20;
      for (const fw::Control* c : shown->Children())
        if (c->Visible() && c->Width() < 300) left = std::min(left, c->SurfaceRect().left);
      lefts.push_back(left);
    }
    EXPECT_EQ(lefts[1], lefts[0]) << "Proxy";
    EXPECT_EQ(lefts[2], lefts[0]) << "About";
    d.btnCancel->Click();
  });
}

// The folder picker may answer with or without a trailing separator. The edit shows the answer as
// it came, and the stored path ends in exactly one separator either way.
TEST_F(SettingsTest, TheBrowsedFolderIsStoredWithOneTrailingSeparator) {
  Start();
  const std::string chosen = dir.File("picked");
  ASSERT_TRUE(CreateFolders(chosen));
  for (const std::string& answer : {chosen, chosen + PathSeparator()}) {
    hl::SetBrowseAnswer(answer);
    WithDialog(false, [&](TFrmSettings& d) {
      d.FrmGeneral->btnbrowse->Click();
      EXPECT_EQ(d.FrmGeneral->edtPath->Text(), answer);
      d.Btnok->Click();
    });
    EXPECT_EQ(main->Config.SavePath, chosen + PathSeparator());
  }
  // The answer is set by a free function and not held by the fixture, so it is taken back here.
  hl::SetBrowseAnswer(std::nullopt);
}

TEST_F(SettingsTest, AnEmptyFolderIsRefusedAndTheDialogStays) {
  Start();
  WithDialog(false, [&](TFrmSettings& d) {
    d.FrmGeneral->edtPath->SetText("");
    d.Btnok->Click();
    EXPECT_TRUE(d.IsShowing());
    // OK was refused, so Cancel has to end the dialog, or OpenSettings would not return.
    d.btnCancel->Click();
  });
  EXPECT_EQ(boxes, std::vector<skin::BoxKind>{skin::BoxKind::Information});
}

// The speed limit: a whole number of KB/s in range or the dialog stays; once saved it holds
// for the downloads at once, and the menu's switch turns it off and on again.
TEST_F(SettingsTest, TheSpeedLimitIsCheckedSavedAppliedAtOnceAndSwitchedFromTheMenu) {
  Start();
  EXPECT_EQ(main->Manager->SpeedLimit.Limit(), 0);  // off by default
  // In turn: empty, zero, no number, a fraction, a negative number, and 1048577, which is 1024 *
  // 1024 + 1 and so just too large.
  for (const char* typed : {"", "0", "abc", "12.5", "-3", "1048577"}) {
    SCOPED_TRACE(typed);
    // Cleared in each round, so that the comparison below proves exactly one box for this input.
    boxes.clear();
    WithDialog(false, [&](TFrmSettings& d) {
      // Holds in every round only because Cancel dropped the tick set in the round before.
      EXPECT_FALSE(d.FrmGeneral->edtlimit->Enabled());  // only with the box checked
      d.FrmGeneral->chklimit->Click();
      EXPECT_TRUE(d.FrmGeneral->edtlimit->Enabled());
      d.FrmGeneral->edtlimit->SetText(typed);
      d.Btnok->Click();
      EXPECT_TRUE(d.IsShowing());
      d.btnCancel->Click();
    });
    EXPECT_EQ(boxes, std::vector<skin::BoxKind>{skin::BoxKind::Information});
    EXPECT_FALSE(main->Config.SpeedLimitOn);
  }
  WithDialog(false, [&](TFrmSettings& d) {
    d.FrmGeneral->chklimit->Click();
    // Blanks around the number are accepted and dropped.
    d.FrmGeneral->edtlimit->SetText(" 64 ");
    d.Btnok->Click();
  });
  EXPECT_TRUE(main->Config.SpeedLimitOn);
  EXPECT_EQ(main->Config.SpeedLimitKB, 64);
  // The config holds KB/s and the manager bytes per second: 64 becomes 65536. A limit of 0 there
  // means no limit.
  EXPECT_EQ(main->Manager->SpeedLimit.Limit(), 64 * 1024);

  skin::TZelkMenuItem* limit = main->pmsys.Items.Find("pmSpeedLimit");
  ASSERT_TRUE(limit);
  // The handler is called directly, without opening the menu. The first call turns the limit off,
  // the second turns it on again with the same 64 KB/s.
  limit->OnClick(*limit);
  EXPECT_FALSE(main->Config.SpeedLimitOn);
  EXPECT_EQ(main->Manager->SpeedLimit.Limit(), 0);
  // ParseAccessKey takes the access key mark out of the caption. The number stays in the text
  // while the limit is off.
  EXPECT_EQ(fw::ParseAccessKey(main->SpeedLimitCaption()).shown, "Limit downloads to 64 KB/s");
  limit->OnClick(*limit);
  EXPECT_EQ(main->Manager->SpeedLimit.Limit(), 64 * 1024);
  // Off in the dialog keeps the number for the next time.
  WithDialog(false, [&](TFrmSettings& d) {
    EXPECT_EQ(d.FrmGeneral->edtlimit->Text(), "64");
    // The menu left the limit on, so this click unticks the box.
    d.FrmGeneral->chklimit->Click();
    d.Btnok->Click();
  });
  EXPECT_FALSE(main->Config.SpeedLimitOn);
  EXPECT_EQ(main->Config.SpeedLimitKB, 64);
  EXPECT_EQ(main->Manager->SpeedLimit.Limit(), 0);
}

// Start gets the settings as the text of the ini file, so this covers loading, not the dialog. The
// two differ on 0: the dialog refuses it, while a stored 0 is raised to 1 KB/s, or 1024 bytes.
TEST_F(SettingsTest, ASavedSpeedLimitHoldsFromTheNextStart) {
  for (const auto& [lines, limit] :
       {std::pair<std::string, std::int64_t>{"SpeedLimit=1\r\nSpeedLimitKB=64\r\n", 64 * 1024},
        {"SpeedLimit=0\r\nSpeedLimitKB=64\r\n", 0},
        {"SpeedLimit=1\r\nSpeedLimitKB=0\r\n", 1024}}) {  // below the range: its least
    SCOPED_TRACE(lines);
    // The first round has no window yet. Later rounds unregister the main form before destroying
    // it, so that the framework is not left pointing at a dead window.
    if (main) {
      fw::SetMainForm(nullptr);
      main.reset();
    }
    Start("[Settings]\r\n" + lines);
    EXPECT_EQ(main->Manager->SpeedLimit.Limit(), limit);
  }
}

TEST_F(SettingsTest, ProxyKindsAndCredentials) {
  struct Case {
    const char* name;
    bool useProxy;
    int kind;  // 0 HTTP, 1 SOCKS 5
    std::string server, port;
    bool auth;
    std::string user, password;
    ProxyKind mode;
    ProxyLogin authMode;
    // What is stored afterwards: a proxy or a login that is off keeps the last one's values.
    std::string host, storedPort, storedUser, storedPassword;
  };
  // The order matters, as each case starts from what the one before stored. The second has no
  // login and still ends with "ann" and "s3cret" from the first. In the third the port is only
  // blanks: the mode becomes None, the old port 1080 stays, yet the login is stored. In the fourth
  // the proxy is off, so the typed 8080 is not stored and 1080 stays again.
  const std::vector<Case> cases{
      {"http with a login", true, 0, " 127.0.0.1 ", " 3128 ", true, " ann ", " s3cret ",
       ProxyKind::Http, ProxyLogin::Basic, "127.0.0.1", "3128", "ann", "s3cret"},
      {"socks 5", true, 1, "10.0.0.2", "1080", false, "", "", ProxyKind::Socks5, ProxyLogin::None,
       "10.0.0.2", "1080", "ann", "s3cret"},
      {"no port: off", true, 0, "10.0.0.2", "  ", true, "ann", "x", ProxyKind::None,
       ProxyLogin::Basic, "10.0.0.2", "1080", "ann", "x"},
      {"proxy off clears the login", false, 0, "10.0.0.2", "8080", true, "ann", "x",
       ProxyKind::None, ProxyLogin::None, "10.0.0.2", "1080", "ann", "x"},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WithDialog(false, [&](TFrmSettings& d) {
      d.btnProxy->Select();
      TFrmproxy& p = *d.Frmproxy;
      // SetChecked gives the box a fixed state, where Click would flip whatever the last case had
      // stored.
      p.chkproxy->SetChecked(c.useProxy);
      p.cbbkind->SetItemIndex(c.kind);
      p.edtserver->SetText(c.server);
      p.edtport->SetText(c.port);
      p.chkauth->SetChecked(c.auth);
      p.edtusername->SetText(c.user);
      p.edtpassword->SetText(c.password);
      p.UpdateProxyControls();
      if (std::string(c.name) == "http with a login") SaveDialog(d, "settings_proxy.png");
      d.Btnok->Click();
    });
    const TProxyInfo& stored = main->Config.ProxyInfo;
    EXPECT_EQ(stored.ProxyMode, c.mode);
    EXPECT_EQ(stored.AuthMode, c.authMode);
    EXPECT_EQ(stored.Host, c.host);
    EXPECT_EQ(stored.Port, c.storedPort);
    EXPECT_EQ(stored.User, c.storedUser);
    EXPECT_EQ(stored.Password, c.storedPassword);
  }
}

// What the dialog shows is what it stores: opened and closed with OK untouched, every setting
// (each proxy kind, each general choice) stays exactly as it was.
TEST_F(SettingsTest, OpenAndOkWithoutTouchingChangesNothing) {
  // The cases run on one window and add up. The fourth uses Click, which flips a box, and so
  // relies on the proxy cases before it having left the general page at its defaults.
  const struct {
    const char* name;
    std::function<void(TFrmSettings&)> set;
  } cases[] = {
      {"an HTTP proxy with a login",
       [](TFrmSettings& d) {
         TFrmproxy& p = *d.Frmproxy;
         p.chkproxy->SetChecked(true);
         p.cbbkind->SetItemIndex(0);
         p.edtserver->SetText("127.0.0.1");
         p.edtport->SetText("3128");
         p.chkauth->SetChecked(true);
         p.edtusername->SetText("ann");
         p.edtpassword->SetText("s3cret");
       }},
      {"a SOCKS 5 proxy without a login",
       [](TFrmSettings& d) {
         TFrmproxy& p = *d.Frmproxy;
         p.chkproxy->SetChecked(true);
         p.cbbkind->SetItemIndex(1);
         p.edtserver->SetText("10.0.0.2");
         p.edtport->SetText("1080");
         p.chkauth->SetChecked(false);
       }},
      {"no proxy", [](TFrmSettings& d) { d.Frmproxy->chkproxy->SetChecked(false); }},
      {"every general choice off its default",
       [this](TFrmSettings& d) {
         d.FrmGeneral->cbsize->Click();
         d.FrmGeneral->cbbconn->SetItemIndex(1);
         d.FrmGeneral->chkcatchnow->Click();
         d.FrmGeneral->edtPath->SetText(dir.File("elsewhere"));
         for (std::size_t i = 0; i < d.FrmGeneral->cbblang->Entries.size(); ++i)
           if (d.FrmGeneral->cbblang->Entries[i].Value == "German")
             d.FrmGeneral->cbblang->SetItemIndex(static_cast<int>(i));
       }},
      {"copied addresses not caught", [](TFrmSettings& d) { d.FrmGeneral->chkcatch->Click(); }},
  };
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WithDialog(false, [&](TFrmSettings& d) {
      d.btnProxy->Select();
      d.Frmproxy->UpdateProxyControls();
      c.set(d);
      d.Frmproxy->UpdateProxyControls();
      d.Btnok->Click();
    });
    // A copy, not a reference: the dialogs below write main->Config again, and a reference would
    // compare it with itself.
    const TDownloadConfig stored = main->Config;
    // First OK without ever opening the proxy page, then below with that page selected, since a
    // page could lose a value either by not being shown or by being shown.
    WithDialog(false, [&](TFrmSettings& d) { d.Btnok->Click(); });
    EXPECT_EQ(main->Config, stored);
    // Looked at, not touched, on the proxy page too.
    WithDialog(false, [&](TFrmSettings& d) {
      d.btnProxy->Select();
      d.Btnok->Click();
    });
    EXPECT_EQ(main->Config, stored);
  }
}

// The local video service also acts as the proxy, on its own port, and logs how each request
// reached it. That lets the test see the route taken and not just that the download worked.
TEST_F(SettingsTest, DownloadsGoThroughTheChosenProxy) {
  struct Case {
    const char* name;
    int kind;  // 0 HTTP, 1 SOCKS 5
    bool login;
  };
  Start();
  for (const Case c : {Case{"http", 0, false}, Case{"http with a login", 0, true},
                       Case{"socks 5 with a login", 1, true}}) {
    SCOPED_TRACE(c.name);
    // The service is told to ask for the same login the dialog is about to store, or for none when
    // the case has no login.
    service->RequireProxyCredentials(c.login ? "alice" : "", c.login ? "s3cret" : "");
    WithDialog(false, [&](TFrmSettings& d) {
      d.btnProxy->Select();
      TFrmproxy& p = *d.Frmproxy;
      p.chkproxy->SetChecked(true);
      p.cbbkind->SetItemIndex(c.kind);
      p.edtserver->SetText("127.0.0.1");
      p.edtport->SetText(std::to_string(service->Port()));
      p.chkauth->SetChecked(c.login);
      // Name and password are typed in every case; only the chkauth box decides whether they are
      // used.
      p.edtusername->SetText("alice");
      p.edtpassword->SetText("s3cret");
      p.UpdateProxyControls();
      d.Btnok->Click();
    });
    // Drops the requests of earlier cases, which went by another route and would fail the checks
    // below.
    service->ClearLog();
    // The list of finished files grows over the cases, so the wait is for one more than before.
    const std::size_t finished = main->DownloadedFiles.size();
    main->AddDownload(DownloadRequest(Watch("sigfirst1")), true);
    ASSERT_TRUE(WaitFor([&] { return main->DownloadedFiles.size() == finished + 1; }));
    const auto log = service->Log();
    // With an empty log the loop below would check nothing and pass.
    ASSERT_FALSE(log.empty());
    for (const auto& request : log) {
      // Compared in both directions: an HTTP case must use the HTTP proxy and not SOCKS, a SOCKS
      // case the reverse.
      EXPECT_EQ(request.viaHttpProxy, c.kind == 0) << request.path;
      EXPECT_EQ(request.viaSocks, c.kind == 1) << request.path;
      EXPECT_EQ(request.headers.count("authorization"), 0u);  // the site never sees them
      if (c.kind == 1) {
        EXPECT_EQ(request.socksUser, c.login ? "alice" : "");
      }
    }
  }
}

TEST_F(SettingsTest, TheAboutEntryOpensTheAboutPage) {
  Start();
  main->VersionInfo.dwFileVersionMS = (1u << 16) | 1u;
  main->VersionInfo.dwFileVersionLS = (1u << 16) | 49u;
  WithDialog(true, [&](TFrmSettings& d) {
    ASSERT_TRUE(d.FrmAbout);
    EXPECT_TRUE(d.FrmAbout->Showing());
    EXPECT_EQ(d.FrmAbout->lblversion->Caption(), "1.1.1.49");
    EXPECT_EQ(d.FrmAbout->lblweb->Caption(), "quillmar.example");
    SaveDialog(d, "settings_about.png");
    d.btnCancel->Click();
  });
}

}  // namespace
}  // namespace qlm::ui::test
