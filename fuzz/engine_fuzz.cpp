// Arbitrary bytes through every entry point of the engine, in the order the program uses
// them: the dialog's calculation and derivative, the plot's point evaluation of both, the
// command line's clean-up of a text as given. Besides crashes, traps and hangs it checks
// the contracts callers rely on: a failure comes back as its message and code, and the
// plot's prepared evaluation gives exactly what the substituted text gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "calculate.h"
#include "differentiate.h"
#include "expression_text.h"
#include "point_evaluator.h"
#include "simplify.h"

namespace {

void Expect(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// The plot's prepared evaluation must give the very code and bits of the substitution.
void ExpectPreparedAgrees(std::string_view expression, double x) {
  double expected = 0;
  double prepared = 0;
  const int expectedCode = dervala::EvaluateAt(dervala::SubstituteX(expression, x, 32), expected);
  const int preparedCode = dervala::PointEvaluator(expression, 32).EvaluateAt(x, prepared);
  Expect(expectedCode == preparedCode);
  Expect(expectedCode != 0 || std::memcmp(&expected, &prepared, sizeof expected) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dervala;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::string listing;
  int failure = 0;
  const std::string calculated = Calculate(text, listing, true, &failure);
  Expect(failure <= 0);
  Expect(failure == 0 || calculated == ErrorText(failure));

  std::string derivative;
  if (failure == 0) {
    listing.clear();
    int differentiateFailure = 0;
    derivative = Differentiate(calculated, listing, true, &differentiateFailure);
    Expect(differentiateFailure <= 0);
    Expect(differentiateFailure == 0 || derivative == ErrorText(differentiateFailure));
  }

  // The derivative of the text as typed, as `dervala diff --no-calculate` forms it.
  listing.clear();
  Differentiate(text, listing, false);

  double value = 0;
  EvaluateAt(text, value);
  for (const double x : {-1.5, 0.0, 2.0}) {
    ExpectPreparedAgrees(text, x);
    if (!derivative.empty()) {
      ExpectPreparedAgrees(derivative, x);
    }
  }

  std::string simplified(text);
  SimplifyResult(simplified);
  return 0;
}
