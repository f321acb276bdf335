// The train-class check boxes: the all-classes box is checked exactly when all six
// class boxes are.
#pragma once

#include "platform/gui_layout.h"

// Handler of the all-classes box's clicked event.
void OnAllClassesClicked();
// Handler of the clicked event of one class box, `box`.
void OnClassBoxClicked(UnitId box);
