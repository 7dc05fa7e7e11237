#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "calculate.h"
#include "language/language.h"
#include "recorded_steps.h"

// The walks over a parsed text: calculation, differentiation and higher orders. This face is
// all that other rooms see of them.
namespace dervala {

// What calls made one after another can share: each call's containers. A caller of many calls
// (the command line's batch) keeps one and passes it as `.workspace = &workspace` so parsing
// stops asking the allocator for room. It serves one call at a time and never changes a result.
class Workspace {
 public:
  Workspace();
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  // What the calls keep, known only inside the room.
  struct Calls;
  Calls& CallRoom() { return *m_pCalls; }
  SimplifyBuffers& Simplify() { return m_simplify; }

 private:
  std::unique_ptr<Calls> m_pCalls;
  SimplifyBuffers m_simplify;
};

// The highest order that the command line's --order takes.
inline constexpr int kMaxDerivativeOrder = 8;

// What a derivation is asked for besides its text; the defaults are the common case.
//   Differentiate(text, {.simplify = false})         the derivative as the walk wrote it
//   CalculateAndDifferentiate(text, {.listings = true, .explanation = &steps})
//   CalculateAndDifferentiate(text, {.order = 3, .earlier = &lower})  f‴, with f′ and f″
//   Differentiate(text, {.workspace = &workspace})   in a batch, reusing its room
//   Differentiate(text, {.parameters = &parameters})  with a and b constants
struct DerivationRequest {
  // The order, 1 and up: each is the derivative of the one before, as a user gets who types each
  // result back in. Listings and explanation are the last order's; a failing order ends the walk
  // with its message and code. Each order is held to the length limit, so time stays bounded.
  int order = 1;
  bool simplify = true;   // clean up each result (SimplifyResult)
  bool listings = false;  // write the step listings, at their cost
  // Where the steps of the last derivation are recorded as the walk makes them; left empty
  // when a derivation fails. None when null.
  ExplainedDerivation* explanation = nullptr;
  // Where the results of the orders before the last one formed are appended, lowest first.
  std::vector<std::string>* earlier = nullptr;
  Workspace* workspace = nullptr;  // the room that calls one after another reuse
  // The names that are constants: their derivative is 0 and results keep the name (a*x^2 gives
  // a*2*x). None when null: every name is a symbol then.
  const Parameters* parameters = nullptr;
};

// The derivative of `text` with respect to x, the text as it stands. Only texts that are
// too long or nested too deeply fail.
FormedText Differentiate(std::string_view text, const DerivationRequest& request = {});

// What the program shows for an input: its calculated form, then that form's derivative, each
// with its listing. A failed calculation leaves its message as the derivative, since the
// derivative of a message would be a formula of its words.
struct CalculatedDerivative {
  std::string calculation;
  std::string calculationListing;
  std::string derivative;
  std::string derivativeListing;
  int calculationFailure = 0;  // 0 or the calculation's code
  int failure = 0;             // 0 or the code of whichever step failed
};
// With an order above 1, each further order is CalculateAndDifferentiate of the previous
// order's derivative, and the calculation is that of the last order. The explanation is
// that of the calculated form's derivation (nothing when the calculation fails).
CalculatedDerivative CalculateAndDifferentiate(std::string_view text,
                                               const DerivationRequest& request = {});

// The derivative of the calculated form of `function`, cleaned up, without listings, or the
// message and code of its failure: the curve that the plot draws beside the function's,
// with the names of `parameters` as constants.
FormedText DerivativeOf(std::string_view function, const Parameters* parameters = nullptr);

}  // namespace dervala
