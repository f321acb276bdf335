// The Qt part of a combo box's own properties, over GuiComboBox (combo_box.h).
#include <QLineEdit>

#include "platform/gui_runtime.h"
#include "platform/qt/combo_box.h"
#include "platform/qt/qstring_text.h"
#include "platform/qt/runtime_state.h"

namespace {

// GuiComboBox declares no Q_OBJECT, so qobject_cast cannot tell it from a plain QComboBox;
// dynamic_cast can, and passes a null on. Only the calls that need the box's own methods come
// through here.
GuiComboBox* ComboOf(WindowId window, UnitId combo) {
  return dynamic_cast<GuiComboBox*>(WidgetAs<QComboBox>(window, combo));
}

}  // namespace

Text ComboEditText(WindowId window, UnitId combo) {
  auto* box = WidgetAs<QComboBox>(window, combo);
  if (box == nullptr) return Text();
  if (box->isEditable()) return GbkFromQString(box->lineEdit()->text());
  // A pick-only box with nothing selected (index -1) reads as empty text, the same answer as for a
  // missing box.
  return box->currentIndex() < 0 ? Text() : GbkFromQString(box->currentText());
}

bool ComboEditTextHasGbkForm(WindowId window, UnitId combo) {
  auto* box = WidgetAs<QComboBox>(window, combo);
  // A missing box answers true, in step with the empty text that ComboEditText gives for it.
  if (box == nullptr) return true;
  return HasGbkForm(box->isEditable() ? box->lineEdit()->text() : box->currentText());
}

void SetComboEditText(WindowId window, UnitId combo, const Text& text) {
  auto* box = ComboOf(window, combo);
  if (box == nullptr || !box->isEditable()) return;
  // putEditText pairs with removeAllItems: emptying the list and putting the same text back keeps
  // the caret, which a plain setEditText would not.
  box->putEditText(QStringFromGbk(text));
}

int ComboSelection(WindowId window, UnitId combo) {
  auto* box = WidgetAs<QComboBox>(window, combo);
  // -1 stands both for a missing box and for a box with no selection.
  return box == nullptr ? -1 : box->currentIndex();
}

int PeerComboItemCount(CoreControl& combo) {
  auto* box = qobject_cast<QComboBox*>(RecordOf(combo).widget.data());
  return box == nullptr ? 0 : box->count();
}

Text PeerComboItemText(CoreControl& combo, int index) {
  auto* box = qobject_cast<QComboBox*>(RecordOf(combo).widget.data());
  return box == nullptr ? Text() : GbkFromQString(box->itemText(index));
}

void PeerSelectComboItem(CoreControl& combo, int index) {
  // setCurrentIndex does not emit activated, so a selection made by the program raises no
  // kEventListItemSelected.
  if (auto* box = qobject_cast<QComboBox*>(RecordOf(combo).widget.data()))
    box->setCurrentIndex(index);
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
