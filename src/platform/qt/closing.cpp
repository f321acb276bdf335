// The two-button question that a close guard may ask.
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <utility>

#include "platform/gui_runtime.h"
#include "platform/qt/qstring_text.h"
#include "platform/qt/runtime_state.h"

bool PeerAskUser(WindowId window, const Text& question, const Text& accept, const Text& decline) {
  WindowRecord* record = FindWindow(window);
  QWidget* parent = record == nullptr ? nullptr : record->window.data();
  // Made on the heap and watched: the window, its parent, may be gone when the box returns.
  QPointer<QMessageBox> box =
      new QMessageBox(QMessageBox::Question, parent == nullptr ? QString() : parent->windowTitle(),
                      QStringFromGbk(question), QMessageBox::NoButton, parent);
  box->setWindowModality(Qt::WindowModal);
  QPushButton* yes = box->addButton(QStringFromGbk(accept), QMessageBox::AcceptRole);
  QPushButton* no = box->addButton(QStringFromGbk(decline), QMessageBox::RejectRole);
  box->setDefaultButton(no);
  box->setEscapeButton(no);
  box->exec();
  if (box.isNull()) return false;
  const bool accepted = box->clickedButton() == yes;
  box->deleteLater();
  return accepted;
}
