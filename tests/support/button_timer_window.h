// A small window of the runtime for tests of its loop and its closing: one button at the top
// left and one timer.
#pragma once

#include "platform/gui_runtime.h"
#include "platform/text.h"

// Shape of the window, to be adjusted before LayoutOf turns it into a layout. The ids are passed
// on unchanged and all start at 0, so they must be set where the controls need telling apart.
struct ButtonTimerWindow {
  WindowId window = 0;
  UnitId button = 0;
  UnitId timer = 0;
  int timerInterval = 20;
  int left = 10;
  int top = 10;
  int width = 200;
  int height = 120;
  Text title;
  Text buttonCaption = "button";
};

// The button's rectangle is fixed and does not follow the shape: it ends at 90 across and 34 down,
// within the default 200 by 120. The designated initializers must keep the order in which
// WindowLayout declares its fields.
inline WindowLayout LayoutOf(const ButtonTimerWindow& shape) {
  ControlLayout button;
  button.id = shape.button;
  button.kind = ControlKind::Button;
  button.name = "button";
  button.left = 10;
  button.top = 10;
  button.width = 80;
  button.height = 24;
  button.caption = shape.buttonCaption;
  ControlLayout timer;
  timer.id = shape.timer;
  timer.kind = ControlKind::Timer;
  timer.name = "timer";
  timer.timerInterval = shape.timerInterval;
  return WindowLayout{.id = shape.window,
                      .left = shape.left,
                      .top = shape.top,
                      .width = shape.width,
                      .height = shape.height,
                      .title = shape.title,
                      .controls = {button, timer},
                      .tabOrder = {},
                      .accessibleNames = {},
                      .announcedLabels = {}};
}
