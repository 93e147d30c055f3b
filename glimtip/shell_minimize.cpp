/*
 * Looks up the shell's automation object by name and calls one method on it through IDispatch. COM
 * must already be initialised on the calling thread.
 */
#include <windows.h>
#include <oleauto.h>

#include "shell_minimize.h"

namespace glimtip {
namespace {

// The one late-bound interface we hold.
class Dispatch {
 public:
  ~Dispatch() {
    // Still null when creation failed, hence the test.
    if (p_) p_->Release();
  }
  IDispatch** Out() { return &p_; }
  IDispatch* operator->() const { return p_; }

 private:
  IDispatch* p_ = nullptr;
};

}  // namespace

bool MinimizeAllWindows() {
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(L"Shell.Application", &clsid))) return false;
  Dispatch shell;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IDispatch,
                              reinterpret_cast<void**>(shell.Out()))))
    return false;
  // A writable array, because GetIDsOfNames takes non-const strings; the id it returns is what
  // Invoke needs.
  wchar_t method[] = L"MinimizeAll";
  LPOLESTR names[] = {method};
  DISPID id = 0;
  if (FAILED(shell->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return false;
  DISPPARAMS none{};
  return SUCCEEDED(shell->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr,
                                 nullptr, nullptr));
}

}  // namespace glimtip
