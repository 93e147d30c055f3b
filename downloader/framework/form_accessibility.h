// A top-level form's control tree as screen readers see it (platform::AccessibleTree): each
// control that describes itself is a node, a nameless group hands its children up, and a
// control's own items (rows, tabs, entries) are its children. Ids are given out on first
// sight and checked against the live tree on every call; default actions run from the loop,
// never inside a reader's call (a modal dialog there would hold the reader until it closed).
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "framework/control.h"
#include "platform/accessibility.h"

namespace qlm::fw {

class Form;

class FormAccessibility final : public platform::AccessibleTree {
 public:
  explicit FormAccessibility(Form& form) : form_(form) {}

  bool Describe(std::int32_t id, platform::AccNode& out) override;
  std::vector<std::int32_t> Children(std::int32_t id) override;
  std::int32_t Parent(std::int32_t id) override;
  std::int32_t At(Point at) override;
  std::int32_t Focus() override;
  bool DoDefaultAction(std::int32_t id) override;
  bool Select(std::int32_t id) override;

  // The id of a control (0 for the form), or of one of its items; given out on first ask.
  std::int32_t IdOf(const Control& control);
  std::int32_t IdOf(const Control& control, int item);
  // The control is going away: its ids are forgotten.
  void Forget(const Control& control);

  // What a node is: a control (item -1) or one of its items. Null control: unknown or gone.
  struct Target {
    Control* control = nullptr;
    int item = -1;
  };
  Target Find(std::int32_t id);
  // A described control (or a group that hands its children up).
  static bool Exposed(const Control& control);

 private:
  void CollectChildren(Control& parent, std::vector<std::int32_t>& out);
  // Bounds in the window's pixels of a rectangle in `control`'s coordinates.
  Rect WindowPixels(const Control& control, const Rect& local) const;
  // The node as the control describes it, with the states the form knows.
  platform::AccNode Complete(Control& control, platform::AccNode node, bool item);

  Form& form_;
  std::map<std::pair<const Control*, int>, std::int32_t> ids_;
  std::map<std::int32_t, std::pair<const Control*, int>> targets_;
  std::int32_t nextId_ = 1;
};

}  // namespace qlm::fw
