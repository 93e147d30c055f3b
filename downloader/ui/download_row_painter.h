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

// Where the row's two buttons were drawn (all -1 when not drawn).
struct RowButtons {
  Rect action{-1, -1, -1, -1};
  Rect remove{-1, -1, -1, -1};
};

void PaintRowBackground(gfx::Bitmap32& canvas, const Rect& row, bool selected,
                        const DownloadPictures& pictures);
RowButtons PaintRowContent(gfx::Bitmap32& canvas, const Rect& row, const TDownJob& job,
                           const RowLook& look, const DownloadPictures& pictures,
                           const gfx::Font& font);

// The face base of the action button for a status (0 stop, 3 start, 6 retry; -1 none), and
// its hint ("Download" section key and default).
int ActionBase(TJobStatus status);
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
