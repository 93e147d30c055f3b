#include "framework/form.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/ascii.h"
#include "framework/form_accessibility.h"
#include "framework/hint_window.h"
#include "platform/keys.h"
#include "platform/ui_loop.h"

namespace qlm::fw {

// Mouse and drop points are converted here, but window rectangles pass on in pixels, because
// HandleDpiChanged has to change the scale before it converts. The form owns this object in
// input_, declared before window_, so it outlives the window that reports to it.
struct Form::WindowInput : platform::WindowEvents {
  explicit WindowInput(Form& f) : form(f) {}
  Form& form;
  void OnMouseMove(Point p, KeyModifiers m) override { form.HandleMouseMove(form.Units(p), m); }
  void OnMouseDown(MouseButton b, Point p, KeyModifiers m) override {
    form.HandleMouseDown(b, form.Units(p), m);
  }
  void OnMouseUp(MouseButton b, Point p, KeyModifiers m) override {
    form.HandleMouseUp(b, form.Units(p), m);
  }
  void OnDoubleClick(MouseButton b, Point p, KeyModifiers m) override {
    form.HandleDoubleClick(b, form.Units(p), m);
  }
  void OnMouseLeave() override { form.HandleMouseLeave(); }
  void OnWheel(int delta, Point p, KeyModifiers m) override {
    form.HandleWheel(delta, form.Units(p), m);
  }
  void OnKeyDown(int key, KeyModifiers m) override { form.HandleKeyDown(key, m); }
  void OnKeyUp(int key, KeyModifiers m) override { form.HandleKeyUp(key, m); }
  void OnChar(char32_t ch) override { form.HandleChar(ch); }
  void OnFocus(bool gained) override { form.HandleFocus(gained); }
  void OnCloseRequest() override { form.HandleCloseRequest(); }
  void OnSystemMinimize() override { form.HandleSystemCommand(false); }
  void OnSystemMaximize() override { form.HandleSystemCommand(true); }
  void OnMoved(Rect bounds) override { form.HandleMoved(bounds); }
  void OnDpiChanged(int dpi, Rect suggested) override { form.HandleDpiChanged(dpi, suggested); }
  void OnUserMessage(std::uint32_t msg) override {
    // An empty std::function throws when called, so the optional handlers are tested first.
    if (form.OnUserMessage) form.OnUserMessage(form, msg);
  }
  void OnClipboardChanged() override {
    if (form.OnClipboardChanged) form.OnClipboardChanged(form);
  }
  bool OnDataHandedOver(std::uint32_t kind, std::string_view data) override {
    // Without a handler the answer stays false: the data was not used.
    bool taken = false;
    if (form.OnDataHandedOver) form.OnDataHandedOver(form, kind, data, taken);
    return taken;
  }
  void OnDrop(const platform::DroppedData& data, Point at) override {
    if (form.OnDrop) form.OnDrop(form, data, form.Units(at));
  }
};

Form::Form()
    : Control(true),
      input_(std::make_unique<WindowInput>(*this)),
      scale_(platform::SystemDpi() / 96.0) {
  TabStop = false;
  SetBounds({0, 0, 400, 300});
}

Form::~Form() {
  // The handler runs first, while the controls and the window still exist.
  if (OnDestroy) OnDestroy(*this);
  if (MainForm() == this) SetMainForm(nullptr);
  // Paint tasks already posted find the token revoked and return without touching the form.
  alive_.Revoke();
  HideHint();
  hintTimer_.Stop();
  active_ = hotControl_ = capture_ = hintFor_ = nullptr;
  // Children go while the form can still be told about them.
  while (!owned_.empty()) {
    // The child leaves owned_ before its destructor runs, so the list never holds a half-destroyed
    // control.
    std::unique_ptr<Control> child = std::move(owned_.back());
    owned_.pop_back();
    child.reset();
  }
  window_.reset();
}

Form* Form::OwnerForm() {
  return Control::OwnerForm();
}

// ------------------------------------------------------------------ scale

double Form::Scale() const {
  // HandleDpiChanged ignores embedded forms, so their own scale_ can be out of date. The root of
  // the tree is asked instead, and scale_ serves only when that root is not a form.
  if (Embedded()) {
    const Control* host = Parent();
    while (host && host->Parent()) host = host->Parent();
    if (const auto* hostForm = dynamic_cast<const Form*>(host); hostForm && hostForm != this)
      return hostForm->Scale();
  }
  return scale_;
}

// Rounds down rather than towards zero, so a captured pointer just outside the window stays
// outside: at scale 1.5, pixel -1 becomes unit -1, not 0, and pixel 100 becomes 66.
Point Form::Units(Point p) const {
  if (scale_ == 1.0) return p;
  return {static_cast<int>(std::floor(p.x / scale_)), static_cast<int>(std::floor(p.y / scale_))};
}

Rect Form::ScreenPixels(const Rect& u) const {
  return platform::UnitsToPixels(u, scale_);
}

Point Form::ScreenPixels(Point u) const {
  return {platform::ScaledLength(u.x, scale_), platform::ScaledLength(u.y, scale_)};
}

Rect Form::ScreenUnits(const Rect& px) const {
  return platform::PixelsToUnits(px, scale_);
}

Rect Form::WorkArea() const {
  return ScreenUnits(platform::PrimaryWorkArea());
}

// Has to follow each change of the size or of scale_, or the picture and the window no longer
// match.
void Form::SizeSurface() {
  surface_.SetScaledSize(Width(), Height(), scale_);
}

void Form::HandleDpiChanged(int dpi, Rect suggested) {
  if (Embedded() || dpi <= 0) return;
  // The new scale comes first because ScreenUnits and ScreenPixels below both use it. At 144 DPI a
  // suggested left of 300 pixels becomes 200 units.
  scale_ = dpi / 96.0;
  // The size in units stays; the place is where the system suggests.
  const Rect at = ScreenUnits(suggested);
  bounds_ = {at.left, at.top, at.left + Width(), at.top + Height()};
  if (window_) window_->SetBounds(ScreenPixels(bounds_));
  SizeSurface();
  if (OnScaleChanged) OnScaleChanged(*this);
  dirty_ = surface_.Bounds();
  Update();
}

// ------------------------------------------------------------------ window

Rect Form::PlacedBounds() const {
  Rect b = bounds_;
  const int w = b.Width(), h = b.Height();
  // Stays empty for a designed position, which leaves the bounds as they are.
  Rect around;
  if (Position == FormPosition::ScreenCenter) around = WorkArea();
  if (Position == FormPosition::OwnerCenter)
    around = Owner && Owner->IsShowing() ? Owner->Bounds() : WorkArea();
  if (!around.Empty()) {
    // A 400-wide form on an area from 0 to 1920 starts at 760. One wider than its owner sticks out
    // on both sides: over an owner at 100 that is 300 wide, it starts at 50.
    b.left = around.left + (around.Width() - w) / 2;
    b.top = around.top + (around.Height() - h) / 2;
    b.right = b.left + w;
    b.bottom = b.top + h;
  }
  return b;
}

void Form::Show() {
  if (Embedded()) {
    SetVisible(true);
    return;
  }
  if (showing_) {
    if (window_) window_->Activate();
    return;
  }
  if (!window_) {
    // The screen's scale to place it; the window's own once it is there.
    scale_ = platform::SystemDpi() / 96.0;
    platform::TopWindowParams params;
    params.title = Caption;
    params.bounds = ScreenPixels(PlacedBounds());
    params.toolWindow = ToolWindow;
    params.topMost = TopMost;
    params.owner = Owner && Owner->Window() ? Owner->Window()->Id() : 0;
    window_ = std::make_unique<platform::TopWindow>(params, input_.get());
    accessibility_ = std::make_unique<FormAccessibility>(*this);
    window_->SetAccessibleTree(accessibility_.get());
    scale_ = window_->Dpi() / 96.0;
  }
  const Rect placed = PlacedBounds();
  bounds_ = placed;
  window_->SetBounds(ScreenPixels(placed));
  SizeSurface();
  showing_ = true;
  visible_ = true;
  if (Owner && Owner->LastInputWasKey()) keyboardCues_ = keyInput_ = true;
  if (OnShow) OnShow(*this);
  if (!active_) SelectNext(false);
  // The first picture goes up before the window shows: no flash of an empty window.
  dirty_ = surface_.Bounds();
  Update();
  window_->Show(true);
  using platform::AccEvent;
  if (AccessibleRole == AccRole::Dialog) window_->RaiseAccessibleEvent(AccEvent::DialogStart, 0);
  if (AccessibleRole == AccRole::Alert) window_->RaiseAccessibleEvent(AccEvent::Alert, 0);
  if (AccessibleRole == AccRole::Menu) window_->RaiseAccessibleEvent(AccEvent::MenuPopupStart, 0);
}

void Form::Hide() {
  if (Embedded()) {
    SetVisible(false);
    return;
  }
  if (!showing_) return;
  HideHint();
  showing_ = false;
  if (window_ && AccessibleRole == AccRole::Dialog)
    window_->RaiseAccessibleEvent(platform::AccEvent::DialogEnd, 0);
  if (window_ && AccessibleRole == AccRole::Menu)
    window_->RaiseAccessibleEvent(platform::AccEvent::MenuPopupEnd, 0);
  if (window_) window_->Hide();
  if (OnHide) OnHide(*this);
}

void Form::Close() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(*this, canClose);
  if (!canClose) return;
  CloseAction action = CloseAction::Hide;
  if (OnClose) OnClose(*this, action);
  if (action == CloseAction::None) return;
  if (modal_) {
    // Its loop ends and hides it once the owner has the focus back (see ShowModal).
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
    return;
  }
  Hide();
}

int Form::ShowModal() {
  modal_ = true;
  modalResult_ = mrNone;
  const bool ownerEnabled = Owner && Owner->Enabled();
  if (ownerEnabled) Owner->SetEnabled(false);
  Form* const owner = Owner;
  Form* const outerModal = owner ? std::exchange(owner->modalChild_, this) : nullptr;
  Show();
  const bool finished =
      platform::RunModalLoop([this] { return modalResult_ != mrNone || !showing_; });
  if (!finished || modalResult_ == mrNone) modalResult_ = mrCancel;
  if (owner && owner->modalChild_ == this) owner->modalChild_ = outerModal;
  // The owner is enabled and active before the dialog hides: hiding the active window while
  // its owner cannot take the focus hands the focus to whatever window the system picks (another
  // program's), and the foreground may then not be given back.
  if (ownerEnabled) {
    Owner->SetEnabled(true);
    if (Owner->Window()) Owner->Window()->Activate();
  }
  Hide();
  modal_ = false;
  return modalResult_;
}

void Form::EmbedInto(Control& panel) {
  HideHint();
  if (window_) {
    window_->Hide();
    window_.reset();
    accessibility_.reset();
  }
  showing_ = false;
  panel.Insert(*this);
  SetAlign(Align::Client);
}

void Form::Resized() {
  if (Embedded() || !window_) return;
  window_->SetBounds(ScreenPixels(bounds_));
  SizeSurface();
  dirty_ = surface_.Bounds();
  // Paints at once instead of posting a task, so the new size gets its picture without waiting for
  // the loop.
  Update();
}

Rect Form::Constrained(const Rect& wanted) const {
  // Left and top stay fixed while the right and bottom edges give way: a width of 200 at left 50
  // with MinWidth 300 ends at 350. The maximum is applied last and wins if it is below the
  // minimum.
  Rect r = wanted;
  if (r.Width() < MinWidth) r.right = r.left + MinWidth;
  if (r.Height() < MinHeight) r.bottom = r.top + MinHeight;
  if (MaxWidth > 0 && r.Width() > MaxWidth) r.right = r.left + MaxWidth;
  if (MaxHeight > 0 && r.Height() > MaxHeight) r.bottom = r.top + MaxHeight;
  return r;
}

void Form::Moved() {
  if (!Embedded() && window_) window_->SetBounds(ScreenPixels(bounds_));
}

void Form::HandleMoved(Rect pixels) {
  // The system moved the window: keep the size we draw, take the place.
  const Rect at = ScreenUnits(pixels);
  // Written directly, not through SetBounds, so the window is not told to move in answer to its
  // own report.
  bounds_ = {at.left, at.top, at.left + Width(), at.top + Height()};
}

// ------------------------------------------------------------------ painting

void Form::InvalidateSurface(const Rect& rect) {
  if (Embedded()) {
    // The rectangle passes on unchanged, so it has to be in the host's surface coordinates
    // already.
    if (Form* host = OwnerForm(); host && host != this) host->InvalidateSurface(rect);
    return;
  }
  const Rect r = Intersect(rect, surface_.Bounds());
  if (r.Empty()) return;
  if (OnInvalidate) return OnInvalidate(r);
  // One rectangle covers all marks: 0,0,10,10 and 90,90,100,100 become 0,0,100,100. Marks made
  // while a task is waiting join it, so a burst of changes costs one paint.
  dirty_ = Union(dirty_, r);
  if (paintPending_ || !window_) return;
  paintPending_ = true;
  platform::PostTask([this, alive = alive_.Watched()] {
    // Has to come before any member is touched, as the form may be gone when the task runs.
    if (!alive.Alive()) return;
    // Cleared before painting, so a mark made during Update can post a new task.
    paintPending_ = false;
    Update();
  });
}

namespace {

// Paints a control, then its OnPaint, then its children over both, later children over earlier
// ones. Each level narrows the clip, so no child draws outside its ancestors, and a hidden control
// hides its whole branch. The full area is still passed to Paint, so the drawing does not shift
// when only a part is dirty.
void PaintTree(Control& c, Bitmap32& surface, const Rect& clip) {
  if (!c.Visible()) return;
  const Rect area = c.SurfaceRect();
  const Rect visible = Intersect(area, clip);
  if (visible.Empty()) return;
  surface.SetClip(visible);
  c.Paint(surface, area);
  if (c.OnPaint) c.OnPaint(c, surface, area);
  for (Control* child : c.Children()) PaintTree(*child, surface, visible);
}

}  // namespace

void Form::Update() {
  if (Embedded() || !window_ || dirty_.Empty() || surface_.Empty()) return;
  // Taken and cleared first, so marks made while painting are kept for the next pass.
  const Rect dirty = dirty_;
  dirty_ = {};
  if (OnCompose) {
    OnCompose(dirty);
    return;
  }
  PaintTree(*this, surface_, dirty);
  // The clip is still that of the last control painted; later drawing on the surface would be cut
  // to it.
  surface_.ResetClip();
  window_->Present(surface_.View(), surface_.ToPixels(dirty));
}

void Form::PresentSurface(std::optional<Rect> dirty) {
  if (Embedded() || !window_ || surface_.Empty()) return;
  if (dirty) dirty = surface_.ToPixels(*dirty);
  window_->Present(surface_.View(), dirty);
}

namespace {
Form* g_mainForm = nullptr;  // the program's one main form (Application.MainForm)
}  // namespace

Form* MainForm() {
  return g_mainForm;
}

// Keeps a plain pointer without owning the form; the form's destructor resets it.
void SetMainForm(Form* form) {
  g_mainForm = form;
}

void Form::Paint(Bitmap32& surface, const Rect& area) {
  surface.FillRect(area, Color);
}

// ------------------------------------------------------------------ focus and hover

void Form::Forget(Control& control) {
  if (accessibility_) accessibility_->Forget(control);
  auto inside = [&](Control* c) {
    for (; c; c = c->Parent())
      if (c == &control) return true;
    return false;
  };
  if (inside(active_)) active_ = nullptr;
  if (inside(hotControl_)) hotControl_ = nullptr;
  if (inside(capture_)) {
    capture_ = nullptr;
    if (window_) window_->ReleaseMouse();
  }
  if (inside(hintFor_)) {
    hintFor_ = nullptr;
    hintTimer_.Stop();
    HideHint();
  }
}

void Form::CancelMouseCapture() {
  if (capture_) capture_->press_.Cancel();
  capture_ = nullptr;
  if (window_) window_->ReleaseMouse();
}

void Form::FocusControl(Control* control) {
  if (control == active_) return;
  Control* old = active_;
  active_ = control;
  if (old) old->Exit();
  if (control) control->Enter();
  if (control && active_ == control) RaiseAccessibleEvent(platform::AccEvent::Focus, *control);
}

AccNode Form::Describe() const {
  AccNode node;
  node.role = AccessibleRole;
  node.name = AccessibleName.empty() ? Caption : AccessibleName;
  node.bounds = ClientRect();
  return node;
}

FormAccessibility* Form::Accessibility() const {
  const Form* top = const_cast<Form*>(this)->OwnerForm();  // an embedded form's host
  return top ? top->accessibility_.get() : nullptr;
}

void Form::RaiseAccessibleEvent(platform::AccEvent event, const Control& control, int item) {
  Form* top = OwnerForm();
  if (top && event == platform::AccEvent::Focus && top->OnFocusMoved)
    top->OnFocusMoved(control, item);
  if (top && top->window_ && top->accessibility_)
    top->window_->RaiseAccessibleEvent(event, top->accessibility_->IdOf(control, item));
}

namespace {

void CollectTabList(Control& parent, std::vector<Control*>& out) {
  std::vector<Control*> kids;
  for (Control* c : parent.Children())
    if (c->IsWindowed() && c->Visible() && c->Enabled()) kids.push_back(c);
  std::stable_sort(kids.begin(), kids.end(),
                   [](const Control* a, const Control* b) { return a->TabOrder < b->TabOrder; });
  for (Control* c : kids) {
    if (c->CanFocus() && c->InTabRound()) out.push_back(c);
    CollectTabList(*c, out);
  }
}

// Every showing, usable control with the access key, in Tab order.
void CollectAccessKeys(Control& parent, char key, std::vector<Control*>& out) {
  std::vector<Control*> kids;
  for (Control* c : parent.Children())
    if (c->Visible() && c->Enabled()) kids.push_back(c);
  std::stable_sort(kids.begin(), kids.end(),
                   [](const Control* a, const Control* b) { return a->TabOrder < b->TabOrder; });
  for (Control* c : kids) {
    if (key == 0 ? c->AccessKey() != 0 : c->AccessKey() == key) out.push_back(c);
    CollectAccessKeys(*c, key, out);
  }
}

}  // namespace

void Form::SetAccessKeysShown(bool shown) {
  if (accessKeysShown_ == shown) return;
  accessKeysShown_ = shown;
  std::vector<Control*> marked;
  CollectAccessKeys(*this, 0, marked);
  for (Control* c : marked) c->Repaint();
}

bool Form::PressAccessKey(char key) {
  std::vector<Control*> hits;
  CollectAccessKeys(*this, key, hits);
  if (hits.empty()) return false;
  if (hits.size() == 1) {
    hits.front()->PressAccessKey();
    return true;
  }
  std::size_t next = 0;
  for (std::size_t i = 0; i < hits.size(); ++i)
    if (active_ && hits[i]->AccessKeyFocus() == active_) next = (i + 1) % hits.size();
  if (Control* c = hits[next]->AccessKeyFocus(); c && c->CanFocus()) FocusControl(c);
  return true;
}

bool Form::SelectNext(bool backwards) {
  std::vector<Control*> list;
  CollectTabList(*this, list);
  if (list.empty()) return false;
  const auto at = std::find(list.begin(), list.end(), active_);
  // With no active control in the list, the start is chosen so that one step lands on the first
  // entry forwards or the last one backwards.
  std::ptrdiff_t i = at == list.end() ? (backwards ? 0 : -1) : at - list.begin();
  const auto n = static_cast<std::ptrdiff_t>(list.size());
  // The remainder of a negative number is negative in C++, hence the added n: with three entries,
  // going back from 0 gives -1 and then 2.
  i = ((backwards ? i - 1 : i + 1) % n + n) % n;
  FocusControl(list[static_cast<std::size_t>(i)]);
  return true;
}

bool Form::FocusFirstIn(Control& container) {
  std::vector<Control*> list;
  CollectTabList(container, list);
  if (list.empty()) return false;
  FocusControl(list.front());
  return true;
}

Control* Form::HitTest(Point surface) {
  if (!surface_.Bounds().Contains(surface) && !Embedded()) return nullptr;
  return ControlAt(surface);
}

void Form::SetHot(Control* control) {
  // Moves within one control stop here, so the hint pause counts from entering it and is not
  // restarted.
  if (control == hotControl_) return;
  Control* old = hotControl_;
  hotControl_ = control;
  if (old) old->MouseLeave();
  if (control) control->MouseEnter();
  // A hint belongs to the control under the pointer.
  HideHint();
  hintTimer_.Stop();
  hintFor_ = control;
  if (control && control->ShowHint && !control->Hint.empty())
    hintTimer_.Start(HintPause, false, [this] { ShowHintNow(); });
}

void Form::ShowHintNow() {
  // Checked again because the text or the window may have gone during the pause.
  if (!hintFor_ || !window_ || hintFor_->Hint.empty()) return;
  hint_ = std::make_unique<HintWindow>(
      hintFor_->Hint, ScreenPixels(Point{Left() + lastMouse_.x, Top() + lastMouse_.y + 20}),
      window_->Id(), hintFor_->HintStyle ? *hintFor_->HintStyle : HintLook{}, scale_);
  // The same timer serves the pause and the hiding, one after the other.
  hintTimer_.Start(HintHidePause, false, [this] { HideHint(); });
}

void Form::ShowTextHint(Control& control, const std::string& text, Point local) {
  // Stops a waiting hover hint, which would otherwise replace this text.
  hintTimer_.Stop();
  hint_.reset();
  if (text.empty() || !window_) return;
  const Point at = control.ToScreen(local);
  hint_ = std::make_unique<HintWindow>(text, ScreenPixels(Point{at.x, at.y + 20}), window_->Id(),
                                       control.HintStyle ? *control.HintStyle : HintLook{}, scale_);
  hintTimer_.Start(HintHidePause, false, [this] { HideHint(); });
}

// Leaves the timer alone: a caller that wants no later hint has to stop it as well.
void Form::HideHint() {
  hint_.reset();
}

const std::string* Form::HintShown() const {
  return hint_ ? &hint_->Text() : nullptr;
}

// ------------------------------------------------------------------ input

void Form::HandleMouseMove(Point p, KeyModifiers mods) {
  if (!EnabledUp()) return;
  lastMouse_ = p;
  // While a button is held, the pressed control gets the moves even outside its bounds, and the
  // hover state stays as it is.
  Control* target = capture_ ? capture_ : HitTest(p);
  if (!capture_) SetHot(target);
  if (!target) return;
  if (window_) window_->SetCursor(target->Cursor);
  target->MouseMove(mods, target->FromSurface(p));
}

void Form::HandleMouseDown(MouseButton button, Point p, KeyModifiers mods) {
  if (!EnabledUp()) return;
  keyInput_ = false;
  hintTimer_.Stop();
  HideHint();
  Control* target = HitTest(p);
  if (!target) return;
  SetKeyboardCues(false);
  SetHot(target);
  hintTimer_.Stop();
  if (target->CanFocus()) FocusControl(target);
  capture_ = target;
  if (window_) window_->CaptureMouse();
  target->MouseDown(button, mods, target->FromSurface(p));
}

void Form::HandleMouseUp(MouseButton button, Point p, KeyModifiers mods) {
  if (!EnabledUp()) return;
  Control* target = capture_ ? capture_ : HitTest(p);
  // Released before MouseUp, because the click may run a loop of its own, and a capture left over
  // would draw later mouse moves to this control.
  capture_ = nullptr;
  if (window_) window_->ReleaseMouse();
  if (!target) return;
  const unsigned leavesBefore = leaves_;
  target->MouseUp(button, mods, target->FromSurface(p));
  // The pointer may have left the pressed control meanwhile; and when the click ran a loop
  // of its own (a message box) that the pointer left the window for, `p` is stale: nothing is
  // hot until the pointer moves here again.
  SetHot(leaves_ == leavesBefore ? HitTest(p) : nullptr);
}

void Form::HandleDoubleClick(MouseButton button, Point p, KeyModifiers) {
  if (!EnabledUp() || button != MouseButton::Left) return;
  Control* target = HitTest(p);
  if (!target) return;
  capture_ = target;  // the release that follows goes here, without a click
  if (window_) window_->CaptureMouse();
  target->DblClick();
}

void Form::HandleMouseLeave() {
  // Lets HandleMouseUp see that the pointer left during a click: a count of 4 before and 5 after
  // means its point is out of date.
  ++leaves_;
  if (!capture_) SetHot(nullptr);
  hintTimer_.Stop();
  HideHint();
}

void Form::HandleWheel(int delta, Point p, KeyModifiers mods) {
  if (!EnabledUp()) return;
  // The wheel goes to the control under the pointer, not the focused one, and climbs until a
  // control takes it; the point is converted anew for each.
  for (Control* c = HitTest(p); c; c = c->Parent())
    if (c->MouseWheel(delta, mods, c->FromSurface(p))) return;
}

void Control::NotifyReaders(platform::AccEvent event, int item) {
  if (Form* form = OwnerForm()) form->RaiseAccessibleEvent(event, *this, item);
}

bool Form::KeyboardCues() const {
  const Form* top = const_cast<Form*>(this)->OwnerForm();
  return top && top != this ? top->KeyboardCues() : keyboardCues_;
}

void Form::SetKeyboardCues(bool shown) {
  Form* top = OwnerForm();
  if (top && top != this) return top->SetKeyboardCues(shown);
  if (keyboardCues_ == shown) return;
  keyboardCues_ = shown;
  if (active_) active_->Repaint();
}

bool Form::LastInputWasKey() const {
  const Form* top = const_cast<Form*>(this)->OwnerForm();
  return top && top != this ? top->LastInputWasKey() : keyInput_ || keyboardCues_;
}

void Form::HandleKeyDown(int key, KeyModifiers mods) {
  if (!EnabledUp()) return;
  HideHint();
  namespace k = platform::keys;
  keyInput_ = true;
  if (key == k::kTab || key == k::kMenu || key == k::kApps || key == k::kF10 ||
      (key >= k::kPrior && key <= k::kDown))
    SetKeyboardCues(true);
  if (key == k::kMenu) SetAccessKeysShown(true);
  const bool letter = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
  if (letter && mods.alt && !mods.ctrl && PressAccessKey(AsciiLower(static_cast<char>(key))))
    return;
  Control* target = active_ ? active_ : this;
  if ((key == k::kApps || (key == k::kF10 && mods.shift)) && target->PopupMenu &&
      target->EnabledUp()) {
    target->PopupMenu->Popup(*target, target->ToScreen(target->ContextMenuPoint()));
    return;
  }
  if (key == k::kTab && !mods.ctrl && !mods.alt && !target->WantsTab()) {
    SelectNext(mods.shift);
    return;
  }
  target->KeyDown(key, mods);
  if (key != 0 && target != this) KeyDown(key, mods);  // the form sees what was not taken
}

void Form::HandleKeyUp(int key, KeyModifiers mods) {
  if (key == platform::keys::kMenu) SetAccessKeysShown(false);
  if (!EnabledUp()) return;
  Control* target = active_ ? active_ : this;
  target->KeyUp(key, mods);
}

void Form::HandleChar(char32_t ch) {
  if (!EnabledUp()) return;
  Control* target = active_ ? active_ : this;
  target->KeyPress(ch);
}

void Form::HandleFocus(bool gained) {
  if (!gained) {
    hintTimer_.Stop();
    HideHint();
    SetAccessKeysShown(false);  // Alt's release goes to the window that has the keyboard
  }
  if (gained && OnActivate) OnActivate(*this);
  if (!gained && OnDeactivate) OnDeactivate(*this);
  // The system tells readers that the window has the keyboard; they hear where in it it is
  // (a dialog or a menu closing gives it back).
  if (gained && !modalChild_) {
    Control& focus = active_ ? *active_ : *this;
    const int item = focus.AccessibleFocusItem();
    if (active_ || item >= 0) RaiseAccessibleEvent(platform::AccEvent::Focus, focus, item);
  }
  // A window that waits for its modal dialog hands the keyboard on to it, as Windows does
  // for a disabled owner (a menu closing under the dialog gives the activation back here).
  if (gained && modalChild_)
    platform::PostTask([watch = Watched(), this] {
      if (watch.Alive() && modalChild_ && modalChild_->Window()) modalChild_->Window()->Activate();
    });
}

void Form::HandleSystemCommand(bool maximize) {
  auto& handler = maximize ? OnSystemMaximize : OnSystemMinimize;
  if (handler) handler(*this);
}

void Form::HandleCloseRequest() {
  if (EnabledUp()) Close();
}

}  // namespace qlm::fw
