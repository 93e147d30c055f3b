/*
 * Answers a screen reader's questions about one form by turning numeric ids into controls or their
 * items and back. IdOf hands out an id on first sight and records it in two maps that mirror each
 * other, ids_ and targets_; Forget takes it out of both. Calls that are given an id resolve it
 * through Find, while At and Focus start from a point or the active control and end in IdOf. Id 0
 * is the form itself, and -1 means no node.
 */
#include "framework/form_accessibility.h"

#include <algorithm>
#include <cmath>

#include "framework/access_key.h"
#include "framework/form.h"
#include "platform/ui_loop.h"

namespace qlm::fw {
namespace {

namespace acc = platform::acc;

// Compares addresses and never reads through `wanted`, so a stale pointer can be looked up here.
bool InTree(const Control& root, const Control* wanted) {
  if (&root == wanted) return true;
  for (const Control* c : root.Children())
    if (InTree(*c, wanted)) return true;
  return false;
}

// Text boxes, lists and combo boxes are named by the label (or check box) in front of them
// (to the left on their line, or just above) when they have no name of their own.
std::string NameFromLabel(const Control& control) {
  const Control* parent = control.Parent();
  if (!parent) return {};
  const Rect b = control.Bounds();
  std::string best;
  int bestDistance = 1 << 30;
  for (const Control* c : parent->Children()) {
    if (c == &control || !c->Visible()) continue;
    const AccNode n = c->Describe();
    // A label, or a check box that reads as the start of the sentence ("Limit downloads to").
    if ((n.role != AccRole::StaticText && n.role != AccRole::CheckButton) || n.name.empty())
      continue;
    const Rect l = c->Bounds();
    // A label counts as on the same line when its vertical middle falls within the control's
    // height. A label from 102 to 118 ending at x 190, beside a box from 100 to 120 starting at
    // 200, has middle 110 and distance 10.
    const int middle = (l.top + l.bottom) / 2;
    int distance = -1;
    if (middle >= b.top && middle < b.bottom && l.right <= b.left + 4)
      distance = b.left - l.right;
    else if (l.bottom <= b.top + 2 && b.top - l.bottom < 24 && l.left < b.right && l.right > b.left)
      distance = b.top - l.bottom;
    // Strictly less, so of two labels equally near the earlier child wins.
    if (distance >= 0 && distance < bestDistance) {
      bestDistance = distance;
      best = n.name;
    }
  }
  return best;
}

// The access key of the label that names `control`, as readers announce it.
std::string ShortcutFromLabel(Control& control) {
  if (const Control* parent = control.Parent())
    for (Control* c : parent->Children())
      if (c != &control && c->AccessKey() != 0 && c->AccessKeyFocus() == &control)
        return AccessKeyShortcut(c->AccessKey());
  return {};
}

// The deepest visible control under `local` (in `c`'s coordinates), disabled ones included.
Control* DeepestAt(Control& c, Point local) {
  const auto& kids = c.Children();
  // Last child first: where siblings overlap, the later one takes the point.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    Control* k = *it;
    // Children are placed in the scrolled content. With an offset of 50, local y 10 is content y
    // 60, which in a child whose top is 40 becomes 20.
    const Point in{local.x + c.ContentOffset().x, local.y + c.ContentOffset().y};
    if (!k->Visible() || !k->Bounds().Contains(in)) continue;
    return DeepestAt(*k, {in.x - k->Left(), in.y - k->Top()});
  }
  return &c;
}

}  // namespace

bool FormAccessibility::Exposed(const Control& control) {
  // Judged on the control's own description, before Complete fills in a missing name.
  const AccNode n = control.Describe();
  return n.role != AccRole::Client || !n.name.empty();
}

std::int32_t FormAccessibility::IdOf(const Control& control) {
  return IdOf(control, -1);
}

std::int32_t FormAccessibility::IdOf(const Control& control, int item) {
  // The form's own id is fixed and kept out of the maps; nextId_ starts at 1, so it cannot
  // collide. The form's items get ordinary ids.
  if (&control == &form_ && item < 0) return 0;
  const auto key = std::make_pair(&control, item);
  if (const auto it = ids_.find(key); it != ids_.end()) return it->second;
  const std::int32_t id = nextId_++;
  ids_.emplace(key, id);
  targets_.emplace(id, key);
  return id;
}

void FormAccessibility::Forget(const Control& control) {
  // Keys sort by control, then item, and -1 comes before item 0, so the control and its items form
  // one run starting here. Ids left behind would pass to a new control created at the same
  // address.
  for (auto it = ids_.lower_bound({&control, -1});
       it != ids_.end() && it->first.first == &control;) {
    targets_.erase(it->second);
    it = ids_.erase(it);
  }
}

FormAccessibility::Target FormAccessibility::Find(std::int32_t id) {
  if (id == 0) return {&form_, -1};
  const auto it = targets_.find(id);
  // The tree check must come before the pointer is used below.
  if (it == targets_.end() || !InTree(form_, it->second.first)) return {};
  Control* control = const_cast<Control*>(it->second.first);
  const int item = it->second.second;
  // Items may have gone since the id was given: when a list shrinks from 5 to 3, items 3 and 4 are
  // no longer found. A control's own -1 passes.
  if (item >= control->AccessibleItemCount()) return {};
  return {control, item};
}

Rect FormAccessibility::WindowPixels(const Control& control, const Rect& local) const {
  const Point o = control.ToSurface({0, 0});
  const double s = form_.Scale();
  // Each edge is rounded by itself, so neighbours that share an edge in units share it in pixels:
  // at scale 1.5, edge 3 becomes 5 for both.
  auto px = [s](int units) { return static_cast<int>(std::lround(units * s)); };
  return {px(o.x + local.left), px(o.y + local.top), px(o.x + local.right), px(o.y + local.bottom)};
}

AccNode FormAccessibility::Complete(Control& control, AccNode node, bool item) {
  if (!item) {
    // The order sets the precedence: AccessibleName beats the control's own name, then comes the
    // nearby label, and the hint is the last resort.
    if (node.name.empty() && (node.role == AccRole::EditableText ||
                              node.role == AccRole::ComboBox || node.role == AccRole::List))
      node.name = NameFromLabel(control);
    if (!control.AccessibleName.empty()) node.name = control.AccessibleName;
    if (node.name.empty() && node.role != AccRole::Client) node.name = control.Hint;
    if (node.keyboardShortcut.empty()) node.keyboardShortcut = ShortcutFromLabel(control);
    if (control.CanFocus()) node.states |= acc::kFocusable;
    // When one of the items has the focus, Describe marks that item instead.
    if (control.Focused() && control.AccessibleFocusItem() < 0) node.states |= acc::kFocused;
  }
  if (!control.EnabledUp()) node.states |= acc::kUnavailable;
  if (!control.Showing()) node.states |= acc::kInvisible;
  // Must run before the next statement, while the bounds are still in the control's coordinates
  // like ClientRect.
  if (item && Intersect(node.bounds, control.ClientRect()).Empty()) node.states |= acc::kOffscreen;
  node.bounds = WindowPixels(control, node.bounds);
  return node;
}

bool FormAccessibility::Describe(std::int32_t id, platform::AccNode& out) {
  const Target t = Find(id);
  if (!t.control) return false;
  if (t.item < 0) {
    out = Complete(*t.control, t.control->Describe(), false);
    return true;
  }
  out = Complete(*t.control, t.control->DescribeItem(t.item), true);
  if (t.control->Focused() && t.control->AccessibleFocusItem() == t.item)
    out.states |= acc::kFocused;
  return true;
}

void FormAccessibility::CollectChildren(Control& parent, std::vector<std::int32_t>& out) {
  for (Control* c : parent.Children()) {
    if (!c->Visible()) continue;
    if (Exposed(*c))
      out.push_back(IdOf(*c));
    else
      CollectChildren(*c, out);  // a group: its children in its place
  }
}

std::vector<std::int32_t> FormAccessibility::Children(std::int32_t id) {
  std::vector<std::int32_t> out;
  const Target t = Find(id);
  if (!t.control || t.item >= 0) return out;
  // A control with items lists those alone; its child controls are not added.
  if (const int n = t.control->AccessibleItemCount(); n > 0) {
    for (int i = 0; i < n; ++i) out.push_back(IdOf(*t.control, i));
    return out;
  }
  CollectChildren(*t.control, out);
  return out;
}

std::int32_t FormAccessibility::Parent(std::int32_t id) {
  const Target t = Find(id);
  if (!t.control || id == 0) return -1;
  if (t.item >= 0) return IdOf(*t.control);
  // Skips the same nameless groups that CollectChildren looks through, so both directions agree.
  // The form is tested first because it is a node even without a name.
  for (Control* p = t.control->Parent(); p; p = p->Parent())
    if (p == &form_)
      return 0;
    else if (Exposed(*p))
      return IdOf(*p);
  return -1;
}

std::int32_t FormAccessibility::At(Point at) {
  const double s = form_.Scale();
  const Point units{static_cast<int>(at.x / s), static_cast<int>(at.y / s)};
  if (!form_.ClientRect().Contains(units)) return -1;
  // A hit inside a nameless group climbs to the nearest exposed ancestor, at most to the form.
  Control* hit = DeepestAt(form_, units);
  while (hit != &form_ && !Exposed(*hit)) hit = hit->Parent();
  if (hit == &form_) return 0;
  if (hit->AccessibleItemCount() > 0) {
    const Point surface = hit->ToSurface({0, 0});
    const int item = hit->AccessibleItemAt({units.x - surface.x, units.y - surface.y});
    if (item >= 0) return IdOf(*hit, item);
  }
  return IdOf(*hit);
}

std::int32_t FormAccessibility::Focus() {
  Control* active = form_.ActiveControl();
  if (!active) {  // a window that draws its own items (a message box's buttons)
    const int item = form_.AccessibleFocusItem();
    return item >= 0 ? IdOf(form_, item) : -1;
  }
  while (active != &form_ && !Exposed(*active)) active = active->Parent();
  if (active == &form_) return 0;
  const int item = active->AccessibleFocusItem();
  return item >= 0 ? IdOf(*active, item) : IdOf(*active);
}

bool FormAccessibility::DoDefaultAction(std::int32_t id) {
  platform::AccNode node;
  // Goes through Describe to get the completed states, since kUnavailable is added there.
  if (!Describe(id, node) || node.defaultAction.empty() || (node.states & acc::kUnavailable))
    return false;
  // From the loop: the action may open a modal dialog.
  platform::PostTask([this, watch = form_.Watched(), id] {
    // The form may be destroyed before the task runs, so this comes before any use of `this`.
    if (!watch.Alive()) return;
    // Resolved afresh from the id, as the control or item may have gone in the meantime.
    const Target t = Find(id);
    if (!t.control) return;
    if (t.item < 0)
      t.control->DoDefaultAction();
    else
      t.control->DoItemDefaultAction(t.item);
  });
  // True means the action was posted, not that it has run.
  return true;
}

bool FormAccessibility::Select(std::int32_t id) {
  const Target t = Find(id);
  if (!t.control) return false;
  if (t.item >= 0) return t.control->SelectItem(t.item);
  // A control that cannot take the focus is refused rather than reported as selected.
  if (!t.control->CanFocus()) return false;
  t.control->SetFocus();
  return true;
}

}  // namespace qlm::fw
