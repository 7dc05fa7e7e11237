// The plot beside its specified behaviour: wheel and keyboard zoom, moves, the middle
// drag, the range history, and the image items of the context menu. Everything is driven
// through real Qt events and checked on the range and on the window's pixels.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>
#include <functional>

#include "curve.h"
#include "plot_geometry.h"
#include "plot_image.h"
#include "plot_test_support.h"

namespace dervala {
namespace {

const QSize kSize(400, 300);

// A shown plot window of 400 x 300 on the default range, -20 to 20, with the keyboard
// focus, plotting sin(x): every point has a value, so a fit keeps the x range and only
// fits y.
class CurveNavigation : public ::testing::Test {
 protected:
  void SetUp() override {
    m_curve = std::make_unique<CCurve>(m_profile);
    m_curve->resize(kSize);
    m_curve->show();
    m_curve->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_curve.get()));
    m_curve->AddExpression("sin(x)");
    QApplication::processEvents();
    ASSERT_TRUE(m_curve->RangeFitted());
    m_fittedMaxY = m_curve->MaxY();
  }

  void Wheel(QPoint position, int angle) {
    const QPointF local(position);
    QWheelEvent event(local, m_curve->mapToGlobal(local), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_curve.get(), &event);
  }

  // Sends a key to the widget with the keyboard focus, as a keyboard does.
  static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, modifiers);
  }

  // What a paint of a fresh window with this range shows: the window's pixels must be
  // exactly these after a change (no readout is drawn, since the mouse has not moved).
  QImage PaintOf(double minX, double maxX, double maxY, bool fitted) {
    MemoryProfile profile;
    CCurve reference(profile);
    reference.AddExpression("sin(x)");
    if (fitted) {
      RenderCurve(reference, kSize);  // fitted once, then given the range
    }
    reference.SetRange(minX, maxX, maxY);
    return RenderCurve(reference, kSize);
  }

  void ExpectRange(double minX, double maxX) {
    EXPECT_DOUBLE_EQ(m_curve->MinX(), minX);
    EXPECT_DOUBLE_EQ(m_curve->MaxX(), maxX);
  }

  MemoryProfile m_profile;
  std::unique_ptr<CCurve> m_curve;
  double m_fittedMaxY = 0;
};

TEST_F(CurveNavigation, TheWheelZoomsAroundTheXUnderTheCursorAndFitsYAgain) {
  const int paints = m_curve->PaintCount();
  // One notch up at column 100 (x = -10): a width of 4/5, -10 staying at column 100.
  Wheel(QPoint(100, 150), 120);
  EXPECT_EQ(m_curve->PaintCount(), paints + 1);
  ExpectRange(-10 - 10 * 0.8, -10 + 30 * 0.8);
  EXPECT_DOUBLE_EQ(XOfColumn(m_curve->MinX(), m_curve->MaxX(), 100, 400), -10);
  EXPECT_TRUE(m_curve->RangeFitted());
  EXPECT_TRUE(m_curve->HasPreviousRange());
  // y was fitted again, as after a band zoom: the window shows exactly that paint.
  EXPECT_EQ(m_curve->ClientImage(), PaintOf(m_curve->MinX(), m_curve->MaxX(), m_fittedMaxY, false));

  // A notch down zooms out by 5/4 around the cursor; half notches add up to one.
  const double minX = m_curve->MinX();
  const double maxX = m_curve->MaxX();
  const double x = XOfColumn(minX, maxX, 300, 400);
  Wheel(QPoint(300, 40), -60);
  EXPECT_EQ(m_curve->MinX(), minX);
  EXPECT_EQ(m_curve->PaintCount(), paints + 1);
  Wheel(QPoint(300, 40), -60);
  ExpectRange(x - (x - minX) * 1.25, x + (maxX - x) * 1.25);
  EXPECT_EQ(m_curve->PaintCount(), paints + 2);
}

TEST_F(CurveNavigation, AClickGivesTheFocusAndKeysZoomMoveAndGoBack) {
  m_curve->clearFocus();
  // A click without movement: the focus, and no zoom.
  QTest::mouseClick(m_curve.get(), Qt::LeftButton, {}, QPoint(120, 80));
  EXPECT_EQ(QApplication::focusWidget(), m_curve.get());
  ExpectRange(-20, 20);
  EXPECT_FALSE(m_curve->HasPreviousRange());

  int paints = m_curve->PaintCount();
  const auto step = [&](Qt::Key key, double minX, double maxX,
                        Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    SCOPED_TRACE(QKeySequence(key).toString().toStdString());
    Key(key, modifiers);
    ExpectRange(minX, maxX);
    EXPECT_EQ(m_curve->PaintCount(), paints + 1);  // each change paints once
    paints = m_curve->PaintCount();
  };
  step(Qt::Key_Plus, -16, 16, Qt::ShiftModifier);  // around the middle
  EXPECT_EQ(m_curve->ClientImage(), PaintOf(-16, 16, m_fittedMaxY, false));
  step(Qt::Key_Right, -12.8, 19.2);  // a tenth of the width
  // A move keeps the y scale.
  EXPECT_EQ(m_curve->ClientImage(), PaintOf(-12.8, 19.2, m_curve->MaxY(), true));
  step(Qt::Key_Left, -16, 16);
  step(Qt::Key_Minus, -20, 20);
  step(Qt::Key_Minus, -25, 25);
  step(Qt::Key_Plus, -20, 20, Qt::KeypadModifier);

  // Backspace goes back through the ranges in turn, exactly as they were shown.
  step(Qt::Key_Backspace, -25, 25);
  const QImage wide = m_curve->ClientImage();
  step(Qt::Key_Backspace, -20, 20);
  step(Qt::Key_Backspace, -16, 16);
  step(Qt::Key_Plus, -12.8, 12.8);
  step(Qt::Key_Backspace, -16, 16);
  step(Qt::Key_Backspace, -12.8, 19.2);
  step(Qt::Key_Backspace, -16, 16);
  step(Qt::Key_Backspace, -20, 20);
  EXPECT_FALSE(m_curve->HasPreviousRange());
  EXPECT_EQ(m_curve->MaxY(), m_fittedMaxY);
  Key(Qt::Key_Backspace);  // nothing left: no change, no paint
  EXPECT_EQ(m_curve->PaintCount(), paints);
  EXPECT_NE(wide, m_curve->ClientImage());
}

TEST_F(CurveNavigation, HomeGoesBackToTheStoredRangeAndBackspaceUndoesIt) {
  m_profile.WriteProfileString("Options\\Curve", "MinX", "-4");  // read by the next Home
  m_curve->setFocus();
  Key(Qt::Key_Plus, Qt::ShiftModifier);
  Key(Qt::Key_Right);
  const double minX = m_curve->MinX();
  const double maxY = m_curve->MaxY();
  int paints = m_curve->PaintCount();
  Key(Qt::Key_Home);
  ExpectRange(-4, 20);
  EXPECT_TRUE(m_curve->RangeFitted());  // and fitted anew
  EXPECT_EQ(m_curve->PaintCount(), paints + 1);
  EXPECT_EQ(m_curve->ClientImage(), PaintOf(-4, 20, 32767, false));
  paints = m_curve->PaintCount();
  Key(Qt::Key_Home);  // already there: nothing to do
  EXPECT_EQ(m_curve->PaintCount(), paints);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(m_curve->MinX(), minX);
  EXPECT_EQ(m_curve->MaxY(), maxY);
  // Keys with Ctrl or Alt are the dialog's.
  Key(Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(m_curve->MinX(), minX);
}

TEST_F(CurveNavigation, AMiddleDragMovesTheRangeWithTheMouse) {
  int paints = m_curve->PaintCount();
  QTest::mousePress(m_curve.get(), Qt::MiddleButton, {}, QPoint(200, 150));
  EXPECT_TRUE(m_curve->IsPanning());
  EXPECT_EQ(m_curve->PaintCount(), paints);
  // 100 columns right: the x that was under the cursor, 0, is under it still.
  QTest::mouseMove(m_curve.get(), QPoint(300, 120));
  ExpectRange(-30, 10);
  EXPECT_EQ(m_curve->PaintCount(), paints + 1);
  EXPECT_EQ(m_curve->MaxY(), m_fittedMaxY);  // the y scale stays
  EXPECT_TRUE(m_curve->RangeFitted());
  QTest::mouseMove(m_curve.get(), QPoint(150, 120));
  ExpectRange(-15, 25);
  EXPECT_EQ(m_curve->PaintCount(), paints + 2);
  QTest::mouseRelease(m_curve.get(), Qt::MiddleButton, {}, QPoint(150, 120));
  EXPECT_FALSE(m_curve->IsPanning());
  // Below the readout in the corner, the window shows the moved plot.
  const QImage moved = PaintOf(-15, 25, m_fittedMaxY, true);
  EXPECT_EQ(m_curve->ClientImage().copy(0, 40, 400, 260), moved.copy(0, 40, 400, 260));

  // One drag is one step back.
  m_curve->PreviousRange();
  ExpectRange(-20, 20);
  EXPECT_FALSE(m_curve->HasPreviousRange());
  // A drag that ends where it began leaves nothing to go back to.
  QTest::mousePress(m_curve.get(), Qt::MiddleButton, {}, QPoint(200, 150));
  QTest::mouseMove(m_curve.get(), QPoint(260, 150));
  QTest::mouseMove(m_curve.get(), QPoint(200, 150));
  QTest::mouseRelease(m_curve.get(), Qt::MiddleButton, {}, QPoint(200, 150));
  ExpectRange(-20, 20);
  EXPECT_FALSE(m_curve->HasPreviousRange());
}

TEST_F(CurveNavigation, EveryKindOfChangeGoesIntoTheHistoryUpToItsDepth) {
  // A band zoom, as specified, and then back to exactly what was shown before it.
  const QImage before = m_curve->ClientImage().copy(0, 40, 400, 260);
  QTest::mousePress(m_curve.get(), Qt::LeftButton, {}, QPoint(100, 50));
  QTest::mouseMove(m_curve.get(), QPoint(300, 60));
  const int paints = m_curve->PaintCount();
  QTest::mouseRelease(m_curve.get(), Qt::LeftButton, {}, QPoint(300, 60));
  EXPECT_EQ(m_curve->PaintCount(), paints + 1);
  ExpectRange(-10, 10);
  ASSERT_TRUE(m_curve->HasPreviousRange());
  m_curve->PreviousRange();
  ExpectRange(-20, 20);
  EXPECT_EQ(m_curve->MaxY(), m_fittedMaxY);
  EXPECT_EQ(m_curve->ClientImage().copy(0, 40, 400, 260), before);

  // The wheel far more often than the history is deep: the oldest ranges go.
  for (std::size_t notch = 0; notch < kRangeHistoryDepth + 10; ++notch) {
    Wheel(QPoint(200, 150), notch % 2 == 0 ? 120 : -120);
  }
  std::size_t backs = 0;
  while (m_curve->HasPreviousRange()) {
    m_curve->PreviousRange();
    ++backs;
  }
  EXPECT_EQ(backs, kRangeHistoryDepth);

  // A new plot starts with no history.
  Wheel(QPoint(200, 150), 120);
  EXPECT_TRUE(m_curve->HasPreviousRange());
  m_curve->ClearExpressions();
  EXPECT_FALSE(m_curve->HasPreviousRange());
}

TEST_F(CurveNavigation, TheMenuResetsGoesBackAndGreysPreviousRangeWhenThereIsNone) {
  std::unique_ptr<QMenu> menu;
  const auto item = [&](int command) -> QAction* {
    menu = m_curve->BuildContextMenu();
    for (QAction* action : menu->actions()) {
      if (action->data().toInt() == command) {
        return action;
      }
    }
    return nullptr;
  };
  ASSERT_NE(item(kPreviousRangeCommand), nullptr);
  EXPECT_FALSE(item(kPreviousRangeCommand)->isEnabled());
  Wheel(QPoint(100, 150), 240);
  EXPECT_TRUE(item(kPreviousRangeCommand)->isEnabled());
  m_curve->OnCommand(kResetRangeCommand);
  ExpectRange(-20, 20);
  m_curve->OnCommand(kPreviousRangeCommand);
  EXPECT_NE(m_curve->MinX(), -20);
  m_curve->OnCommand(kPreviousRangeCommand);
  ExpectRange(-20, 20);
  EXPECT_FALSE(item(kPreviousRangeCommand)->isEnabled());
}

// Runs `act` on the file dialog once it is open.
void WhenTheFileDialogOpens(const std::function<void(QFileDialog&)>& act) {
  QTimer::singleShot(0, [act] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    act(*dialog);
  });
}

TEST_F(CurveNavigation, SaveImageWritesThePlotAtTheWindowsSizeAsTheChosenFilterSays) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  Wheel(QPoint(100, 150), 120);  // what the window shows, zoomed
  const QImage shown = m_curve->ClientImage();

  WhenTheFileDialogOpens([&](QFileDialog& dialog) {
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.nameFilters(), (QStringList{"PNG image (*.png)", "SVG image (*.svg)"}));
    dialog.selectNameFilter("PNG image (*.png)");
    dialog.selectFile(folder.filePath("zoomed"));
    QMetaObject::invokeMethod(&dialog, "accept");
  });
  m_curve->OnCommand(kSaveImageCommand);
  const QImage saved(folder.filePath("zoomed.png"));  // the filter's suffix added
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.size(), kSize);
  EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), shown);

  WhenTheFileDialogOpens([&](QFileDialog& dialog) {
    dialog.selectNameFilter("SVG image (*.svg)");
    dialog.selectFile(folder.filePath("zoomed.svg"));
    QMetaObject::invokeMethod(&dialog, "accept");
  });
  m_curve->OnCommand(kSaveImageCommand);
  QFile svg(folder.filePath("zoomed.svg"));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  const QByteArray text = svg.readAll();
  EXPECT_TRUE(text.startsWith("<?xml"));
  EXPECT_TRUE(text.contains("viewBox=\"0 0 400 300\""));
  EXPECT_TRUE(text.contains(">sin(x)<"));

  // Cancel writes nothing.
  WhenTheFileDialogOpens([&](QFileDialog& dialog) {
    dialog.selectFile(folder.filePath("cancelled.png"));
    dialog.reject();
  });
  m_curve->OnCommand(kSaveImageCommand);
  EXPECT_FALSE(QFile::exists(folder.filePath("cancelled.png")));
  EXPECT_EQ(m_curve->ClientImage(), shown);
}

TEST_F(CurveNavigation, CopyImagePutsWhatTheWindowShowsOnTheClipboard) {
  QGuiApplication::clipboard()->clear();
  Wheel(QPoint(300, 150), -120);
  m_curve->OnCommand(kCopyImageCommand);
  const QImage copied = QGuiApplication::clipboard()->image();
  ASSERT_EQ(copied.size(), kSize);
  EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), m_curve->ClientImage());
  EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), RenderPlotImage(*m_curve, kSize));
}

}  // namespace
}  // namespace dervala

namespace dervala {
namespace {

// A shown window of `size` plotting `text` on the default range.
std::unique_ptr<CCurve> ShownCurve(MemoryProfile& profile, const std::string& text, QSize size) {
  auto curve = ShowCurve(profile, size);
  curve->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(curve.get()));
  curve->AddExpression(text);
  QApplication::processEvents();
  curve->setFocus();
  return curve;
}

void WheelAt(CCurve& curve, QPoint position, int angle) {
  const QPointF local(position);
  QWheelEvent event(local, curve.mapToGlobal(local), QPoint(), QPoint(0, angle), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&curve, &event);
}

// They were fitted as after a band, with the old peak as the limit of the values, and then
// cut to the stretch with values: a notch out from x^2 at x = 10 gave -27.7..27.7.
TEST(ZoomsBesideTheBand, KeepXExactlyAndComeBackWhereTheyStarted) {
  MemoryProfile profile;
  const QSize size(1000, 650);
  auto curve = ShownCurve(profile, "x^2", size);
  const QImage first = curve->ClientImage();
  const double firstMaxY = curve->MaxY();
  // Column 750 is x = 10.
  WheelAt(*curve, QPoint(750, 300), -120);
  EXPECT_EQ(curve->MinX(), 10 - 30 * 1.25);
  EXPECT_EQ(curve->MaxX(), 10 + 10 * 1.25);
  EXPECT_EQ(curve->ReadoutText(QPoint(750, 300)).substr(0, 4), "10, ");
  // y fitted to the values there, as the first fit did: 4/3 of the peak, 22.5^2.
  EXPECT_DOUBLE_EQ(curve->MaxY(), 27.5 * 27.5 * 4 / 3);
  WheelAt(*curve, QPoint(750, 300), 120);
  EXPECT_EQ(curve->MinX(), -20);
  EXPECT_EQ(curve->MaxX(), 20);
  EXPECT_EQ(curve->MaxY(), firstMaxY);
  EXPECT_EQ(curve->ClientImage(), first);
  // Two notches each way too.
  WheelAt(*curve, QPoint(333, 300), -120);
  WheelAt(*curve, QPoint(333, 300), -120);
  WheelAt(*curve, QPoint(333, 300), 120);
  WheelAt(*curve, QPoint(333, 300), 120);
  EXPECT_EQ(curve->MinX(), -20);
  EXPECT_EQ(curve->MaxX(), 20);

  // "-" and "+" around the middle; ln(x) has no values left of 0.
  curve->ClearExpressions();
  curve->AddExpression("ln(x)");
  QApplication::processEvents();
  const double minX = curve->MinX();
  const double maxX = curve->MaxX();
  const double middle = minX / 2 + maxX / 2;
  QTest::keyClick(curve.get(), Qt::Key_Minus);
  EXPECT_EQ(curve->MinX(), middle - (middle - minX) * 1.25);
  EXPECT_EQ(curve->MaxX(), middle + (maxX - middle) * 1.25);
  QTest::keyClick(curve.get(), Qt::Key_Plus);
  EXPECT_EQ(curve->MinX(), minX);
  EXPECT_EQ(curve->MaxX(), maxX);
}

TEST(ZoomsBesideTheBand, StopWhereLabelsAndDoublesStillTellColumnsApart) {
  MemoryProfile profile;
  auto curve = ShownCurve(profile, "x^2", QSize(400, 300));
  for (int notch = 0; notch < 200; ++notch) {
    WheelAt(*curve, QPoint(300, 150), 120);
  }
  const double narrowest = curve->MaxX() - curve->MinX();
  EXPECT_GE(narrowest, kNarrowestZoom);
  EXPECT_LT(narrowest, kNarrowestZoom * kZoomStep);
  EXPECT_GT(curve->MaxY(), 0);  // the curve is still drawn
  for (int notch = 0; notch < 400; ++notch) {
    WheelAt(*curve, QPoint(300, 150), -120);
  }
  const double widest = curve->MaxX() - curve->MinX();
  EXPECT_LE(widest, kWidestZoom);
  EXPECT_GT(widest, kWidestZoom / kZoomStep);
  // Far from 0 the limit is a share of the numbers shown.
  curve->SetRange(1e6, 1e6 + 1, 1e13);
  for (int notch = 0; notch < 200; ++notch) {
    QTest::keyClick(curve.get(), Qt::Key_Plus);
  }
  EXPECT_GE(curve->MaxX() - curve->MinX(), kNarrowestShare * 1e6);
  EXPECT_LT(curve->MaxX() - curve->MinX(), kNarrowestShare * 1e6 * kZoomStep * 1.0001);
  // The band sets any range, as specified.
  curve->SetRange(0, 1e-9, 1);
  QTest::mousePress(curve.get(), Qt::LeftButton, {}, QPoint(100, 50));
  QTest::mouseMove(curve.get(), QPoint(110, 60));
  QTest::mouseRelease(curve.get(), Qt::LeftButton, {}, QPoint(110, 60));
  EXPECT_LT(curve->MaxX() - curve->MinX(), kNarrowestZoom);
}

// Escape while the left or the middle button is held cancels the drag: the band goes, the
// range stays, and the button's release does nothing. In both drawings.
TEST(ZoomsBesideTheBand, EscapeCancelsADrag) {
  for (const bool modern : {false, true}) {
    SCOPED_TRACE(modern ? "modern" : "specified");
    MemoryProfile profile;
    auto curve = ShownCurve(profile, "sin(x)", QSize(400, 300));
    curve->SetModernDrawing(modern);
    QApplication::processEvents();
    QTest::mouseMove(curve.get(), QPoint(390, 290));
    const QImage before = curve->ClientImage().copy();
    QTest::mousePress(curve.get(), Qt::LeftButton, {}, QPoint(100, 50));
    QTest::mouseMove(curve.get(), QPoint(200, 60));
    EXPECT_NE(curve->ClientImage().copy(0, 40, 400, 260), before.copy(0, 40, 400, 260));
    QTest::keyClick(curve.get(), Qt::Key_Escape);
    EXPECT_FALSE(curve->HasCapture());
    EXPECT_EQ(curve->ClientImage().copy(0, 40, 400, 260), before.copy(0, 40, 400, 260));
    QTest::mouseMove(curve.get(), QPoint(300, 60));
    QTest::mouseRelease(curve.get(), Qt::LeftButton, {}, QPoint(300, 60));
    EXPECT_EQ(curve->MinX(), -20);
    EXPECT_EQ(curve->MaxX(), 20);
    EXPECT_FALSE(curve->HasPreviousRange());

    QTest::mousePress(curve.get(), Qt::MiddleButton, {}, QPoint(200, 150));
    QTest::mouseMove(curve.get(), QPoint(300, 150));
    EXPECT_EQ(curve->MinX(), -30);
    QTest::keyClick(curve.get(), Qt::Key_Escape);
    EXPECT_FALSE(curve->IsPanning());
    EXPECT_EQ(curve->MinX(), -20);
    EXPECT_FALSE(curve->HasPreviousRange());
    QTest::mouseMove(curve.get(), QPoint(350, 150));
    QTest::mouseRelease(curve.get(), Qt::MiddleButton, {}, QPoint(350, 150));
    EXPECT_EQ(curve->MinX(), -20);
  }
}

}  // namespace
}  // namespace dervala
