// The IUnknown part of a COM object that offers one interface (and the interfaces it derives
// from, named in kAlso), reference counted: it deletes itself when the last reference goes
// (so it is made with new and handed out, never owned).
#pragma once

#include <windows.h>
#include <unknwn.h>

namespace qlm::platform::win32 {

template <typename Interface, const IID& kIid, const IID&... kAlso>
class ComObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kIid) || (IsEqualIID(iid, kAlso) || ...)) {
      *out = static_cast<Interface*>(this);
      this->AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    return static_cast<ULONG>(InterlockedIncrement(&refs_));
  }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG n = InterlockedDecrement(&refs_);
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
  }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;

 private:
  LONG refs_ = 1;
};

}  // namespace qlm::platform::win32
