// What a screen reader reads from another program's window, for the e2e scripts: the window
// (found by its exact title) is asked for its content's IAccessible, as readers ask for it.
//
//   acc_reader tree TITLE                 every node: depth|role|name|value|states|x,y,w,h|action
//   acc_reader do TITLE ROLE NAME         the default action of the first node of ROLE and NAME
//   acc_reader hit TITLE X Y              the node at screen point X Y
//   acc_reader focus TITLE                the node with the keyboard focus
//   acc_reader events SECONDS             every focus, name and value change and dialog
//                                         start or end any window of the program raises
//                                         in that time: event|window title|role|name|value
//
// Exit code 0 when the window answered (and the node was found), else 1.
#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Our own definitions: the import library's IID_IAccessible resolves to a thunk.
constexpr IID kIidAccessible = {
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

std::string Utf8(const wchar_t* text, int length = -1) {
  if (!text) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), n, nullptr, nullptr);
  if (length < 0 && !out.empty()) out.pop_back();  // the terminating zero
  return out;
}

std::wstring Wide(const char* text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), n);
  if (!out.empty()) out.pop_back();
  return out;
}

// A reference that is released when it goes.
template <typename T>
class Ref {
 public:
  Ref() = default;
  explicit Ref(T* p) : p_(p) {}
  ~Ref() {
    if (p_) p_->Release();
  }
  Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  Ref& operator=(Ref&& o) noexcept {
    if (this != &o) {
      if (p_) p_->Release();
      p_ = o.p_;
      o.p_ = nullptr;
    }
    return *this;
  }
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  T** out() { return &p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

const char* RoleName(long role) {
  switch (role) {
    case ROLE_SYSTEM_CLIENT:
      return "client";
    case ROLE_SYSTEM_DIALOG:
      return "dialog";
    case ROLE_SYSTEM_ALERT:
      return "alert";
    case ROLE_SYSTEM_PUSHBUTTON:
      return "pushbutton";
    case ROLE_SYSTEM_CHECKBUTTON:
      return "checkbutton";
    case ROLE_SYSTEM_RADIOBUTTON:
      return "radiobutton";
    case ROLE_SYSTEM_PAGETAB:
      return "pagetab";
    case ROLE_SYSTEM_PAGETABLIST:
      return "pagetablist";
    case ROLE_SYSTEM_LIST:
      return "list";
    case ROLE_SYSTEM_LISTITEM:
      return "listitem";
    case ROLE_SYSTEM_STATICTEXT:
      return "text";
    case ROLE_SYSTEM_TEXT:
      return "editabletext";
    case ROLE_SYSTEM_COMBOBOX:
      return "combobox";
    case ROLE_SYSTEM_MENUPOPUP:
      return "menu";
    case ROLE_SYSTEM_MENUITEM:
      return "menuitem";
    case ROLE_SYSTEM_PROGRESSBAR:
      return "progressbar";
    case ROLE_SYSTEM_LINK:
      return "link";
    case ROLE_SYSTEM_GRAPHIC:
      return "graphic";
    case ROLE_SYSTEM_SEPARATOR:
      return "separator";
    case ROLE_SYSTEM_WINDOW:
      return "window";
  }
  return "other";
}

VARIANT Self() {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = CHILDID_SELF;
  return v;
}

std::string Text(IAccessible* a, HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) {
  BSTR b = nullptr;
  if ((a->*get)(Self(), &b) != S_OK || !b) return {};
  std::string s = Utf8(b, static_cast<int>(SysStringLen(b)));
  SysFreeString(b);
  for (char& c : s)
    if (c == '|' || c == '\n' || c == '\r') c = ' ';
  return s;
}

long Number(IAccessible* a, HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*)) {
  VARIANT v;
  VariantInit(&v);
  if ((a->*get)(Self(), &v) != S_OK || v.vt != VT_I4) return -1;
  return v.lVal;
}

struct Line {
  std::string role, name, value, action;
  long states = 0;
  long x = 0, y = 0, w = 0, h = 0;
};

Line Read(IAccessible* a) {
  Line l;
  l.role = RoleName(Number(a, &IAccessible::get_accRole));
  l.states = Number(a, &IAccessible::get_accState);
  l.name = Text(a, &IAccessible::get_accName);
  l.value = Text(a, &IAccessible::get_accValue);
  l.action = Text(a, &IAccessible::get_accDefaultAction);
  a->accLocation(&l.x, &l.y, &l.w, &l.h, Self());
  return l;
}

void Print(int depth, const Line& l) {
  std::printf("%d|%s|%s|%s|%lx|%ld,%ld,%ld,%ld|%s\n", depth, l.role.c_str(), l.name.c_str(),
              l.value.c_str(), static_cast<unsigned long>(l.states), l.x, l.y, l.w, l.h,
              l.action.c_str());
}

Ref<IAccessible> FromDispatch(IDispatch* d) {
  Ref<IAccessible> a;
  if (d) {
    d->QueryInterface(kIidAccessible, reinterpret_cast<void**>(a.out()));
    d->Release();
  }
  return a;
}

// Depth first from `a`; `visit` returns true to stop.
template <typename Visit>
bool Walk(IAccessible* a, int depth, Visit& visit) {
  if (visit(a, depth)) return true;
  long count = 0;
  if (a->get_accChildCount(&count) != S_OK) return false;
  for (long i = 1; i <= count; ++i) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = i;
    IDispatch* d = nullptr;
    if (a->get_accChild(v, &d) != S_OK) continue;
    Ref<IAccessible> child = FromDispatch(d);
    if (child && Walk(child.get(), depth + 1, visit)) return true;
  }
  return false;
}

// The node a VARIANT answer names: `self` for CHILDID_SELF, or the object it holds.
Ref<IAccessible> Answered(IAccessible* self, VARIANT& v) {
  if (v.vt == VT_I4 && v.lVal == CHILDID_SELF) {
    self->AddRef();
    return Ref<IAccessible>(self);
  }
  if (v.vt == VT_DISPATCH) return FromDispatch(v.pdispVal);
  return {};
}

const char* EventName(DWORD event) {
  switch (event) {
    case EVENT_OBJECT_FOCUS:
      return "focus";
    case EVENT_OBJECT_NAMECHANGE:
      return "name";
    case EVENT_OBJECT_VALUECHANGE:
      return "value";
    case EVENT_SYSTEM_DIALOGSTART:
      return "dialogstart";
    case EVENT_SYSTEM_DIALOGEND:
      return "dialogend";
  }
  return nullptr;
}

// Out of the program's process, as readers listen: each event's node is asked for then.
void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD,
                      DWORD) {
  const char* name = EventName(event);
  if (!name || !hwnd) return;
  wchar_t className[64] = {};
  GetClassNameW(hwnd, className, 64);
  if (std::wstring(className) != L"QLMLayeredWindow") return;
  wchar_t title[256] = {};
  GetWindowTextW(hwnd, title, 256);
  Ref<IAccessible> node;
  VARIANT v;
  VariantInit(&v);
  Line l;
  if (AccessibleObjectFromEvent(hwnd, object, child, node.out(), &v) == S_OK && node) {
    l.role = RoleName([&] {
      VARIANT r;
      VariantInit(&r);
      return node->get_accRole(v, &r) == S_OK && r.vt == VT_I4 ? r.lVal : -1L;
    }());
    BSTR b = nullptr;
    if (node->get_accName(v, &b) == S_OK && b) {
      l.name = Utf8(b, static_cast<int>(SysStringLen(b)));
      SysFreeString(b);
    }
    b = nullptr;
    if (node->get_accValue(v, &b) == S_OK && b) {
      l.value = Utf8(b, static_cast<int>(SysStringLen(b)));
      SysFreeString(b);
    }
  }
  std::printf("%s|%s|%s|%s|%s\n", name, Utf8(title).c_str(), l.role.c_str(), l.name.c_str(),
              l.value.c_str());
  std::fflush(stdout);
}

int ListenForEvents(int seconds) {
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, OnEvent, 0, 0,
                                       WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
  if (!hook) return 1;
  std::printf("listening\n");
  std::fflush(stdout);
  const DWORD end = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
  for (DWORD now = GetTickCount(); static_cast<LONG>(end - now) > 0; now = GetTickCount()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  UnhookWinEvent(hook);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: acc_reader tree|do|hit|focus TITLE ... | events SECONDS\n");
    return 2;
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const std::string command = argv[1];
  if (command == "events") return ListenForEvents(std::atoi(argv[2]));
  HWND hwnd = FindWindowW(L"QLMLayeredWindow", Wide(argv[2]).c_str());
  if (!hwnd) {
    std::fprintf(stderr, "no window \"%s\"\n", argv[2]);
    return 1;
  }
  Ref<IAccessible> root;
  if (FAILED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), kIidAccessible,
                                        reinterpret_cast<void**>(root.out()))) ||
      !root) {
    std::fprintf(stderr, "the window gave no IAccessible\n");
    return 1;
  }
  if (command == "tree") {
    auto visit = [](IAccessible* a, int depth) {
      Print(depth, Read(a));
      return false;
    };
    Walk(root.get(), 0, visit);
    return 0;
  }
  if (command == "do" && argc >= 5) {
    const std::string role = argv[3], name = argv[4];
    HRESULT done = E_FAIL;
    auto visit = [&](IAccessible* a, int) {
      const Line l = Read(a);
      if (l.role != role || l.name != name) return false;
      done = a->accDoDefaultAction(Self());
      return true;
    };
    Walk(root.get(), 0, visit);
    std::printf("%s\n", done == S_OK ? "done" : "not done");
    return done == S_OK ? 0 : 1;
  }
  if (command == "hit" && argc >= 5) {
    VARIANT v;
    VariantInit(&v);
    if (root->accHitTest(std::atol(argv[3]), std::atol(argv[4]), &v) != S_OK) return 1;
    Ref<IAccessible> hit = Answered(root.get(), v);
    if (!hit) return 1;
    Print(0, Read(hit.get()));
    return 0;
  }
  if (command == "focus") {
    VARIANT v;
    VariantInit(&v);
    if (root->get_accFocus(&v) != S_OK) return 1;
    Ref<IAccessible> focus = Answered(root.get(), v);
    if (!focus) return 1;
    Print(0, Read(focus.get()));
    return 0;
  }
  std::fprintf(stderr, "unknown command\n");
  return 2;
}
