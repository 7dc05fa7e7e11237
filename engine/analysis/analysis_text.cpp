/*
 * Puts a judged point into words: a one-line listing, a longer account of how it was found, and
 * the note beside an incomplete list. The account first reports the search, chosen by the way it
 * went, then gives a verdict, chosen by the kind of point; both read the same search record.
 * Nothing here evaluates a function or keeps state, so the texts and the name passed in must
 * belong to the analysis that produced the point. The one-line listing writes f whatever the
 * function is called.
 */
#include "analysis_text.h"

#include <cmath>

#include "analysis.h"
#include "language/language.h"

namespace dervala {

namespace {

using Way = PointSearch::Way;

// f, f′, f″, f‴ by order, or the same of another name.
std::string Name(std::string_view name, int order) {
  // Indexed unchecked, so `order` must be 0 to 3. NarrowingLine asks for one order above the
  // watched one, which may therefore be 2 at most.
  static constexpr std::string_view kPrimes[] = {"", "′", "″", "‴"};
  return std::string(name) + std::string(kPrimes[order]);
}

std::string TextOf(const AnalysedTexts& texts, int order) {
  switch (order) {
    case 0:
      return texts.function;
    case 1:
      return texts.first;
    case 2:
      return texts.second;
    default:
      // f‴ may have no text: the formula then ends after its equals sign instead of throwing.
      return texts.third.value_or("");
  }
}

// "f′(x) = cos(x)"
std::string Formula(const AnalysedTexts& texts, std::string_view name, int order) {
  return Name(name, order) + "(x) = " + TextOf(texts, order);
}

// NaN marks a missing value and is put in words, so that a sample reads "x = 0 (f = no value)".
std::string Number(double value) { return std::isnan(value) ? "no value" : RoundTripNumber(value); }

// "x = 1.5 (f′ = -0.25)"
std::string SampleText(double x, double value, std::string_view name, int order) {
  return "x = " + Number(x) + " (" + Name(name, order) + " = " + Number(value) + ")";
}

std::string Steps(int count, std::string_view what) {
  // Only 1 is singular: 0 gives "0 bisection steps".
  return std::to_string(count) + " " + std::string(what) + (count == 1 ? " step" : " steps");
}

// "narrowed by 4 Newton steps on f′(x) = 2*x and 1 bisection step"
std::string NarrowingLine(const PointSearch& search, const AnalysedTexts& texts,
                          std::string_view name) {
  std::string line = "narrowed by ";
  // A Newton step divides by the derivative of the watched function, hence the order one higher:
  // narrowing a change of f″ (order 2) takes f‴. Where the secant replaces it, newtonSteps holds
  // the count of secant steps.
  if (search.secant) {
    line +=
        Steps(search.newtonSteps, "secant") + " (no text of " + Name(name, search.order + 1) + ")";
  } else {
    line += Steps(search.newtonSteps, "Newton") + " on " + Formula(texts, name, search.order + 1);
  }
  return line + " and " + Steps(search.bisectionSteps, "bisection");
}

std::string FoundLines(const MarkedPoint& point, const AnalysedTexts& texts,
                       std::string_view name) {
  const PointSearch& search = point.search;
  const std::string f(name);
  const auto formula = [&](int order) { return Formula(texts, name, order); };
  const auto sample = [&](double x, double value, int order) {
    return SampleText(x, value, name, order);
  };
  // The values are those of the watched function, so search.order must match the formula each case
  // names: 1 for a touch, 0 for a step or a missing value.
  const std::string between = sample(search.left, search.leftValue, search.order) + " and " +
                              sample(search.right, search.rightValue, search.order);
  const std::string at = "the sample x = " + Number(point.x);
  switch (search.way) {
    case Way::kSignChange:
      return formula(search.order) + " changes sign between " + between + "\r\n" +
             NarrowingLine(search, texts, name) + "\r\n";
    case Way::kTouch:
      // Found as an extremum: narrowed, or at a sample where f′ was 0.
      return f + " touches zero without changing sign: found where " + formula(1) +
             " changes sign, between " + between + "\r\n" +
             (search.newtonSteps + search.bisectionSteps > 0
                  ? NarrowingLine(search, texts, name)
                  : Name(name, 1) + " is 0 at the sample x = " + Number(point.x) +
                        "; nothing to narrow") +
             "\r\n";
    case Way::kZeroSample:
      return formula(search.order) + " is 0 at " + at + ", with opposite signs beside it at " +
             between + "; nothing to narrow\r\n";
    // Only the left sample is told, as the neighbour on the side where the function goes on.
    case Way::kEndZero:
      return formula(0) + " is 0 at " + at + ", at the end of the range or of " + f +
             "'s domain, and goes on to " + sample(search.left, search.leftValue, 0) +
             "; nothing to narrow\r\n";
    // The factor 4 is fixed text, not read from the search record.
    case Way::kStep:
      return formula(0) + " changes between " + between + " by more than 4 times what " +
             Name(name, 1) + " at those x allows\r\n" + "halved down to where a line with " +
             Name(name, 1) + " at its ends no longer fits " + f + "\r\n";
    case Way::kNoValue:
      return formula(0) + " has no value at " + at + ", but has values beside it at " + between +
             "\r\n";
    // Left is the x with a value and right the one without; point.x is the end that halving
    // reached between them.
    case Way::kDomainEnd:
      return formula(0) + " has a value at " + sample(search.left, search.leftValue, 0) +
             " and none at x = " + Number(search.right) + "\r\n" +
             "followed by halving to the end of its domain, x = " + Number(point.x) + "\r\n";
    case Way::kOverflow:
      return formula(0) + " is too large for a number at x = " + Number(search.right) + ", and " +
             (std::isnan(search.leftValue) ? "has no value" : "is " + Number(search.leftValue)) +
             " at x = " + Number(search.left) + "\r\n" +
             "halved down to where it leaps past the largest number, x = " + Number(point.x) +
             "\r\n";
  }
  // Without a default above, a compiler can warn of a way that has no case; such a way yields
  // empty text.
  return {};
}

std::string VerdictLine(const MarkedPoint& point, std::string_view name) {
  const PointSearch& search = point.search;
  const std::string f(name);
  // These are the values next to the break itself, unlike the samples in `search`, from which the
  // search set out.
  const std::string beside = "beside x, " + f + " is " + Number(point.left) + " on the left and " +
                             Number(point.right) + " on the right";
  switch (point.kind) {
    case PointKind::kRoot:
      // A root normally rests on continuity around it. A touch has no change of sign, and an end
      // of the domain has only one side, so these give their own reasons.
      if (search.way == Way::kTouch) {
        return f + "(x) = " + Number(point.value) + " there: a double root";
      }
      if (search.way == Way::kDomainEnd) {
        return f + " goes to " + Number(point.value) + " there: a root at the end of its domain";
      }
      return search.way == Way::kEndZero ? f + " goes on continuously from there: a root"
                                         : f + " is continuous there: a root";
    case PointKind::kMinimum:
    case PointKind::kMaximum: {
      std::string line = f + " is continuous there and " + Name(name, 1) + " goes from " +
                         std::string(point.kind == PointKind::kMinimum ? "- to +" : "+ to -") +
                         ": a " + std::string(PointKindName(point.kind));
      // The watched f′ may change sign by a jump, without passing 0: for abs(x-2) it goes from -1
      // to 1 at 2, a minimum at a corner.
      return search.watchedBreaks
                 ? line + " at a corner of " + f + ", where " + Name(name, 1) + " jumps"
                 : line;
    }
    case PointKind::kInflection: {
      std::string line =
          f + " is continuous there and " + Name(name, 2) + " changes sign: an inflection point";
      // Here the watched function is f″: for x*abs(x) it leaps from -2 to 2 at 0.
      return search.watchedBreaks ? line + ", where " + Name(name, 2) + " jumps" : line;
    }
    case PointKind::kPole:
      return beside + ": |" + f + "| grows without bound, a pole";
    case PointKind::kJump:
      return beside + ": " + f + " jumps, neither a root nor a pole";
    case PointKind::kHole:
      // The value is the limit, not f(x): 1 for sin(x)/x at 0.
      return f + " has no value there, and goes to " + Number(point.value) +
             " from both sides: a hole";
  }
  return {};
}

}  // namespace

// The views point to literals and stay valid. The same words serve the listing and the verdict on
// extrema.
std::string_view PointKindName(PointKind kind) {
  switch (kind) {
    case PointKind::kRoot:
      return "root";
    case PointKind::kMinimum:
      return "minimum";
    case PointKind::kMaximum:
      return "maximum";
    case PointKind::kInflection:
      return "inflection";
    case PointKind::kPole:
      return "pole";
    case PointKind::kJump:
      return "jump";
    case PointKind::kHole:
      return "hole";
  }
  return {};
}

std::string PointLine(const MarkedPoint& point) {
  std::string line = std::string(PointKindName(point.kind)) + " x = " + Number(point.x);
  switch (point.kind) {
    case PointKind::kPole:
      return line;
    case PointKind::kJump:
      return line + ", f from " + Number(point.left) + " to " + Number(point.right);
    case PointKind::kHole:
      return line + ", f → " + Number(point.value);
    // Roots, extrema and inflections have a value at x; a kind without a case of its own would be
    // listed this way too.
    default:
      return line + ", f(x) = " + Number(point.value);
  }
}

std::string IncompleteNote(const Analysis& analysis) {
  // The number is how many points were listed, not how many exist.
  return analysis.complete ? std::string() : IncompleteNote(analysis.points.size());
}

std::string IncompleteNote(std::size_t listed) {
  return "more sign changes than can be told apart: listed " + std::to_string(listed) +
         "; narrow the range";
}

std::string ExplainPoint(const MarkedPoint& point, const AnalysedTexts& texts,
                         std::string_view name) {
  // The verdict comes without a line end, so it is added here; the lines before it bring their
  // own.
  return FoundLines(point, texts, name) + VerdictLine(point, name) + "\r\n";
}

}  // namespace dervala
