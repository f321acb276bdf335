#include "platform/qt/combo_box.h"

void GuiComboBox::showPopup() {
  if (beforeDropDown) beforeDropDown();
  QComboBox::showPopup();
}
