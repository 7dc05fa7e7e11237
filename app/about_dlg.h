#pragma once

#include <QDialog>
#include <QIcon>

namespace dervala {

// The About box: the icon, "Dervala Version 1.0" and an OK button that closes it.
class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(const QIcon& icon, QWidget* parent = nullptr);
};

}  // namespace dervala
