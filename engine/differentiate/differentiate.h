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
// each (Calculate, Differentiate and CalculateAndDifferentiate take it), so that parsing
// and the clean-up stop asking the allocator for room; a call without one makes its own.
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

// The derivative of `text` with respect to x, with its step listing appended to
// `listing`. Only texts that are too long or nested too deeply fail: the result is then
// the message and, when `failure` is given, the code is stored there (0 on success).
std::string Differentiate(std::string_view text, std::string& listing, bool simplify,
                          int* failure = nullptr);
// The same; with `listing` null no listing is written, which saves its cost. With
// `explanation`, the steps of the derivation are recorded there as the walk makes them;
// they are left empty when the walk fails. With `workspace`, the call reuses its room.
// With `parameters`, each name declared there is a constant: its derivative is 0, under
// every rule, and the result keeps its name (a*x^2 gives a*2*x).
std::string Differentiate(std::string_view text, std::string* listing, bool simplify,
                          int* failure = nullptr, ExplainedDerivation* explanation = nullptr,
                          Workspace* workspace = nullptr, const Parameters* parameters = nullptr);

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
// Without `listings` both listings stay empty, which saves their cost. With
// `explanation`, the derivation of the calculated form is explained there (nothing when
// the calculation fails). `parameters` are constants of the derivative, as for
// Differentiate; the calculation keeps them as names.
CalculatedDerivative CalculateAndDifferentiate(std::string_view text, bool simplify,
                                               bool listings = true,
                                               ExplainedDerivation* explanation = nullptr,
                                               Workspace* workspace = nullptr,
                                               const Parameters* parameters = nullptr);

// The highest order that the command line's --order takes.
inline constexpr int kMaxDerivativeOrder = 8;

// The derivative of order `order` (1 and up) as a user gets it who types each result back
// in and presses Differentiate again: order 1 is CalculateAndDifferentiate of `text`, each
// further order CalculateAndDifferentiate of the previous order's result. The calculation,
// the listings and the explanation are those of the last order. An order that fails ends
// the walk: its calculation, message and code are the result. With `earlier`, the results
// of the orders before the last one that was formed are appended there, lowest first.
// Every order is held to the engine's length limit, so any order ends in bounded time.
CalculatedDerivative CalculateAndDifferentiateTimes(std::string_view text, int order, bool simplify,
                                                    bool listings = true,
                                                    ExplainedDerivation* explanation = nullptr,
                                                    std::vector<std::string>* earlier = nullptr,
                                                    Workspace* workspace = nullptr,
                                                    const Parameters* parameters = nullptr);

// The same without the calculations: Differentiate applied `order` times.
std::string DifferentiateTimes(std::string_view text, int order, std::string* listing,
                               bool simplify, int* failure = nullptr,
                               ExplainedDerivation* explanation = nullptr,
                               Workspace* workspace = nullptr,
                               const Parameters* parameters = nullptr);

}  // namespace dervala
