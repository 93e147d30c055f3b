// TZelkForm, the skinned window frame and the root of the drawing model: it builds the
// window's surface from the frame skin (nine pieces, shadow margin, cut corners), draws the
// caption band's logo, title and caption buttons, composes the skinned children, and moves,
// resizes, maximises, minimises, restores and closes its host form. TDFButton is the caption
// button. The surface is the host form's; the frame puts it on the screen whole or as a dirty
// rectangle. Its jobs are in three files: zelk_form.cpp (surface, caption band, caption
// buttons), zelk_compositor.cpp (the root of the drawing model), zelk_window_state.cpp
// (maximise, restore, minimise, close, moving and resizing).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/alive_token.h"
#include "gfx/text.h"
#include "skin/state_pictures.h"
#include "skin/zelk_button_base.h"
#include "skin/zelk_core.h"

namespace qlm::skin {

struct SplitRect {  // Left, Top, Right, Bottom
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool Valid() const { return Left < Right && Top < Bottom; }
};

enum class SkinMixMode : std::uint8_t { SmmBlend, SmmMerge };
enum class CutPoint : std::uint8_t { WcNone, WcOne, WcThree, WcEight };
enum class ZelkFormState : std::uint8_t { Normal = 0, Maximized = 1 };

// Caption buttons besides close.
struct FormButtons {
  bool Menu = true, Minimize = true, Maximize = true, Skin = false;
};

// A caption button.
class TZelkForm;

class TDFButton : public TZelkButtonBase {
 public:
  TDFButton() {
    ShowHint = true;
    TabStop = false;  // the caption band is not in the Tab order
  }
  StatePictures Faces;  // normal, hot, pressed and (with a fourth frame) disabled
  void PaintTo(Bitmap32& surface) override;
  // A push button named by its hint (the caption buttons are pictures).
  fw::AccNode Describe() const override;
  // The frame it belongs to.
  TZelkForm* Frame = nullptr;
};

class TZelkForm : public TZelkParentControl, public TZelkRoot {
 public:
  using Notify = std::function<void(TZelkForm&)>;
  using SurfaceNotify = std::function<void(TZelkForm&, Bitmap32& surface)>;

  TZelkForm();
  ~TZelkForm() override;

  // Places the frame on its host, which must be a form (else std::logic_error "A Paretn control
  // must TForm"). The host becomes borderless; the frame fills it and owns its picture.
  void AttachTo(Control& parent);
  fw::Form* Host() const { return host_; }

  // ---- published properties
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  gfx::Font CaptionFont;
  std::optional<std::uint32_t> Color = 0x006AC1;  // nullopt: clNone, a transparent surface
  bool UseSkin = false;
  std::optional<Bitmap32> ImgForm;
  SplitRect FormSplit;
  SplitRect OutAlphaBox;  // widths of the shadow margin on each side
  SkinMixMode MixMode = SkinMixMode::SmmMerge;
  CutPoint CutPointMode = CutPoint::WcThree;
  bool UseAlphaCut = true;
  std::optional<Bitmap32> ImgLogo;
  int LogoTopFix = 0, LogoLeftFix = 0;
  bool LogoActive = true;
  std::string LogoHint;
  std::optional<Bitmap32> ImgCaption;
  int TitleTopFix = 0, TitleLeftFix = 0;
  FormButtons FormBtns;
  std::optional<Bitmap32> ImgBtnClose, ImgBtnSingleClose, ImgBtnMin, ImgBtnSingleMin, ImgBtnMax,
      ImgBtnRestore, ImgBtnMenu, ImgBtnSkin;
  int BtnCaptionStateCount = 3;
  int BtnTopFix = 0, BtnRightFix = 0, BtnMargin = 0;
  std::string BtnMinHint, BtnMaxHint, BtnRestoreHint, BtnCloseHint, BtnMenuHint, BtnSkinHint;
  fw::PopupMenuBase* BtnPopuMenu = nullptr;
  bool CanMove = true;
  bool CanMoveAny = false;
  bool SupportReSize = false;
  ZelkFormState FormState() const { return formState_; }
  void SetFormState(ZelkFormState state);

  // ---- events
  Notify OnFirstFormShow, OnZelkFormMax, OnZelkFormRestore, OnMinimize, OnFormMintoNormal,
      OnUserChangeFormSize, OnLogoClick, OnZelkFormLeave, OnZelkSkinChange, OnZelkFormClick;
  SurfaceNotify OnAfterSkinDraw, OnZelkFormPaint;
  std::function<void(Control&)> OnBackGroundPaint;
  std::function<void(TZelkForm&, bool& canClose)> OnZelkCloseQuery;
  std::function<void(TDFButton&)> OnBtnSkinClick, OnBtnMenuClick;
  std::function<void(TZelkForm&, fw::KeyModifiers, int x, int y)> OnZelkFormMouseMove;
  std::function<void(Control& flushed, bool& needPaint)> OnTopLayerControlPaint;
  std::function<void(Control* asking, Control& topLayer, bool& allowUpdate)> OnAllowUpdateTopLayer;

  // ---- state
  Bitmap32& Surface() override;
  bool Ready() const { return loaded_; }
  bool MinimizedWithCaption() const { return minimizedWithCaption_; }
  // The host's bounds remembered at the last maximise; -1, -1, 0, 0 before the first.
  struct Bounds4 {
    int Left = -1, Top = -1, Width = 0, Height = 0;
  };
  Bounds4 RestoreBounds() const { return restoreBounds_; }
  Rect CaptionRect() const { return captionRect_; }
  Rect LogoRect() const { return logoRect_; }
  Rect TitleRect() const { return titleRect_; }
  // The caption buttons (null when absent).
  enum class CaptionSlot : std::uint8_t { Close, Max, Restore, Min, Menu, Skin, Count };
  TDFButton* CaptionButton(CaptionSlot slot) const {
    return buttons_[static_cast<std::size_t>(slot)];
  }
  TDFButton* BtnClose() const { return CaptionButton(CaptionSlot::Close); }
  TDFButton* BtnMax() const { return CaptionButton(CaptionSlot::Max); }
  TDFButton* BtnRestore() const { return CaptionButton(CaptionSlot::Restore); }
  TDFButton* BtnMin() const { return CaptionButton(CaptionSlot::Min); }
  TDFButton* BtnMenu() const { return CaptionButton(CaptionSlot::Menu); }
  TDFButton* BtnSkin() const { return CaptionButton(CaptionSlot::Skin); }
  void SetCursorShape(platform::CursorShape shape) override;

  // What the frame has put on the screen. The repaints and flushes asked for during one turn
  // of the loop (an input event, a timer tick) are taken together: each control composed once
  // (a control inside another one asked for is not composed on its own), then one flush of
  // the rectangles' union. `compositions` counts those turns, `flushes` the rectangles put on
  // the screen (`lastFlush` the last one).
  struct FrameStats {
    std::uint64_t compositions = 0;
    std::uint64_t flushes = 0;
    Rect lastFlush;
  };
  const FrameStats& Stats() const { return stats_; }
  // Composes and flushes what is waiting now, without waiting for the loop.
  void FlushFrame();

  // ---- operations (the root's, and the frame's own)
  void RebuildAll();
  void UpdateWholeWindow();
  void AlphaChanged() override { RebuildAll(); }
  void FlushRect(Control& control, const Rect& rect) override;
  void RequestRepaint(TZelkPaintable& paintable) override;
  void ComposeChildren(Control& parent, ComposePlace place) override;
  void ComposeAll();
  void UpdateTopLayer(Control* control, const Rect& rect);
  // Builds the surface at w x h: skin or colour, Alpha, cut corners.
  void BuildSurface(int w, int h);
  void LayoutCaptionButtons();
  void Maximize();
  void Restore();

  // Input on free parts of the frame.
  void MouseMove(fw::KeyModifiers mods, Point local) override;
  void MouseDown(fw::MouseButton button, fw::KeyModifiers mods, Point local) override;
  void MouseUp(fw::MouseButton button, fw::KeyModifiers mods, Point local) override;
  void MouseLeave() override;
  void DblClick() override;

  // The resize zone of the last move without the button.
  enum class Zone : std::uint8_t {
    None,
    Left,
    Right,
    Top,
    Bottom,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight
  };
  Zone ResizeZone() const { return zone_; }

 private:
  void Load();
  void HostCompose(const Rect& dirty);
  void HostActivated();
  void CreateCaptionButtons();
  void ComputeRects();
  void DrawLogoAndTitle();
  void CutCorners();
  // Surface, caption buttons, rectangles, logo, title and children at the host's size.
  void RebuildAtHostSize();
  void ApplyResizeStep(Point local);
  void TryMove(Point local);
  void CloseClicked();
  void MinimizeClicked();
  bool Busy() const { return rebuilding_ || composing_ || minimizedWithCaption_; }
  const Bitmap32* CachedSkin();
  void PaintPlain(Control& control);
  void ScheduleFrame();
  void ComposeNow(TZelkPaintable& paintable);
  bool InTree(const Control* control) const;  // compares addresses only
  // A control that is not skinned, composed by the frame (clip, paint, children).
  void ComposePlain(Control& control, bool flush);

  fw::Form* host_ = nullptr;
  std::string caption_;
  bool loaded_ = false;
  ZelkFormState formState_ = ZelkFormState::Normal;
  std::optional<Bitmap32> cachedSkin_;
  std::array<TDFButton*, static_cast<std::size_t>(CaptionSlot::Count)> buttons_{};
  Rect captionRect_, logoRect_, titleRect_;
  Bounds4 restoreBounds_;
  bool rebuilding_ = false, composing_ = false, resizing_ = false, minimizedWithCaption_ = false;
  fw::PressTracker logoPress_;  // the caption's logo, hot and pressed
  bool hasTopLayer_ = false;
  Zone zone_ = Zone::None;
  Point lastMouse_;
  int builtWidth_ = -1, builtHeight_ = -1;  // the size the surface was last built at
  // The frame waiting for the loop: controls to compose (maybe gone meanwhile, so only their
  // addresses are trusted until InTree says they are still there) and the rectangle to flush.
  struct PendingRepaint {
    Control* control;
    TZelkPaintable* paintable;  // the same object; used once InTree found `control`
  };
  std::vector<PendingRepaint> pendingRepaints_;
  Rect pendingPlain_;  // marked by plain controls: repainted from the skin up
  Rect pendingFlush_;
  bool frameScheduled_ = false;
  bool inFrame_ = false;
  FrameStats stats_;
  platform::AliveToken alive_;
};

}  // namespace qlm::skin
