// The main window at the display scales people use (100, 125, 150, 200 %): its size in
// pixels, every page drawn at the scale with captions that fit, the picture set chosen for
// the scale, clicks at the scaled places, and a move to a screen of another scale.
#include <gtest/gtest.h>

#include "platform/keys.h"
#include "skin/skin_pictures.h"
#include "ui/add_url_dialog.h"
#include "ui/download_page.h"
#include "ui/download_row_painter.h"
#include "ui/search_page.h"
#include "ui/settings_dialog.h"
#include "ui/watch_url_request.h"
#include "main_window_fixture.h"

namespace qlm::ui::test {
namespace {

class DisplayScaleTest : public MainWindowTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    hl::SetScreenDpi(GetParam());
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    hl::SetScreenDpi(96);
  }
  double Scale() const { return GetParam() / 96.0; }
  // A point of the window's surface (units) where the pointer is (pixels).
  Point Pixels(Point units) const {
    return {platform::ScaledLength(units.x, Scale()) + 1,
            platform::ScaledLength(units.y, Scale()) + 1};
  }
  void ClickAt(Point units) {
    const Point p = Pixels(units);
    hl::InjectMouseMove(*w, p);
    hl::InjectMouseDown(*w, fw::MouseButton::Left, p);
    hl::InjectMouseUp(*w, fw::MouseButton::Left, p);
  }
  std::string Name(const std::string& what) const {
    return "scale_" + std::to_string(GetParam()) + "_" + what + ".png";
  }
};

// Every visible control lies inside its parent (scrolled content aside).
void ExpectInsideParents(const fw::Control& c) {
  for (const fw::Control* child : c.Children()) {
    if (!child->Visible()) continue;
    const Rect r = child->Bounds(), room = c.ClientRect();
    if (c.ContentOffset() == Point{0, 0}) {
      EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= room.right && r.bottom <= room.bottom)
          << child->Name << " in " << c.Name;
    }
    ExpectInsideParents(*child);
  }
}

TEST_P(DisplayScaleTest, EveryPageIsDrawnAtTheScaleAndItsCaptionsFit) {
  Start();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(main->Scale(), Scale());
  // The window is its design in units, the scale times as many pixels.
  EXPECT_EQ(main->Width(), main->Config.FormWidth);
  const hl::PresentedPicture& picture = hl::Picture(*w);
  EXPECT_EQ(picture.width, platform::ScaledLength(main->Width(), Scale()));
  EXPECT_EQ(picture.height, platform::ScaledLength(main->Height(), Scale()));
  EXPECT_EQ(w->Bounds().Width(), picture.width);
  const char* pages[] = {"home", "search", "downloading", "downloaded"};
  for (int page = 0; page < 4; ++page) {
    SCOPED_TRACE(pages[page]);
    main->ZelkToolBar1->Select(page);
    hl::RunUntilIdle();
    Save(Name(pages[page]));
    EXPECT_EQ(CaptionsThatDoNotFit(*main, Scale()), std::vector<std::string>{});
    ExpectInsideParents(*main);
  }
}

TEST_P(DisplayScaleTest, ThePicturesComeFromTheSetOfTheScale) {
  const double art = skin::ArtScale();
  EXPECT_EQ(art, Scale());  // the four scales here are the four sets
  const auto skin = skin::SkinPicture("FORM_SKIN");
  const auto plain = skin::SkinPicture("FORM_SKIN", 1.0);
  ASSERT_TRUE(skin && plain);
  EXPECT_EQ(skin->Scale(), art);
  EXPECT_EQ(skin->Width(), plain->Width());  // the same size in units
  EXPECT_EQ(skin->PixelWidth(), platform::ScaledLength(plain->Width(), art));
}

TEST_P(DisplayScaleTest, ClicksLandOnTheScaledPlaces) {
  Start();
  // The Add URL button opens its dialog.
  bool shown = false;
  When([this] { return main->FrmAddUrl && main->FrmAddUrl->IsShowing(); },
       [&] {
         shown = true;
         main->FrmAddUrl->btnCancel->Click();
       });
  const Rect add = main->btnaddrul->SurfaceRect();
  ClickAt({add.left + add.Width() / 2, add.top + add.Height() / 2});
  EXPECT_TRUE(shown);
  // The Downloading tab.
  const Rect band = main->ZelkToolBar1->SurfaceRect();
  const Rect tab = main->ZelkToolBar1->Items()[2].Bounds;
  ClickAt({band.left + (tab.left + tab.right) / 2, band.top + (tab.top + tab.bottom) / 2});
  hl::RunUntilIdle();
  EXPECT_EQ(main->ZelkToolBar1->Selected(), 2);
  ASSERT_TRUE(main->FrmDownload);
  // A row's stop button stops its download.
  TDownloadManager& m = *main->Manager;
  main->AddDownload(DownloadRequest(Watch("slow01")), true);
  TDownJob& job = *m.GetJob(m.JobCount() - 1);
  ASSERT_TRUE(WaitFor([&] { return job.Status() == jsDownloading; }));
  TFrmDownload& page = *main->FrmDownload;
  page.listdownload->RefreshView();
  hl::RunUntilIdle();
  const Rect action = RowLayout(page.listdownload->ItemAt(0)->ItemRect).action;
  ClickAt(page.listdownload->ToSurface({action.left + 10, action.top + 10}));
  ASSERT_TRUE(WaitFor([&] { return job.Status() == jsPaused; }));
  Save(Name("stopped_row"));
}

// The pointer's other uses and the keyboard at the scale: the wheel, hover, a dragged scroll
// thumb and the focus land on the places the units say, not on the pixels read as units.
TEST_P(DisplayScaleTest, WheelHoverThumbDragAndFocusWorkAtTheScale) {
  Start();
  for (const std::string& id : CopiesOf("plain01", 14))
    main->AddDownload(DownloadRequest(Watch(id)), false);
  main->ZelkToolBar1->Select(2);
  hl::RunUntilIdle();
  skin::TZelkListView& list = *main->FrmDownload->listdownload;
  skin::TZelkScrollBar& bar = list.VerticalBar();
  ASSERT_TRUE(bar.Visible());
  ASSERT_GT(bar.MaxPosition(), 40);

  // Hover: the row under a point two units above the second row's bottom is the second row.
  const Rect second = list.ItemAt(1)->ItemRect;
  hl::InjectMouseMove(*w, Pixels(list.ToSurface({second.left + 40, second.bottom - 2})));
  hl::RunUntilIdle();
  EXPECT_EQ(list.HotItem(), list.ItemAt(1));
  skin::TDFButton& close = *main->ZelkForm1->BtnClose();
  hl::InjectMouseMove(*w, Pixels(Centre(close)));
  hl::RunUntilIdle();
  EXPECT_EQ(list.HotItem(), nullptr);
  EXPECT_EQ(close.State(), skin::FaceState::Hot);
  const auto red = [](int r, int g, int b) { return r > 0xB0 && g < 0x50 && b < 0x50; };
  EXPECT_GT(CountPixels(main->Surface().ToPixels(close.SurfaceRect()), red), 0);

  // The wheel over the list: one notch is one row, whatever the scale.
  const Point inList = Pixels(list.ToSurface({second.left + 40, second.top + 5}));
  hl::InjectMouseMove(*w, inList);
  hl::InjectWheel(*w, -120, inList);
  hl::RunUntilIdle();
  EXPECT_EQ(bar.Position(), bar.SmallChange);
  EXPECT_EQ(list.VerticalOffset(), -bar.Position());
  // Over the bar itself, the bar's own rule: three small steps a notch.
  const Point onBar = Pixels(bar.ToSurface({bar.Width() / 2, bar.Height() / 2}));
  hl::InjectMouseMove(*w, onBar);
  hl::InjectWheel(*w, -120, onBar);
  hl::RunUntilIdle();
  EXPECT_EQ(bar.Position(), 4 * bar.SmallChange);

  // The thumb dragged by half its travel (in units, as pixels of the scale): half the range.
  bar.SetPosition(0);
  list.ScrollTo(0);
  hl::RunUntilIdle();
  const Rect thumb = bar.PartRect(skin::TZelkScrollBar::Part::Thumb);
  const Rect downArrow = bar.PartRect(skin::TZelkScrollBar::Part::LineDown);
  const int travel = downArrow.top - thumb.bottom;
  const Point grab = bar.ToSurface({bar.Width() / 2, (thumb.top + thumb.bottom) / 2});
  const Point to{grab.x, grab.y + travel / 2};
  hl::InjectMouseMove(*w, Pixels(grab));
  hl::InjectMouseDown(*w, fw::MouseButton::Left, Pixels(grab));
  hl::InjectMouseMove(*w, Pixels(to));
  hl::InjectMouseUp(*w, fw::MouseButton::Left, Pixels(to));
  hl::RunUntilIdle();
  const int expected = (travel / 2 * bar.MaxPosition() + travel / 2) / travel;
  EXPECT_NEAR(bar.Position(), expected, 1) << "travel " << travel;
  EXPECT_EQ(list.VerticalOffset(), -bar.Position());

  // The focus: a click on a row focuses the list, End moves to the last row and shows it.
  list.ScrollTo(0);
  hl::RunUntilIdle();
  ClickAt(list.ToSurface({second.left + 40, second.top + 5}));
  ASSERT_TRUE(list.Focused());
  hl::InjectKeyDown(*w, platform::keys::kEnd);
  hl::RunUntilIdle();
  const int last = list.ItemCount() - 1;
  EXPECT_EQ(list.FocusedItem(), list.ItemAt(last));
  EXPECT_GT(bar.Position(), bar.MaxPosition() - bar.SmallChange);
  EXPECT_GE(list.ItemAt(last)->ItemRect.top, list.HeaderBottom());
  EXPECT_LE(list.ItemAt(last)->ItemRect.bottom, list.Height());
  Save(Name("list_end"));

  // The search box takes the focus from a click at its scaled place and shows it by its blue
  // edge; Tab moves it on.
  skin::TZelkEdit& box = *main->EdtSearch;
  ClickAt(Centre(box));
  ASSERT_TRUE(box.Focused());
  hl::RunUntilIdle();
  const auto focusBlue = [](int r, int g, int b) { return r == 0x00 && g == 0x78 && b == 0xD7; };
  const Rect boxPixels = main->Surface().ToPixels(box.SurfaceRect());
  EXPECT_GE(CountPixels(boxPixels, focusBlue), 2 * boxPixels.Width());
  hl::InjectKeyDown(*w, platform::keys::kTab);
  hl::RunUntilIdle();
  EXPECT_FALSE(box.Focused());
  EXPECT_EQ(CountPixels(boxPixels, focusBlue), 0);
}

TEST_P(DisplayScaleTest, TheDialogsAreDrawnAtTheScaleAndTheirCaptionsFit) {
  Start();
  // Checks a dialog that is up: its scale, its captions, its controls, its picture.
  const auto look = [this](fw::Form& dialog, const std::string& name) {
    hl::RunUntilIdle();
    EXPECT_EQ(dialog.Scale(), Scale());
    EXPECT_EQ(hl::Picture(*dialog.Window()).width, platform::ScaledLength(dialog.Width(), Scale()));
    EXPECT_EQ(CaptionsThatDoNotFit(dialog, Scale()), std::vector<std::string>{});
    ExpectInsideParents(dialog);
    EXPECT_TRUE(gfx::SavePng(dialog.Surface(), qlm::test::BuildPath("test-results/" + Name(name))));
  };
  bool settings = false;
  When([this] { return main->FrmSettings && main->FrmSettings->IsShowing(); },
       [&] {
         settings = true;
         TFrmSettings& d = *main->FrmSettings;
         look(d, "settings");
         d.btnProxy->Select();
         look(d, "settings_proxy");
         d.btnabout->Select();
         look(d, "settings_about");
         d.btnCancel->Click();
       });
  main->OpenSettings(false);
  EXPECT_TRUE(settings);
  bool addUrl = false;
  When([this] { return main->FrmAddUrl && main->FrmAddUrl->IsShowing(); },
       [&] {
         addUrl = true;
         look(*main->FrmAddUrl, "add_url");
         main->FrmAddUrl->btnCancel->Click();
       });
  main->btnaddrul->Click();
  EXPECT_TRUE(addUrl);
}

TEST_P(DisplayScaleTest, ACardsDownloadLinkTakesAClickAtItsScaledPlace) {
  videoservice::Video v;
  v.id = "scaled01";
  v.title = "A card at every scale";
  v.duration = 61;
  service->Videos().Add(v);
  Start();
  main->StartOrStopSearch("card at every", 1, 20, true);
  ASSERT_TRUE(WaitFor(
      [&] { return main->FrmSearch && !main->Searching && main->Searcher->State != ssSearching; }));
  TFrmSearch& page = *main->FrmSearch;
  ASSERT_EQ(page.listserach->ItemCount(), 1);
  hl::RunUntilIdle();
  const skin::TZelkLvItem& card = *page.listserach->ItemAt(0);
  const Rect link = CardLayout(card.ItemRect, TFrmSearch::ItemOf(card)->Kind).download;
  const Point at = page.listserach->ToSurface({link.left + 3, link.top + 3});
  hl::InjectMouseMove(*w, Pixels(at));
  ClickAt({at.x + 1, at.y});
  ASSERT_TRUE(main->FrmDownload);
  EXPECT_EQ(main->FrmDownload->listdownload->ItemCount(), 1);
  Save(Name("search_card"));
}

TEST_P(DisplayScaleTest, AMoveToAScreenOfAnotherScaleRedrawsAtThatScale) {
  Start();
  const Rect units = main->Bounds();
  const int other = GetParam() == 192 ? 96 : 192;
  const double otherScale = other / 96.0;
  // The system suggests the window's new place (pixels on the other screen).
  const Rect suggested{1500, 200, 1500 + platform::ScaledLength(units.Width(), otherScale),
                       200 + platform::ScaledLength(units.Height(), otherScale)};
  hl::InjectDpiChange(*w, other, suggested);
  EXPECT_EQ(main->Scale(), otherScale);
  EXPECT_EQ(main->Width(), units.Width());  // the same design
  EXPECT_EQ(w->Bounds(), suggested);
  EXPECT_EQ(hl::Picture(*w).width, suggested.Width());
  // The pictures come from the set of the new scale: the tab band and the caption buttons
  // are, pixel for pixel, what a window started on that screen shows.
  const auto region = [this](const Rect& part, std::vector<std::uint32_t>& out) {
    const Rect r = main->Surface().ToPixels(part);
    const hl::PresentedPicture& shown = hl::Picture(*w);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) out.push_back(shown.At(x, y));
  };
  const Rect band = main->ZelkToolBar1->SurfaceRect();
  const Rect caption{main->Width() - 140, 0, main->Width(), 40};
  std::vector<std::uint32_t> moved, started;
  region(band, moved);
  region(caption, moved);
  // The place is kept in units: back to the first screen, it is where it was.
  const Rect back = platform::UnitsToPixels(units, Scale());
  hl::InjectDpiChange(*w, GetParam(), back);
  EXPECT_EQ(main->Bounds(), units);

  fw::SetMainForm(nullptr);
  main.reset();
  hl::SetScreenDpi(other);
  Start();
  region(band, started);
  region(caption, started);
  ASSERT_EQ(moved.size(), started.size());
  int differ = 0, first = -1;
  for (std::size_t i = 0; i < moved.size(); ++i)
    if (moved[i] != started[i]) {
      ++differ;
      if (first < 0) first = static_cast<int>(i);
    }
  EXPECT_EQ(differ, 0) << "first at " << first << " of " << moved.size() << " band px "
                       << main->Surface().ToPixels(band).Width() << "x"
                       << main->Surface().ToPixels(band).Height();
  Save(Name("moved_back_started"));
}

TEST_P(DisplayScaleTest, TheSavedPlaceIsInUnitsAtEveryScale) {
  Start("[GUI]\r\nFormLeft=100\r\nFormTop=60\r\nFormWidth=900\r\nFormHeight=600\r\n");
  EXPECT_EQ(main->Bounds(), (Rect{100, 60, 1000, 660}));
  EXPECT_EQ(w->Bounds(), platform::UnitsToPixels({100, 60, 1000, 660}, Scale()));
  // The system moves the window (pixels); what is saved is the place in units.
  hl::SetNextDrag({platform::ScaledLength(40, Scale()), platform::ScaledLength(20, Scale())});
  w->BeginMoveDrag();
  hl::RunUntilIdle();
  EXPECT_EQ(main->Bounds(), (Rect{140, 80, 1040, 680}));
  fw::SetMainForm(nullptr);
  main.reset();
  const auto saved = ReadFileBytes(DataFolder() + "config.ini");
  ASSERT_TRUE(saved);
  for (const char* line : {"FormLeft=140", "FormTop=80", "FormWidth=900", "FormHeight=600"})
    EXPECT_NE(saved->find(line), std::string::npos) << line;
}

TEST_P(DisplayScaleTest, TheFocusMarkFollowsTheKeyboardAndGoesWithAMousePress) {
  Start();
  const hl::PresentedPicture& picture = hl::Picture(*w);
  // Blue pixels along the left edge of `control`'s place.
  const auto marked = [&](const fw::Control& control) {
    const Rect r = control.SurfaceRect();
    const int x = platform::ScaledLength(r.left, Scale());
    int blue = 0;
    for (int y = platform::ScaledLength(r.top + 4, Scale());
         y < platform::ScaledLength(r.bottom - 4, Scale()); ++y)
      for (int dx = 0; dx < 2; ++dx)
        if ((picture.At(x + dx, y) & 0xFFFFFF) == 0x0078D7) {
          ++blue;
          break;
        }
    return blue;
  };
  const int height = platform::ScaledLength(main->BtnFolder->Height() - 8, Scale());
  EXPECT_EQ(marked(*main->btnaddrul), 0);  // focused at start, but no key was used yet
  hl::InjectKeyDown(*w, platform::keys::kTab);
  hl::RunUntilIdle();
  ASSERT_TRUE(main->BtnFolder->Focused());
  EXPECT_EQ(marked(*main->BtnFolder), height);  // the whole edge, at every scale
  EXPECT_EQ(marked(*main->btnaddrul), 0);       // the mark went with the focus
  const Rect r = main->BtnFolder->SurfaceRect();
  gfx::Bitmap32 shot;
  shot.SetScaledSize(r.Width() + 16, r.Height() + 16, Scale());
  shot.Draw(main->Surface(), {r.left - 8, r.top - 8, r.right + 8, r.bottom + 8}, {0, 0},
            gfx::CombineMode::Copy);
  EXPECT_TRUE(gfx::SavePng(shot, qlm::test::BuildPath("test-results/" + Name("focus_mark"))));
  // A press of the mouse hides it (the focus stays where the press put it).
  ClickAt({main->ZelkForm1->Width() / 2, 300});
  hl::RunUntilIdle();
  EXPECT_EQ(marked(*main->BtnFolder), 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, DisplayScaleTest, ::testing::Values(96, 120, 144, 192),
                         [](const auto& param) { return std::to_string(param.param) + "dpi"; });

}  // namespace
}  // namespace qlm::ui::test
