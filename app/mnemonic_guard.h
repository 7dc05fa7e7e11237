#pragma once

#include <QObject>

namespace dervala {

// Keeps Alt and a key that types (Alt+E, Alt+2) from typing into a widget that types: a
// text field, an editable combo box, a spin box, a list that jumps to a typed letter. Qt
// hands a key that no mnemonic or shortcut takes on to the widget with the focus, which
// would type its letter. Watches the whole application while it lives, so that the windows a dialog
// opens (the options, the file dialog) are guarded too. Alt with Ctrl (AltGr on Windows)
// and keypad keys (Alt codes) type as they always do.
class CMnemonicGuard : public QObject {
 public:
  explicit CMnemonicGuard(QObject* parent = nullptr);
  ~CMnemonicGuard() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace dervala
