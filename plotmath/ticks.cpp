#include "ticks.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "language/language.h"

namespace dervala {

namespace {

// A round step as mantissa (1, 2 or 5) and power of ten.
struct RoundNumber {
  int mantissa = 1;
  int exponent = 0;
};

// m * 10^k, exact for whole steps and correctly rounded for fractions.
double Value(RoundNumber number) {
  const double power = std::pow(10.0, std::abs(number.exponent));
  return number.exponent >= 0 ? number.mantissa * power : number.mantissa / power;
}

RoundNumber Decompose(double step) {
  RoundNumber number;
  number.exponent = static_cast<int>(std::floor(std::log10(step) + 1e-9));
  const double mantissa = step / Value(RoundNumber{1, number.exponent});
  number.mantissa = mantissa > 3.5 ? 5 : mantissa > 1.5 ? 2 : 1;
  return number;
}

// Labels of sizes from kSmallestFixed to below kLargestFixed are written with a point alone.
constexpr double kSmallestFixed = 1e-4;
constexpr double kLargestFixed = 1e9;

// Beyond these no step of a double range is needed.
constexpr int kLowestExponent = -320;
constexpr int kHighestExponent = 308;

}  // namespace

double RoundStep(double span, double count) {
  const double target = std::fabs(span) / count;
  if (!std::isfinite(target) || target <= 0) {
    return 0;
  }
  const int exponent = static_cast<int>(std::floor(std::log10(target)));
  if (exponent < kLowestExponent || exponent > kHighestExponent) {
    return 0;
  }
  double best = 0;
  double bestDistance = 0;
  for (const RoundNumber candidate : std::array<RoundNumber, 4>{
           {{1, exponent}, {2, exponent}, {5, exponent}, {1, exponent + 1}}}) {
    const double step = Value(candidate);
    const double distance = std::fabs(std::log(step / target));
    if (best == 0 || distance < bestDistance) {
      best = step;
      bestDistance = distance;
    }
  }
  return std::isfinite(best) ? best : 0;
}

double CoarserRoundStep(double step) {
  const RoundNumber number = Decompose(step);
  return number.mantissa == 1 ? Value(RoundNumber{2, number.exponent})
                              : Value(RoundNumber{1, number.exponent + 1});
}

int StepDecimals(double step) { return std::max(0, -Decompose(step).exponent); }

std::vector<double> TickValues(double from, double to, double step, int most) {
  std::vector<double> values;
  const double low = std::min(from, to);
  const double high = std::max(from, to);
  if (!(step > 0) || !std::isfinite(low) || !std::isfinite(high)) {
    return values;
  }
  // A tick a rounding error beyond an end still counts as at the end.
  const double first = std::ceil(low / step - 1e-9);
  const double last = std::floor(high / step + 1e-9);
  if (!(last >= first) || last - first + 1 > most) {
    return values;
  }
  const long long count = static_cast<long long>(last - first) + 1;
  values.reserve(static_cast<std::size_t>(count));
  for (long long k = 0; k < count; ++k) {
    const double multiple =
        from <= to ? first + static_cast<double>(k) : last - static_cast<double>(k);
    values.push_back(multiple == 0 ? 0.0 : multiple * step);
  }
  return values;
}

std::string TickLabel(double value, int decimals) {
  std::string text = FormatFixed(value, decimals);
  if (!text.empty() && text.front() == '-' &&
      text.find_first_not_of("0.", 1) == std::string::npos) {
    text.erase(0, 1);
  }
  return text;
}

TickFormat TickFormatFor(double step, double largest) {
  const int stepExponent = Decompose(step).exponent;
  largest = std::fabs(largest);
  if (largest == 0 || (largest >= kSmallestFixed && largest < kLargestFixed)) {
    return TickFormat{std::max(0, -stepExponent), false, 0, stepExponent};
  }
  const int exponent = static_cast<int>(std::floor(std::log10(largest) + 1e-9));
  return TickFormat{std::max(0, exponent - stepExponent), true, exponent, stepExponent};
}

TickFormat FinerTickFormat(TickFormat format) {
  ++format.decimals;
  --format.stepExponent;
  return format;
}

std::string ReadoutLabel(double value, const TickFormat& format) {
  if (!format.scientific) {
    return TickLabel(value, format.decimals);
  }
  if (value == 0) {
    return "0";
  }
  // Its own power of ten, one up where the mantissa rounds to 10.
  int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value)) + 1e-9));
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int decimals = std::max(0, exponent - format.stepExponent);
    const double power = std::pow(10.0, std::abs(exponent));
    const double mantissa = exponent >= 0 ? value / power : value * power;
    const std::string text = TickLabel(mantissa, decimals);
    if (attempt == 0 && (text.rfind("10", 0) == 0 || text.rfind("-10", 0) == 0)) {
      ++exponent;
      continue;
    }
    return text + "e" + std::to_string(exponent);
  }
  return {};
}

std::string TickLabel(double value, const TickFormat& format) {
  return value == 0 ? "0" : ReadoutLabel(value, format);
}

TickFormat TickFormatOf(double from, double to, double step) {
  double largest = 0;
  for (const double value : TickValues(from, to, step)) {
    largest = std::max(largest, std::fabs(value));
  }
  return TickFormatFor(step, largest);
}

double LabelStep(double from, double to, double step, double pixelsPerStep, int gap,
                 const std::function<int(std::string_view)>& measure) {
  double labelStep = step;
  // Ten coarser steps are a thousand times fewer labels: always enough.
  for (int coarser = 0; coarser < 10; ++coarser) {
    const TickFormat format = TickFormatOf(from, to, labelStep);
    int widest = 0;
    for (const double value : TickValues(from, to, labelStep)) {
      widest = std::max(widest, measure(TickLabel(value, format)));
    }
    if (std::fabs(pixelsPerStep) * (labelStep / step) >= widest + gap) {
      break;
    }
    labelStep = CoarserRoundStep(labelStep);
  }
  return labelStep;
}

}  // namespace dervala
