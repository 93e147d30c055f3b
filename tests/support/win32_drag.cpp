/*
 * Runs a real OLE drag without a hand on the mouse. DragTextTo puts the cursor on the target, then
 * blocks in DoDragDrop, which polls DropSoon to learn when to drop while the target queries
 * TextData for the text. Both formats deliver the same UTF-16 string, each time in a new global
 * memory block.
 */
#include "support/win32_drag.h"

#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include <cstring>
#include <vector>

#include "platform/win32/com_object.h"

namespace qlm::test {
namespace {

HGLOBAL CopyToGlobal(const std::wstring& text) {
  // The terminator is counted, as readers of CF_UNICODETEXT look for it: "ab" takes 3 * 2 = 6
  // bytes.
  const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!h) return nullptr;
  void* p = GlobalLock(h);
  std::memcpy(p, text.c_str(), bytes);
  GlobalUnlock(h);
  return h;
}

// A data object with a text offered as CF_UNICODETEXT and as the browsers' link format.
class TextData final : public platform::win32::ComObject<IDataObject, IID_IDataObject> {
 public:
  explicit TextData(std::wstring text) : text_(std::move(text)) {
    formats_.push_back({CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
    // Registering the same name gives the same number in every process, so a target that registers
    // it too finds a match.
    formats_.push_back(
        {static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"UniformResourceLocatorW")), nullptr,
         DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
  }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* f, STGMEDIUM* m) override {
    if (QueryGetData(f) != S_OK) return DV_E_FORMATETC;
    m->tymed = TYMED_HGLOBAL;
    m->hGlobal = CopyToGlobal(text_);
    // Null hands the block to the receiver, which frees it with ReleaseStgMedium; hence a new copy
    // per call.
    m->pUnkForRelease = nullptr;
    return m->hGlobal ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* f) override {
    // tymed is a bit mask: a request naming several media matches as long as global memory is
    // among them.
    for (const FORMATETC& o : formats_)
      if (f->cfFormat == o.cfFormat && (f->tymed & TYMED_HGLOBAL)) return S_OK;
    return DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
    if (direction != DATADIR_GET) return E_NOTIMPL;
    return SHCreateStdEnumFmtEtc(static_cast<UINT>(formats_.size()), formats_.data(), out);
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }

 private:
  std::wstring text_;
  std::vector<FORMATETC> formats_;
};

// Lets the drag run a few rounds over the target (enter, over), then drops.
class DropSoon final : public platform::win32::ComObject<IDropSource, IID_IDropSource> {
 public:
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD) override {
    if (escape) return DRAGDROP_S_CANCEL;
    // Calls one to three continue the drag and the fourth drops.
    return ++rounds_ < 4 ? S_OK : DRAGDROP_S_DROP;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

 private:
  int rounds_ = 0;
};

}  // namespace

bool DragTextTo(int screenX, int screenY, const std::wstring& text) {
  // S_FALSE (already initialised) counts as success and needs its OleUninitialize too; a failure
  // must not be balanced.
  const bool ole = SUCCEEDED(OleInitialize(nullptr));
  // Must precede DoDragDrop, which finds its target under the cursor.
  SetCursorPos(screenX, screenY);
  auto* data = new TextData(text);  // COM objects: their reference counts own them
  auto* source = new DropSoon();
  DWORD effect = DROPEFFECT_NONE;
  const HRESULT hr = DoDragDrop(data, source, DROPEFFECT_COPY | DROPEFFECT_LINK, &effect);
  data->Release();
  source->Release();
  if (ole) OleUninitialize();
  return hr == DRAGDROP_S_DROP && effect != DROPEFFECT_NONE;
}

}  // namespace qlm::test
