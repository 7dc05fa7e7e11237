// Arbitrary expressions through the analysis of a range, as `dervala points` and "Mark
// points" run it, the continuity test and the narrowing beneath it, the tangent of `dervala
// tangent` and Ctrl+click, and the higher orders they are formed from. The first bytes
// choose the range, the columns, the order and the tangent's point; the rest is the text.
// Besides crashes, traps and hangs it checks what the callers rely on, with the cheap
// checks of the independent finder (tests/support/point_finder.h) as the oracle: every
// point lies in the range in the order of x; a root, an extremum or an inflection point
// is where f has a value, and that value is the one listed; a hole is where f has none; a
// jump's sides differ; the continuity test's break lies between the points it was asked
// about; a tangent has finite numbers, a refusal a message. The narrowing runs within the
// analysis, whose points it places. With a parameter a of a value the first bytes choose,
// the text stays an expression with the value written in, its prepared evaluation is the
// written text's, and its derivative is formed; the intersections with one of a few
// curves lie in the range in the order of x, each where both curves have a value and y is
// f's.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "analysis/analysis.h"
#include "differentiate/differentiate.h"
#include "evaluate/evaluate.h"
#include "language/language.h"

namespace {

void Expect(bool condition) {
  if (!condition) {
    std::abort();
  }
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The parameters the first bytes choose.
struct Choice {
  double from = -10;
  double to = 10;
  int columns = 64;
  int order = 1;
  double at = 0;
};

constexpr std::size_t kHeader = 5;
// Texts longer than this take the higher orders past any budget of a run.
constexpr std::size_t kLongestText = 200;

Choice Choose(const std::uint8_t* data) {
  Choice choice;
  // A width from a millionth to a million, or the largest one doubles hold.
  const int exponent = data[0] % 14;
  const double width = exponent == 13 ? 0 : std::pow(10.0, exponent - 6);
  const double offset = (data[1] - 128) / 32.0;
  if (width == 0) {
    choice.from = -1e308;
    choice.to = 1e308;
  } else {
    choice.from = offset * width;
    choice.to = choice.from + width * (1 + data[2] / 64.0);
  }
  choice.columns = 8 + data[3] % 120;
  choice.order = 1 + data[4] % 4;
  // The tangent's point: a sample of the range, or one of the points where most breaks lie.
  const double share = data[2] / 255.0;
  choice.at = data[4] % 8 < 4 ? choice.from * (1 - share) + choice.to * share
                              : static_cast<double>(data[4] % 3) - 1;
  return choice;
}

void CheckAnalysis(const dervala::AnalysedTexts& texts, const Choice& choice) {
  using namespace dervala;
  const Analysis analysis = Analyse(texts, choice.from, choice.to, choice.columns);
  const PointEvaluator f(texts.function, 32);
  double previous = -INFINITY;
  for (const MarkedPoint& point : analysis.points) {
    Expect(std::isfinite(point.x));
    Expect(point.x >= choice.from && point.x <= choice.to);
    Expect(point.x >= previous);
    previous = point.x;
    double value = 0;
    const bool valued = f.EvaluateAt(point.x, value) == 0 && std::isfinite(value);
    switch (point.kind) {
      case PointKind::kRoot:
      case PointKind::kMinimum:
      case PointKind::kMaximum:
      case PointKind::kInflection:
        Expect(valued && SameBits(point.value, value + 0.0));
        break;
      case PointKind::kHole:
        Expect(!valued);
        break;
      case PointKind::kJump:
        Expect(std::isnan(point.left) || std::isnan(point.right) || point.left != point.right);
        break;
      case PointKind::kPole:
        break;
    }
    Expect(!PointLine(point).empty());
    const std::string explanation = ExplainPoint(point, texts);
    Expect(explanation.size() >= 2 && explanation.substr(explanation.size() - 2) == "\r\n");
  }
  Expect(analysis.complete == IncompleteNote(analysis).empty());
}

// f and its derivative as the continuity test reads them, with the bounds of the values'
// rounding.
dervala::PointFunction CurvePoints(const dervala::PointEvaluator& f,
                                   const dervala::PointEvaluator& slope) {
  return [&f, &slope](double x) {
    dervala::CurvePoint point{x, 0, NAN, false};
    dervala::RoundingBound bound;
    double value = 0;
    point.valid = f.EvaluateWithError(x, value, bound) == 0 && std::isfinite(value);
    point.value = value;
    point.error = bound.error;
    double derivative = 0;
    if (slope.EvaluateAt(x, derivative) == 0 && std::isfinite(derivative)) {
      point.slope = derivative;
    }
    return point;
  };
}

// The continuity test between two samples of f, and the end of its domain from one that
// has a value toward one that has none.
void CheckContinuity(const dervala::AnalysedTexts& texts, const Choice& choice) {
  using namespace dervala;
  const PointEvaluator f(texts.function, 32);
  const PointEvaluator slope(texts.first, 32);
  const PointFunction points = CurvePoints(f, slope);
  const double a = choice.from;
  const double b = choice.from + (choice.to - choice.from) / choice.columns * 3;
  const CurvePoint left = points(a);
  const CurvePoint right = points(b);
  if (left.valid && right.valid && std::isfinite(b - a)) {
    const Step step = ClassifyStep(left, right, 1e-3 * std::fabs(right.value - left.value), points);
    const auto inside = [&](double x) { return x >= std::min(a, b) && x <= std::max(a, b); };
    if (step.kind != StepKind::kContinuous) {
      Expect(inside(step.left.x) && inside(step.right.x));
    }
    if (step.kind == StepKind::kGap) {
      Expect(inside(step.gapX));
    }
  }
  if (left.valid && !right.valid) {
    const Step end = ClassifyEnd(left, b, points);
    Expect(end.left.valid && end.kind != StepKind::kContinuous);
  }
}

void CheckParameter(const std::string& text, const Choice& choice, double value) {
  using namespace dervala;
  Parameters parameters;
  Expect(parameters.Declare("a", value) == 0);
  const std::string written = SubstituteParameters(text, parameters);
  Expect(CheckSyntax(written).code == 0);
  double prepared = 0;
  double read = 0;
  const int preparedCode = PointEvaluator(text, 32, &parameters).EvaluateAt(choice.at, prepared);
  const int readCode = EvaluateAtX(written, choice.at, 32, read);
  Expect(preparedCode == readCode);
  Expect(preparedCode < 0 || SameBits(prepared, read));
  Expect(Differentiate(text, {.parameters = &parameters}).failure <= 0);
}

void CheckIntersections(const dervala::AnalysedTexts& texts, const Choice& choice,
                        std::uint8_t pick) {
  using namespace dervala;
  static constexpr const char* kOthers[] = {"0", "x", "1-x", "sin(x)"};
  AnalysedTexts other;
  if (FormAnalysedTexts(kOthers[pick % 4], other) != 0) {
    return;
  }
  const FunctionAnalyser f(texts);
  const FunctionAnalyser g(other);
  const IntersectionFinder finder(f, g);
  const Intersections found = finder.Find(choice.from, choice.to, choice.columns);
  double previous = -INFINITY;
  for (const Intersection& point : found.points) {
    Expect(point.x >= choice.from && point.x <= choice.to && point.x >= previous);
    previous = point.x;
    Expect(!IntersectionLine(point).empty());
    const std::string explanation = ExplainIntersection(point, finder.DifferenceTexts());
    Expect(explanation.size() >= 2 && explanation.substr(explanation.size() - 2) == "\r\n");
    if (point.kind == IntersectionKind::kCoincidence) {
      Expect(point.endX >= point.x && point.endX <= choice.to);
      continue;
    }
    double fy = 0;
    double gy = 0;
    Expect(f.Evaluator(0)->EvaluateAt(point.x, fy) == 0 && SameBits(point.y, fy + 0.0));
    Expect(g.Evaluator(0)->EvaluateAt(point.x, gy) == 0);
  }
}

void CheckTangent(const dervala::AnalysedTexts& texts, const Choice& choice) {
  using namespace dervala;
  Tangent tangent;
  const int code = TangentAt(texts.function, texts.first, choice.at, tangent);
  if (code == 0) {
    Expect(std::isfinite(tangent.value) && std::isfinite(tangent.slope) &&
           std::isfinite(tangent.intercept));
    Expect(TangentEquation(tangent).rfind("y = ", 0) == 0);
  } else {
    Expect(code < 0 && !TangentFailureText(code, choice.at).empty());
  }
  const std::string explanation = ExplainTangent(texts.function, texts.first, choice.at);
  Expect(explanation.size() >= 2 && explanation.substr(explanation.size() - 2) == "\r\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dervala;
  if (size < kHeader || size > kHeader + kLongestText) {
    return 0;
  }
  const Choice choice = Choose(data);
  const std::string text(reinterpret_cast<const char*>(data) + kHeader, size - kHeader);
  if (CheckSyntax(text).code != 0) {
    return 0;
  }
  // The higher orders: a failure is its message, each order the derivative of the one
  // before.
  std::vector<std::string> earlier;
  const CalculatedDerivative higher =
      CalculateAndDifferentiate(text, {.order = choice.order, .earlier = &earlier});
  Expect(higher.failure <= 0);
  Expect(higher.failure < 0 || earlier.size() == static_cast<std::size_t>(choice.order - 1));
  AnalysedTexts texts;
  if (FormAnalysedTexts(text, texts) != 0) {
    return 0;
  }
  CheckAnalysis(texts, choice);
  CheckContinuity(texts, choice);
  CheckTangent(texts, choice);
  CheckParameter(text, choice, (data[1] - 128) / 16.0);
  // Another analysis: for a quarter of the inputs only, so that the others keep their pace.
  if (data[3] % 4 == 0) {
    CheckIntersections(texts, choice, data[2]);
  }
  return 0;
}
