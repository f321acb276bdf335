#include "app/class_filter.h"

#include "platform/gui_runtime.h"
#include "window/controls.h"

namespace {

// The six class boxes in the order in which they are set and tested.
constexpr UnitId kClassBoxes[] = {特快选择框, 直特选择框, 动车选择框,
                                  快速选择框, 普快选择框, 临客选择框};

}  // namespace

void OnAllClassesClicked() {
  const bool checked = IsChecked(kMainWindow, 全部选择框);
  for (UnitId box : kClassBoxes) SetChecked(kMainWindow, box, checked);
}

void OnClassBoxClicked(UnitId box) {
  if (!IsChecked(kMainWindow, box)) SetChecked(kMainWindow, 全部选择框, false);
  for (UnitId classBox : kClassBoxes) {
    if (!IsChecked(kMainWindow, classBox)) return;
  }
  SetChecked(kMainWindow, 全部选择框, true);
}
