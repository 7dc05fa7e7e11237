#include "tangent.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "differentiate/differentiate.h"
#include "evaluate/evaluate.h"
#include "function_breaks.h"
#include "language/language.h"
#include "sign_change.h"

namespace dervala {

namespace {

using analysis::Behaviour;
using analysis::Limit;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The plot's substitution: x written with 32 decimals.
constexpr int kDecimals = 32;
// The continuity test and f′'s limits look at this share of |a| (or of 1) either side of a:
// far enough that the steps of doubles do not look like jumps.
constexpr double kJudgedShare = 0x1p-20;

// Everything the judgement of f at a found, for the tangent and for its explanation.
struct Finding {
  int code = 0;            // 0, or why there is no tangent
  int valueCode = 0;       // f(a)'s failure, or 0
  int slopeCode = 0;       // f′(a)'s failure, or 0 (kNotFinite for an infinite value)
  double value = kNaN;     // f(a)
  double slope = kNaN;     // f′(a) from its text
  analysis::Judgement at;  // f around a, by the continuity test
  Limit left;              // f′ toward a from the left and from the right
  Limit right;
  bool leftValues = false;  // f has values just left of a, and just right
  bool rightValues = false;
  bool interceptFails = false;  // the line has no finite intercept
  Tangent tangent;
};

int Evaluated(const PointEvaluator& evaluator, double x, double& value) {
  double result = 0;
  const int code = evaluator.EvaluateAt(x, result);
  if (code < 0) {
    return code;
  }
  if (!std::isfinite(result)) {
    return kNotFinite;
  }
  value = result;
  return 0;
}

// The two limits agree where what each is known to overlaps: the shortest number there.
bool Agree(const Limit& left, const Limit& right, double& common) {
  const double low = std::max(left.value - left.uncertainty, right.value - right.uncertainty);
  const double high = std::min(left.value + left.uncertainty, right.value + right.uncertainty);
  if (!(low <= high)) {
    return false;
  }
  common = analysis::ShortestBetween(low, high);
  return true;
}

double Shortest(const Limit& limit) {
  return analysis::ShortestBetween(limit.value - limit.uncertainty,
                                   limit.value + limit.uncertainty);
}

Finding Find(std::string_view function, std::string_view derivative, double a,
             const Parameters* parameters) {
  const PointEvaluator f(function, kDecimals, parameters);
  const PointEvaluator slope(derivative, kDecimals, parameters);
  Finding finding;
  finding.tangent.point = a;
  finding.valueCode = Evaluated(f, a, finding.value);
  finding.slopeCode = Evaluated(slope, a, finding.slope);
  const double unit = analysis::Resolution(a);
  const double stretch = kJudgedShare * std::max(std::fabs(a), 1.0);
  analysis::Sample left{a - stretch};
  analysis::Sample right{a + stretch};
  analysis::ValueAt(f, left.x, left.value);
  analysis::ValueAt(f, right.x, right.value);
  finding.at = analysis::JudgeAt(f, &slope, a, left, right);
  const double low = std::min(finding.at.below.x, finding.at.above.x);
  const double high = std::max(finding.at.below.x, finding.at.above.x);
  const bool breaksAtA = low <= a && a <= high;
  if (finding.at.behaviour == Behaviour::kPole && breaksAtA) {
    finding.code = kTangentPole;
    return finding;
  }
  if (finding.valueCode < 0) {
    finding.code = finding.valueCode;
    return finding;
  }
  if (finding.at.behaviour == Behaviour::kJump && breaksAtA) {
    finding.code = kTangentJump;
    return finding;
  }
  double beside = 0;
  finding.leftValues = analysis::ValueAt(f, a - 2 * unit, beside);
  finding.rightValues = analysis::ValueAt(f, a + 2 * unit, beside);
  finding.left = analysis::OneSidedLimit(slope, a, -1, stretch);
  finding.right = analysis::OneSidedLimit(slope, a, 1, stretch);
  const bool bothLimits = finding.left.converges && finding.right.converges;
  double common = 0;
  const bool agree = bothLimits && Agree(finding.left, finding.right, common);
  Tangent& line = finding.tangent;
  line.value = finding.value;
  if (bothLimits && !agree && finding.leftValues && finding.rightValues) {
    finding.code = kTangentCorner;
    return finding;
  }
  if (finding.slopeCode == 0) {
    line.slope = finding.slope;
  } else if (agree) {
    line.slope = common;
    line.oneSided = true;
  } else if (finding.leftValues != finding.rightValues &&
             (finding.leftValues ? finding.left : finding.right).converges) {
    // At an end of f's domain, the slope of the one side it has.
    line.slope = Shortest(finding.leftValues ? finding.left : finding.right);
    line.oneSided = true;
  } else {
    finding.code = finding.slopeCode;
    return finding;
  }
  line.intercept = line.value - line.slope * a;
  if (!std::isfinite(line.intercept)) {
    finding.code = kNotFinite;
    finding.interceptFails = true;
    return finding;
  }
  // No "-0" in the equation.
  line.slope += 0.0;
  line.intercept += 0.0;
  return finding;
}

// "x - 1", "x + 2", "x" for a of 1, -2, 0.
std::string Shifted(double a) {
  if (a == 0) {
    return "x";
  }
  return a > 0 ? "x - " + RoundTripNumber(a) : "x + " + RoundTripNumber(-a);
}

// Numbers as `number` writes them; a slope of 1 or -1 as written is no factor.
std::string Equation(const Tangent& tangent, const std::function<std::string(double)>& number) {
  std::string equation = "y = ";
  const std::string slope = number(tangent.slope);
  const double intercept = tangent.intercept;
  if (tangent.slope != 0) {
    equation += slope == "1" ? "x" : slope == "-1" ? "-x" : slope + "*x";
    if (intercept > 0) {
      equation += " + " + number(intercept);
    } else if (intercept < 0) {
      equation += " - " + number(-intercept);
    }
  } else {
    equation += number(intercept);
  }
  return equation;
}

std::string Number(double value) { return std::isnan(value) ? "no value" : RoundTripNumber(value); }

// "f′ goes to -1 from the left and to 1 from the right"
std::string SlopesBeside(const Finding& finding) {
  const auto side = [](const Limit& limit, bool values) {
    return values && limit.converges ? "to " + RoundTripNumber(Shortest(limit)) : "nowhere";
  };
  return "f′ goes " + side(finding.left, finding.leftValues) + " from the left and " +
         side(finding.right, finding.rightValues) + " from the right";
}

}  // namespace

int TangentAt(std::string_view function, std::string_view derivative, double a, Tangent& tangent,
              const Parameters* parameters) {
  const Finding finding = Find(function, derivative, a, parameters);
  if (finding.code < 0) {
    return finding.code;
  }
  tangent = finding.tangent;
  return 0;
}

std::string TangentErrorText(int code) {
  switch (code) {
    case kNotFinite:
      return "No finite value";
    case kTangentJump:
      return "f jumps there";
    case kTangentPole:
      return "f has a pole there";
    case kTangentCorner:
      return "f has a corner there";
    default:
      return ErrorText(code);
  }
}

std::string TangentFailureText(int code, double a) {
  if (code == kTangentJump || code == kTangentPole || code == kTangentCorner) {
    return "No tangent at x = " + RoundTripNumber(a) + ": " + TangentErrorText(code);
  }
  return TangentErrorText(code);
}

std::string TangentEquation(const Tangent& tangent) {
  return Equation(tangent, [](double value) { return RoundTripNumber(value); });
}

std::string TangentEquation(const Tangent& tangent, int digits) {
  return Equation(tangent, [digits](double value) { return SignificantNumber(value, digits); });
}

std::string ExplainTangent(std::string_view function, std::string_view derivative, double a,
                           const Parameters* parameters) {
  const Finding finding = Find(function, derivative, a, parameters);
  const std::string at = RoundTripNumber(a);
  std::string text = "f(x) = " + std::string(function) +
                     ", its derivative f′(x) = " + std::string(derivative) + "\r\n";
  if (parameters != nullptr && !parameters->Empty()) {
    text += "with " + ParameterValuesText(*parameters) + "\r\n";
  }
  const analysis::Judgement& judged = finding.at;
  if (finding.valueCode < 0) {
    text += "f(" + at + "): " + TangentErrorText(finding.valueCode) + "\r\n";
  } else {
    text += "f(" + at + ") = " + RoundTripNumber(finding.value) + "\r\n";
  }
  if (finding.code == kTangentPole) {
    return text + "beside x = " + at +
           ", |f| grows without bound: " + TangentErrorText(finding.code) + "\r\n";
  }
  if (finding.code == kTangentJump) {
    return text + "beside x = " + at + ", f is " + Number(judged.below.value) +
           " on the left and " + Number(judged.above.value) +
           " on the right: " + TangentErrorText(finding.code) + "\r\n";
  }
  if (finding.valueCode < 0) {
    return text;
  }
  if (finding.slopeCode < 0) {
    text += "f′(" + at + "): " + TangentErrorText(finding.slopeCode) + "\r\n";
  } else {
    text += "f′(" + at + ") = " + RoundTripNumber(finding.slope) + "\r\n";
  }
  if (finding.code == kTangentCorner) {
    return text + SlopesBeside(finding) + ": " + TangentErrorText(finding.code) + "\r\n";
  }
  if (finding.code < 0 && !finding.interceptFails) {
    return text;
  }
  const Tangent& line = finding.tangent;
  std::string slope = "f′(" + at + ")";
  if (line.oneSided) {
    text += SlopesBeside(finding) + ": the slope is " + RoundTripNumber(line.slope) + "\r\n";
    slope = RoundTripNumber(line.slope);
  }
  text += "y = f(" + at + ") + " + slope + "*(" + Shifted(a) +
          ") = " + RoundTripNumber(line.value) +
          (line.slope < 0 ? " - " + RoundTripNumber(-line.slope)
                          : " + " + RoundTripNumber(line.slope)) +
          "*(" + Shifted(a) + ")\r\n";
  if (finding.interceptFails) {
    return text + "the intercept f(a) - f′(a)*a: " + TangentErrorText(finding.code) + "\r\n";
  }
  // "y = 2*x - 1" as the last line of the working: "  = 2*x - 1".
  return text + "  = " + TangentEquation(line).substr(4) + "\r\n";
}

}  // namespace dervala
