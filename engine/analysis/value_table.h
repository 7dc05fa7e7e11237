#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A table of values of f, f′ and f″ at evenly spaced x, as `dervala table` prints it.
namespace dervala {

// More rows than this are refused before any is evaluated.
inline constexpr std::size_t kMaxTableRows = 100'000;

struct ValueTableRequest {
  std::string_view function;
  double from = 0;
  double to = 0;
  double step = 0;
  // The texts of the three numbers as given: where they are decimals, each x is the decimal
  // from + k*step worked out exactly and read once ("0.3", not 0.30000000000000004).
  std::string_view fromText;
  std::string_view toText;
  std::string_view stepText;
};

// The number of rows: every x = from + k*step from `from` up to `to` (a last step that
// lands within a billionth of a step of `to` counts); 0 for a step that is not above 0 or
// a range that is not finite, and kMaxTableRows + 1 for more than kMaxTableRows.
std::size_t TableRowCount(const ValueTableRequest& request);

// The x of row k: from + k*step, by the index, never by adding the step.
double TableX(const ValueTableRequest& request, std::size_t k);

// One value: 0 and the value, or the failure's code (kNotFinite for one too large).
struct TableCell {
  int code = 0;
  double value = 0;
};

struct TableRow {
  double x = 0;
  TableCell values[3];  // f, f′, f″
};

struct ValueTable {
  int failure = 0;             // 0, or the code of a derivative that could not be formed
  std::string derivatives[3];  // f, and f′ and f″ as diff --order forms them
  std::vector<TableRow> rows;
};

// The table, or its failure; no rows when TableRowCount is 0 or beyond kMaxTableRows.
ValueTable TableOfValues(const ValueTableRequest& request);

// A value as the table shows it: the number written shortest, or the failure's message.
std::string TableCellText(const TableCell& cell);

// The rows as `dervala table` prints them: a header "x, f(x), f′(x), f″(x)", then a line per
// row, tab-separated, or comma-separated with an ASCII header for CSV. Lines end in "\n".
std::string TableText(const ValueTable& table, bool csv);

}  // namespace dervala
