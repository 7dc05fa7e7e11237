/*
 * Renders recorded steps as a short list of lines, for a derivation and for a calculation. Both
 * overloads of MainStepsLines rebuild the tree of steps from their depths, walk it with a stack of
 * Pending entries instead of recursion, and append the lines of TidyEnding. For a derivation,
 * MainDerivation first decides how each step folds, then which steps lead to lines, and only then
 * writes them, each stage reading what the one before stored. For a calculation, the walk stops at
 * the topmost steps that work out numbers. A recording marked too long gives a single line
 * instead.
 */
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "explained_lines.h"
#include "language/language.h"
#include "shown_form.h"

// The explanation in main steps: a rendering of the steps the walk recorded, so it tells the
// very work that formed the result, with steps that only serve another folded into its line.
namespace dervala {

namespace {

// The largest std::size_t, which cannot be the index of a step in a vector.
constexpr std::size_t kNoStep = static_cast<std::size_t>(-1);

// The steps as a tree: a step's operands (or its inside) are its children, in order.
template <class Step>
class StepTree {
 public:
  // Needs the steps in the order parent before children, with their depths. `open` holds the path
  // from the root to the latest step. With depths 0, 1, 2, 1 the last step pops steps 2 and 1 and
  // becomes the next sibling of step 1 under step 0.
  explicit StepTree(const std::vector<Step>& steps)
      : m_vParent(steps.size(), kNoStep),
        m_vFirstChild(steps.size(), kNoStep),
        m_vNextSibling(steps.size(), kNoStep) {
    std::vector<std::size_t> open;
    std::vector<std::size_t> lastChild(steps.size(), kNoStep);
    for (std::size_t k = 0; k < steps.size(); ++k) {
      while (!open.empty() && steps[open.back()].depth >= steps[k].depth) {
        open.pop_back();
      }
      if (!open.empty()) {
        const std::size_t parent = open.back();
        // The first child hangs from its parent, and a later one from the sibling before it, so
        // children keep the order in which they were recorded.
        m_vParent[k] = parent;
        (lastChild[parent] == kNoStep ? m_vFirstChild[parent] : m_vNextSibling[lastChild[parent]]) =
            k;
        lastChild[parent] = k;
      }
      open.push_back(k);
    }
  }

  std::size_t Parent(std::size_t step) const { return m_vParent[step]; }
  std::size_t FirstChild(std::size_t step) const { return m_vFirstChild[step]; }
  std::size_t NextSibling(std::size_t step) const { return m_vNextSibling[step]; }
  std::vector<std::size_t> Children(std::size_t step) const {
    std::vector<std::size_t> children;
    for (std::size_t child = FirstChild(step); child != kNoStep; child = NextSibling(child)) {
      children.push_back(child);
    }
    return children;
  }

 private:
  std::vector<std::size_t> m_vParent;
  std::vector<std::size_t> m_vFirstChild;
  std::vector<std::size_t> m_vNextSibling;
};

// Work on the lines: a step to tell at a depth, or the closing line of one told.
struct Pending {
  std::size_t step;
  int depth;
  // A step with lines below it is pushed a second time with this set, underneath its children, so
  // that its finished value comes out after them.
  bool closing;
};

// Pushes the children of `step` so that they come out in order.
template <class Step>
void PushChildren(const StepTree<Step>& tree, std::size_t step, int depth,
                  std::vector<Pending>& pending) {
  const std::vector<std::size_t> children = tree.Children(step);
  // The last child goes in first because the stack hands out the newest entry first. Testing
  // before the decrement ends the loop at 0 without wrapping, also for a step that has no
  // children.
  for (std::size_t k = children.size(); k-- > 0;) {
    pending.push_back({children[k], depth, false});
  }
}

Piece Words(std::string text) { return {std::move(text), false}; }
Piece Maths(std::string text) { return {std::move(text), true}; }

// A side passed as std::nullopt is absent from the line, which differs from an empty text: closing
// lines have no left side, for instance.
ExplainedLine Line(int depth, Phrase rule, std::optional<std::string> left,
                   std::optional<std::string> right) {
  ExplainedLine line;
  line.depth = depth;
  line.rule = std::move(rule);
  line.left = std::move(left);
  line.right = std::move(right);
  return line;
}

// What a step of the derivation does in main steps.
enum class Fold {
  kShown,    // a line of its own
  kLeaf,     // the variable, a constant, another name: its derivative stands in its parent's form
  kAway,     // an operand whose derivative is 0: the rule's shorter form already left it out
  kThrough,  // brackets: the steps of their inside stand in their place
  kJoined,   // a sum on the left of a sum: its terms join its parent's
};

// Marks the rules under which an operand with derivative 0 may vanish. kChain and kGroup are not
// among them: their inside stays, and a chain can then still say that u′ is 0.
bool IsOperatorRule(DerivativeRule rule) {
  switch (rule) {
    case DerivativeRule::kSum:
    case DerivativeRule::kDifference:
    case DerivativeRule::kProduct:
    case DerivativeRule::kQuotient:
    case DerivativeRule::kConstantExponent:
    case DerivativeRule::kConstantBase:
    case DerivativeRule::kGeneralPower:
    case DerivativeRule::kRemainder:
      return true;
    case DerivativeRule::kChain:
    case DerivativeRule::kGroup:
    case DerivativeRule::kConstant:
    case DerivativeRule::kVariable:
    case DerivativeRule::kOtherName:
    case DerivativeRule::kParameter:
      return false;
  }
  return false;
}

// True only while both terms are still in the form. A sum that has lost a term has no pair of
// terms to join to another sum.
bool IsTermsRule(const DerivationStep& step) {
  return (step.rule == DerivativeRule::kSum || step.rule == DerivativeRule::kDifference) &&
         step.zeros == ZeroDerivatives::kNeither;
}

// Accepts one run of lower-case letters, digits and points, such as "x" or "2.5". "-1", "dy/dx"
// and "sin(x)" are refused, so Bracketed wraps them.
bool IsOneOperand(std::string_view text) {
  if (text.empty() || text.front() == '+' || text.front() == '-') {
    return false;
  }
  for (const char c : text) {
    const bool name = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.';
    if (!name) {
      return false;
    }
  }
  return true;
}

// Keeps a derivative together when it is written into a larger form: next to a factor, dy/dx goes
// in as (dy/dx).
std::string Bracketed(const std::string& text) {
  return IsOneOperand(text) ? text : "(" + text + ")";
}

// Holds a reference to the steps, so they must outlive this object. The constructor settles folds
// and tells for the whole tree; the other methods only read them.
class MainDerivation {
 public:
  explicit MainDerivation(const std::vector<DerivationStep>& steps)
      : m_vSteps(steps), m_tree(steps), m_vFold(steps.size()), m_vTells(steps.size(), 0) {
    // Must run upwards: FoldOf reads the folds of a step's ancestors, which stand before it.
    for (std::size_t k = 0; k < steps.size(); ++k) {
      m_vFold[k] = FoldOf(k);
    }
    // Children stand after their parent: from the end, a step's children are known first.
    for (std::size_t k = steps.size(); k-- > 0;) {
      bool tells = false;
      switch (m_vFold[k]) {
        case Fold::kShown:
          tells = true;
          break;
        // A step folded away silences its whole subtree, whatever its children would have told.
        case Fold::kLeaf:
        case Fold::kAway:
          break;
        case Fold::kThrough:
        case Fold::kJoined:
          for (std::size_t child = m_tree.FirstChild(k); child != kNoStep;
               child = m_tree.NextSibling(child)) {
            tells = tells || m_vTells[child] != 0;
          }
          break;
      }
      m_vTells[k] = tells ? 1 : 0;
    }
  }

  std::vector<ExplainedLine> Lines() {
    std::vector<ExplainedLine> lines;
    if (m_vSteps.empty()) {
      return lines;
    }
    std::vector<Pending> pending{{0, 0, false}};
    while (!pending.empty()) {
      const Pending next = pending.back();
      pending.pop_back();
      const DerivationStep& step = m_vSteps[next.step];
      if (next.closing) {
        // Gives neither rule nor left side, only the finished derivative of a step whose first
        // line left some derivatives open.
        lines.push_back(Line(next.depth, {}, std::nullopt, ShownForm(step.derivative)));
        continue;
      }
      switch (m_vFold[next.step]) {
        case Fold::kLeaf:
        case Fold::kAway:
          break;
        case Fold::kThrough:
        case Fold::kJoined:
          // The step has no line of its own, so its children take over its depth and do not go one
          // deeper.
          PushChildren(m_tree, next.step, next.depth, pending);
          break;
        case Fold::kShown:
          Tell(next.step, next.depth, lines, pending);
          break;
      }
    }
    if (lines.empty()) {
      // Nothing but brackets around the variable, a constant or a name.
      const std::size_t leaf = Resolve(0);
      const bool parameter = m_vSteps[leaf].rule == DerivativeRule::kParameter;
      lines.push_back(Line(0, LeafRule(m_vSteps[leaf]),
                           Derivative(m_vSteps.front().expression) + (parameter ? "/dx" : ""),
                           ShownForm(m_vSteps.front().derivative)));
    }
    return lines;
  }

 private:
  // Depends on the step itself and on the folds of its ancestors. The test for kAway comes first,
  // so a constant operand such as the 2 in x^2 is folded away and does not count as a leaf.
  Fold FoldOf(std::size_t k) const {
    const DerivationStep& step = m_vSteps[k];
    const std::size_t parent = m_tree.Parent(k);
    // The operands of a remainder go away whatever their derivatives are, since that rule does not
    // use them.
    if (parent != kNoStep && IsOperatorRule(m_vSteps[parent].rule) &&
        (step.derivative == "0" || m_vSteps[parent].rule == DerivativeRule::kRemainder)) {
      return Fold::kAway;
    }
    switch (step.rule) {
      case DerivativeRule::kVariable:
      case DerivativeRule::kConstant:
      case DerivativeRule::kOtherName:
      case DerivativeRule::kParameter:
        return Fold::kLeaf;
      case DerivativeRule::kGroup:
        // Brackets with a minus sign in front keep a line, because the sign changes the
        // derivative. Brackets without a recorded inside keep one too, having nothing to pass on
        // to.
        if (!step.signInFront && m_tree.FirstChild(k) != kNoStep) {
          return Fold::kThrough;
        }
        break;
      case DerivativeRule::kSum:
      case DerivativeRule::kDifference: {
        // On the left of a sum, also in brackets: (a+b)+c is a+b+c.
        std::size_t term = k;
        std::size_t sum = parent;
        while (sum != kNoStep && m_vFold[sum] == Fold::kThrough) {
          term = sum;
          sum = m_tree.Parent(sum);
        }
        if (sum != kNoStep && IsTermsRule(step) && IsTermsRule(m_vSteps[sum]) &&
            m_tree.FirstChild(sum) == term) {
          return Fold::kJoined;
        }
        break;
      }
      default:
        break;
    }
    return Fold::kShown;
  }

  // The step that brackets stand for.
  std::size_t Resolve(std::size_t k) const {
    // Ends without meeting kNoStep, because FoldOf gives kThrough only to a step that has a child.
    while (m_vFold[k] == Fold::kThrough) {
      k = m_tree.FirstChild(k);
    }
    return k;
  }

  // Compares the recorded text exactly, and returns the first of two operands that read the same.
  std::size_t ChildNamed(std::size_t step, std::string_view expression) const {
    for (std::size_t child = m_tree.FirstChild(step); child != kNoStep;
         child = m_tree.NextSibling(child)) {
      if (m_vSteps[child].expression == expression) {
        return child;
      }
    }
    return kNoStep;
  }

  static std::string Derivative(std::string_view expression) {
    return "d(" + ShownForm(expression) + ")";
  }

  // The step's form with the derivatives that fold into it written in: the variable's 1,
  // a name's dy/dx, and the terms of a sum on its left, read from the left as they are.
  std::string FoldedForm(std::size_t step) const {
    // The stretch from `at` up to, but not including, `end` of one step's form that is still to be
    // copied. Joined terms push a stretch of their own, and the outer one resumes when that is
    // used up.
    struct Part {
      std::size_t step;
      std::size_t at;
      std::size_t end;
    };
    std::string folded;
    std::vector<Part> parts{{step, 0, m_vSteps[step].form.size()}};
    while (!parts.empty()) {
      const Part part = parts.back();
      const std::string& form = m_vSteps[part.step].form;
      const std::size_t mark = FindPendingDerivative(form, part.at);
      const std::size_t close =
          mark < part.end ? ClosingBracket(form, mark + 1) : std::string::npos;
      // No further mark in this stretch, or its bracket closes beyond the end: the rest is copied
      // as it stands and the stretch is done.
      if (close >= part.end) {
        folded.append(form, part.at, part.end - part.at);
        parts.pop_back();
        continue;
      }
      folded.append(form, part.at, mark - part.at);
      // Set before a joined sum is pushed, so that copying goes on behind the closing bracket once
      // its terms are written.
      parts.back().at = close + 1;
      // Skips "d(" and stops before ")". In "d(x^2)+d(x)" the second mark is at 7 and closes at
      // 10, so one character from 9 gives "x". Its derivative 1 is written in, while d(x^2) stays
      // because it has a line to come: "d(x^2)+1".
      const std::size_t child =
          ChildNamed(part.step, std::string_view(form).substr(mark + 2, close - mark - 2));
      const std::size_t into = child == kNoStep ? kNoStep : Resolve(child);
      if (into != kNoStep && m_vFold[into] == Fold::kLeaf) {
        folded += Bracketed(m_vSteps[into].derivative);
      } else if (into != kNoStep && m_vFold[into] == Fold::kJoined) {
        const std::string& terms = m_vSteps[into].form;
        // True where the joined terms open a bracket and a sign follows them, so their own
        // brackets can go. "(d(a+b)+d(c))" with the terms "(d(a)+d(b))" becomes
        // "(d(a)+d(b)+d(c))". Elsewhere the terms go in with their brackets, so that they stay
        // together.
        const bool leftOfTerms = mark > 0 && form[mark - 1] == '(' && close + 1 < form.size() &&
                                 (form[close + 1] == '+' || form[close + 1] == '-') &&
                                 terms.size() >= 2 && terms.front() == '(';
        parts.push_back(leftOfTerms ? Part{into, 1, terms.size() - 1}
                                    : Part{into, 0, terms.size()});
      } else {
        // This derivative is not folded in, so it stays open in the form as d(...).
        folded.append(form, mark, close + 1 - mark);
      }
    }
    return folded;
  }

  static Phrase LeafRule(const DerivationStep& leaf) {
    switch (leaf.rule) {
      case DerivativeRule::kVariable:
        return {Words("the derivative of "), Maths(leaf.signInFront ? "-x" : "x"),
                Words(leaf.signInFront ? " is -1" : " is 1")};
      case DerivativeRule::kOtherName:
        return {Words("another name than x")};
      case DerivativeRule::kParameter:
        return {Words(ParameterRule(leaf.expression))};
      default:
        return {Words("the derivative of a constant is 0")};
    }
  }

  // ", the derivative of the constant 1 is 0, so only d(x^2) remains".
  Phrase ZeroNote(std::size_t k) const {
    const DerivationStep& step = m_vSteps[k];
    const std::vector<std::size_t> operands = m_tree.Children(k);
    // The wording names a left and a right operand, so it needs exactly two, and there is nothing
    // to say when neither derivative is 0.
    if (operands.size() != 2 || step.zeros == ZeroDerivatives::kNeither) {
      return {};
    }
    const std::string left = ShownForm(m_vSteps[operands[0]].expression);
    const std::string right = ShownForm(m_vSteps[operands[1]].expression);
    if (step.zeros == ZeroDerivatives::kBoth) {
      return {Words(", the derivatives of "), Maths(left), Words(" and "), Maths(right),
              Words(" are 0")};
    }
    const std::string& zero = step.zeros == ZeroDerivatives::kLeft ? left : right;
    // Looks through brackets, so that a parameter in brackets is still worded as a parameter.
    const DerivationStep& zeroStep =
        m_vSteps[Resolve(operands[step.zeros == ZeroDerivatives::kLeft ? 0 : 1])];
    if (zeroStep.rule == DerivativeRule::kParameter) {
      return {Words(", " + ParameterRule(zeroStep.expression) + ": "),
              Maths(DerivativeOf(zeroStep) + " = 0"), Words(", so only "),
              Maths(Spaced(ShownForm(step.form))), Words(" remains")};
    }
    return {
        Words(IsNumericText(zero) ? ", the derivative of the constant " : ", the derivative of "),
        Maths(zero), Words(" is 0, so only "), Maths(Spaced(ShownForm(step.form))),
        Words(" remains")};
  }

  // "sum rule", "difference rule", or for terms joined of both "sum and difference rule".
  std::string TermsRuleName(std::size_t k) const {
    // Follows the first operand down for as long as it is a joined sum, noting each rule on the
    // way. For a-b+c the top is a sum and the joined a-b a difference, so both are named.
    bool sum = false;
    bool difference = false;
    for (std::size_t term = k;;) {
      (m_vSteps[term].rule == DerivativeRule::kSum ? sum : difference) = true;
      const std::size_t first = m_tree.FirstChild(term);
      if (first == kNoStep || m_vFold[Resolve(first)] != Fold::kJoined) {
        break;
      }
      term = Resolve(first);
    }
    return sum && difference ? "sum and difference rule" : sum ? "sum rule" : "difference rule";
  }

  Phrase OperatorRule(std::size_t k) const {
    const DerivationStep& step = m_vSteps[k];
    Phrase rule;
    // Cleared for rules whose name already implies the zero, so the line does not explain it
    // twice.
    bool saysZeros = true;
    switch (step.rule) {
      case DerivativeRule::kSum:
      case DerivativeRule::kDifference:
        rule = {Words(TermsRuleName(k))};
        break;
      case DerivativeRule::kProduct:
        rule = {Words("product rule")};
        break;
      case DerivativeRule::kQuotient:
        rule = {Words("quotient rule")};
        break;
      case DerivativeRule::kConstantExponent:
        rule = {Words("power rule")};
        if (step.mend == Mend::kExponentNoNumber) {
          // The exponent is the second operand. If only the base was recorded, an empty piece
          // stands in its place.
          const std::size_t exponent = m_tree.NextSibling(m_tree.FirstChild(k));
          rule.push_back(Words(" with the constant exponent "));
          rule.push_back(Maths(exponent == kNoStep ? std::string()
                                                   : ShownForm(m_vSteps[exponent].expression)));
        }
        saysZeros = false;
        break;
      case DerivativeRule::kConstantBase:
        rule = {
            Words(step.mend == Mend::kBaseE ? "exponential rule with base e" : "exponential rule")};
        // The base's zero goes without saying under this rule; only an exponent whose derivative
        // is 0 as well earns the note.
        saysZeros = step.zeros == ZeroDerivatives::kBoth;
        break;
      case DerivativeRule::kGeneralPower:
        rule = {Words("general power rule")};
        break;
      case DerivativeRule::kRemainder:
        rule = {Words("remainder rule, constant between its jumps")};
        saysZeros = false;
        break;
      default:
        break;
    }
    if (saysZeros) {
      for (Piece& piece : ZeroNote(k)) {
        rule.push_back(std::move(piece));
      }
    }
    return rule;
  }

  // "d(sin(u))" and "cos(u)·u′", or with the sign in front "d(-sin(u))" and "-(cos(u)·u′)".
  static std::pair<std::string, std::string> RuleOfU(const DerivationStep& step) {
    std::string rule = FunctionRule(step.function);
    // The function's rule marks its argument with a capital U, and each one becomes the u that the
    // line defines.
    for (char& c : rule) {
      c = c == 'U' ? 'u' : c;
    }
    const std::string sign = step.signInFront ? "-" : "";
    std::string left = "d(" + sign + std::string(FunctionName(step.function)) + "(u))";
    // The brackets make the minus sign cover the whole rule, also where that is a sum or a
    // quotient.
    return {std::move(left), step.signInFront ? "-(" + rule + ")" : rule};
  }

  // Writes one finished line when the inside needs no mention, and otherwise the rule in terms of
  // u followed, through `pending`, by the steps of the inside and a closing line.
  void TellChain(std::size_t k, int depth, std::vector<ExplainedLine>& lines,
                 std::vector<Pending>& pending) const {
    const DerivationStep& step = m_vSteps[k];
    const std::string ownRule = std::string(FunctionName(step.function)) + " rule";
    const std::size_t inside = m_tree.FirstChild(k);
    if (step.mend == Mend::kInsideNotNeeded || inside == kNoStep) {
      lines.push_back(
          Line(depth, {Words(ownRule)}, Derivative(step.expression), ShownForm(step.derivative)));
      return;
    }
    const std::string u = ShownForm(m_vSteps[inside].expression);
    const std::size_t folded = Resolve(inside);
    const bool insideTold = m_vTells[inside] != 0;
    // With a bare x inside, u′ is 1 and the function's own rule gives the derivative at once. An
    // inside of -x does not pass this test and is told as a chain with u′ = -1.
    if (!insideTold && u == "x") {
      lines.push_back(
          Line(depth, {Words(ownRule)}, Derivative(step.expression), ShownForm(step.derivative)));
      return;
    }
    Phrase rule = {Words("chain rule with "), Maths("u = " + u)};
    // An inside without lines of its own must have its u′ stated here, or the closing line would
    // use a value that the reader has not seen.
    if (!insideTold && m_vSteps[folded].rule == DerivativeRule::kParameter) {
      rule.push_back(Words(", "));
      rule.push_back(Maths("u′ = 0"));
      rule.push_back(Words(" (" + ParameterRule(m_vSteps[folded].expression) + ")"));
    } else if (!insideTold && m_vFold[folded] == Fold::kLeaf) {
      rule.push_back(Words(", "));
      rule.push_back(Maths("u′ = " + ShownForm(m_vSteps[folded].derivative)));
    }
    auto [left, right] = RuleOfU(step);
    lines.push_back(Line(depth, std::move(rule), std::move(left), std::move(right)));
    // Pushed before the inside, so that it comes out after it.
    pending.push_back({k, depth, true});
    if (insideTold) {
      pending.push_back({inside, depth + 1, false});
    }
  }

  void Tell(std::size_t k, int depth, std::vector<ExplainedLine>& lines,
            std::vector<Pending>& pending) const {
    const DerivationStep& step = m_vSteps[k];
    if (step.rule == DerivativeRule::kChain) {
      TellChain(k, depth, lines, pending);
      return;
    }
    Phrase rule = step.rule == DerivativeRule::kGroup
                      ? Phrase{Words("a minus sign in front stays in front")}
                      : OperatorRule(k);
    // A sum that loses a term passes to the other: its steps follow at the same depth.
    const bool passes =
        (step.rule == DerivativeRule::kSum &&
         (step.zeros == ZeroDerivatives::kLeft || step.zeros == ZeroDerivatives::kRight)) ||
        (step.rule == DerivativeRule::kDifference && step.zeros == ZeroDerivatives::kRight);
    bool below = false;
    for (std::size_t child = m_tree.FirstChild(k); child != kNoStep;
         child = m_tree.NextSibling(child)) {
      below = below || m_vTells[child] != 0;
    }
    // No operand has lines to come, so the finished derivative goes straight into this line and no
    // closing line is needed.
    if (!below) {
      lines.push_back(
          Line(depth, std::move(rule), Derivative(step.expression), ShownForm(step.derivative)));
      return;
    }
    lines.push_back(Line(depth, std::move(rule), Derivative(step.expression),
                         Spaced(ShownForm(FoldedForm(k)))));
    // The remaining term's lines already end in this step's derivative, so no closing line
    // follows. A difference that loses its left term is not handled here: its derivative is the
    // right one's with the sign turned, which still has to be written.
    if (passes) {
      PushChildren(m_tree, k, depth, pending);
      return;
    }
    // Goes under the operands on the stack, so that their lines come before the result put
    // together from them.
    pending.push_back({k, depth, true});
    PushChildren(m_tree, k, depth + 1, pending);
  }

  const std::vector<DerivationStep>& m_vSteps;
  StepTree<DerivationStep> m_tree;
  std::vector<Fold> m_vFold;
  std::vector<char> m_vTells;  // whether a step, or one it stands for, has lines of its own
};

// A calculation's step that shows a number it worked out.
bool FoldsNumbers(const CalculationStep& step) {
  // A plain number counts only if its result reads differently from what was entered; otherwise a
  // line would show the same text on both sides.
  return step.rule == CalculationRule::kFolded || step.rule == CalculationRule::kFunctionOfNumber ||
         (step.rule == CalculationRule::kNumber && step.result != step.expression);
}

// Wider than FoldsNumbers, as it also takes in numbers left unchanged. The walk uses it to know
// where to stop descending.
bool IsNumericRule(CalculationRule rule) {
  return rule == CalculationRule::kFolded || rule == CalculationRule::kFunctionOfNumber ||
         rule == CalculationRule::kNumber;
}

}  // namespace

std::vector<ExplainedLine> MainStepsLines(const ExplainedDerivation& derivation,
                                          std::string_view result, const Parameters* parameters) {
  if (derivation.tooLong) {
    return {TooLongLine()};
  }
  std::vector<ExplainedLine> lines = MainDerivation(derivation.steps).Lines();
  // Lines() returns nothing only for a derivation without steps, and then a tidy ending would have
  // no line to follow.
  if (!lines.empty()) {
    for (ExplainedLine& line : TidyEnding(result, parameters)) {
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

// Only the steps that fold numbers are told, each the largest part of numbers there is;
// the walk records a failure there, under the steps it left unfinished.
std::vector<ExplainedLine> MainStepsLines(const ExplainedCalculation& calculation,
                                          std::string_view result, const Parameters* parameters) {
  if (calculation.tooLong) {
    return {TooLongLine()};
  }
  std::vector<ExplainedLine> lines;
  const std::vector<CalculationStep>& steps = calculation.steps;
  if (steps.empty()) {
    return lines;
  }
  const StepTree<CalculationStep> tree(steps);
  std::vector<Pending> pending{{0, 0, false}};
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    const CalculationStep& step = steps[next.step];
    const std::size_t parent = tree.Parent(next.step);
    // Finds the topmost numeric parts. In 2*3+x the sum is not numeric and opens its operands, 2*3
    // is told as one folding, and its 2 and 3 are not visited. Children are pushed at their
    // parent's depth, so these lines all stand at depth 0.
    if (!FoldsNumbers(step) || (parent != kNoStep && IsNumericRule(steps[parent].rule))) {
      if (!IsNumericRule(step.rule)) {
        PushChildren(tree, next.step, next.depth, pending);
      }
      continue;
    }
    ExplainedLine& line = lines.emplace_back(
        Line(next.depth, {Words(RuleText(step))}, ShownForm(step.expression), std::nullopt));
    // On a failure the step's result text holds the message, so it goes to `failure` and the line
    // gets no right side.
    if (step.failure != 0) {
      line.failure = step.result;
    } else {
      line.right = ShownForm(step.result);
    }
  }
  // If the top step folds numbers, its line already shows the whole result and a closing line
  // would repeat it.
  const bool topTold = FoldsNumbers(steps.front());
  const CalculationStep& top = steps.front();
  // Nothing was folded, yet the explanation still needs a line. The right side is left out when
  // the result reads the same as the input.
  if (lines.empty()) {
    const std::string shown = ShownForm(top.expression);
    const std::string made = ShownForm(top.result);
    lines.push_back(Line(0, {Words("no numbers to fold")}, shown,
                         made == shown ? std::nullopt : std::optional<std::string>(made)));
  } else if (!topTold) {
    // Closes with the value of the whole expression, or with its failure, since the lines above
    // show only parts of it.
    ExplainedLine& line = lines.emplace_back();
    if (top.failure != 0) {
      line.failure = top.result;
    } else {
      line.right = ShownForm(top.result);
    }
  }
  // After a failure there is no value to tidy, so the failure stays the last thing said.
  if (top.failure == 0) {
    for (ExplainedLine& line : TidyEnding(result, parameters)) {
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

}  // namespace dervala
