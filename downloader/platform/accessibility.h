// What a window tells screen readers and automation tools: a tree of nodes, each with a role,
// a name, a value, states, a place and a default action. The window asks its tree every time
// a reader asks (the tree changes under it); the reader never holds on to anything of ours.
// On Win32 the window answers WM_GETOBJECT with an IAccessible over this tree; elsewhere
// nothing reads it but the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace qlm::platform {

// The kinds of thing a reader announces (they map one to one onto the system's roles).
enum class AccRole : std::uint8_t {
  Client,  // the window's content, or a group without a meaning of its own
  Dialog,
  Alert,
  PushButton,
  CheckButton,
  RadioButton,
  PageTab,
  PageTabList,
  List,
  ListItem,
  StaticText,
  EditableText,
  ComboBox,
  Menu,  // a popup menu
  MenuItem,
  ProgressBar,
  Link,
  Graphic,
  Separator,
};

// States, as bits.
namespace acc {
inline constexpr std::uint32_t kFocused = 1u << 0;
inline constexpr std::uint32_t kFocusable = 1u << 1;
inline constexpr std::uint32_t kSelected = 1u << 2;
inline constexpr std::uint32_t kSelectable = 1u << 3;
inline constexpr std::uint32_t kChecked = 1u << 4;
inline constexpr std::uint32_t kPressed = 1u << 5;
inline constexpr std::uint32_t kUnavailable = 1u << 6;
inline constexpr std::uint32_t kInvisible = 1u << 7;
inline constexpr std::uint32_t kOffscreen = 1u << 8;
inline constexpr std::uint32_t kReadOnly = 1u << 9;
inline constexpr std::uint32_t kProtected = 1u << 10;  // a password: the value is not told
inline constexpr std::uint32_t kHasPopup = 1u << 11;
inline constexpr std::uint32_t kDefault = 1u << 12;  // the button Enter presses
inline constexpr std::uint32_t kHotTracked = 1u << 13;
}  // namespace acc

// One node as a reader sees it. `bounds` are in the window's pixels.
struct AccNode {
  AccRole role = AccRole::Client;
  std::string name;
  std::string value;
  std::string description;
  std::string defaultAction;     // "Press", "Click", "Open", ...; empty: none
  std::string keyboardShortcut;  // "Alt+D"
  std::uint32_t states = 0;
  Rect bounds;
};

// A window's tree. Nodes are named by ids the tree gives out: 0 is the window's content, every
// other node has an id > 0 that stays the node's while it exists (a gone node's id is not
// given to another soon). Every call names a node that may be gone by now: then it fails.
class AccessibleTree {
 public:
  virtual ~AccessibleTree() = default;
  virtual bool Describe(std::int32_t id, AccNode& out) = 0;
  virtual std::vector<std::int32_t> Children(std::int32_t id) = 0;
  virtual std::int32_t Parent(std::int32_t id) = 0;  // -1: gone, or the window itself
  // The deepest node under the window pixel `at` (0 for the content; -1 outside).
  virtual std::int32_t At(Point at) = 0;
  virtual std::int32_t Focus() = 0;  // the node with the keyboard focus (-1: none here)
  // The node's default action; false when it has none or is unavailable.
  virtual bool DoDefaultAction(std::int32_t id) = 0;
  // Moves the keyboard focus to the node (and selects it, for an item).
  virtual bool Select(std::int32_t id) = 0;
};

// What a window tells readers happened to a node.
enum class AccEvent : std::uint8_t {
  Focus,
  Selection,
  ValueChange,
  NameChange,
  StateChange,
  Show,
  Hide,
  DialogStart,
  DialogEnd,
  Alert,
  MenuPopupStart,
  MenuPopupEnd,
};

}  // namespace qlm::platform
