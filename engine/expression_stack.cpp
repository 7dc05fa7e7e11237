#include "expression_stack.h"

#include <algorithm>
#include <optional>

namespace dervala {

namespace {

bool IsSign(char c) { return c == '+' || c == '-'; }

// The operator groups are two characters each: a loop beats a library search here.
bool Contains(std::string_view set, char c) {
  for (char member : set) {
    if (member == c) {
      return true;
    }
  }
  return false;
}

}  // namespace

// FindOperator on every node of one parse, in constant time per node.
//
// A node splits only at an operator of depth 0, so the text right of the operator holds
// as many ")" as "(". The depth that FindOperator counts for a character of either
// operand is therefore the depth it counts in the whole text: it can be worked out once.
// A node's operator is then the rightmost candidate of the lowest group inside the
// node's span, which a table of "nearest candidate at or left of here" gives at once.
// A chain of 50,000 products would otherwise cost a scan of the whole chain per node.
class OperatorFinder {
 public:
  explicit OperatorFinder(std::string_view text) : m_nearest(text.size()) {
    std::array<int, 3> found{-1, -1, -1};
    std::vector<char> atDepthZero(text.size(), 0);
    int depth = 0;
    for (std::size_t k = text.size(); k-- > 0;) {
      if (text[k] == ')') {
        ++depth;
      } else if (text[k] == '(') {
        --depth;
      } else {
        atDepthZero[k] = depth == 0;
      }
    }
    for (std::size_t k = 0; k < text.size(); ++k) {
      if (atDepthZero[k]) {
        const char c = text[k];
        if (IsSign(c)) {
          // After "*/^%" it is always a sign; as a node's first character too, which the
          // lookup checks, since that depends on the node.
          const bool afterTighter = k > 0 && std::string_view("*/^%").find(text[k - 1]) != std::string_view::npos;
          if (!afterTighter) {
            found[0] = static_cast<int>(k);
          }
        } else if (c == '*' || c == '/') {
          found[1] = static_cast<int>(k);
        } else if (c == '^' || c == '%') {
          found[2] = static_cast<int>(k);
        }
      }
      m_nearest[k] = found;
    }
  }

  // The split of the node that spans [start, end), or -1; relative to `start`.
  int Find(std::size_t start, std::size_t end) const {
    if (end <= start) {
      return -1;
    }
    const std::array<int, 3>& nearest = m_nearest[end - 1];
    const int first = static_cast<int>(start);
    // A sign as the node's first character is not an operator, and nothing of the
    // group lies further left inside the node.
    if (nearest[0] > first) {
      return nearest[0] - first;
    }
    for (std::size_t group = 1; group < nearest.size(); ++group) {
      if (nearest[group] >= first) {
        return nearest[group] - first;
      }
    }
    return -1;
  }

 private:
  std::vector<std::array<int, 3>> m_nearest;
};

// Builds the stack in pre-order with an explicit work list, so that a long chain of
// operators cannot exhaust the machine stack. Every node views its text inside `text`.
int ParseExpression(std::string_view text, ExpressionStack& stack) {
  // Short texts, such as the arguments a point evaluation meets, are cheaper to scan than
  // to tabulate.
  constexpr std::size_t kTabulateFrom = 96;
  const std::optional<OperatorFinder> finder =
      text.size() >= kTabulateFrom ? std::optional<OperatorFinder>(std::in_place, text) : std::nullopt;
  // A guess at the node count spares most moves of regrowth without a scan of its own.
  stack.reserve(stack.size() + text.size() / 4 + 4);
  std::vector<std::string_view> pending{text};
  while (!pending.empty()) {
    const std::string_view part = pending.back();
    pending.pop_back();
    CStackItem& item = stack.emplace_back(part);
    const auto start = static_cast<std::size_t>(part.data() - text.data());
    const int pos = finder ? finder->Find(start, start + part.size()) : FindOperator(part);
    if (pos >= 0) {
      const auto split = static_cast<std::size_t>(pos);
      item.m_cOperator = part[split];
      // The right operand waits until the whole left operand has been laid out.
      pending.push_back(part.substr(split + 1));
      pending.push_back(part.substr(0, split));
    } else {
      item.m_nFunction = FindFunction(part, item.m_nSign);
    }
  }
  return 0;
}

// Scans once from the right and keeps the first operator of every group; the first
// taken character of the lowest group ends the scan, since nothing can beat it.
namespace {

// The usual groups, with the character classes written out: this runs for every node of
// every point the plot evaluates.
int FindDefaultOperator(std::string_view text) {
  int product = -1;
  int power = -1;
  int depth = 0;
  for (std::size_t k = text.size(); k-- > 0;) {
    switch (text[k]) {
      case ')':
        ++depth;
        break;
      case '(':
        --depth;
        break;
      case '+':
      case '-':
        if (depth == 0 && k > 0) {
          const char before = text[k - 1];
          if (before != '*' && before != '/' && before != '^' && before != '%') {
            return static_cast<int>(k);
          }
        }
        break;
      case '*':
      case '/':
        if (depth == 0 && product < 0) {
          product = static_cast<int>(k);
        }
        break;
      case '^':
      case '%':
        if (depth == 0 && power < 0) {
          power = static_cast<int>(k);
        }
        break;
      default:
        break;
    }
  }
  return product >= 0 ? product : power;
}

}  // namespace

int FindOperator(std::string_view text, const OperatorGroups& groups) {
  if (groups == kOperatorGroups) {
    return FindDefaultOperator(text);
  }
  std::array<int, std::tuple_size_v<OperatorGroups>> found;
  found.fill(-1);
  int depth = 0;
  for (std::size_t k = text.size(); k-- > 0;) {
    const char c = text[k];
    if (c == ')') {
      ++depth;
      continue;
    }
    if (c == '(') {
      --depth;
      continue;
    }
    if (depth != 0) {
      continue;
    }
    for (std::size_t g = 0; g < groups.size(); ++g) {
      if (found[g] >= 0 || !Contains(groups[g], c)) {
        continue;
      }
      if (IsSign(c)) {
        // A sign, not an operator: at the start, or right after an operator of a
        // group that binds tighter.
        if (k == 0) {
          continue;
        }
        bool afterTighter = false;
        for (std::size_t later = g + 1; later < groups.size(); ++later) {
          afterTighter = afterTighter || Contains(groups[later], text[k - 1]);
        }
        if (afterTighter) {
          continue;
        }
      }
      found[g] = static_cast<int>(k);
      if (g == 0) {
        return found[0];
      }
    }
  }
  for (int position : found) {
    if (position >= 0) {
      return position;
    }
  }
  return -1;
}

int FindFunction(std::string_view text, std::int32_t& sign) {
  if (!text.empty() && text.front() == '-') {
    sign = -1;
    text.remove_prefix(1);
  } else if (!text.empty() && text.front() == '+') {
    sign = 1;
    text.remove_prefix(1);
  }
  // Every entry starts with "(" or a letter; numbers, the commonest leaves, end here.
  if (text.empty() || !(text.front() == '(' || (text.front() >= 'a' && text.front() <= 'z'))) {
    return -1;
  }
  for (int index = 0; index < kFunctionCount; ++index) {
    const std::string_view prefix = kFunctionTable[static_cast<std::size_t>(index)].prefix;
    if (!text.starts_with(prefix)) {
      continue;
    }
    int depth = 1;
    for (std::size_t k = prefix.size(); k < text.size(); ++k) {
      if (text[k] == '(') {
        ++depth;
      } else if (text[k] == ')' && --depth == 0) {
        return index;
      }
    }
    return -1;
  }
  return -1;
}

std::string_view ArgumentText(std::string_view leaf) {
  const std::size_t open = leaf.find('(');
  const std::size_t close = leaf.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close <= open) {
    return {};
  }
  return leaf.substr(open + 1, close - open - 1);
}

void IndentListing(std::string& listing) {
  if (listing.empty()) {
    return;
  }
  // Every level of nesting indents all the levels below it again, so this copies whole
  // lines at a time.
  const std::string_view text = listing;
  std::string indented;
  indented.reserve(text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  indented.push_back('\t');
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      indented.append(text, start);
      break;
    }
    indented.append(text, start, end + 1 - start);
    indented.push_back('\t');
    start = end + 1;
  }
  const std::size_t last = indented.find_last_not_of('\t');
  indented.erase(last == std::string::npos ? 0 : last + 1);
  listing = std::move(indented);
}

void AppendListing(ExpressionStack& stack, std::string_view open, std::string_view close,
                   std::string& listing) {
  for (CStackItem& item : stack) {
    if (item.m_cOperator != 0) {
      listing.push_back(item.m_cOperator);
    } else {
      listing += open;
      listing += item.m_strExpression;
      listing += close;
      listing += item.m_strResult;
    }
    listing += "\r\n";
    IndentListing(item.m_strNote);
    listing += item.m_strNote;
    item = CStackItem({});
  }
}

}  // namespace dervala
