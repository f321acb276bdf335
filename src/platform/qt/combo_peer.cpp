// The Qt part of a combo box's own properties, over GuiComboBox (combo_box.h).
#include <QLineEdit>

#include "platform/gui_runtime.h"
#include "platform/qt/combo_box.h"
#include "platform/qt/qstring_text.h"
#include "platform/qt/runtime_state.h"

namespace {

GuiComboBox* ComboOf(WindowId window, UnitId combo) {
  return dynamic_cast<GuiComboBox*>(WidgetAs<QComboBox>(window, combo));
}

}  // namespace

Text ComboEditText(WindowId window, UnitId combo) {
  auto* box = WidgetAs<QComboBox>(window, combo);
  if (box == nullptr) return Text();
  if (box->isEditable()) return GbkFromQString(box->lineEdit()->text());
  return box->currentIndex() < 0 ? Text() : GbkFromQString(box->currentText());
}

bool ComboEditTextHasGbkForm(WindowId window, UnitId combo) {
  auto* box = WidgetAs<QComboBox>(window, combo);
  if (box == nullptr) return true;
  return HasGbkForm(box->isEditable() ? box->lineEdit()->text() : box->currentText());
}

void SetComboEditText(WindowId window, UnitId combo, const Text& text) {
  auto* box = ComboOf(window, combo);
  if (box == nullptr || !box->isEditable()) return;
  box->putEditText(QStringFromGbk(text));
}

int ComboSelection(WindowId window, UnitId combo) {
  auto* box = WidgetAs<QComboBox>(window, combo);
  return box == nullptr ? -1 : box->currentIndex();
}

void SetComboSelection(WindowId window, UnitId combo, int index) {
  auto* box = WidgetAs<QComboBox>(window, combo);
  if (box == nullptr) return;
  if (index >= box->count()) index = box->count() - 1;
  if (index < 0) index = -1;
  box->setCurrentIndex(index);
}

int ComboItemCount(WindowId window, UnitId combo) {
  auto* box = WidgetAs<QComboBox>(window, combo);
  return box == nullptr ? 0 : box->count();
}

Text ComboItemText(WindowId window, UnitId combo, int index) {
  auto* box = WidgetAs<QComboBox>(window, combo);
  if (box == nullptr || index < 0 || index >= box->count()) return Text();
  return GbkFromQString(box->itemText(index));
}

void ComboAddItem(WindowId window, UnitId combo, const Text& text) {
  auto* box = WidgetAs<QComboBox>(window, combo);
  if (box == nullptr) return;
  box->addItem(QStringFromGbk(text));
}

void ComboRemoveAllItems(WindowId window, UnitId combo) {
  auto* box = ComboOf(window, combo);
  if (box != nullptr) box->removeAllItems();
}

void ComboShowSuggestions(WindowId window, UnitId combo) {
  auto* box = ComboOf(window, combo);
  if (box != nullptr) box->showSuggestions();
}
