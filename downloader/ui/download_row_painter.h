// How one row of the downloading page looks: background slices, thumbnail with its duration
// badge, file name with the format icon, quality, size, time left, and the status block of the
// job's status (analysing animation, progress bar, error, waiting sign) with the action and
// delete buttons.
#pragma once

#include <cstdint>
#include <string>

#include "engine/download_job.h"
#include "gfx/image_strip.h"
#include "gfx/text.h"

namespace qlm::ui {

using platform::Rect;

// The page's pictures, loaded once.
struct DownloadPictures {
  DownloadPictures();
  gfx::ImageList back;       // 10 x 77: left, middle, right; then the same selected
  gfx::ImageList thumbs;     // 110 x 60: 0 the placeholder, then the jobs' thumbnails
  gfx::ImageList formats;    // 29 x 16: other, other HD, MP4, MP4 HD
  gfx::ImageList actions;    // 42 x 33: stop, start, retry; each normal, hot, pressed
  gfx::ImageList close;      // 14 x 14: normal, hot, pressed
  gfx::ImageList analysing;  // 178 x 20, 13 frames
  gfx::Bitmap32 barBack, barFill, waitSign, errorSign, durationBadge;
};

// What a row's buttons and animation are doing.
struct RowLook {
  bool selected = false;
  bool actionHot = false, actionPressed = false;
  bool deleteHot = false, deletePressed = false;
  int animFrame = 0;
  int thumbIndex = 0;
};

// Where everything of a row goes, from the row's rectangle: painting and hit testing read the
// same places. The left column (thumbnail, name, quality, size) keeps to the row's left
// edge; the status block and the buttons keep to its right edge.
struct RowLayout {
  explicit RowLayout(const Rect& row);

  platform::Point thumbnail;  // 110 x 60
  Rect durationBadge;
  int textLeft;  // the name, the quality and the size
  // The name's box for a text `width` wide: a file name leaves room for its format icon;
  // the stand-in title (no file yet) may run on to where the status block begins.
  Rect Name(int width, bool fileNamed) const;
  Rect quality, size;
  Rect timeLeft, bar, received, speed;
  // The error sign, and its two lines right of a sign `signWidth` wide.
  platform::Point errorSign;
  Rect ErrorTitle(int signWidth) const;
  Rect ErrorDetail(int signWidth) const;
  // The waiting sign where the bar would be, and its text right of it.
  Rect WaitText(int signWidth) const;
  Rect action;  // 42 x 33, present for the statuses that have an action
  Rect remove;  // 14 x 14

 private:
  int top_, right_;
};

// The name a row shows: its file's, else the title it came with, else "File Name:???".
std::string ShownRowName(const TDownloadInfo& info);

// What a screen reader says of a row: the video's title (the file's name before it has
// one, the address while nothing is known of the video), and the status, percentage, speed
// and time left in the words the row shows.
struct RowReading {
  std::string name, value;
};
RowReading ReadRow(const TDownJob& job);

void PaintRowBackground(gfx::Bitmap32& canvas, const Rect& row, bool selected,
                        const DownloadPictures& pictures);
void PaintRowContent(gfx::Bitmap32& canvas, const Rect& row, const TDownJob& job,
                     const RowLook& look, const DownloadPictures& pictures, const gfx::Font& font);

// The row's action button for a status (None: the row has none); its three faces (normal,
// hot, pressed) start in the button strip at the action's number. And its hint ("Download"
// section key and default).
enum class RowAction : int { None = -1, Stop = 0, Start = 3, Retry = 6 };
RowAction ActionOf(TJobStatus status);
struct HintText {
  const char* key;
  const char* text;
};
HintText ActionHint(TJobStatus status);
// Seconds left for the rest of the file at the downloader's last rate, or
// -1 when the rate or the size is unknown.
std::int64_t SecondsLeft(const TDownloadInfo& info);
// The fill width of the 178-pixel bar for a percentage.
int ProgressWidth(double percentDone);

}  // namespace qlm::ui
