#include "differentiate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "calculate.h"
#include "call_context.h"
#include "derivative_text.h"
#include "driver.h"
#include "language/language.h"
#include "recorded_steps.h"
#include "step_recorder.h"

namespace dervala {

namespace {

using Id = Derivatives::Id;

// Whether the text holds one of "+-/*^". Asked of every operand the rules write: a
// search for any of a set of characters would search the set once per character.
bool HoldsOperator(std::string_view text) {
  for (const char c : text) {
    if (c == '+' || c == '-' || c == '/' || c == '*' || c == '^') {
      return true;
    }
  }
  return false;
}

// The text of a node as an operand of a derivative: bracketed when compound.
Derivatives::Part OperandText(Derivatives& derivatives, const CStackItem& item) {
  const std::string_view text = item.m_strExpression;
  if (!IsNumericText(text) && HoldsOperator(text)) {
    return derivatives.Join({"(", text, ")"});
  }
  return text;
}

// The rule a walk chose at a node, for its explanation.
struct Choice {
  DerivativeRule rule = DerivativeRule::kConstant;
  Mend mend = Mend::kNone;
};

// The walks are built twice from one source: with a policy recording an explanation's steps
// (DerivationSteps, below), and with this empty one that costs nothing.
class NoDerivationSteps {
 public:
  using Step = NoStep;

  NoDerivationSteps Deeper(int) const { return {}; }
  Step Open(std::string_view) const { return {}; }
  void Choose(DerivativeRule, Mend) const {}
  void PlainLeaf(Step, DerivativeRule, std::string_view) const {}
  void FunctionLeaf(Step, Derivatives&, const CStackItem&, bool, std::string_view) const {}
  void Derivative(Step, const Derivatives&, Id) const {}
  void OperatorRule(Step, Derivatives&, Operator, const CStackItem&, Id, const CStackItem&, Id,
                    Id) const {}
  void Finish(int) const {}
};

// The sum, difference, product, quotient and power rules; U and V are formed only when a rule
// needs them. The remainder is piecewise constant (its operands are truncated). `code` becomes
// kOverflow where a lowered exponent is no finite number.
template <class Steps>
Id ApplyRule(Derivatives& d, Operator operation, const CStackItem& left, Id du,
             const CStackItem& right, Id dv, int& code, Steps steps) {
  const auto u = [&] { return OperandText(d, left); };
  const auto v = [&] { return OperandText(d, right); };
  const auto choose = [&](DerivativeRule rule, Mend mend = Mend::kNone) {
    steps.Choose(rule, mend);
  };
  switch (operation) {
    case Operator::kRemainder:
      choose(DerivativeRule::kRemainder);
      return d.Text("0");
    case Operator::kAdd:
      choose(DerivativeRule::kSum);
      if (d.IsZero(du)) {
        return dv;
      }
      return d.IsZero(dv) ? du : d.Join({"(", du, "+", dv, ")"});
    case Operator::kSubtract:
      choose(DerivativeRule::kDifference);
      if (d.IsZero(du)) {
        return d.Join({"(-", dv, ")"});
      }
      return d.IsZero(dv) ? du : d.Join({"(", du, "-", dv, ")"});
    case Operator::kMultiply:
      choose(DerivativeRule::kProduct);
      if (d.IsZero(du)) {
        return d.Join({u(), "*", dv});
      }
      if (d.IsZero(dv)) {
        return d.Join({du, "*", v()});
      }
      return d.Join({"(", u(), "*", dv, "+", du, "*", v(), ")"});
    case Operator::kDivide:
      choose(DerivativeRule::kQuotient);
      if (d.IsZero(du)) {
        return d.Join({"(-", u(), "*", dv, ")/(", v(), ")^2"});
      }
      if (d.IsZero(dv)) {
        return d.Join({"(", du, ")/", v()});
      }
      {
        const Derivatives::Part denominator = v();
        return d.Join({"(", du, "*", denominator, "-", u(), "*", dv, ")/(", denominator, ")^2"});
      }
    case Operator::kPower: {
      if (d.IsZero(du)) {
        const Derivatives::Part base = u();
        if (left.m_strExpression == "e") {
          choose(DerivativeRule::kConstantBase, Mend::kBaseE);
          return d.Join({dv, "*", base, "^", v()});
        }
        choose(DerivativeRule::kConstantBase);
        return d.Join({dv, "*", base, "^", v(), "*ln(", base, ")"});
      }
      const std::string_view exponentText = right.m_strExpression;
      if (d.IsZero(dv)) {
        // Only a numeric exponent can be lowered by one here; any other constant
        // exponent (sign(x), a bracketed number) keeps the general form.
        if (IsNumericText(exponentText)) {
          choose(DerivativeRule::kConstantExponent, Mend::kExponentLowered);
          const double lowered = ReadNumber(exponentText) - 1;
          if (!std::isfinite(lowered)) {
            code = kOverflow;
          }
          return d.Join({exponentText, "*", u(), "^", d.Keep(FormatNumber(lowered)), "*", du});
        }
        choose(DerivativeRule::kConstantExponent, Mend::kExponentNoNumber);
        const Derivatives::Part exponent = v();
        return d.Join({exponent, "*", u(), "^(", exponent, "-1)*", du});
      }
      choose(DerivativeRule::kGeneralPower);
      const Derivatives::Part base = u();
      const Derivatives::Part exponent = v();
      return d.Join({"(", exponent, "*", base, "^(", exponent, "-1)*", du, "+", base, "^", exponent,
                     "*ln(", base, ")*", dv, ")"});
    }
    case Operator::kNone:
      break;
  }
  return d.Text("");
}

// A derivative template cut at its "D" and "U" once, for every call of the function.
struct TemplatePiece {
  enum class Kind : std::uint8_t { kText, kDerivative, kInside };
  Kind kind;
  std::string_view text;  // for kText
};
// The pieces a template is cut into: each "D" or "U", and the texts around them.
constexpr std::size_t PiecesOf(std::string_view pattern) {
  std::size_t count = 0;
  std::size_t start = 0;
  for (std::size_t k = 0; k < pattern.size(); ++k) {
    if (pattern[k] == 'D' || pattern[k] == 'U') {
      count += k > start ? 2 : 1;
      start = k + 1;
    }
  }
  return count + (start < pattern.size() ? 1 : 0);
}
// The most pieces of any template of the table, counted by the compiler.
constexpr std::size_t kMostTemplatePieces = [] {
  std::size_t most = 0;
  for (const FunctionEntry& entry : kFunctionTable) {
    most = std::max(most, PiecesOf(entry.derivative));
  }
  return most;
}();
struct CutTemplate {
  std::array<TemplatePiece, kMostTemplatePieces> pieces;
  std::size_t count = 0;
  bool needsInside = false;  // a "D": the derivative of the inside is needed
};

const std::array<CutTemplate, kFunctionCount>& CutTemplates() {
  static const std::array<CutTemplate, kFunctionCount> cut = [] {
    std::array<CutTemplate, kFunctionCount> templates{};
    for (std::size_t function = 0; function < templates.size(); ++function) {
      CutTemplate& pieces = templates[function];
      const std::string_view pattern = kFunctionTable[function].derivative;
      std::size_t start = 0;
      for (std::size_t k = 0; k < pattern.size(); ++k) {
        if (pattern[k] == 'D' || pattern[k] == 'U') {
          if (k > start) {
            pieces.pieces.at(pieces.count++) = {TemplatePiece::Kind::kText,
                                                pattern.substr(start, k - start)};
          }
          pieces.pieces.at(pieces.count++) = {
              pattern[k] == 'D' ? TemplatePiece::Kind::kDerivative : TemplatePiece::Kind::kInside,
              {}};
          pieces.needsInside = pieces.needsInside || pattern[k] == 'D';
          start = k + 1;
        }
      }
      if (start < pattern.size()) {
        pieces.pieces.at(pieces.count++) = {TemplatePiece::Kind::kText, pattern.substr(start)};
      }
    }
    return templates;
  }();
  return cut;
}

// The function's template with "D" and "U" filled in, after the leaf's sign.
Id FillTemplate(Derivatives& d, int function, bool negative, Derivatives::Part innerDerivative,
                std::string_view inner) {
  const CutTemplate& cut = CutTemplates()[static_cast<std::size_t>(function)];
  // The pieces and a sign: no more parts are made, and each made costs its writes.
  std::array<Derivatives::Part, kMostTemplatePieces + 1> parts;
  std::size_t count = 0;
  if (negative) {
    parts[count++] = "-";
  }
  for (std::size_t k = 0; k < cut.count; ++k) {
    const TemplatePiece& piece = cut.pieces[k];
    switch (piece.kind) {
      case TemplatePiece::Kind::kText:
        parts[count++] = piece.text;
        break;
      case TemplatePiece::Kind::kDerivative:
        parts[count++] = innerDerivative;
        break;
      case TemplatePiece::Kind::kInside:
        parts[count++] = inner;
        break;
    }
  }
  return d.Join(parts.data(), count);
}

// The derivative of an operand as an explanation writes it before it is formed: "d(x)".
// A derivative that is "0" stays, since the form of the rule depends on it.
Id Unformed(Derivatives& d, const CStackItem& operand, Id derivative) {
  return d.IsZero(derivative) ? derivative : d.Join({"d(", operand.m_strExpression, ")"});
}

// The steps of a differentiation, for an explanation. A node's step opens when the walk
// reaches it, so it stands before its operands', and gets its texts once they are formed.
class DerivationSteps {
 public:
  using Step = std::size_t;  // the step's number

  // What the policies of one differentiation share.
  struct Recorder {
    explicit Recorder(ExplainedDerivation& explained) : steps(explained) {}
    StepRecorder<ExplainedDerivation> steps;
    Choice choice;  // the rule ApplyRule took last, for the step of its node
  };

  DerivationSteps(Recorder& recorder, int depth) : m_pRecorder(&recorder), m_nDepth(depth) {}
  // The steps `levels` further in.
  DerivationSteps Deeper(int levels) const { return {*m_pRecorder, m_nDepth + levels}; }

  Step Open(std::string_view expression) const {
    return m_pRecorder->steps.Open(m_nDepth, expression);
  }
  void Choose(DerivativeRule rule, Mend mend) const { m_pRecorder->choice = {rule, mend}; }
  void PlainLeaf(Step step, DerivativeRule rule, std::string_view text) const {
    m_pRecorder->steps[step].rule = rule;
    m_pRecorder->steps[step].signInFront = text == "-x";
  }
  // A function's or a group's leaf: the rule, and its form with the inside's derivative
  // still to be formed.
  void FunctionLeaf(Step step, Derivatives& d, const CStackItem& item, bool needsInside,
                    std::string_view inner) const {
    DerivationStep& explained = m_pRecorder->steps[step];
    const bool negative = item.m_nSign == -1;
    explained.rule = item.m_nFunction == 0 ? DerivativeRule::kGroup : DerivativeRule::kChain;
    explained.function = item.m_nFunction;
    explained.signInFront = negative;
    explained.mend = needsInside ? Mend::kNone : Mend::kInsideNotNeeded;
    if (needsInside) {
      const Id form =
          FillTemplate(d, item.m_nFunction, negative, d.Join({"d(", inner, ")"}), inner);
      if (m_pRecorder->steps.Fits(d.Size(form))) {
        explained.form = d.Write(form);
      }
    }
  }
  void Derivative(Step step, const Derivatives& d, Id derivative) const {
    if (m_pRecorder->steps.Fits(d.Size(derivative))) {
      m_pRecorder->steps[step].derivative = d.Write(derivative);
    }
  }
  // An operator node: the rule ApplyRule chose, its form and its derivative.
  void OperatorRule(Step step, Derivatives& d, Operator operation, const CStackItem& left, Id du,
                    const CStackItem& right, Id dv, Id derivative) const {
    DerivationStep& explained = m_pRecorder->steps[step];
    explained.rule = m_pRecorder->choice.rule;
    explained.mend = m_pRecorder->choice.mend;
    const bool leftZero = d.IsZero(du);
    const bool rightZero = d.IsZero(dv);
    explained.zeros = leftZero && rightZero ? ZeroDerivatives::kBoth
                      : leftZero            ? ZeroDerivatives::kLeft
                      : rightZero           ? ZeroDerivatives::kRight
                                            : ZeroDerivatives::kNeither;
    int code = 0;
    const Id form = ApplyRule(d, operation, left, Unformed(d, left, du), right,
                              Unformed(d, right, dv), code, NoDerivationSteps());
    if (m_pRecorder->steps.Fits(d.Size(form))) {
      explained.form = d.Write(form);
    }
    Derivative(step, d, derivative);
  }
  // The end of the walk with `code`: a failure leaves no steps.
  void Finish(int code) const { m_pRecorder->steps.Finish(code < 0); }

 private:
  Recorder* m_pRecorder;
  int m_nDepth;
};

template <class Steps>
int DifferentiateText(CallContext& call, Derivatives& derivatives, std::string_view text,
                      Id& derivative, std::int32_t* note, Steps steps);

// The derivative of a leaf; `record` keeps the listing's text. A parameter is a constant: the
// rules take their constant forms (a*x gives a*1, sin(a) gives 0*cos(a)), whose factors of 0
// keep the domain of what they multiply.
template <class Steps>
int DifferentiateLeaf(CallContext& call, Derivatives& d, CStackItem& item, bool record,
                      Id& derivative, Steps steps) {
  const std::string_view text = item.m_strExpression;
  const auto step = steps.Open(text);
  if (item.m_nFunction < 0 || item.m_nFunction >= kFunctionCount) {
    DerivativeRule rule = DerivativeRule::kVariable;
    if (text == "x" || text == "+x") {
      derivative = d.Text("1");
    } else if (text == "-x") {
      derivative = d.Text("-1");
    } else if (IsNumericText(text)) {
      derivative = d.Text("0");
      rule = DerivativeRule::kConstant;
    } else if (call.ParameterNamed(text) != nullptr) {
      derivative = d.Text("0");
      rule = DerivativeRule::kParameter;
    } else {
      derivative = d.Join({"d", text, "/dx"});
      rule = DerivativeRule::kOtherName;
    }
    steps.PlainLeaf(step, rule, text);
  } else {
    const std::string_view inner = ArgumentText(text);
    const bool needsInside = CutTemplates()[static_cast<std::size_t>(item.m_nFunction)].needsInside;
    Id innerDerivative = 0;
    if (needsInside) {
      if (const int code = DifferentiateText(call, d, inner, innerDerivative,
                                             record ? &item.m_nNote : nullptr, steps.Deeper(1));
          code < 0) {
        return code;
      }
    }
    derivative = FillTemplate(d, item.m_nFunction, item.m_nSign == -1, innerDerivative, inner);
    if (d.Size(derivative) > kMaxExpressionLength) {
      return kTooLong;
    }
    steps.FunctionLeaf(step, d, item, needsInside, inner);
  }
  steps.Derivative(step, d, derivative);
  if (record && call.ListingHasRoom()) {
    item.m_strResult = d.Write(derivative);
  }
  return 0;
}

// A leaf's derivative, or an operator's rule applied to its operands' derivatives. The node at
// the cursor stands where `steps` stand, each operand one further in.
template <class Steps>
struct DerivativeWork {
  using Value = Id;
  using Open = typename Steps::Step;

  CallContext& call;
  Derivatives& d;
  bool record;
  Steps steps;

  Open Enter(CStackItem& node, int depth) { return steps.Deeper(depth).Open(node.m_strExpression); }
  int Leaf(CStackItem& leaf, int depth, Id& value) {
    return DifferentiateLeaf(call, d, leaf, record, value, steps.Deeper(depth));
  }
  void Between(Open&, CStackItem&) {}
  int Combine(Open& open, CStackItem& node, const CStackItem& left, const CStackItem& right, Id& du,
              Id& value) {
    const Id dv = value;
    int code = 0;
    value = ApplyRule(d, node.m_cOperator, left, du, right, dv, code, steps);
    if (code < 0) {
      return code;
    }
    // A derivative that the engine could not read back is refused; this also bounds
    // the texts that products and powers make, which grow with the square of the chain.
    if (d.Size(value) > kMaxExpressionLength) {
      return kTooLong;
    }
    steps.OperatorRule(open, d, node.m_cOperator, left, du, right, dv, value);
    return 0;
  }
  void Abandon(Open&, int) {}
  int Missing(Id& value) {
    value = d.Text("0");
    return 0;
  }
};

// One run of the differentiation driver. With `note`, the run's listing becomes a block
// of the call's listing, whose number goes there.
template <class Steps>
int DifferentiateText(CallContext& call, Derivatives& d, std::string_view text, Id& derivative,
                      std::int32_t* note, Steps steps) {
  const CallContext::Level level(call);
  if (level.TooDeep()) {
    return kTooDeep;
  }
  const bool record = note != nullptr && call.Listings();
  ExpressionStack& stack = call.Parse(level, call.Normalize(text));
  std::size_t cursor = 0;
  DerivativeWork<Steps> work{call, d, record, steps};
  const int code = WalkStack(stack, cursor, work, derivative, call.PendingRoom());
  if (note != nullptr && call.Listings()) {
    *note = call.ListStack(stack, level.Depth(), "d(", ")/dx = ");
  }
  return code;
}

// One derivative of `text`, without the request's order, with the steps recorded as
// `steps` records them.
template <class Steps>
FormedText RunDifferentiation(std::string_view text, const DerivationRequest& request,
                              Steps steps) {
  return RunDriver(text, request.simplify,
                   {.listings = request.listings,
                    .workspace = request.workspace,
                    .parameters = request.parameters},
                   [&](CallContext& call, std::string& out, std::int32_t* note) {
                     Derivatives derivatives(call.DerivativeRoom());
                     Id derivative = 0;
                     const int code =
                         DifferentiateText(call, derivatives, text, derivative, note, steps);
                     steps.Finish(code);
                     if (code == 0) {
                       out = derivatives.Write(derivative);
                     }
                     return code;
                   });
}

// Explaining is rare: kept out of the way of the code that runs for every call, so that
// the two do not share the instruction cache.
[[gnu::cold]] FormedText DifferentiateExplained(std::string_view text,
                                                const DerivationRequest& request) {
  *request.explanation = {};
  DerivationSteps::Recorder recorder(*request.explanation);
  return RunDifferentiation(text, request, DerivationSteps(recorder, 0));
}

FormedText DifferentiateOnce(std::string_view text, const DerivationRequest& request) {
  if (request.explanation != nullptr) {
    return DifferentiateExplained(text, request);
  }
  return RunDifferentiation(text, request, NoDerivationSteps());
}

// The derivative of the calculated form of `text`, without the request's order.
CalculatedDerivative CalculateAndDifferentiateOnce(std::string_view text,
                                                   const DerivationRequest& request) {
  CalculatedDerivative result;
  FormedText calculated = Calculate(
      text,
      {.simplify = request.simplify, .listings = request.listings, .workspace = request.workspace});
  result.calculation = std::move(calculated.text);
  result.calculationListing = std::move(calculated.listing);
  result.calculationFailure = calculated.failure;
  if (result.calculationFailure < 0) {
    if (request.explanation != nullptr) {
      *request.explanation = {};
    }
    result.derivative = result.calculation;
    result.failure = result.calculationFailure;
    return result;
  }
  FormedText derivative = DifferentiateOnce(result.calculation, request);
  result.derivative = std::move(derivative.text);
  result.derivativeListing = std::move(derivative.listing);
  result.failure = derivative.failure;
  // The derivative is worked out as text, numbers unfolded: one whose calculation is refused
  // (1/0 of x/0) fails with the calculation's message, as it would when typed in again.
  if (result.failure == 0 &&
      (result.derivative.size() > kMaxExpressionLength / 2 || MayFoldNumbers(result.derivative))) {
    const int refused =
        Calculate(result.derivative, {.simplify = false, .workspace = request.workspace}).failure;
    if (refused < 0) {
      if (request.explanation != nullptr) {
        *request.explanation = {};
      }
      result.derivative = ErrorText(refused);
      result.failure = refused;
    }
  }
  return result;
}

// The request for one order of a walk up to `request.order`: listings and explanations
// are formed for the last order only, and the rest of the request holds for every order.
DerivationRequest OrderRequest(const DerivationRequest& request, int order) {
  const bool last = order == request.order;
  DerivationRequest step = request;
  step.order = 1;
  step.listings = request.listings && last;
  step.explanation = last ? request.explanation : nullptr;
  step.earlier = nullptr;
  return step;
}

}  // namespace

FormedText Differentiate(std::string_view text, const DerivationRequest& request) {
  if (request.order == 1) {
    return DifferentiateOnce(text, request);
  }
  FormedText formed;
  formed.text = text;
  for (int k = 1; k <= request.order && formed.failure == 0; ++k) {
    std::string previous = std::move(formed.text);
    formed = DifferentiateOnce(previous, OrderRequest(request, k));
    if (k > 1 && request.earlier != nullptr) {
      request.earlier->push_back(std::move(previous));
    }
  }
  if (formed.failure != 0 && request.explanation != nullptr) {
    *request.explanation = {};
  }
  return formed;
}

CalculatedDerivative CalculateAndDifferentiate(std::string_view text,
                                               const DerivationRequest& request) {
  CalculatedDerivative formed = CalculateAndDifferentiateOnce(text, OrderRequest(request, 1));
  for (int k = 2; k <= request.order && formed.failure == 0; ++k) {
    std::string previous = std::move(formed.derivative);
    formed = CalculateAndDifferentiateOnce(previous, OrderRequest(request, k));
    if (request.earlier != nullptr) {
      request.earlier->push_back(std::move(previous));
    }
  }
  if (formed.failure != 0 && request.explanation != nullptr) {
    *request.explanation = {};
  }
  return formed;
}

FormedText DerivativeOf(std::string_view function, const Parameters* parameters) {
  CalculatedDerivative formed = CalculateAndDifferentiate(function, {.parameters = parameters});
  FormedText derivative;
  derivative.text = std::move(formed.derivative);
  derivative.failure = formed.failure;
  return derivative;
}

}  // namespace dervala
