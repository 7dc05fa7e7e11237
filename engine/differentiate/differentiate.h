#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "calculate.h"
#include "language/language.h"
#include "recorded_steps.h"

// The room of the walks over a parsed text: calculation, differentiation and higher orders,
// with the call context that their nested runs share. This face is all that other rooms
// and folders see of it.
namespace dervala {

// What calls made one after another can share: the containers of each call and the
// clean-up's. A caller of many calls (the command line's batch) keeps one and hands it to
// each in its request (`.workspace = &workspace`), so that parsing and the clean-up stop
// asking the allocator for room; a call without one makes its own.
// A workspace serves one call at a time and keeps nothing a result depends on: every call
// gives the same with or without it.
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
  // The order of the derivative, 1 and up: each order is the derivative of the one before,
  // as a user gets it who types each result back in. The listings and the explanation are
  // those of the last order; an order that fails ends the walk, and its message and code
  // are the result. Every order is held to the length limit, so any order ends in bounded
  // time.
  int order = 1;
  bool simplify = true;   // clean up each result (SimplifyResult)
  bool listings = false;  // write the step listings, at their cost
  // Where the steps of the last derivation are recorded as the walk makes them; left empty
  // when a derivation fails. None when null.
  ExplainedDerivation* explanation = nullptr;
  // Where the results of the orders before the last one formed are appended, lowest first.
  std::vector<std::string>* earlier = nullptr;
  Workspace* workspace = nullptr;  // the room that calls one after another reuse
  // The names that are constants: a parameter's derivative is 0, under every rule, and the
  // results keep its name (a*x^2 gives a*2*x). The calculation keeps it as a name too. A
  // new value needs no new derivative. None when null: every name is a symbol then.
  const Parameters* parameters = nullptr;
};

// The derivative of `text` with respect to x, the text as it stands. Only texts that are
// too long or nested too deeply fail.
FormedText Differentiate(std::string_view text, const DerivationRequest& request = {});

// What the program shows for an input: its calculated form, then the derivative of that
// form, each with its listing. When the calculation fails, the derivative is the
// calculation's message and its listing stays empty: the derivative of a message would be
// a formula made of the message's words.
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
