// What the choose-quality dialog makes of streams and names, as tables.
#include "ui/quality_choice.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "support/temp_dir.h"

namespace qlm::ui {
namespace {

TDownloadURLInfo Stream(int itag, const char* mime, const char* resolution, bool hd,
                        const char* extension) {
  TDownloadURLInfo s;
  s.Itag = itag;
  s.MimeType = mime;
  s.Resolution = resolution;
  s.IsHD = hd;
  s.Extension = extension;
  return s;
}

TEST(QualityChoice, LinesDefaultsAndThePreferenceAChoiceStandsFor) {
  const StreamList streams = {Stream(18, "video/mp4",
                                     "640\xC3\x97"
                                     "360p",
                                     false, ".mp4"),
                              Stream(22, "video/mp4",
                                     "1280\xC3\x97"
                                     "720p",
                                     true, ".mp4"),
                              Stream(43, "video/webm",
                                     "640\xC3\x97"
                                     "360p",
                                     false, ".flv"),
                              Stream(100, "", "", false, ".mp4"),
                              Stream(5, "video/x-flv",
                                     "400\xC3\x97"
                                     "240p",
                                     false, ".flv")};
  EXPECT_EQ(StreamLabel(streams[1]),
            "MP4 1280\xC3\x97"
            "720p HD");
  EXPECT_EQ(StreamLabel(streams[2]),
            "WebM 640\xC3\x97"
            "360p");
  EXPECT_EQ(StreamLabel(streams[3]), "MP4");  // unknown format: the extension's kind
  EXPECT_EQ(StreamLabel(streams[4]),
            "FLV 400\xC3\x97"
            "240p");
  EXPECT_EQ(DefaultChoice(streams, 0), 1u);  // 22 before 43 for the best quality
  EXPECT_EQ(DefaultChoice(streams, 1), 2u);  // 43 first for the small size
  EXPECT_EQ(DefaultChoice({}, 0), 0u);
  EXPECT_EQ(QualityFor(streams, 1), 0);
  EXPECT_EQ(QualityFor(streams, 2), 1);
  EXPECT_EQ(QualityFor(streams, 0), 1);  // neither takes 18: not HD, so the small size
  EXPECT_EQ(StreamSizeText(5, true), "\xE2\x80\xA6");
  EXPECT_EQ(StreamSizeText(-1, false), "unknown");
}

TEST(QualityChoice, ATypedNameIsOnlyANameMadeSafeWithAVideoExtension) {
  const struct {
    const char* typed;
    const char* expected;  // in the folder "F/", with ".mp4" the stream's extension
  } cases[] = {
      {"clip", "F/clip.mp4"},
      {"  clip  ", "F/clip.mp4"},
      {"clip.MP4", "F/clip.MP4"},  // a video extension of its own stays
      {"clip.webm", "F/clip.webm"},
      {"setup.exe", "F/setup.exe.mp4"},         // never a program's name
      {"..\\..\\Windows\\evil", "F/evil.mp4"},  // no folder of its own
      {"a/b/c", "F/c.mp4"},
      {"con", "F/con_.mp4"},  // a device name
      {"what?*", "F/what.mp4"},
      {"", ""},
      {"   ", ""},
      {"...", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChosenFileName(c.typed, "F/", ".mp4"), c.expected) << "typed: " << c.typed;
}

// A name is taken by a finished file or another download's data file, never by the asking
// download's own data file (a failed row's leftovers, deleted before it starts again).
TEST(QualityChoice, ANameIsTakenByOthersNotByTheDownloadsOwnData) {
  test::TempDir dir;
  const std::string f = dir.Path() + PathSeparator();
  ASSERT_TRUE(WriteFileAtomic(f + "done.mp4", "x"));
  ASSERT_TRUE(WriteFileAtomic(f + "other.mp4.bkd", "x"));
  ASSERT_TRUE(WriteFileAtomic(f + "mine.mp4.bkd", "x"));
  struct Case {
    std::string name, own, saved;
  };
  for (const Case& c : std::vector<Case>{{"free.mp4", "", "free.mp4"},
                                         {"done.mp4", "", "done(1).mp4"},
                                         {"other.mp4", "", "other(1).mp4"},
                                         {"other.mp4", f + "mine.mp4.bkd", "other(1).mp4"},
                                         {"mine.mp4", "", "mine(1).mp4"},
                                         {"mine.mp4", f + "mine.mp4.bkd", "mine.mp4"}})
    EXPECT_EQ(ClashFreeName(f + c.name, c.own), f + c.saved) << c.name << " own " << c.own;
}

}  // namespace
}  // namespace qlm::ui
