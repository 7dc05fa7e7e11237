#pragma once

#include <QApplication>
#include <QColor>
#include <QHelpEvent>
#include <QImage>
#include <QSize>
#include <QTest>
#include <QToolTip>
#include <QtGlobal>
#include <memory>
#include <string>

#include "curve.h"
#include "device_context.h"
#include "language/language.h"

namespace dervala {

inline const QColor kGreen(0, 192, 0);
inline const QColor kRed(255, 0, 0);
inline const QColor kGrey(224, 224, 224);
inline const QColor kBlack(0, 0, 0);

// What a paint of `curve` at `size` draws.
inline QImage RenderCurve(CCurve& curve, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  DeviceContext dc(image);
  curve.Render(dc, size);
  return image;
}

// A plot window of `size`, shown and painted, on the profile's range.
inline std::unique_ptr<CCurve> ShowCurve(Profile& profile, QSize size) {
  auto curve = std::make_unique<CCurve>(profile);
  curve->resize(size);
  curve->show();
  if (!QTest::qWaitForWindowExposed(curve.get())) {
    return nullptr;
  }
  return curve;
}

// The same on x from `minX` to `maxX`, as the profile stores a range.
inline std::unique_ptr<CCurve> ShowCurveOn(Profile& profile, QSize size, double minX, double maxX) {
  profile.WriteProfileInt("Options\\Curve", "FirstTime", 0);
  profile.WriteProfileString("Options\\Curve", "MinX", RoundTripNumber(minX));
  profile.WriteProfileString("Options\\Curve", "MaxX", RoundTripNumber(maxX));
  return ShowCurve(profile, size);
}

// The legend's texts in full, a line each, as its tooltip shows them.
inline std::string LegendText(CCurve& curve) {
  const QPoint at = curve.LegendRect().center();
  QHelpEvent help(QEvent::ToolTip, at, curve.mapToGlobal(at));
  QApplication::sendEvent(&curve, &help);
  const std::string text = QToolTip::text().toStdString();
  QToolTip::hideText();
  return text;
}

inline QColor PixelAt(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

// Pixels of `color` in column x from row 0 to `lastRow`.
inline int CountInColumn(const QImage& image, int x, int lastRow, const QColor& color) {
  int count = 0;
  for (int y = 0; y <= lastRow; ++y) {
    count += image.pixelColor(x, y) == color ? 1 : 0;
  }
  return count;
}

}  // namespace dervala

namespace dervala {

// Points the configuration folders at the build tree before anything reads them, so no
// test, and no program a test starts, touches the user's own profile.
struct TestConfigurationFolder {
  TestConfigurationFolder() {
    qputenv("HOME", DERVALA_TEST_HOME);
    qputenv("XDG_CONFIG_HOME", DERVALA_TEST_HOME "/config");
  }
};
inline const TestConfigurationFolder kTestConfigurationFolder;

}  // namespace dervala
