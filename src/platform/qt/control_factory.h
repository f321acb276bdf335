// The Qt widget behind each kind of control, made from the control's layout.
#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>
#include <vector>

#include "platform/gui_layout.h"
#include "platform/qt/runtime_state.h"

struct Built {
  QWidget* widget = nullptr;
  std::vector<QWidget*> pages;  // tabbed container: one layer per page
};

// What a control is made in: its window and the runtime's record of it.
struct BuildContext {
  WindowId window = 0;
  QWidget* windowWidget = nullptr;
  ControlRecord& record;
};

// The widget of `layout` (none for a timer, whose QTimer goes into the record), not yet
// placed: the window builder gives it its parent and geometry.
Built CreateControl(const ControlLayout& layout, const BuildContext& context);

QColor ColourOf(const Rgb& rgb);
void SetRole(QWidget* widget, QPalette::ColorRole role, const QColor& colour);
