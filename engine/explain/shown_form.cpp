#include "shown_form.h"

#include <algorithm>
#include <vector>

#include "language/language.h"

namespace dervala {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.';
}

bool EndsOperand(char c) { return IsNameCharacter(c) || c == ')'; }

bool IsSign(char c) { return c == '+' || c == '-'; }

// A "1" at `at` that is a whole number: no digit, point, letter or bracket follows it.
bool IsWholeOne(std::string_view text, std::size_t at) {
  return at < text.size() && text[at] == '1' &&
         (at + 1 == text.size() || (!IsNameCharacter(text[at + 1]) && text[at + 1] != '('));
}

// Whether the operand that starts at `from` (after an optional sign) goes on past its first
// part with an operator that binds tighter than "*": a sign in front of it would then bind
// to that part alone, where "1*" before it took the whole.
bool OperandHasPower(std::string_view text, std::size_t from) {
  int depth = 0;
  for (std::size_t k = from; k < text.size(); ++k) {
    const char c = text[k];
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth < 0) {
        return false;
      }
    } else if (const Operator op = OperatorOf(c); depth == 0 && k > from && op != Operator::kNone) {
      return !TakesOperandFirst(Operator::kMultiply, op);
    }
  }
  return false;
}

// One pass that drops "*1" and "^1" after an operand and "1*" where the operand after it takes
// the factor's place: each is a node "L*1", "L^1" or "1*R" that becomes its other operand.
std::string DropFactorsOfOne(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const std::size_t n = text.size();
  for (std::size_t k = 0; k < n; ++k) {
    const char c = text[k];
    const bool afterOperand = !out.empty() && EndsOperand(out.back());
    const Operator op = OperatorOf(c);
    if ((op == Operator::kMultiply || op == Operator::kPower) && afterOperand &&
        IsWholeOne(text, k + 1)) {
      // "L*1^2" is L*(1^2): the one goes where the operator after it takes it no sooner.
      const std::size_t next = k + 2;
      if (next == n || TakesOperandFirst(op, OperatorOf(text[next]))) {
        ++k;
        continue;
      }
    }
    if (c == '1' && k + 1 < n && text[k + 1] == '*') {
      const char before = out.empty() ? '\0' : out.back();
      const char beforeThat = out.size() >= 2 ? out[out.size() - 2] : '\0';
      const bool signedRight = k + 2 < n && IsSign(text[k + 2]);
      bool drop = false;
      if (before == '\0' || before == '(' || before == '*') {
        drop = true;
      } else if (IsSign(before) && EndsOperand(beforeThat)) {
        // After a "+" or "-" between terms; "a+-x" would read as a difference of "a+".
        drop = !signedRight || SignMayFollow(before);
      } else if (before == '-') {
        // "-1*x" is -x, but "-x^2" is (-x)^2, and after "/" or "^" the sign is the
        // divisor's or the exponent's alone.
        drop = (beforeThat == '\0' || beforeThat == '(' || beforeThat == '*') && !signedRight &&
               !OperandHasPower(text, k + 2);
      }
      if (drop) {
        ++k;
        continue;
      }
    }
    out.push_back(c);
  }
  return out;
}

// One pass that drops the brackets that change nothing, outer pairs first: a pair whose
// neighbours are decided looks past the brackets already dropped.
std::string DropNeedlessBrackets(std::string_view text) {
  const std::size_t n = text.size();
  std::vector<std::size_t> match(n, kNone);
  {
    std::vector<std::size_t> open;
    for (std::size_t k = 0; k < n; ++k) {
      if (text[k] == '(') {
        open.push_back(k);
      } else if (text[k] == ')') {
        if (open.empty()) {
          return std::string(text);
        }
        match[open.back()] = k;
        match[k] = open.back();
        open.pop_back();
      }
    }
    if (!open.empty()) {
      return std::string(text);
    }
  }
  std::vector<char> dropped(n, 0);
  // For a dropped bracket, the nearest kept character beyond it on its side.
  std::vector<std::size_t> beyond(n, kNone);
  for (std::size_t i = 0; i < n; ++i) {
    if (text[i] != '(' || (i > 0 && EndsOperand(text[i - 1]))) {
      continue;  // no bracket, or a call's (a "d(" of a derivative to be formed among them)
    }
    const std::size_t j = match[i];
    if (j == i + 1) {
      continue;
    }
    std::size_t b = i == 0 ? kNone : i - 1;
    if (b != kNone && dropped[b] != 0) {
      b = beyond[b];
    }
    std::size_t a = j + 1 < n ? j + 1 : kNone;
    if (a != kNone && dropped[a] != 0) {
      a = beyond[a];
    }
    // The operators beside the pair, kNone where there is none.
    Operator before = Operator::kNone;
    bool afterSign = false;
    if (b != kNone && text[b] != '(') {
      before = OperatorOf(text[b]);
      if (before == Operator::kNone) {
        continue;
      }
      // As the parser reads it: a "+" or "-" first or where SignMayFollow is a sign.
      const bool isSign = IsSign(text[b]) && !(b > 0 && EndsOperand(text[b - 1]));
      if (isSign && (b == 0 || text[b - 1] == '(' || SignMayFollow(text[b - 1]))) {
        afterSign = true;
      } else if (isSign) {
        continue;
      }
    }
    Operator after = Operator::kNone;
    if (a != kNone && text[a] != ')') {
      after = OperatorOf(text[a]);
      if (after == Operator::kNone) {
        continue;
      }
    }
    const bool signedInside = IsSign(text[i + 1]);
    Precedence lowest = Precedence::kAtom;
    for (std::size_t k = i + 1 + (signedInside ? 1 : 0); k < j; ++k) {
      if (text[k] == '(') {
        k = match[k];
        continue;
      }
      const Operator op = OperatorOf(text[k]);
      const bool isSign = IsSign(text[k]) && (k == i + 1 || SignMayFollow(text[k - 1]));
      if (op != Operator::kNone && !isSign) {
        lowest = std::min(lowest, Binding(op).precedence);
      }
    }
    const OperandShape inside{lowest, signedInside};
    bool drop = false;
    if (afterSign) {
      drop = !NeedsBracketsAfterSign(inside, Reader::kParser);
    } else if (signedInside) {
      // A signed operand keeps its brackets after an operator ("2*(-x)"), and before one where a
      // person would take the sign for the whole ("(-x)^2", not -(x^2)).
      const Reader reader = lowest == Precedence::kAtom ? Reader::kBoth : Reader::kParser;
      drop = before == Operator::kNone && !NeedsBrackets(after, Side::kLeft, inside, reader);
    } else {
      drop = !NeedsBrackets(before, Side::kRight, inside, Reader::kParser) &&
             !NeedsBrackets(after, Side::kLeft, inside, Reader::kParser);
    }
    if (drop) {
      dropped[i] = dropped[j] = 1;
      beyond[i] = b;
      beyond[j] = a;
    }
  }
  std::string out;
  out.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    if (dropped[k] == 0) {
      out.push_back(text[k]);
    }
  }
  return out;
}

}  // namespace

std::string ShownForm(std::string_view text) {
  // Each pass can open the way for the other ("(1*x)^2" to "(x)^2" to "x^2"); a few rounds
  // are all any text the rules glue needs, and each round keeps the meaning.
  constexpr int kMostRounds = 8;
  std::string shown(text);
  for (int round = 0; round < kMostRounds; ++round) {
    std::string next = DropNeedlessBrackets(DropFactorsOfOne(shown));
    if (next == shown) {
      break;
    }
    shown = std::move(next);
  }
  return shown;
}

std::size_t FindPendingDerivative(std::string_view text, std::size_t from) {
  for (std::size_t k = text.find("d(", from); k != kNone; k = text.find("d(", k + 1)) {
    if (k == 0 || !IsNameCharacter(text[k - 1])) {
      return k;
    }
  }
  return kNone;
}

std::size_t ClosingBracket(std::string_view text, std::size_t open) {
  int depth = 0;
  for (std::size_t k = open; k < text.size(); ++k) {
    depth += text[k] == '(' ? 1 : text[k] == ')' ? -1 : 0;
    if (depth == 0) {
      return k;
    }
  }
  return kNone;
}

}  // namespace dervala
