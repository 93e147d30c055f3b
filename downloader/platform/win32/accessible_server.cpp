#include "platform/win32/accessible_server.h"

#include <oleacc.h>

#include <string>
#include <vector>

#include "platform/win32/com_object.h"
#include "platform/win32/wide.h"

namespace qlm::platform::win32 {
namespace {

// Our own definitions: the import library's IID_IAccessible resolves to a thunk.
constexpr IID kIidAccessible = {
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
constexpr IID kIidDispatch = {
    0x00020400, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

long RoleOf(AccRole role) {
  switch (role) {
    case AccRole::Client:
      return ROLE_SYSTEM_CLIENT;
    case AccRole::Dialog:
      return ROLE_SYSTEM_DIALOG;
    case AccRole::Alert:
      return ROLE_SYSTEM_ALERT;
    case AccRole::PushButton:
      return ROLE_SYSTEM_PUSHBUTTON;
    case AccRole::CheckButton:
      return ROLE_SYSTEM_CHECKBUTTON;
    case AccRole::RadioButton:
      return ROLE_SYSTEM_RADIOBUTTON;
    case AccRole::PageTab:
      return ROLE_SYSTEM_PAGETAB;
    case AccRole::PageTabList:
      return ROLE_SYSTEM_PAGETABLIST;
    case AccRole::List:
      return ROLE_SYSTEM_LIST;
    case AccRole::ListItem:
      return ROLE_SYSTEM_LISTITEM;
    case AccRole::StaticText:
      return ROLE_SYSTEM_STATICTEXT;
    case AccRole::EditableText:
      return ROLE_SYSTEM_TEXT;
    case AccRole::ComboBox:
      return ROLE_SYSTEM_COMBOBOX;
    case AccRole::Menu:
      return ROLE_SYSTEM_MENUPOPUP;
    case AccRole::MenuItem:
      return ROLE_SYSTEM_MENUITEM;
    case AccRole::ProgressBar:
      return ROLE_SYSTEM_PROGRESSBAR;
    case AccRole::Link:
      return ROLE_SYSTEM_LINK;
    case AccRole::Graphic:
      return ROLE_SYSTEM_GRAPHIC;
    case AccRole::Separator:
      return ROLE_SYSTEM_SEPARATOR;
  }
  return ROLE_SYSTEM_CLIENT;
}

long StatesOf(std::uint32_t states) {
  static constexpr std::pair<std::uint32_t, long> kMap[] = {
      {acc::kFocused, STATE_SYSTEM_FOCUSED},         {acc::kFocusable, STATE_SYSTEM_FOCUSABLE},
      {acc::kSelected, STATE_SYSTEM_SELECTED},       {acc::kSelectable, STATE_SYSTEM_SELECTABLE},
      {acc::kChecked, STATE_SYSTEM_CHECKED},         {acc::kPressed, STATE_SYSTEM_PRESSED},
      {acc::kUnavailable, STATE_SYSTEM_UNAVAILABLE}, {acc::kInvisible, STATE_SYSTEM_INVISIBLE},
      {acc::kOffscreen, STATE_SYSTEM_OFFSCREEN},     {acc::kReadOnly, STATE_SYSTEM_READONLY},
      {acc::kProtected, STATE_SYSTEM_PROTECTED},     {acc::kHasPopup, STATE_SYSTEM_HASPOPUP},
      {acc::kDefault, STATE_SYSTEM_DEFAULT},         {acc::kHotTracked, STATE_SYSTEM_HOTTRACKED},
  };
  long out = 0;
  for (const auto& [ours, theirs] : kMap)
    if (states & ours) out |= theirs;
  return out;
}

DWORD EventOf(AccEvent event) {
  switch (event) {
    case AccEvent::Focus:
      return EVENT_OBJECT_FOCUS;
    case AccEvent::Selection:
      return EVENT_OBJECT_SELECTION;
    case AccEvent::ValueChange:
      return EVENT_OBJECT_VALUECHANGE;
    case AccEvent::NameChange:
      return EVENT_OBJECT_NAMECHANGE;
    case AccEvent::StateChange:
      return EVENT_OBJECT_STATECHANGE;
    case AccEvent::Show:
      return EVENT_OBJECT_SHOW;
    case AccEvent::Hide:
      return EVENT_OBJECT_HIDE;
    case AccEvent::DialogStart:
      return EVENT_SYSTEM_DIALOGSTART;
    case AccEvent::DialogEnd:
      return EVENT_SYSTEM_DIALOGEND;
    case AccEvent::Alert:
      return EVENT_SYSTEM_ALERT;
    case AccEvent::MenuPopupStart:
      return EVENT_SYSTEM_MENUPOPUPSTART;
    case AccEvent::MenuPopupEnd:
      return EVENT_SYSTEM_MENUPOPUPEND;
  }
  return EVENT_OBJECT_STATECHANGE;
}

HRESULT Text(const std::string& text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (text.empty()) return S_FALSE;
  const std::wstring wide = Wide(text);
  *out = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

// One node of a window's tree, as the system's interface. It holds the node's id only and
// asks the tree on every call.
class NodeObject final : public ComObject<IAccessible, kIidAccessible, kIidDispatch> {
 public:
  NodeObject(std::shared_ptr<AccessibleServer::Link> link, std::int32_t id)
      : link_(std::move(link)), id_(id) {}

  // ---- IDispatch: readers use the interface's methods directly
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

  // ---- IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    AccessibleTree* tree = Tree();
    if (!tree) return RPC_E_DISCONNECTED;
    if (id_ == 0)  // the window's content: its parent is the system's object for the window
      return AccessibleObjectFromWindow(link_->hwnd, static_cast<DWORD>(OBJID_WINDOW), kIidDispatch,
                                        reinterpret_cast<void**>(out));
    const std::int32_t parent = tree->Parent(id_);
    if (parent < 0) return S_FALSE;
    *out = Object(parent);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* out) override {
    if (!out) return E_POINTER;
    AccessibleTree* tree = Tree();
    if (!tree) return RPC_E_DISCONNECTED;
    *out = static_cast<long>(tree->Children(id_).size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    const std::int32_t id = Resolve(child);
    if (id < 0) return Tree() ? E_INVALIDARG : RPC_E_DISCONNECTED;
    *out = Object(id);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override {
    return Field(child, out, [](const AccNode& n) { return n.name; });
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override {
    return Field(child, out, [](const AccNode& n) {
      return (n.states & acc::kProtected) ? std::string() : n.value;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
    return Field(child, out, [](const AccNode& n) { return n.description; });
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
    return NumberField(child, out, [](const AccNode& n) { return RoleOf(n.role); });
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override {
    return NumberField(child, out, [](const AccNode& n) { return StatesOf(n.states); });
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* out) override {
    if (out) *out = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
    if (file) *file = nullptr;
    if (topic) *topic = 0;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override {
    return Field(child, out, [](const AccNode& n) { return n.keyboardShortcut; });
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override {
    if (!out) return E_POINTER;
    VariantInit(out);
    AccessibleTree* tree = Tree();
    if (!tree) return RPC_E_DISCONNECTED;
    const std::int32_t focus = tree->Focus();
    if (focus < 0 || !Within(*tree, focus)) return S_FALSE;
    Put(focus, out);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override {
    if (!out) return E_POINTER;
    VariantInit(out);
    AccessibleTree* tree = Tree();
    if (!tree) return RPC_E_DISCONNECTED;
    for (const std::int32_t id : tree->Children(id_)) {
      AccNode node;
      if (tree->Describe(id, node) && (node.states & acc::kSelected)) {
        Put(id, out);
        return S_OK;
      }
    }
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override {
    return Field(child, out, [](const AccNode& n) { return n.defaultAction; });
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    const std::int32_t id = Resolve(child);
    if (id < 0) return Tree() ? E_INVALIDARG : RPC_E_DISCONNECTED;
    if (!(flags & (SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION))) return DISP_E_MEMBERNOTFOUND;
    return Tree()->Select(id) ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h,
                                        VARIANT child) override {
    if (!x || !y || !w || !h) return E_POINTER;
    AccNode node;
    if (const HRESULT hr = Node(child, node); hr != S_OK) return hr;
    POINT origin{node.bounds.left, node.bounds.top};
    ClientToScreen(link_->hwnd, &origin);
    *x = origin.x;
    *y = origin.y;
    *w = node.bounds.Width();
    *h = node.bounds.Height();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* out) override {
    if (!out) return E_POINTER;
    VariantInit(out);
    const std::int32_t from = Resolve(start);
    AccessibleTree* tree = Tree();
    if (!tree) return RPC_E_DISCONNECTED;
    if (from < 0) return E_INVALIDARG;
    std::int32_t to = -1;
    if (direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD) {
      const std::vector<std::int32_t> kids = tree->Children(from);
      if (!kids.empty()) to = direction == NAVDIR_FIRSTCHILD ? kids.front() : kids.back();
    } else if (from != 0) {
      const std::int32_t parent = tree->Parent(from);
      const std::vector<std::int32_t> siblings =
          parent >= 0 ? tree->Children(parent) : std::vector<std::int32_t>{};
      for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i] != from) continue;
        const bool forward =
            direction == NAVDIR_NEXT || direction == NAVDIR_DOWN || direction == NAVDIR_RIGHT;
        if (forward && i + 1 < siblings.size()) to = siblings[i + 1];
        if (!forward && i > 0) to = siblings[i - 1];
      }
    }
    if (to < 0) return S_FALSE;
    Put(to, out);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* out) override {
    if (!out) return E_POINTER;
    VariantInit(out);
    AccessibleTree* tree = Tree();
    if (!tree) return RPC_E_DISCONNECTED;
    POINT p{x, y};
    ScreenToClient(link_->hwnd, &p);
    const std::int32_t hit = tree->At({p.x, p.y});
    if (hit < 0 || !Within(*tree, hit)) return S_FALSE;
    Put(hit, out);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    const std::int32_t id = Resolve(child);
    if (id < 0) return Tree() ? E_INVALIDARG : RPC_E_DISCONNECTED;
    return Tree()->DoDefaultAction(id) ? S_OK : DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  ~NodeObject() override = default;

  AccessibleTree* Tree() const { return link_->tree; }
  IDispatch* Object(std::int32_t id) const { return new NodeObject(link_, id); }
  // The child id for a node: this object itself, or a node object of its own.
  void Put(std::int32_t id, VARIANT* out) const {
    if (id == id_) {
      out->vt = VT_I4;
      out->lVal = CHILDID_SELF;
    } else {
      out->vt = VT_DISPATCH;
      out->pdispVal = Object(id);
    }
  }
  // True when `id` is this node or below it.
  bool Within(AccessibleTree& tree, std::int32_t id) const {
    for (std::int32_t at = id; at >= 0; at = tree.Parent(at)) {
      if (at == id_) return true;
      if (at == 0) break;
    }
    return false;
  }
  // A child id: CHILDID_SELF, the n-th child (from 1), or a node's own id as a negative
  // number (what events name). -1 when there is no such node.
  std::int32_t Resolve(const VARIANT& child) const {
    AccessibleTree* tree = Tree();
    if (!tree || child.vt != VT_I4) return -1;
    const long n = child.lVal;
    if (n == CHILDID_SELF) return id_;
    if (n < 0) {
      AccNode node;
      return tree->Describe(-n, node) ? -n : -1;
    }
    const std::vector<std::int32_t> kids = tree->Children(id_);
    return n <= static_cast<long>(kids.size()) ? kids[static_cast<std::size_t>(n - 1)] : -1;
  }
  HRESULT Node(const VARIANT& child, AccNode& out) const {
    if (!Tree()) return RPC_E_DISCONNECTED;
    const std::int32_t id = Resolve(child);
    if (id < 0 || !Tree()->Describe(id, out)) return E_INVALIDARG;
    return S_OK;
  }
  template <typename Get>
  HRESULT Field(const VARIANT& child, BSTR* out, Get get) const {
    if (!out) return E_POINTER;
    *out = nullptr;
    AccNode node;
    if (const HRESULT hr = Node(child, node); hr != S_OK) return hr;
    return Text(get(node), out);
  }

  template <typename Get>
  HRESULT NumberField(const VARIANT& child, VARIANT* out, Get get) const {
    if (!out) return E_POINTER;
    VariantInit(out);
    AccNode node;
    if (const HRESULT hr = Node(child, node); hr != S_OK) return hr;
    out->vt = VT_I4;
    out->lVal = get(node);
    return S_OK;
  }

  std::shared_ptr<AccessibleServer::Link> link_;
  std::int32_t id_;
};

}  // namespace

AccessibleServer::AccessibleServer(HWND hwnd) : link_(std::make_shared<Link>()) {
  link_->hwnd = hwnd;
}

AccessibleServer::~AccessibleServer() {
  link_->tree = nullptr;  // objects still held answer that they are gone
  if (comStarted_) CoUninitialize();
}

void AccessibleServer::SetTree(AccessibleTree* tree) {
  link_->tree = tree;
}

std::optional<LRESULT> AccessibleServer::Answer(WPARAM wParam, LPARAM lParam) {
  if (!link_->tree || static_cast<LONG>(lParam) != static_cast<LONG>(OBJID_CLIENT))
    return std::nullopt;
  if (!comStarted_) comStarted_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  IAccessible* root = new NodeObject(link_, 0);
  const LRESULT result = LresultFromObject(kIidAccessible, wParam, root);
  root->Release();  // the result holds its own reference
  return result;
}

void AccessibleServer::Raise(AccEvent event, std::int32_t id) {
  if (!link_->tree) return;
  NotifyWinEvent(EventOf(event), link_->hwnd, OBJID_CLIENT, id > 0 ? -id : CHILDID_SELF);
}

}  // namespace qlm::platform::win32
