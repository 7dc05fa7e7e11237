#pragma once

#include <string>
#include <string_view>

#include "explanation.h"

namespace dervala {

class Workspace;

// The derivative of `text` with respect to x, with its step listing appended to
// `listing`. Only texts that are too long or nested too deeply fail: the result is then
// the message and, when `failure` is given, the code is stored there (0 on success).
std::string Differentiate(std::string_view text, std::string& listing, bool simplify,
                          int* failure = nullptr);
// The same; with `listing` null no listing is written, which saves its cost. With
// `explanation`, the steps of the derivation are recorded there as the walk makes them;
// they are left empty when the walk fails. With `workspace`, the call reuses its room.
std::string Differentiate(std::string_view text, std::string* listing, bool simplify,
                          int* failure = nullptr, ExplainedDerivation* explanation = nullptr,
                          Workspace* workspace = nullptr);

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
// the calculation fails).
CalculatedDerivative CalculateAndDifferentiate(std::string_view text, bool simplify,
                                               bool listings = true,
                                               ExplainedDerivation* explanation = nullptr,
                                               Workspace* workspace = nullptr);

}  // namespace dervala
