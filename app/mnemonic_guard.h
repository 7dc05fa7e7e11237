#pragma once

#include <QObject>

namespace dervala {

// Keeps Alt and a key that types (Alt+E, Alt+2) from typing into a text field, combo box, spin
// box or list: Qt hands a key that no mnemonic takes to the focus widget, which would type it.
// Watches the whole application, so that the dialogs' own windows are guarded too. AltGr
// (Alt with Ctrl) and keypad Alt codes still type.
class CMnemonicGuard : public QObject {
 public:
  explicit CMnemonicGuard(QObject* parent = nullptr);
  ~CMnemonicGuard() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace dervala
