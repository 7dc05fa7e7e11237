#include "about_dlg.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "dialog_units.h"

namespace dervala {

namespace {

constexpr int kDialogWidth = 235;  // dialog units
constexpr int kDialogHeight = 55;
constexpr int kIconSize = 32;  // pixels, the size of a large icon

}  // namespace

CAboutDlg::CAboutDlg(const QIcon& icon, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About Dervala"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  const DialogUnits units(font());

  auto* picture = new QLabel(this);
  picture->setPixmap(icon.pixmap(QSize(kIconSize, kIconSize), devicePixelRatioF()));
  picture->setGeometry(units.X(11), units.Y(17), kIconSize, kIconSize);

  auto* version = new QLabel(QStringLiteral("Dervala Version 1.0"), this);
  // The label keeps its place but may grow to the right edge, so that no font clips it.
  const QRect place = units.Rect(40, 10, 119, 8);
  version->setGeometry(place.x(), place.y(), units.X(178 - 4) - place.x(),
                       std::max(place.height(), version->sizeHint().height()));

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  ok->setGeometry(units.Rect(178, 7, 50, 16));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  setFixedSize(units.X(kDialogWidth), units.Y(kDialogHeight));
}

}  // namespace dervala
