// The Qt part of the check boxes' and radio buttons' own property: whether they are checked.
#include <QAbstractButton>

#include "platform/gui_runtime.h"
#include "platform/qt/runtime_state.h"

bool IsChecked(WindowId window, UnitId control) {
  auto* button = WidgetAs<QAbstractButton>(window, control);
  return button != nullptr && button->isChecked();
}

void SetChecked(WindowId window, UnitId control, bool checked) {
  auto* button = WidgetAs<QAbstractButton>(window, control);
  if (button == nullptr) return;
  // A radio button of a group can be cleared from the program, leaving the group with
  // none checked; Qt would keep the group's last checked button.
  const bool exclusive = button->autoExclusive();
  if (!checked && exclusive) button->setAutoExclusive(false);
  button->setChecked(checked);
  if (!checked && exclusive) button->setAutoExclusive(true);
}
