/*
 * Turns an OLE drag over a window into one OnDrop call carrying texts and file paths.
 * DropRegistration initialises OLE, creates the Target and registers it, and its destructor undoes
 * these steps in reverse. While a drag runs, DragEnter decides whether any offered format can be
 * used and DragOver repeats that answer; Drop checks again, then reads the data and passes it on.
 * Each format is fetched into its own StorageMedium, which frees what the source supplied.
 */
#include "platform/win32/drop_target.h"

#include <ole2.h>
#include <shellapi.h>

#include <string>

#include "platform/win32/com_object.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/wide.h"

namespace qlm::platform::win32 {
namespace {

// Nothing dropped is read past this; addresses live in far less.
constexpr SIZE_T kMaxDroppedBytes = 1 << 20;

class StorageMedium {
 public:
  StorageMedium() = default;
  ~StorageMedium() {
    if (taken_) ReleaseStgMedium(&medium_);
  }
  StorageMedium(const StorageMedium&) = delete;
  StorageMedium& operator=(const StorageMedium&) = delete;
  // Use once per object: a second call would overwrite a medium still to be released.
  bool Take(IDataObject* data, CLIPFORMAT format) {
    FORMATETC f{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    taken_ = SUCCEEDED(data->GetData(&f, &medium_)) && medium_.tymed == TYMED_HGLOBAL;
    return taken_;
  }
  HGLOBAL Global() const { return medium_.hGlobal; }

 private:
  STGMEDIUM medium_{};
  bool taken_ = false;
};

CLIPFORMAT Registered(const wchar_t* name) {
  return static_cast<CLIPFORMAT>(RegisterClipboardFormatW(name));
}

bool Offers(IDataObject* data, CLIPFORMAT format) {
  FORMATETC f{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  return data->QueryGetData(&f) == S_OK;
}

std::optional<std::string> WideText(IDataObject* data, CLIPFORMAT format) {
  StorageMedium m;
  if (!m.Take(data, format)) return std::nullopt;
  GlobalLockGuard lock(m.Global());
  if (!lock.Get()) return std::nullopt;
  const auto* text = static_cast<const wchar_t*>(lock.Get());
  // Stops at the terminator, the block's end or the cap, whichever is first; the cap of 1,048,576
  // bytes allows 524,288 wide characters.
  const SIZE_T max = std::min(lock.Size(), kMaxDroppedBytes) / sizeof(wchar_t);
  SIZE_T n = 0;
  while (n < max && text[n]) ++n;
  return Narrow(std::wstring_view(text, n));
}

std::optional<std::string> AnsiText(IDataObject* data, CLIPFORMAT format) {
  StorageMedium m;
  if (!m.Take(data, format)) return std::nullopt;
  GlobalLockGuard lock(m.Global());
  if (!lock.Get()) return std::nullopt;
  const auto* text = static_cast<const char*>(lock.Get());
  const SIZE_T max = std::min(lock.Size(), kMaxDroppedBytes);
  SIZE_T n = 0;
  while (n < max && text[n]) ++n;
  // ANSI text is widened first, so that both kinds of text leave through Narrow. An empty text
  // gives an empty string, not nullopt.
  const int wn = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(n), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(wn > 0 ? wn : 0), L'\0');
  if (wn > 0) MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(n), w.data(), wn);
  return Narrow(w);
}

std::vector<std::string> Files(IDataObject* data) {
  std::vector<std::string> out;
  StorageMedium m;
  if (!m.Take(data, CF_HDROP)) return out;
  GlobalLockGuard lock(m.Global());
  if (!lock.Get()) return out;
  const auto drop = static_cast<HDROP>(const_cast<void*>(lock.Get()));
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count && i < 256; ++i) {
    // `n` leaves out the terminator, so a path of 12 characters needs a buffer of 13 and is then
    // cut back to 12.
    const UINT n = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring path(n + 1, L'\0');
    DragQueryFileW(drop, i, path.data(), n + 1);
    path.resize(n);
    out.push_back(Narrow(path));
  }
  return out;
}

DroppedData Read(IDataObject* data) {
  DroppedData out;
  // A link's own address first; the plain text of a link is often its address again.
  if (auto t = WideText(data, Registered(L"UniformResourceLocatorW")))
    out.texts.push_back(std::move(*t));
  else if (auto a = AnsiText(data, Registered(L"UniformResourceLocator")))
    out.texts.push_back(std::move(*a));
  if (auto t = WideText(data, CF_UNICODETEXT))
    out.texts.push_back(std::move(*t));
  else if (auto a = AnsiText(data, CF_TEXT))
    out.texts.push_back(std::move(*a));
  out.files = Files(data);
  return out;
}

bool Usable(IDataObject* data) {
  return Offers(data, CF_UNICODETEXT) || Offers(data, CF_TEXT) || Offers(data, CF_HDROP) ||
         Offers(data, Registered(L"UniformResourceLocatorW")) ||
         Offers(data, Registered(L"UniformResourceLocator"));
}

// Picks one effect from those the source allows. Copy and move together give copy, while move
// alone gives none, so the source is never told to delete its data.
DWORD CopyEffect(DWORD allowed) {
  if (allowed & DROPEFFECT_COPY) return DROPEFFECT_COPY;
  if (allowed & DROPEFFECT_LINK) return DROPEFFECT_LINK;
  return DROPEFFECT_NONE;
}

}  // namespace

struct DropRegistration::Target final : ComObject<IDropTarget, IID_IDropTarget> {
  Target(HWND h, WindowEvents* e) : hwnd(h), events(e) {}
  HWND hwnd;
  WindowEvents* events;  // cleared when the registration ends
  // DragEnter's answer, kept because DragOver is given no data object.
  bool usable = false;

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    usable = data && events && Usable(data);
    *effect = usable ? CopyEffect(*effect) : DROPEFFECT_NONE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
    *effect = usable ? CopyEffect(*effect) : DROPEFFECT_NONE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    usable = false;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL pt, DWORD* effect) override {
    if (!data || !events || !Usable(data)) {
      *effect = DROPEFFECT_NONE;
      return S_OK;
    }
    *effect = CopyEffect(*effect);
    // OLE reports screen coordinates; the events expect window ones.
    POINT p{pt.x, pt.y};
    ScreenToClient(hwnd, &p);
    events->OnDrop(Read(data), {p.x, p.y});
    return S_OK;
  }
};

DropRegistration::DropRegistration(HWND hwnd, WindowEvents* events) : hwnd_(hwnd) {
  // S_FALSE, meaning OLE was already initialised on this thread, also counts as success and also
  // needs its OleUninitialize.
  const HRESULT ole = OleInitialize(nullptr);
  oleReady_ = SUCCEEDED(ole);
  if (!oleReady_) return;
  target_ = new Target(hwnd, events);  // COM's own reference counting owns it
  // RegisterDragDrop takes a reference of its own, next to the one `target_` holds.
  registered_ = SUCCEEDED(RegisterDragDrop(hwnd, target_));
}

DropRegistration::~DropRegistration() {
  if (registered_) RevokeDragDrop(hwnd_);
  if (target_) {
    // Someone else may still hold a reference, and the object then outlives this registration; the
    // null pointer makes a later Drop do nothing.
    target_->events = nullptr;
    target_->Release();
  }
  if (oleReady_) OleUninitialize();
}

}  // namespace qlm::platform::win32
