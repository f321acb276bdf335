// The control properties that handlers read and write. Writing one never raises an event.
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <utility>

#include "platform/caption_lines.h"
#include "platform/gui_runtime.h"
#include "platform/qt/accessibility.h"
#include "platform/qt/combo_box.h"
#include "platform/qt/form_keys.h"
#include "platform/qt/qstring_text.h"
#include "platform/qt/runtime_state.h"
#include "platform/qt/transparent_label.h"

// The program's left is the widget's x plus the record's offset, and SetControlLeft takes the
// offset off again. With offsetX 3, setting 20 moves the widget to 17 and reading gives 20. A
// control without a widget answers from its record, an unknown one gives 0.
int ControlLeft(WindowId window, UnitId control) {
  const ControlRecord* record = FindControl(window, control);
  if (record == nullptr) return 0;
  return record->widget ? record->widget->x() + record->offsetX : record->left;
}

int ControlTop(WindowId window, UnitId control) {
  const ControlRecord* record = FindControl(window, control);
  if (record == nullptr) return 0;
  return record->widget ? record->widget->y() + record->offsetY : record->top;
}

// No offset enters the size. It is read from the live widget, so a resize made by Qt shows here
// though record->width stays as it was.
int ControlWidth(WindowId window, UnitId control) {
  const ControlRecord* record = FindControl(window, control);
  if (record == nullptr) return 0;
  return record->widget ? record->widget->width() : record->width;
}

int ControlHeight(WindowId window, UnitId control) {
  const ControlRecord* record = FindControl(window, control);
  if (record == nullptr) return 0;
  return record->widget ? record->widget->height() : record->height;
}

void SetControlLeft(WindowId window, UnitId control, int left) {
  ControlRecord* record = FindControl(window, control);
  if (record == nullptr) return;
  if (record->widget) {
    // The record's left is not updated here, as ControlLeft reads it only when there is no widget.
    record->widget->move(left - record->offsetX, record->widget->y());
  } else {
    record->left = left;
  }
}

bool ControlVisible(WindowId window, UnitId control) {
  const ControlRecord* record = FindControl(window, control);
  if (record == nullptr) return false;
  // isHidden tells the control's own state: one whose window or page is not shown at present still
  // counts as visible, which isVisible would deny.
  return record->widget ? !record->widget->isHidden() : record->visible;
}

// Answered from the record's GBK text, so it works without a widget and needs no conversion back
// from a Qt string.
Text ControlCaption(WindowId window, UnitId control) {
  const ControlRecord* record = FindControl(window, control);
  return record == nullptr ? Text() : record->caption;
}

void SetControlCaption(WindowId window, UnitId control, const Text& caption) {
  ControlRecord* record = FindControl(window, control);
  if (record == nullptr) return;
  // Compared before the record is overwritten; afterwards the two would be equal.
  const bool changed = record->caption != caption;
  record->caption = caption;
  QWidget* widget = record->widget;
  // Without a widget the caption is kept in the record alone.
  if (widget == nullptr) return;
  const QString shown = DisplayFromGbk(caption);
  // The label takes the GBK text itself, and TellCaptionWritten is called even for an unchanged
  // text, with the flag marking the difference. The other types take the converted text; for a
  // widget of none of these types only the record changes.
  if (auto* label = dynamic_cast<GuiTransparentLabel*>(widget)) {
    label->setCaption(caption);
    TellCaptionWritten(*record, changed);
  } else if (auto* link = qobject_cast<QLabel*>(widget)) {
    link->setText(shown);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(shown);
  } else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
    edit->setPlainText(shown);
  }
}

// ---- Transparent labels ------------------------------------------------------------------

namespace {

// Null for an unknown label, one without a widget, or a control of another type, so a wrong id
// reads as the default colour and writes nothing.
GuiTransparentLabel* LabelWidget(WindowId window, UnitId label) {
  const ControlRecord* record = FindControl(window, label);
  return record == nullptr ? nullptr : dynamic_cast<GuiTransparentLabel*>(record->widget.data());
}

}  // namespace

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

Text ControlToolTip(WindowId window, UnitId control) {
  const ControlRecord* record = FindControl(window, control);
  return record == nullptr ? Text() : record->toolTip;
}

void SetControlToolTip(WindowId window, UnitId control, const Text& tip) {
  ControlRecord* record = FindControl(window, control);
  if (record == nullptr) return;
  // The record keeps the whole tip, which is what ControlToolTip returns, however little of it the
  // widget is given.
  record->toolTip = tip;
  // No more of the tip than a screen can show is handed to the widget, which measures it.
  if (record->widget) record->widget->setToolTip(DisplayFromGbk(ShownHead(tip)));
  // Comes after the new tip is stored, since it works from the record.
  DescribeForReaders(*record);
}

// ---- Check boxes and radio buttons ----------------------------------------------------

bool IsChecked(WindowId window, UnitId control) {
  // False also for an unknown control or one that is not a button.
  auto* button = WidgetAs<QAbstractButton>(window, control);
  return button != nullptr && button->isChecked();
}

void SetChecked(WindowId window, UnitId control, bool checked) {
  auto* button = WidgetAs<QAbstractButton>(window, control);
  if (button == nullptr) return;
  // A radio button of a group can be cleared from the program, leaving the group with
  // none checked; Qt would keep the group's last checked button.
  const bool exclusive = button->autoExclusive();
  // With A checked in a group of A and B, clearing A needs the exclusive flag off during
  // setChecked. It is restored right after, so that the next click is exclusive again. Checking a
  // button leaves the flag on, and Qt clears the others.
  if (!checked && exclusive) button->setAutoExclusive(false);
  button->setChecked(checked);
  if (!checked && exclusive) button->setAutoExclusive(true);
}

// ---- Combo boxes ------------------------------------------------------------------------

Text ComboEditText(WindowId window, UnitId combo) {
  auto* box = WidgetAs<QComboBox>(window, combo);
  if (box == nullptr) return Text();
  // An editable box may hold typed text that matches no item, so its edit line is read; a fixed
  // one with nothing chosen gives an empty text.
  if (box->isEditable()) return GbkFromQString(box->lineEdit()->text());
  return box->currentIndex() < 0 ? Text() : GbkFromQString(box->currentText());
}

bool ComboEditTextHasGbkForm(WindowId window, UnitId combo) {
  auto* box = WidgetAs<QComboBox>(window, combo);
  // A missing box answers true, in keeping with the empty text that ComboEditText gives for it.
  // The test below is put to Qt's text, before any conversion to GBK.
  if (box == nullptr) return true;
  return HasGbkForm(box->isEditable() ? box->lineEdit()->text() : box->currentText());
}

void SetComboEditText(WindowId window, UnitId combo, const Text& text) {
  auto* box = dynamic_cast<GuiComboBox*>(WidgetAs<QComboBox>(window, combo));
  // A box that is not editable has no edit line to write to, so the call is ignored.
  if (box == nullptr || !box->isEditable()) return;
  box->putEditText(QStringFromGbk(text));
}

int ComboSelection(WindowId window, UnitId combo) {
  auto* box = WidgetAs<QComboBox>(window, combo);
  // -1 stands both for a box with nothing chosen and for a missing one.
  return box == nullptr ? -1 : box->currentIndex();
}

void SetComboSelection(WindowId window, UnitId combo, int index) {
  auto* box = WidgetAs<QComboBox>(window, combo);
  if (box == nullptr) return;
  // Past the end means the last item: with 3 items, 7 becomes 2. In an empty box 0 becomes -1, and
  // -1 clears the selection, as does any other negative index after the next line.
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
  // Unlike in SetComboSelection, an index out of range is not clamped but gives an empty text.
  if (box == nullptr || index < 0 || index >= box->count()) return Text();
  return GbkFromQString(box->itemText(index));
}

void ComboAddItem(WindowId window, UnitId combo, const Text& text) {
  auto* box = WidgetAs<QComboBox>(window, combo);
  if (box == nullptr) return;
  box->addItem(QStringFromGbk(text));
}

void ComboRemoveAllItems(WindowId window, UnitId combo) {
  // The work is done by GuiComboBox's own method, so a plain QComboBox would be left untouched.
  auto* box = dynamic_cast<GuiComboBox*>(WidgetAs<QComboBox>(window, combo));
  if (box != nullptr) box->removeAllItems();
}

void ComboShowSuggestions(WindowId window, UnitId combo) {
  auto* box = dynamic_cast<GuiComboBox*>(WidgetAs<QComboBox>(window, combo));
  if (box != nullptr) box->showSuggestions();
}

// ---- Timer --------------------------------------------------------------------------------

int TimerInterval(WindowId window, UnitId timer) {
  const ControlRecord* record = FindControl(window, timer);
  return record == nullptr ? 0 : record->interval;
}

void SetTimerInterval(WindowId window, UnitId timer, int milliseconds) {
  ControlRecord* record = FindControl(window, timer);
  // Without a timer object the interval is not recorded either, so TimerInterval keeps its old
  // answer.
  if (record == nullptr || record->timer.isNull()) return;
  // Negative counts as 0, and 0 stops the timer: -5 given to a timer of 1000 ms stops it and
  // records 0.
  if (milliseconds < 0) milliseconds = 0;
  if (milliseconds == record->interval) return;  // a running timer keeps its phase
  record->interval = milliseconds;
  if (milliseconds == 0) {
    record->timer->stop();
  } else {
    record->timer->start(milliseconds);
  }
}

// ---- List view ----------------------------------------------------------------------------

void ListViewDeleteAllRows(WindowId window, UnitId list) {
  ControlRecord* record = FindControl(window, list);
  if (record != nullptr && record->model) record->model->deleteAllRows();
}

// -1 means that there is no such list or that it has no model; firstCell is then dropped.
int ListViewInsertRow(WindowId window, UnitId list, int position, Text firstCell) {
  ControlRecord* record = FindControl(window, list);
  if (record == nullptr || !record->model) return -1;
  return record->model->insertRow(position, std::move(firstCell));
}

void ListViewSetCell(WindowId window, UnitId list, int row, int column, Text text) {
  ControlRecord* record = FindControl(window, list);
  if (record != nullptr && record->model) record->model->setCell(row, column, std::move(text));
}

void ListViewSetRows(WindowId window, UnitId list, std::vector<Text> cells, int width) {
  ControlRecord* record = FindControl(window, list);
  if (record != nullptr && record->model) record->model->setRows(std::move(cells), width);
}

// Counts the table's rows, including those the view has not been told of yet.
int ListViewRowCount(WindowId window, UnitId list) {
  ControlRecord* record = FindControl(window, list);
  return (record != nullptr && record->model) ? record->model->rows() : 0;
}

Text ListViewCell(WindowId window, UnitId list, int row, int column) {
  ControlRecord* record = FindControl(window, list);
  return (record != nullptr && record->model) ? record->model->cell(row, column) : Text();
}

int TabbedPage(WindowId window, UnitId tabs) {
  auto* widget = WidgetAs<QTabWidget>(window, tabs);
  // Pages count from 1 for the program and from 0 in Qt. A tab widget with no pages has index -1
  // and so gives 0, as does a missing one.
  return widget == nullptr ? 0 : widget->currentIndex() + 1;
}

void SetTabbedPage(WindowId window, UnitId tabs, int page) {
  // The reverse step of TabbedPage: page 1 becomes index 0.
  if (auto* widget = WidgetAs<QTabWidget>(window, tabs)) ShowTabbedPage(widget, page - 1);
}
