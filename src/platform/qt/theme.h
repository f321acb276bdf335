// Fonts and colours of the GUI runtime.
#pragma once

#include <QFont>
#include <QStyle>

#include "platform/gui_layout.h"

// The default GUI font: a CJK-capable face with 12-pixel characters (9 points).
QFont DefaultGuiFont();
// A layout font, falling back to the closest installed face when the named one is absent.
QFont QFontOf(const FontChoice& choice);
// The widget style of the runtime: Fusion, with every combo box's list dropping down
// below its box (above it only where the screen ends) instead of opening over it.
QStyle* CreateRuntimeStyle();
