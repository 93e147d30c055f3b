/*
 * Paints a download row and words the same state for screen readers. PaintRowBackground lays the
 * skin under the row, then PaintRowContent draws the job's figures over it, with the pictures that
 * DownloadPictures loads once. RowLayout turns the row's rectangle into the place of each part;
 * the page's hit tests use it too, so a button is pressed where it is drawn. ReadRow follows the
 * status branches of PaintRowContent, and a change to one usually needs the same change in the
 * other.
 */
#include "ui/download_row_painter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/files.h"
#include "base/text.h"
#include "shell/byte_size.h"
#include "shell/language.h"
#include "ui/format_clock.h"
#include "ui/ui_pictures.h"

namespace qlm::ui {
namespace {

// Must equal the width of RowLayout's bar, from R - 355 to R - 177, which is 178; otherwise the
// fill would not end where the bar does.
constexpr int kBarWidth = 178;
constexpr std::uint32_t kErrorColor = 0xB11506;

std::string Header(const char* key, const char* text) {
  return ReadLanguageText("Header", key, text);
}
std::string Download(const char* key, const char* text) {
  return ReadLanguageText("Download", key, text);
}

void Text(gfx::Bitmap32& c, const gfx::Font& f, const Rect& r, const std::string& text,
          gfx::TextFormat format = {.singleLine = true, .endEllipsis = true}) {
  gfx::DrawAlphaText(c, f, r, format, text);
}

void Stretch(gfx::Bitmap32& c, const gfx::Bitmap32& picture, const Rect& to) {
  // An empty picture or rectangle draws nothing, so a part without its picture just stays out of
  // the row.
  if (!picture.Empty() && !to.Empty())
    c.Stretch(picture, picture.Bounds(), to, gfx::CombineMode::Merge);
}

}  // namespace

// The numbers are the size of one cell in each strip, and the drawing code relies on them: row
// slices are 10 wide and 77 high like the list's rows, and the action and delete cells match
// RowLayout's button boxes. The thumbnail strip starts with the placeholder as picture 0, and the
// page adds loaded thumbnails behind it.
DownloadPictures::DownloadPictures()
    : back(Strip("ROW_SLICES", 10, 77)),
      thumbs(Strip("THUMB_PLACEHOLDER", 110, 60)),
      formats(Strip("FORMAT_ICONS", 29, 16)),
      actions(Strip("ACTION_BUTTONS", 42, 33)),
      close(Strip("ROW_DELETE", 14, 14)),
      analysing(AnalysingFrames()),
      barBack(Picture("PROGRESS_BACK")),
      barFill(Picture("PROGRESS_FILL")),
      waitSign(Picture("SIGN_WAIT")),
      errorSign(Picture("SIGN_ERROR")),
      durationBadge(Picture("DURATION_BADGE")) {}

// Decides both what is drawn and what can be pressed: for None there is no button face, no hover
// and no default action for readers.
RowAction ActionOf(TJobStatus status) {
  switch (status) {
    case jsPaused:
    case jsShownAsPaused:
    case jsWaiting:
      return RowAction::Start;
    case jsShownAsFailed:
    case jsFailed:
      return RowAction::Retry;
    case jsDownloading:
      return RowAction::Stop;
    default:
      return RowAction::None;
  }
}

// The pair is a language key and the text used with it. A job shown as paused has Start's button
// but words of its own. The statuses without a hint are those for which ActionOf gives None, and
// callers test that before looking up the empty key.
HintText ActionHint(TJobStatus status) {
  switch (status) {
    case jsPaused:
    case jsWaiting:
      return {"HintStart", "Start Download"};
    case jsShownAsFailed:
    case jsFailed:
      return {"HintReTry", "Try Download Again"};
    case jsDownloading:
      return {"HintStop", "Stop Download"};
    case jsShownAsPaused:
      return {"HintConitue", "Conitue Download"};
    default:
      return {"", ""};
  }
}

// Answers -1 when the time cannot be known: no speed, which also keeps the division from zero, or
// a negative length. With 10,000,000 bytes in all, 4,000,000 received and 400,000 a second it
// gives 15. More received than announced gives 0, not a negative time.
std::int64_t SecondsLeft(const TDownloadInfo& info) {
  if (!info.Speed.Moving() || info.ContentLength < 0) return -1;
  const double left =
      static_cast<double>(info.ContentLength - info.Received) / info.Speed.PerSecond();
  return static_cast<std::int64_t>(std::nearbyint(std::max(0.0, left)));
}

int ProgressWidth(double percentDone) {
  if (percentDone >= 100) return kBarWidth;
  // Rounds down, so the bar is full only at 100: 50 gives 89 pixels, 99.9 gives 177, and 0.5 still
  // gives 0.
  return percentDone <= 0 ? 0 : static_cast<int>(percentDone * kBarWidth / 100);
}

void PaintRowBackground(gfx::Bitmap32& c, const Rect& row, bool selected,
                        const DownloadPictures& p) {
  // Pictures 0 to 2 are the left end, middle and right end of a plain row, 3 to 5 those of a
  // selected one. The ends keep their 10 pixels and the middle is stretched between them, if the
  // row is wider than 20.
  const int base = selected ? 3 : 0;
  const int L = row.left, T = row.top, R = row.right, B = row.bottom;
  p.back.Draw(c, base, {L, T}, gfx::CombineMode::Copy);
  if (const gfx::Bitmap32* middle = p.back.Get(base + 1))
    if (R - 10 > L + 10)
      c.Stretch(*middle, middle->Bounds(), {L + 10, T, R - 10, B}, gfx::CombineMode::Copy);
  p.back.Draw(c, base + 2, {R - 10, T}, gfx::CombineMode::Copy);
}

RowLayout::RowLayout(const Rect& row) : top_(row.top), right_(row.right) {
  // Thumbnail and texts hang on the left edge, the status block and buttons on the right, so a
  // wider row only gives the name, quality and size more room. For a row from 0 to 600, quality
  // runs from 127 to 225, the bar from 245 to 423 and the action button from 508 to 550.
  const int L = row.left, T = row.top, R = row.right;
  thumbnail = {L + 8, T + 8};
  durationBadge = {L + 66, T + 53, L + 116, T + 68};
  textLeft = L + 127;
  quality = {textLeft, T + 32, R - 375, T + 50};
  size = {textLeft, T + 54, R - 375, T + 72};
  timeLeft = {R - 355, T + 8, R - 177, T + 28};
  bar = {R - 355, T + 30, R - 177, T + 50};
  received = {R - 355, T + 54, R - 299, T + 72};
  speed = {R - 337, T + 54, R - 177, T + 72};
  errorSign = {R - 385, T + 8};
  action = {R - 92, T + 22, R - 50, T + 55};
  remove = {R - 18, T + 4, R - 4, T + 18};
}

Rect RowLayout::Name(int width, bool fileNamed) const {
  // A named file has its format icon behind the name, so the limit moves in by 33 pixels: a gap of
  // 4 and the icon's 29. In a row 600 wide the name ends at 192 at the latest instead of 225,
  // while a short name ends at its own width and the icon follows it closely.
  const int limit = right_ - (fileNamed ? 408 : 375);
  return {textLeft, top_ + 8, std::min(textLeft + width, limit), top_ + 28};
}

Rect RowLayout::ErrorTitle(int signWidth) const {
  // The sign starts at 385 from the right edge, so the text begins 2 pixels behind it whatever the
  // sign's width.
  return {right_ - 383 + signWidth, top_ + 8, right_ - 127, top_ + 26};
}

Rect RowLayout::ErrorDetail(int signWidth) const {
  return {right_ - 383 + signWidth, top_ + 28, right_ - 127, top_ + 70};
}

Rect RowLayout::WaitText(int signWidth) const {
  return {bar.left + 2 + signWidth, bar.top, bar.right, bar.bottom};
}

void PaintRowContent(gfx::Bitmap32& c, const Rect& row, const TDownJob& job, const RowLook& look,
                     const DownloadPictures& p, const gfx::Font& font) {
  const RowLayout at(row);
  const TDownloadInfo& info = job.Info();
  // The list's font gives face and size; colour and weight are set here, so the list's own
  // settings for them do not reach the row.
  gfx::Font plain = font;
  plain.color = 0x383838;
  plain.bold = false;

  // Thumbnail with the duration badge over its corner.
  p.thumbs.Draw(c, look.thumbIndex, at.thumbnail);
  Stretch(c, p.durationBadge, at.durationBadge);
  gfx::Font badgeFont = plain;
  badgeFont.bold = true;
  badgeFont.sizePt = 7;  // "00:00:00" must fit the 50-pixel badge
  badgeFont.color = 0xFFFFFF;
  // A duration of 0 means not known.
  Text(c, badgeFont, at.durationBadge, info.Duration == 0 ? "??:??:??" : FormatClock(info.Duration),
       {.align = gfx::HAlign::Center, .valign = gfx::VAlign::Center, .singleLine = true});

  // File name and format.
  gfx::Font title = plain;
  title.sizePt = 9;
  title.bold = true;
  const bool named = !info.FileName.empty();
  const std::string name = ShownRowName(info);
  const Rect nameRect = at.Name(gfx::MeasureText(title, name).width, named);
  Text(c, title, nameRect, name);
  // The icon needs both a file name and a chosen stream; the room for it was kept on the name
  // alone, so the name does not move when the stream becomes known.
  if (const TDownloadURLInfo* stream = job.Current(); named && stream) {
    // Pictures come in pairs, plain then HD: MP4 starts at 2 and other types at 0, so an HD MP4
    // takes picture 3.
    const int icon =
        (ToLowerText(stream->MimeType) == "video/mp4" ? 2 : 0) + (stream->IsHD ? 1 : 0);
    p.formats.Draw(c, icon, {nameRect.right + 4, nameRect.top});
  }

  // Quality and size.
  // A restored download shows the quality it was saved with until its stream is chosen again.
  const TDownloadURLInfo* stream = job.Current();
  const FormatRow* saved = stream ? nullptr : FindFormat(job.Format());
  // Falls back in steps: the chosen stream, the saved format's row, then question marks if that
  // format is not found.
  const std::string resolution = stream  ? stream->Resolution
                                 : saved ? std::string(saved->resolution)
                                         : std::string("??*??");
  Text(c, plain, at.quality, Header("Quality", "Quality") + ":" + resolution);
  Text(c, plain, at.size,
       Header("Size", "Size") +
           (info.ContentLength < 0 ? ":??" : ":" + FormatByteSize(info.ContentLength)));

  // The status block.
  const TJobStatus status = job.Status();
  if (status == jsDownloading) {
    const std::int64_t left = SecondsLeft(info);
    Text(c, plain, at.timeLeft,
         Header("LeftTime", "Time Left") + (left < 0 ? ":??" : ":" + FormatClock(left)));
  } else if (status == jsPaused || status == jsShownAsPaused) {
    Text(c, plain, at.timeLeft, Download("Paused", "Paused"));  // what readers hear, shown
  }
  // Data kept from an earlier run keeps showing how far it came while its address is
  // resolved again.
  const bool keptProgress = status == jsAnalyzing && info.Received > 0;
  if ((status == jsNew || status == jsAnalyzing) && !keptProgress) {
    p.analysing.Draw(c, look.animFrame, {at.bar.left, at.bar.top});
    Text(c, plain, at.bar, Download("Loading", "Analyzing..."),
         {.align = gfx::HAlign::Center, .valign = gfx::VAlign::Center, .singleLine = true});
  } else if (status == jsPaused || status == jsShownAsPaused || status == jsDownloading ||
             keptProgress) {
    Stretch(c, p.barBack, at.bar);
    const int fill = ProgressWidth(info.PercentDone);
    if (fill > 0 && !p.barFill.Empty()) {
      // The fill picture is stretched over the whole bar and cut off at the progress, so its
      // pattern stays in place while the bar grows instead of being squeezed.
      const gfx::ScopedClip clip(c, {at.bar.left, at.bar.top, at.bar.left + fill, at.bar.bottom});
      Stretch(c, p.barFill, at.bar);
    }
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.2f%%", info.PercentDone);
    // Dark on the empty part of the bar, white on its blue fill.
    const gfx::TextFormat centred{
        .align = gfx::HAlign::Center, .valign = gfx::VAlign::Center, .singleLine = true};
    {
      // The same text is drawn at the same place twice, with clips that meet at the fill's edge,
      // so a digit lying across the edge changes colour within itself. At 25 percent the fill is
      // 44 pixels: dark text shows from 44 on, white before it. Each clip sits in its own block,
      // so that it ends before the next one starts.
      const gfx::ScopedClip rest(c, {at.bar.left + fill, at.bar.top, at.bar.right, at.bar.bottom});
      Text(c, plain, at.bar, percent, centred);
    }
    if (fill > 0) {
      gfx::Font onFill = plain;
      onFill.color = 0xFFFFFF;
      const gfx::ScopedClip filled(c, {at.bar.left, at.bar.top, at.bar.left + fill, at.bar.bottom});
      Text(c, onFill, at.bar, percent, centred);
    }
    Text(c, plain, at.received, FormatByteSize(info.Received));
    char speed[64];
    // Kilobytes of 1024 bytes.
    std::snprintf(speed, sizeof speed, "%.2f KB/s", info.Speed.PerSecond() / 1024);
    Text(c, plain, at.speed, Header("Speed", "Speed") + ":" + speed,
         {.align = gfx::HAlign::Right, .singleLine = true, .endEllipsis = true});
  } else if (status == jsFailed || status == jsShownAsFailed) {
    const int w = p.errorSign.Width();
    if (!p.errorSign.Empty()) c.Draw(p.errorSign, at.errorSign, gfx::CombineMode::Merge);
    Text(c, plain, at.ErrorTitle(w), Download("Error", "Get error when downloading"));
    gfx::Font red = plain;
    red.color = kErrorColor;
    const std::string detail = !job.ErrorText().empty() ? ErrorMessageText(job.ErrorText())
                                                        : Download("ErrorCode", "Error Code:") +
                                                              std::to_string(job.ErrorCode());
    // Only whole lines: the last one that fits ends in "..." rather than being cut across.
    Rect room = at.ErrorDetail(w);
    const int line = std::max(1, gfx::LineHeight(red));
    // The box is 42 pixels high: lines of 16 leave room for two, so it shrinks to 32. The lower
    // bound of 1 avoids dividing by zero and keeps one line even if the font is taller than the
    // box.
    room.bottom = room.top + std::max(1, room.Height() / line) * line;
    Text(c, red, room, detail, {.wordWrap = true, .endEllipsis = true});
  } else if (status == jsWaiting) {
    const int w = p.waitSign.Width();
    if (!p.waitSign.Empty()) c.Draw(p.waitSign, {at.bar.left, at.bar.top}, gfx::CombineMode::Merge);
    Text(c, plain, at.WaitText(w), Download("Wait", "Wait For Download"),
         {.valign = gfx::VAlign::Center, .singleLine = true, .endEllipsis = true});
  }

  if (const RowAction action = ActionOf(status); action != RowAction::None) {
    // The action's value is the index of its first face; hot adds 1 and pressed adds 2, and
    // pressed wins if both are set.
    const int face = static_cast<int>(action) + (look.actionPressed ? 2 : look.actionHot ? 1 : 0);
    p.actions.Draw(c, face, {at.action.left, at.action.top});
  }
  // Drawn for every status, as a job can be removed in any of them.
  p.close.Draw(c, look.deletePressed ? 2 : look.deleteHot ? 1 : 0, {at.remove.left, at.remove.top});
}

std::string ShownRowName(const TDownloadInfo& info) {
  // Before the job names its file, the title it came with (a saved download's) stands in.
  return !info.FileName.empty() ? FileNameOf(info.FileName)
         : !info.Title.empty()  ? info.Title
                                : Header("FileName", "File Name") + ":???";
}

RowReading ReadRow(const TDownJob& job) {
  const TDownloadInfo& info = job.Info();
  RowReading r;
  // Readers get the title first, while ShownRowName puts the file name first; the address is the
  // last resort, so a new job can still be told from others.
  r.name = !info.Title.empty()      ? info.Title
           : !info.FileName.empty() ? FileNameOf(info.FileName)
                                    : info.Url;
  std::vector<std::string> parts;
  const TJobStatus status = job.Status();
  // Must stay the same test as in PaintRowContent, or readers would hear "Analyzing..." for a row
  // that shows a percentage.
  const bool keptProgress = status == jsAnalyzing && info.Received > 0;
  if ((status == jsNew || status == jsAnalyzing) && !keptProgress) {
    parts.push_back(Download("Loading", "Analyzing..."));
  } else if (status == jsPaused || status == jsShownAsPaused || status == jsDownloading ||
             keptProgress) {
    if (status == jsPaused || status == jsShownAsPaused)
      parts.push_back(Download("Paused", "Paused"));
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.2f%%", info.PercentDone);
    parts.push_back(percent);
    if (status == jsDownloading) {
      char speed[64];
      std::snprintf(speed, sizeof speed, "%.2f KB/s", info.Speed.PerSecond() / 1024);
      parts.push_back(Header("Speed", "Speed") + ":" + speed);
      const std::int64_t left = SecondsLeft(info);
      parts.push_back(Header("LeftTime", "Time Left") +
                      (left < 0 ? ":??" : ":" + FormatClock(left)));
    }
  } else if (status == jsFailed || status == jsShownAsFailed) {
    parts.push_back(Download("Error", "Get error when downloading"));
    parts.push_back(!job.ErrorText().empty()
                        ? ErrorMessageText(job.ErrorText())
                        : Download("ErrorCode", "Error Code:") + std::to_string(job.ErrorCode()));
  } else if (status == jsWaiting) {
    parts.push_back(Download("Wait", "Wait For Download"));
  } else if (status == jsCompleted) {
    // PaintRowContent has no status block for a completed job; the word exists for readers only.
    parts.push_back(Download("Completed", "Completed"));
  }
  // Joins the parts with commas, so a job paused at a quarter reads "Paused, 25.00%". A status
  // without a branch above leaves the value empty.
  for (const std::string& part : parts) r.value += (r.value.empty() ? "" : ", ") + part;
  return r;
}

}  // namespace qlm::ui
