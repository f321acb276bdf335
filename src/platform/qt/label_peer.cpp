// The Qt part of a transparent label's own properties.
#include "platform/gui_runtime.h"
#include "platform/qt/runtime_state.h"
#include "platform/qt/transparent_label.h"

namespace {

// Null when the label is unknown, has no widget, or has a widget of another type; both functions
// below rely on this one test.
GuiTransparentLabel* LabelWidget(WindowId window, UnitId label) {
  const ControlRecord* record = FindControl(window, label);
  return record == nullptr ? nullptr : dynamic_cast<GuiTransparentLabel*>(record->widget.data());
}

}  // namespace

// Without a label widget the answer is a default Rgb, which a caller cannot tell from a label of
// that colour.
Rgb LabelTextColour(WindowId window, UnitId label) {
  const GuiTransparentLabel* widget = LabelWidget(window, label);
  if (widget == nullptr) return Rgb{};
  const QColor colour = widget->textColour();
  return Rgb{colour.red(), colour.green(), colour.blue()};
}

void SetLabelTextColour(WindowId window, UnitId label, const Rgb& colour) {
  if (GuiTransparentLabel* widget = LabelWidget(window, label))
    widget->setTextColour(QColor(colour.red, colour.green, colour.blue));
}
