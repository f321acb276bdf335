// A combo box, pick-only or editable (combo_box_ctrl.cpp).
#pragma once

#include <windows.h>

#include "platform/gui_layout.h"
#include "platform/text.h"

struct ControlRecord;

struct ComboBoxState {
  ComboStyle style = ComboStyle::PickOnly;
  // Editable: emptied by ComboRemoveAllItems but not yet on the screen, where
  // `emptiedText` still stands.
  bool editEmptied = false;
  Text emptiedText;
  // The selection and the edit text when its list last opened, which the box gets back
  // when the list closes without a pick; and a pick just raised, whose trailing selection
  // change raises nothing more.
  int selectionAtDrop = -1;
  Text editTextAtDrop;
  bool justPicked = false;
  // Items are being put into or taken out of its closed list, which lays itself out once
  // when they are done.
  bool listHeld = false;
  // Editable: its list is open as suggestions for what is typed (suggestions.cpp), which
  // leave the edit text to the user when they close.
  bool suggesting = false;
  // The selection before a key or the wheel reached the closed box, while that input is
  // being dealt with (-2 otherwise): input that leaves the selection as it was (Down on
  // the last item) picks nothing.
  int selectionBeforeInput = -2;
};

HWND CreateComboBox(HWND parent, const ControlLayout& layout, ControlRecord& record);
// The edit field of an editable box; null for a box without one.
HWND ComboEditField(HWND combo);
void OnComboCommand(ControlRecord& record, WORD code);
