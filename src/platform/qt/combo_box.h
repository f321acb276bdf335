// The combo box of the Qt runtime.
#pragma once

#include <QComboBox>
#include <functional>

// A combo box that tells the program before its list opens: `beforeDropDown` runs
// first (it may run a nested event loop), then the list opens.
class GuiComboBox : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<void()> beforeDropDown;
  void showPopup() override;
};
