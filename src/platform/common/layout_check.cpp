/*
 * Checks a layout in three passes, returning false at the first broken rule. The first indexes the
 * controls by id, the second checks parents and pages against that index, and the third climbs the
 * parent chains, whose lookups the second has proved to succeed.
 */
#include "platform/common/layout_check.h"

#include <map>

bool IsContainer(ControlKind kind) {
  return kind == ControlKind::TabbedContainer || kind == ControlKind::ShapeBox;
}

bool LayoutIsSound(const WindowLayout& layout) {
  std::map<UnitId, const ControlLayout*> byId;
  for (const ControlLayout& control : layout.controls) {
    if (control.id == 0 || control.id == layout.id) return false;
    if (!byId.emplace(control.id, &control).second) return false;
  }
  for (const ControlLayout& control : layout.controls) {
    if (control.parent == 0 || control.parent == layout.id) continue;
    if (control.parent == control.id) return false;
    auto parent = byId.find(control.parent);
    if (parent == byId.end() || !IsContainer(parent->second->kind)) return false;
    if (parent->second->kind == ControlKind::TabbedContainer) {
      const int pages = static_cast<int>(parent->second->pageCaptions.size());
      // Pages count from 1, so a container without captions can hold no child.
      if (control.page < 1 || control.page > pages) return false;
    }
  }
  // Every parent is listed now; a chain longer than the layout runs in a circle.
  for (const ControlLayout& control : layout.controls) {
    const ControlLayout* at = &control;
    for (std::size_t steps = 0; at->parent != 0 && at->parent != layout.id; ++steps) {
      // Two controls that are each other's parent stop here at step 2.
      if (steps == byId.size()) return false;
      at = byId.at(at->parent);
    }
  }
  return true;
}
