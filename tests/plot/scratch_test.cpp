/*
 * Shows the options dialog and prints its size, its font and the geometry of its child widgets,
 * then saves a picture of it; it asserts nothing, so its result is what it prints.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include "options_dialog.h"
namespace dervala {
TEST(Scratch, Options) {
  COptionsDialog dialog;
  dialog.show();
  (void)!QTest::qWaitForWindowExposed(&dialog);
  printf("dialog %dx%d font %s\n", dialog.width(), dialog.height(),
         dialog.font().toString().toStdString().c_str());
  // The search is recursive, while x and y count from each widget's own parent.
  for (QWidget* w : dialog.findChildren<QWidget*>()) {
    QString text;
    if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
    if (auto* c = qobject_cast<QAbstractButton*>(w)) text = c->text();
    printf("%-20s geom %d,%d %dx%d hint %dx%d\n", text.toStdString().c_str(), w->x(), w->y(),
           w->width(), w->height(), w->sizeHint().width(), w->sizeHint().height());
  }
  dialog.grab().save("/tmp/scratch/options.png");
}
}  // namespace dervala
