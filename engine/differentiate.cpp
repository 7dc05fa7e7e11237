#include "differentiate.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "calculate.h"
#include "call_context.h"
#include "driver.h"
#include "explanation.h"
#include "expression_text.h"
#include "step_recorder.h"

namespace dervala {

namespace {

// Derivatives as they are formed: pieces of text joined without copying, written out
// once at the end. The rules glue the derivatives of a node's operands into the node's,
// at every level of a nested text; copying them each time would cost the square of the
// depth. Every piece views a text that lives as long as the call: the parsed texts, the
// rules' and templates' constant texts, or a text the store keeps.
class Derivatives {
 public:
  using Id = std::uint32_t;

  // One part of a join: a derivative or a text.
  struct Part {
    Part() : id(kText) {}
    Part(Id derivative) : id(derivative) {}                   // NOLINT: parts are written as either
    Part(std::string_view piece) : id(kText), text(piece) {}  // NOLINT
    Part(const char* piece) : id(kText), text(piece) {}       // NOLINT
    Id id;
    std::string_view text;
  };

  // Room for a short derivative within what the allocator keeps at hand for reuse.
  Derivatives() {
    m_vNodes.reserve(24);
    m_vParts.reserve(64);
  }

  Id Text(std::string_view text) {
    const char first = text.empty() ? '\0' : text.front();
    const char last = text.empty() ? '\0' : text.back();
    m_vNodes.push_back({text, 0, 0, static_cast<std::uint32_t>(text.size()), first, last});
    return static_cast<Id>(m_vNodes.size() - 1);
  }
  Id Keep(std::string text) {
    return Text(*m_vKept.emplace_back(std::make_unique<std::string>(std::move(text))));
  }
  Id Join(std::initializer_list<Part> parts) { return Join(parts.begin(), parts.size()); }
  // A join of pieces collected one by one.
  Id Join(const Part* parts, std::size_t count) {
    std::array<Id, kMostParts> ids;  // each written before it is read
    std::uint32_t size = 0;
    char first = '\0';
    char last = '\0';
    for (std::size_t k = 0; k < count; ++k) {
      Id id = parts[k].id == kText ? Text(parts[k].text) : parts[k].id;
      // A rule that glues an operator or a sign before an operand that starts with "+"
      // would leave a pair that the parser reads as an operator with an empty operand
      // ("-+2" is -0+2): the "+" goes, as normalisation folds the signs of a text, so "-"
      // and "+2" make "-2" and "*" and "+x" make "*x".
      if (m_vNodes[id].size > 0 && m_vNodes[id].firstCharacter == '+' && OperatorGroup(last) >= 0) {
        id = WithoutFirstCharacter(id);
      }
      const Node& part = m_vNodes[id];
      if (part.size > 0) {
        first = size == 0 ? part.firstCharacter : first;
        last = part.lastCharacter;
        size += part.size;
      }
      ids[k] = id;
    }
    return Add(ids.data(), count, size, first, last);
  }
  // The most parts a join has: a template's pieces, "D", "U" and a sign.
  static constexpr std::size_t kMostParts = 32;

  std::size_t Size(Id id) const { return m_vNodes[id].size; }
  bool IsZero(Id id) const { return Size(id) == 1 && m_vNodes[id].firstCharacter == '0'; }

  std::string Write(Id id) const {
    std::string text;
    text.reserve(Size(id));
    // Depth first, with an explicit list: a derivative nests as deep as its text.
    std::vector<Id> pending{id};
    while (!pending.empty()) {
      const Node& node = m_vNodes[pending.back()];
      pending.pop_back();
      if (node.count == 0) {
        text += node.text;
        continue;
      }
      for (std::uint32_t k = node.count; k-- > 0;) {
        pending.push_back(m_vParts[node.first + k]);
      }
    }
    return text;
  }

 private:
  static constexpr Id kText = ~Id{0};

  struct Node {
    std::string_view text;  // a piece, when count is 0
    std::uint32_t first;    // the parts, in m_vParts
    std::uint32_t count;
    std::uint32_t size;
    char firstCharacter;  // of the text, or 0 when it is empty
    char lastCharacter;
  };

  // The join of parts that are final, whose size and edge characters are known.
  Id Add(const Id* ids, std::size_t count, std::uint32_t size, char first, char last) {
    const auto start = static_cast<std::uint32_t>(m_vParts.size());
    m_vParts.insert(m_vParts.end(), ids, ids + count);
    m_vNodes.push_back({{}, start, static_cast<std::uint32_t>(count), size, first, last});
    return static_cast<Id>(m_vNodes.size() - 1);
  }

  // The derivative without its first character: the joins on the way down to the piece
  // that holds it are made anew, from the bottom up.
  Id WithoutFirstCharacter(Id id) {
    struct Step {
      Id join;
      std::uint32_t part;  // the part the first character lies in
    };
    std::vector<Step> path;
    while (m_vNodes[id].count != 0) {
      const Node& node = m_vNodes[id];
      std::uint32_t k = 0;
      while (k + 1 < node.count && m_vNodes[m_vParts[node.first + k]].size == 0) {
        ++k;
      }
      path.push_back({id, k});
      id = m_vParts[node.first + k];
    }
    Id replaced = Text(m_vNodes[id].text.substr(1));
    std::vector<Id> ids;
    for (auto step = path.rbegin(); step != path.rend(); ++step) {
      const Node node = m_vNodes[step->join];
      ids.assign(m_vParts.begin() + node.first, m_vParts.begin() + node.first + node.count);
      ids[step->part] = replaced;
      // One character less; the first is that of the first part that is not empty now.
      char first = '\0';
      for (const Id part : ids) {
        if (m_vNodes[part].size > 0) {
          first = m_vNodes[part].firstCharacter;
          break;
        }
      }
      replaced = Add(ids.data(), ids.size(), node.size - 1, first,
                     node.size == 1 ? '\0' : node.lastCharacter);
    }
    return replaced;
  }

  std::vector<Node> m_vNodes;
  std::vector<Id> m_vParts;
  std::vector<std::unique_ptr<std::string>> m_vKept;
};

using Id = Derivatives::Id;

// The text of a node as an operand of a derivative: bracketed when compound.
Derivatives::Part OperandText(Derivatives& derivatives, const CStackItem& item) {
  const std::string_view text = item.m_strExpression;
  if (!IsNumericText(text) && text.find_first_of("+-/*^") != std::string_view::npos) {
    return derivatives.Join({"(", text, ")"});
  }
  return text;
}

using Recorder = StepRecorder<ExplainedDerivation>;

// The rule a walk chose at a node, for its explanation.
struct Choice {
  DerivativeRule rule = DerivativeRule::kConstant;
  Mend mend = Mend::kNone;
};

// The sum, difference, product, quotient and power rules. U and V are formed only when
// a rule needs them. The remainder is piecewise constant: its operands are truncated to
// whole numbers. With `choice`, the rule and the mend it takes are named there. `code`
// becomes kOverflow where a lowered exponent is no finite number.
Id ApplyRule(Derivatives& d, Operator operation, const CStackItem& left, Id du,
             const CStackItem& right, Id dv, int& code, Choice* choice = nullptr) {
  const auto u = [&] { return OperandText(d, left); };
  const auto v = [&] { return OperandText(d, right); };
  const auto choose = [&](DerivativeRule rule, Mend mend = Mend::kNone) {
    if (choice != nullptr) {
      *choice = {rule, mend};
    }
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

// The walks come in two builds: one that records the steps of an explanation, and one
// without a trace of that work, for the calls that want none.
template <bool kExplain>
int DifferentiateText(CallContext& call, Derivatives& derivatives, std::string_view text,
                      Id& derivative, std::int32_t* note, Recorder* steps, int depth);

// The function's template with "D" and "U" filled in, after the leaf's sign.
Id FillTemplate(Derivatives& d, const FunctionEntry& entry, bool negative,
                Derivatives::Part innerDerivative, std::string_view inner) {
  std::array<Derivatives::Part, Derivatives::kMostParts> parts;
  std::size_t count = 0;
  if (negative) {
    parts[count++] = "-";
  }
  const std::string_view pattern = entry.derivative;
  std::size_t start = 0;
  for (std::size_t k = 0; k < pattern.size(); ++k) {
    if (pattern[k] == 'D' || pattern[k] == 'U') {
      if (k > start) {
        parts[count++] = pattern.substr(start, k - start);
      }
      parts[count++] = pattern[k] == 'D' ? innerDerivative : Derivatives::Part(inner);
      start = k + 1;
    }
  }
  if (start < pattern.size()) {
    parts[count++] = pattern.substr(start);
  }
  return d.Join(parts.data(), count);
}

// The derivative of an operand as an explanation writes it before it is formed: "d(x)".
// A derivative that is "0" stays, since the form of the rule depends on it.
Id Unformed(Derivatives& d, const CStackItem& operand, Id derivative) {
  return d.IsZero(derivative) ? derivative : d.Join({"d(", operand.m_strExpression, ")"});
}

void WriteDerivative(const Derivatives& d, Recorder& steps, std::size_t step, Id derivative) {
  if (steps.Fits(d.Size(derivative))) {
    steps[step].derivative = d.Write(derivative);
  }
}

// The derivative of a leaf. `record` keeps the text the listing shows; `steps` records the
// leaf's step at `depth` and those of its inside.
template <bool kExplain>
int DifferentiateLeaf(CallContext& call, Derivatives& d, CStackItem& item, bool record,
                      Id& derivative, Recorder* steps, int depth) {
  const std::string_view text = item.m_strExpression;
  std::size_t step = 0;
  if constexpr (kExplain) {
    step = steps->Open(depth, text);
  }
  if (item.m_nFunction < 0 || item.m_nFunction >= kFunctionCount) {
    DerivativeRule rule = DerivativeRule::kVariable;
    if (text == "x" || text == "+x") {
      derivative = d.Text("1");
    } else if (text == "-x") {
      derivative = d.Text("-1");
    } else if (IsNumericText(text)) {
      derivative = d.Text("0");
      rule = DerivativeRule::kConstant;
    } else {
      derivative = d.Join({"d", text, "/dx"});
      rule = DerivativeRule::kOtherName;
    }
    if constexpr (kExplain) {
      (*steps)[step].rule = rule;
      (*steps)[step].signInFront = text == "-x";
    }
  } else {
    const FunctionEntry& entry = kFunctionTable[static_cast<std::size_t>(item.m_nFunction)];
    const std::string_view inner = ArgumentText(text);
    const bool needsInside = entry.derivative.find('D') != std::string_view::npos;
    Id innerDerivative = 0;
    if (needsInside) {
      if (const int code = DifferentiateText<kExplain>(
              call, d, inner, innerDerivative, record ? &item.m_nNote : nullptr, steps, depth + 1);
          code < 0) {
        return code;
      }
    }
    const bool negative = item.m_nSign == -1;
    derivative = FillTemplate(d, entry, negative, innerDerivative, inner);
    if (d.Size(derivative) > kMaxExpressionLength) {
      return kTooLong;
    }
    if constexpr (kExplain) {
      DerivationStep& explained = (*steps)[step];
      explained.rule = item.m_nFunction == 0 ? DerivativeRule::kGroup : DerivativeRule::kChain;
      explained.function = item.m_nFunction;
      explained.signInFront = negative;
      explained.mend = needsInside ? Mend::kNone : Mend::kInsideNotNeeded;
      if (needsInside) {
        const Id form = FillTemplate(d, entry, negative, d.Join({"d(", inner, ")"}), inner);
        if (steps->Fits(d.Size(form))) {
          explained.form = d.Write(form);
        }
      }
    }
  }
  if constexpr (kExplain) {
    WriteDerivative(d, *steps, step, derivative);
  }
  if (record && call.ListingHasRoom()) {
    item.m_strResult = d.Write(derivative);
  }
  return 0;
}

// The step of an operator node: the rule ApplyRule chose, its form and its derivative.
void ExplainRule(Derivatives& d, Recorder& steps, std::size_t step, const Choice& choice,
                 Operator operation, const CStackItem& left, Id du, const CStackItem& right, Id dv,
                 Id derivative) {
  DerivationStep& explained = steps[step];
  explained.rule = choice.rule;
  explained.mend = choice.mend;
  const bool leftZero = d.IsZero(du);
  const bool rightZero = d.IsZero(dv);
  explained.zeros = leftZero && rightZero ? ZeroDerivatives::kBoth
                    : leftZero            ? ZeroDerivatives::kLeft
                    : rightZero           ? ZeroDerivatives::kRight
                                          : ZeroDerivatives::kNeither;
  int code = 0;
  const Id form =
      ApplyRule(d, operation, left, Unformed(d, left, du), right, Unformed(d, right, dv), code);
  if (steps.Fits(d.Size(form))) {
    explained.form = d.Write(form);
  }
  WriteDerivative(d, steps, step, derivative);
}

// The walk in the stack's pre-order with an explicit list of pending operator nodes, so
// that a long chain of operators cannot overflow the machine stack. The node at the
// cursor stands at `depth` in an explanation, each operand one further in.
template <bool kExplain>
int DifferentiateStack(CallContext& call, Derivatives& d, ExpressionStack& stack,
                       std::size_t& cursor, Id& derivative, bool record, Recorder* steps,
                       int depth) {
  struct Pending {
    std::size_t node;
    std::size_t left;
    std::size_t right;
    bool haveLeft;
    Id du;
  };
  std::vector<Pending> pending;
  pending.reserve(16);
  std::vector<std::size_t> openSteps;  // the steps of the pending nodes, when explaining
  const auto depthHere = [&] { return depth + static_cast<int>(pending.size()); };
  for (;;) {
    if (cursor >= stack.size()) {
      derivative = d.Text("0");
      return 0;
    }
    const std::size_t index = cursor++;
    CStackItem& item = stack[index];
    if (item.IsOperator()) {
      if constexpr (kExplain) {
        openSteps.push_back(steps->Open(depthHere(), item.m_strExpression));
      }
      pending.push_back({index, cursor, 0, false, 0});
      continue;
    }
    Id result = 0;
    if (const int code =
            DifferentiateLeaf<kExplain>(call, d, item, record, result, steps, depthHere());
        code < 0) {
      return code;
    }
    for (;;) {
      if (pending.empty()) {
        derivative = result;
        return 0;
      }
      Pending& parent = pending.back();
      if (!parent.haveLeft) {
        parent.haveLeft = true;
        parent.du = result;
        parent.right = cursor;
        break;
      }
      const Operator operation = stack[parent.node].m_cOperator;
      const CStackItem& left = stack[parent.left];
      const CStackItem& right = stack[parent.right];
      const Id dv = result;
      Choice choice;
      int code = 0;
      result =
          ApplyRule(d, operation, left, parent.du, right, dv, code, kExplain ? &choice : nullptr);
      if (code < 0) {
        return code;
      }
      // A derivative that the engine could not read back is refused; this also bounds
      // the texts that products and powers make, which grow with the square of the chain.
      if (d.Size(result) > kMaxExpressionLength) {
        return kTooLong;
      }
      if constexpr (kExplain) {
        ExplainRule(d, *steps, openSteps.back(), choice, operation, left, parent.du, right, dv,
                    result);
        openSteps.pop_back();
      }
      pending.pop_back();
    }
  }
}

// One run of the differentiation driver. With `note`, the run's listing becomes a block
// of the call's listing, whose number goes there.
template <bool kExplain>
int DifferentiateText(CallContext& call, Derivatives& d, std::string_view text, Id& derivative,
                      std::int32_t* note, Recorder* steps, int depth) {
  const CallContext::Level level(call);
  if (level.TooDeep()) {
    return kTooDeep;
  }
  const bool record = note != nullptr && call.Listings();
  ExpressionStack& stack = call.Parse(level, call.Normalize(text));
  std::size_t cursor = 0;
  const int code =
      DifferentiateStack<kExplain>(call, d, stack, cursor, derivative, record, steps, depth);
  if (note != nullptr && call.Listings()) {
    *note = call.ListStack(stack, level.Depth(), "d(", ")/dx = ");
  }
  return code;
}

// The driver's run, in the build of the walks that the call asks for.
template <bool kExplain>
std::string RunDifferentiation(std::string_view text, std::string* listing, bool simplify,
                               int* failure, ExplainedDerivation* explanation,
                               Workspace* workspace) {
  return RunDriver(
      text, listing, simplify, false, failure, workspace,
      [&](CallContext& call, std::string& out, std::int32_t* note) {
        Derivatives derivatives;
        Id derivative = 0;
        int code = 0;
        if constexpr (kExplain) {
          Recorder steps(*explanation);
          code = DifferentiateText<true>(call, derivatives, text, derivative, note, &steps, 0);
          steps.Finish(code < 0);
        } else {
          code = DifferentiateText<false>(call, derivatives, text, derivative, note, nullptr, 0);
        }
        if (code == 0) {
          out = derivatives.Write(derivative);
        }
        return code;
      });
}

// Explaining is rare: kept out of the way of the code that runs for every call, so that
// the two do not share the instruction cache.
[[gnu::cold]] std::string DifferentiateExplained(std::string_view text, std::string* listing,
                                                 bool simplify, int* failure,
                                                 ExplainedDerivation& explanation,
                                                 Workspace* workspace) {
  explanation = {};
  return RunDifferentiation<true>(text, listing, simplify, failure, &explanation, workspace);
}

}  // namespace

std::string Differentiate(std::string_view text, std::string* listing, bool simplify, int* failure,
                          ExplainedDerivation* explanation, Workspace* workspace) {
  if (explanation == nullptr) {
    return RunDifferentiation<false>(text, listing, simplify, failure, nullptr, workspace);
  }
  return DifferentiateExplained(text, listing, simplify, failure, *explanation, workspace);
}

std::string Differentiate(std::string_view text, std::string& listing, bool simplify,
                          int* failure) {
  return Differentiate(text, &listing, simplify, failure);
}

CalculatedDerivative CalculateAndDifferentiate(std::string_view text, bool simplify, bool listings,
                                               ExplainedDerivation* explanation,
                                               Workspace* workspace) {
  CalculatedDerivative result;
  result.calculation = Calculate(text, listings ? &result.calculationListing : nullptr, simplify,
                                 &result.calculationFailure, nullptr, workspace);
  if (result.calculationFailure < 0) {
    if (explanation != nullptr) {
      *explanation = {};
    }
    result.derivative = result.calculation;
    result.failure = result.calculationFailure;
    return result;
  }
  result.derivative =
      Differentiate(result.calculation, listings ? &result.derivativeListing : nullptr, simplify,
                    &result.failure, explanation, workspace);
  return result;
}

}  // namespace dervala
