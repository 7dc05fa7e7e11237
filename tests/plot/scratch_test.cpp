#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include "curve.h"
#include "differentiate.h"
#include "number_text.h"
#include "plot_test_support.h"
namespace dervala {
TEST(Scratch, Pictures) {
  const struct {
    const char* f;
    double a, b;
    bool deriv;
  } cases[] = {{"1/x", -3, 3, true},       {"tan(x)", -5, 5, false},   {"sign(x)", -2, 2, false},
               {"abs(x)/x", -2, 2, false}, {"x^3-3*x", -3, 3, true},   {"sin(x)/x", -10, 10, false},
               {"e^(1/x)", -20, 20, true}, {"sin(1/x)", -20, 20, true}};
  int n = 0;
  for (const auto& c : cases) {
    for (bool modern : {true, false}) {
      MemoryProfile profile;
      profile.WriteProfileInt("Options\\Curve", "FirstTime", 0);
      profile.WriteProfileString("Options\\Curve", "MinX", RoundTripNumber(c.a));
      profile.WriteProfileString("Options\\Curve", "MaxX", RoundTripNumber(c.b));
      profile.WriteProfileInt("Options\\Curve", "ModernDrawing", modern);
      profile.WriteProfileInt("Options\\Curve", "MarkPoints", 1);
      profile.WriteProfileInt("Options\\Curve", "SecondDerivative", c.deriv);
      CCurve curve(profile);
      curve.AddExpression(c.f);
      if (c.deriv) curve.AddExpression(CalculateAndDifferentiate(c.f, true, false).derivative);
      QImage image = RenderCurve(curve, QSize(500, 360));
      image.save(QString("/tmp/scratch/pic%1%2.png").arg(n).arg(modern ? "m" : "s"));
      if (const char* crop = getenv("CROP"); crop && n == atoi(crop) && modern) {
        int x = atoi(getenv("CX")), y = atoi(getenv("CY"));
        image.copy(x, y, 100, 70).scaled(800, 560).save("/tmp/scratch/crop.png");
      }
    }
    ++n;
  }
}
}  // namespace dervala
