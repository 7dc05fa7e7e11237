#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "call_context.h"
#include "differentiate/differentiate.h"
#include "explain/explain.h"
#include "expression_generators.h"
#include "language/language.h"

namespace dervala {
namespace {

// One workspace through inputs of every kind, one after another, as the command line's
// batch goes: every call gives what it gives without one. Among the generated inputs come
// the ones that leave the most behind: a nesting whose listing is too long to show, a
// long sum that remembers many values, a failure, a text too long, a long nested text.
TEST(Workspace, LeavesEveryResultAsACallWithoutOneGivesIt) {
  std::vector<std::string> inputs;
  ExpressionGenerator generator(18);
  for (int n = 0; n < 400; ++n) {
    inputs.push_back(generator.Next());
  }
  const std::string deep = std::string(5000, '(') + "x" + std::string(5000, ')');
  std::string sum = "sin(1)";
  for (int k = 0; k < 300; ++k) {
    sum += "+sin(" + std::to_string(k) + ")*x";
  }
  std::string nested = "x";
  for (int k = 0; k < 9; ++k) {
    nested = "sin(" + nested + "*" + nested + ")";
  }
  for (const std::string& heavy :
       {deep, sum, std::string("1/0"), std::string(100'001, 'x'), nested}) {
    inputs.insert(inputs.begin() + static_cast<std::ptrdiff_t>(inputs.size() / 2), heavy);
    inputs.push_back(heavy);
  }
  Workspace workspace;
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input.substr(0, 60));
    const CalculatedDerivative alone = CalculateAndDifferentiate(input, {.listings = true});
    const CalculatedDerivative shared =
        CalculateAndDifferentiate(input, {.listings = true, .workspace = &workspace});
    EXPECT_EQ(shared.calculation, alone.calculation);
    EXPECT_EQ(shared.calculationListing, alone.calculationListing);
    EXPECT_EQ(shared.derivative, alone.derivative);
    EXPECT_EQ(shared.derivativeListing, alone.derivativeListing);
    EXPECT_EQ(shared.failure, alone.failure);

    ExplainedCalculation explainedAlone;
    ExplainedCalculation explainedShared;
    const FormedText calculatedShared = Calculate(
        input, {.simplify = false, .explanation = &explainedShared, .workspace = &workspace});
    const FormedText calculatedAlone =
        Calculate(input, {.simplify = false, .explanation = &explainedAlone});
    EXPECT_EQ(calculatedShared.text, calculatedAlone.text);
    EXPECT_EQ(calculatedShared.failure, calculatedAlone.failure);
    EXPECT_EQ(ExplanationText(explainedShared, ""), ExplanationText(explainedAlone, ""));
    const FormedText derivativeShared =
        Differentiate(input, {.simplify = false, .listings = true, .workspace = &workspace});
    const FormedText derivativeAlone = Differentiate(input, {.simplify = false, .listings = true});
    EXPECT_EQ(derivativeShared.text, derivativeAlone.text);
    EXPECT_EQ(derivativeShared.listing, derivativeAlone.listing);
  }
}

// The clean-up's buffers, kept from one text to the next, change no result.
TEST(Workspace, CleanUpBuffersCarryNothingFromOneTextToTheNext) {
  std::mt19937 random(181);
  SimplifyBuffers buffers;
  for (int n = 0; n < 3000; ++n) {
    const std::string text = RandomResultText(random, 5);
    std::string alone = text;
    SimplifyResult(alone);
    std::string shared = text;
    SimplifyResult(shared, buffers);
    ASSERT_EQ(shared, alone) << text;
  }
}

}  // namespace
}  // namespace dervala
