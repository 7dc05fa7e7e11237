#include "mnemonic_guard.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace dervala {

namespace {

// An editable combo box has the focus itself and hands keys to its line edit directly,
// past the application's filter; a list jumps to the item a typed letter begins.
bool TypesText(const QObject* widget) {
  const auto* combo = qobject_cast<const QComboBox*>(widget);
  return qobject_cast<const QLineEdit*>(widget) != nullptr ||
         qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
         qobject_cast<const QTextEdit*>(widget) != nullptr ||
         qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
         qobject_cast<const QKeySequenceEdit*>(widget) != nullptr ||
         qobject_cast<const QAbstractItemView*>(widget) != nullptr ||
         (combo != nullptr && combo->isEditable());
}

}  // namespace

// The application object must exist both now and when the guard is destroyed: instance() is used
// unchecked.
CMnemonicGuard::CMnemonicGuard(QObject* parent) : QObject(parent) {
  QApplication::instance()->installEventFilter(this);
}

CMnemonicGuard::~CMnemonicGuard() { QApplication::instance()->removeEventFilter(this); }

bool CMnemonicGuard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !TypesText(watched)) {
    return false;
  }
  const auto* key = static_cast<const QKeyEvent*>(event);
  const Qt::KeyboardModifiers modifiers = key->modifiers();
  // True ends delivery: Alt+E carries "e" and is dropped, while Alt+Left carries no text and
  // passes. The isEmpty() test must come before front(), which needs a character.
  return (modifiers & Qt::AltModifier) != 0 &&
         (modifiers & (Qt::ControlModifier | Qt::MetaModifier | Qt::KeypadModifier)) == 0 &&
         !key->text().isEmpty() && key->text().front().isPrint();
}

}  // namespace dervala
