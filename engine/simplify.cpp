#include "simplify.h"

#include <string_view>
#include <vector>

#include "expression_text.h"

namespace dervala {

namespace {

constexpr std::size_t kNone = std::string::npos;
constexpr std::string_view kFactorNeighbours = "+-*(";
// The last letters of the function names: a "(" after one of them is a call's bracket.
constexpr std::string_view kFunctionEnds = "nscthg0";
constexpr std::string_view kOperators = "+-*/^%";

// After a few passes, passes stop once this many characters have been worked through;
// every rule keeps the meaning, so a text cut short is only less tidy. Only texts built
// to need one pass per character (such as a long chain "^1^1^1...") ever reach it.
constexpr int kPassesAlwaysRun = 8;
constexpr std::size_t kWorkLimit = 10'000'000;

bool IsOneOf(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// What the steps of all passes share, so that a pass allocates nothing once the first has
// made room: the bracket table, the list of open brackets, and the text being written.
struct Workspace {
  std::vector<std::size_t> match;
  std::vector<std::size_t> open;
  std::string out;
};

// For each "(", the index of the ")" that closes it, or kNone. Removing a matched pair
// never changes which brackets match, so one table serves a whole step.
std::vector<std::size_t>& MatchBrackets(std::string_view text, Workspace& work) {
  work.match.assign(text.size(), kNone);
  work.open.clear();
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '(') {
      work.open.push_back(k);
    } else if (text[k] == ')' && !work.open.empty()) {
      work.match[work.open.back()] = k;
      work.open.pop_back();
    }
  }
  return work.match;
}

// "((" whose inner pair is closed right before the outer one loses the outer pair. The
// search goes on one character after the match, so the next pair of a run such as
// "(((x)))" waits for the next pass.
void RemoveDoubledBrackets(std::string& text, Workspace& work) {
  if (text.find("((") == kNone) {
    return;
  }
  std::vector<std::size_t>& match = MatchBrackets(text, work);
  // A removed bracket is marked in the table itself: its entry is no longer read.
  constexpr std::size_t kRemoved = kNone - 1;
  std::size_t from = 0;
  for (std::size_t i = text.find("((", from); i != kNone; i = text.find("((", from)) {
    const std::size_t close = match[i + 1];
    if (close != kNone && close + 1 < text.size() && text[close + 1] == ')') {
      match[close + 1] = kRemoved;
      match[i] = kRemoved;
      from = i + 2;
    } else {
      from = i + 1;
    }
  }
  std::string& out = work.out;
  out.clear();
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (match[k] != kRemoved) {
      out.push_back(text[k]);
    }
  }
  text.swap(out);
}

// Whether the operand that starts at `k` begins with a sign, and whether it is raised to
// a power: its names, numbers and bracketed parts run up to the next operator outside
// brackets.
struct OperandShape {
  bool signed_;
  bool raised;
};

OperandShape ShapeOfOperand(std::string_view text, std::size_t k, const std::vector<std::size_t>& match) {
  OperandShape shape{k < text.size() && (text[k] == '+' || text[k] == '-'), false};
  while (k < text.size() && (text[k] == '+' || text[k] == '-')) {
    ++k;
  }
  while (k < text.size()) {
    const char c = text[k];
    if (c == '(') {
      if (match[k] == kNone) {
        shape.raised = true;  // cannot tell: keep the factor
        return shape;
      }
      k = match[k] + 1;
    } else if (c == ')' || IsOneOf(c, kOperators)) {
      break;
    } else {
      ++k;
    }
  }
  shape.raised = k < text.size() && text[k] == '^';
  return shape;
}

// A leading sign binds tighter than every operator, so "1*" after a "+" or "-" must stay
// where dropping it would regroup: "x/-1*y" is not "x/-y", "2^-1*4" is not "2^-4",
// "-1*sec(x)^2" is not "-sec(x)^2", and "x+1*-2^2" is not "x+-2^2", which folds to
// "x-2^2". `written` ends with that "+" or "-"; the operand starts at `operand`.
bool SignNeedsFactor(std::string_view written, std::string_view text, std::size_t operand,
                     const std::vector<std::size_t>& match) {
  const char sign = written.back();
  const char before = written.size() >= 2 ? written[written.size() - 2] : '\0';
  const bool isSign = written.size() == 1 || IsOneOf(before, "(*/^%+-");
  if (isSign && IsOneOf(before, "/^%")) {
    return true;
  }
  const OperandShape shape = ShapeOfOperand(text, operand, match);
  return shape.raised && (shape.signed_ || (sign == '-' && isSign));
}

// "1*" at the start or after one of "+-*(" is dropped. Each edit happens at the search
// position, so the text is streamed: `out` is final, the rest of `text` still unread.
void RemoveLeadingOnes(std::string& text, Workspace& work) {
  if (text.find("1*") == kNone) {
    return;
  }
  const std::vector<std::size_t>& match = MatchBrackets(text, work);
  std::string& out = work.out;
  out.clear();
  std::size_t next = 0;
  for (std::size_t j = text.find("1*", next); j != kNone; j = text.find("1*", next)) {
    out.append(text, next, j - next);
    bool remove = out.empty() || IsOneOf(out.back(), kFactorNeighbours);
    if (remove && !out.empty() && (out.back() == '-' || out.back() == '+') &&
        SignNeedsFactor(out, text, j + 2, match)) {
      remove = false;
    }
    if (remove) {
      next = j + 2;
    } else {
      next = j;
    }
    // The search resumes one character after the match, whatever was done.
    if (next < text.size()) {
      out.push_back(text[next]);
      ++next;
    }
  }
  out.append(text, next);
  text.swap(out);
}

// "*1" or "^1" at the end or before one of "+-*(" is dropped.
void RemoveTrailingOnes(std::string& text, std::string_view pair, Workspace& work) {
  if (text.find(pair) == kNone) {
    return;
  }
  std::string& out = work.out;
  out.clear();
  std::size_t next = 0;
  for (std::size_t k = text.find(pair, next); k != kNone; k = text.find(pair, next)) {
    out.append(text, next, k - next);
    const bool remove = k + 2 == text.size() || (k + 2 < text.size() && IsOneOf(text[k + 2], kFactorNeighbours));
    next = remove ? k + 2 : k;
    if (next < text.size()) {
      out.push_back(text[next]);
      ++next;
    }
  }
  out.append(text, next);
  text.swap(out);
}

// A bracket pair that spans the whole text, holds one character or holds a number goes.
// Returns false when a "(" is never closed: simplification ends there.
bool RemoveNeedlessBrackets(std::string& text, Workspace& work) {
  if (text.find('(') == kNone) {
    return true;
  }
  const std::string_view in = text;
  const std::vector<std::size_t>& match = MatchBrackets(in, work);
  std::string& out = work.out;
  out.clear();
  // The ")" of removed pairs that still lie ahead. They enclose whatever comes next, so
  // they are nested: the nearest one is at the back.
  std::vector<std::size_t> closingsAhead;
  std::size_t next = 0;
  const auto copyUpTo = [&](std::size_t limit) {
    for (; next < limit; ++next) {
      if (!closingsAhead.empty() && closingsAhead.back() == next) {
        closingsAhead.pop_back();
      } else {
        out.push_back(in[next]);
      }
    }
  };
  for (std::size_t m = in.find('(', next); m != kNone; m = in.find('(', next)) {
    copyUpTo(m);
    if (!out.empty() && IsOneOf(out.back(), kFunctionEnds)) {
      out.push_back('(');
      next = m + 1;
      continue;
    }
    const std::size_t close = match[m];
    if (close == kNone) {
      copyUpTo(in.size());
      text.swap(out);
      return false;
    }
    const std::string_view inside = in.substr(m + 1, close - m - 1);
    const bool wholeText = out.empty() && in.size() - 1 - close == closingsAhead.size();
    bool needless = wholeText || close == m + 2 || IsNumericText(inside);
    if (needless && !inside.empty() && (inside.front() == '-' || inside.front() == '+') && !out.empty() &&
        (out.back() == '+' || out.back() == '-')) {
      // "3-(-2)^2" must not become "3--2^2", which folds to "3+2^2"; and "3-(+2)"
      // must not become "3-+2", where the "+" is read as an operator.
      std::size_t after = close + 1;
      for (auto pending = closingsAhead.rbegin(); pending != closingsAhead.rend() && *pending == after;
           ++pending) {
        ++after;
      }
      const bool raised = after < in.size() && in[after] == '^';
      needless = !(raised || inside.front() == '+');
    }
    if (needless) {
      closingsAhead.push_back(close);
    } else {
      out.push_back('(');
    }
    next = m + 1;
  }
  copyUpTo(in.size());
  text.swap(out);
  return true;
}



// A "--" or a "+-": only these make FoldSigns change a text.
bool HasSignPair(std::string_view text) {
  for (std::size_t k = text.find('-', 1); k != kNone; k = text.find('-', k + 1)) {
    if (text[k - 1] == '-' || text[k - 1] == '+') {
      return true;
    }
  }
  return false;
}

}  // namespace

// Each step first looks for the pattern it removes, so that a pass over a text without
// one costs a search and nothing else.
void SimplifyResult(std::string& text) {
  Workspace work;
  work.out.reserve(text.size());
  std::size_t done = 0;
  for (int pass = 1;; ++pass) {
    const std::size_t before = text.size();
    if (HasSignPair(text)) {
      FoldSigns(text);
    }
    RemoveDoubledBrackets(text, work);
    RemoveLeadingOnes(text, work);
    RemoveTrailingOnes(text, "*1", work);
    RemoveTrailingOnes(text, "^1", work);
    if (!RemoveNeedlessBrackets(text, work) || text.size() == before) {
      return;
    }
    done += before;
    if (pass >= kPassesAlwaysRun && done > kWorkLimit) {
      return;
    }
  }
}

}  // namespace dervala
