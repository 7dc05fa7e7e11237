#include <gtest/gtest.h>

#include <QWidget>

TEST(Application, MakesWidgetsOffscreen) {
  QWidget widget;
  widget.resize(100, 100);
  EXPECT_EQ(widget.width(), 100);
}
