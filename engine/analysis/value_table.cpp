/*
 * Turns a function and a range of x into rows of the function and its first two derivatives, then
 * into text. The endpoints and step are first tried as whole numbers over a shared power of ten,
 * so that counting rows and placing each x avoid binary rounding; plain double arithmetic is the
 * fallback. Derivatives are formed before rows are counted, and one evaluator per expression then
 * serves every row. A failure to form or accept an expression ends the table, while a failure at a
 * point stays in its cell.
 */
#include "value_table.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "context/context.h"
#include "differentiate/differentiate.h"
#include "evaluate/evaluate.h"
#include "language/language.h"
#include "tangent.h"

namespace dervala {

namespace {

// Integers below this are exact in a double.
constexpr double kExactIntegers = 9007199254740992.0;  // 2^53

// A decimal as digits and a power of ten: "-0.25" is -25 and 2.
struct Decimal {
  std::int64_t digits = 0;
  int places = 0;
};

// Takes an optional sign, digits and at most one point, so "5." and ".5" pass, but an exponent, a
// lone sign or empty text gives nullopt.
std::optional<Decimal> ReadPlainDecimal(std::string_view text) {
  Decimal decimal;
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  bool point = false;
  bool any = false;
  for (const char c : text) {
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    // Tested before the digit is added: digits is at most 10^14 here, so the next step reaches at
    // most 10^15 + 9 and cannot overflow 64 bits.
    if (c < '0' || c > '9' || decimal.digits > 100'000'000'000'000 || decimal.places > 15) {
      return std::nullopt;
    }
    decimal.digits = decimal.digits * 10 + (c - '0');
    decimal.places += point ? 1 : 0;
    any = true;
  }
  if (!any) {
    return std::nullopt;
  }
  decimal.digits = negative ? -decimal.digits : decimal.digits;
  return decimal;
}

// from, to and step as whole numbers of one power of ten, where all three are decimals
// that fit.
struct Scaled {
  double from = 0;
  double to = 0;
  double step = 0;
  double scale = 1;
};

// From "0", "1" and "0.25" come 0, 100 and 25 with scale 100, since the longest fraction sets the
// shared power of ten.
std::optional<Scaled> ScaledOf(const ValueTableRequest& request) {
  const std::optional<Decimal> from = ReadPlainDecimal(request.fromText);
  const std::optional<Decimal> to = ReadPlainDecimal(request.toText);
  const std::optional<Decimal> step = ReadPlainDecimal(request.stepText);
  if (!from || !to || !step) {
    return std::nullopt;
  }
  const int places = std::max({from->places, to->places, step->places});
  const auto scaled = [&](const Decimal& d) {
    return static_cast<double>(d.digits) * std::pow(10.0, places - d.places);
  };
  Scaled result{scaled(*from), scaled(*to), scaled(*step), std::pow(10.0, places)};
  for (const double part : {result.from, result.to, result.step}) {
    if (!(std::fabs(part) < kExactIntegers)) {
      return std::nullopt;
    }
  }
  return result;
}

}  // namespace

std::size_t TableRowCount(const ValueTableRequest& request) {
  // The negated comparison also turns away a NaN step.
  if (!(request.step > 0) || !std::isfinite(request.from) || !std::isfinite(request.to) ||
      request.to < request.from) {
    return 0;
  }
  double steps = 0;
  if (const std::optional<Scaled> scaled = ScaledOf(request); scaled && scaled->step > 0) {
    steps = std::floor((scaled->to - scaled->from) / scaled->step);
  } else {
    // In doubles 0.3 / 0.1 falls just below 3, and floor would lose the last row without the small
    // allowance.
    steps = std::floor((request.to - request.from) / request.step + 1e-9);
  }
  // Also catches an infinite quotient, which must not reach the cast below. 99,999 steps still
  // pass, as they make 100,000 rows.
  if (!(steps < static_cast<double>(kMaxTableRows))) {
    return kMaxTableRows + 1;
  }
  return static_cast<std::size_t>(steps) + 1;
}

double TableX(const ValueTableRequest& request, std::size_t k) {
  const double index = static_cast<double>(k);
  // With from "0" and step "0.1", row 3 is 3 / 10, which is 0.3, where 3 * 0.1 in doubles gives
  // 0.30000000000000004.
  if (const std::optional<Scaled> scaled = ScaledOf(request)) {
    const double digits = scaled->from + index * scaled->step;
    if (std::fabs(digits) < kExactIntegers) {
      // Both exact: one division rounds the decimal once.
      return digits / scaled->scale;
    }
  }
  return request.from + index * request.step;
}

ValueTable TableOfValues(const ValueTableRequest& request) {
  ValueTable table;
  std::vector<std::string> earlier;
  CalculatedDerivative second =
      CalculateAndDifferentiate(request.function, {.order = 2, .earlier = &earlier});
  if (second.failure < 0) {
    table.failure = second.failure;
    return table;
  }
  // Filled in before the row count is checked, so a table without rows still carries its three
  // expressions.
  table.derivatives[0] = std::string(request.function);
  table.derivatives[1] = earlier.front();
  table.derivatives[2] = second.derivative;
  const std::size_t count = TableRowCount(request);
  if (count == 0 || count > kMaxTableRows) {
    return table;
  }
  std::vector<PointEvaluator> evaluators;
  for (const std::string& text : table.derivatives) {
    evaluators.emplace_back(text, 32);
    if (evaluators.back().MayBeTooLong()) {
      table.failure = kTooLong;
      return table;
    }
  }
  table.rows.resize(count);
  for (std::size_t k = 0; k < count; ++k) {
    TableRow& row = table.rows[k];
    row.x = TableX(request, k);
    for (std::size_t order = 0; order < 3; ++order) {
      TableCell& cell = row.values[order];
      cell.code = evaluators[order].EvaluateAt(row.x, cell.value);
      // An infinite or NaN result becomes a failure code, so the cell prints a message instead of
      // a number.
      if (cell.code == 0 && !std::isfinite(cell.value)) {
        cell.code = kNotFinite;
      }
    }
  }
  return table;
}

std::string TableCellText(const TableCell& cell) {
  return cell.code == 0 ? RoundTripNumber(cell.value) : TangentErrorText(cell.code);
}

// Looks only at the rows: a table without any, failed or not, comes out as its header alone.
std::string TableText(const ValueTable& table, bool csv) {
  const char separator = csv ? ',' : '\t';
  std::string text = csv ? "x,f(x),f'(x),f''(x)\n" : "x\tf(x)\tf\u2032(x)\tf\u2033(x)\n";
  for (const TableRow& row : table.rows) {
    text += RoundTripNumber(row.x);
    for (const TableCell& cell : row.values) {
      text += separator + TableCellText(cell);
    }
    text += '\n';
  }
  return text;
}

}  // namespace dervala
