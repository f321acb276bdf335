// The combo box of the Qt runtime.
#pragma once

#include <QComboBox>
#include <QListView>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

// A combo box whose list behaves as a desktop user expects:
// - `beforeDropDown` runs before the list opens (it may run a nested event loop); the
//   list then opens only if the box is still on show and its window has not stopped
//   being the active one meanwhile;
// - the list opens below the box with the current item highlighted (the first item
//   when none is current), in rows with room around the glyphs;
// - a click outside the open list closes it and still reaches what was clicked;
// - emptying the list and putting the same edit text straight back keeps the caret,
//   the selection and the undo history of the edit field;
// - the list can open as suggestions that leave the focus in the edit field; they close
//   when the focus leaves the box or the box is hidden.
class GuiComboBox : public QComboBox {
 public:
  explicit GuiComboBox(QWidget* parent = nullptr);
  std::function<void()> beforeDropDown;
  void showPopup() override;
  // Removes every item, and empties the edit field of an editable box.
  void removeAllItems();
  // Sets the edit field of an editable box (a pick-only box has none).
  void putEditText(const QString& text);
  // The list as suggestions under an editable box that has the focus (see
  // ComboShowSuggestions): it takes neither the focus nor the typing.
  void showSuggestions();
  bool suggestionsOpen() const;
  void hideSuggestions();
  // The suggestions' own list, for tests; null before they first opened.
  QListView* suggestionList() const { return suggestions_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The keys reach the box first (its edit field is its focus proxy).
  void keyPressEvent(QKeyEvent* event) override;
  // The suggestions close when the focus leaves the box (its edit field sees the focus
  // only through the box) and when the box stops being on show (another page).
  void focusOutEvent(QFocusEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // True when a press at `global` (outside the list) lands on this box's own button:
  // that press only closes the list, as a second click on the arrow does.
  bool pressOnOwnButton(const QPoint& global) const;
  // Delivers a press that closed the list to the widget under it, as the window
  // system would have done without the list.
  static void ReplayPress(const QMouseEvent& press);

  // What removeAllItems took out of the edit field, until the next change of it.
  struct ClearedEdit {
    QString text;
    int cursor = 0;
    int selectionStart = -1;
    int selectionLength = 0;
  };
  std::optional<ClearedEdit> cleared_;
  bool watchingEdits_ = false;
  // The keys of the edit field while the suggestions are open.
  bool suggestionKeys(QKeyEvent* key);
  void pickSuggestion(int row);
  void placeSuggestions();
  QPointer<QListView> suggestions_;
};
