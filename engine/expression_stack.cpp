#include "expression_stack.h"

#include "text_index.h"

namespace dervala {

// Builds the stack in pre-order with an explicit work list, so that a long chain of
// operators cannot exhaust the machine stack. Every node views its text inside `text`.
int ParseExpression(std::string_view text, ExpressionStack& stack, const TextIndex* index) {
  std::vector<std::string_view> pending;
  return ParseExpression(text, stack, index, pending);
}

int ParseExpression(std::string_view text, ExpressionStack& stack, const TextIndex* index,
                    std::vector<std::string_view>& pending) {
  pending.clear();
  pending.push_back(text);
  while (!pending.empty()) {
    const std::string_view part = pending.back();
    pending.pop_back();
    CStackItem& item = stack.emplace_back(part);
    const int pos = index != nullptr ? index->FindOperator(part) : FindOperator(part);
    if (pos >= 0) {
      const auto split = static_cast<std::size_t>(pos);
      item.m_cOperator = static_cast<Operator>(part[split]);
      // The right operand waits until the whole left operand has been laid out.
      pending.push_back(part.substr(split + 1));
      pending.push_back(part.substr(0, split));
    } else {
      item.m_nFunction = FindFunction(part, item.m_nSign, index);
    }
  }
  return 0;
}

// Scans once from the right; the first taken "+" or "-" ends the scan, since nothing can
// beat it, and otherwise the rightmost "*" or "/" beats the rightmost "^" or "%".
int FindOperator(std::string_view text) {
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
        if (depth == 0 && k > 0 && !SignMayFollow(text[k - 1])) {
          return static_cast<int>(k);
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

namespace {

// For each first character, the entries of the function table that start with it, in
// the table's order: a leaf is compared with a few entries, not all 31.
struct EntriesByFirstCharacter {
  EntriesByFirstCharacter() {
    for (int function = 0; function < kFunctionCount; ++function) {
      const auto first = static_cast<unsigned char>(
          kFunctionTable[static_cast<std::size_t>(function)].prefix.front());
      entries[first][counts[first]++] = static_cast<std::int8_t>(function);
    }
  }
  std::array<std::array<std::int8_t, kFunctionCount>, 256> entries{};
  std::array<std::uint8_t, 256> counts{};
};

const EntriesByFirstCharacter& FunctionsStartingWith() {
  static const EntriesByFirstCharacter table;
  return table;
}

}  // namespace

int FindFunction(std::string_view text, std::int32_t& sign, const TextIndex* index) {
  if (!text.empty() && text.front() == '-') {
    sign = -1;
    text.remove_prefix(1);
  } else if (!text.empty() && text.front() == '+') {
    sign = 1;
    text.remove_prefix(1);
  }
  if (text.empty()) {
    return -1;
  }
  const EntriesByFirstCharacter& table = FunctionsStartingWith();
  const auto first = static_cast<unsigned char>(text.front());
  for (std::uint8_t n = 0; n < table.counts[first]; ++n) {
    const int function = table.entries[first][n];
    const std::string_view prefix = kFunctionTable[static_cast<std::size_t>(function)].prefix;
    if (!text.starts_with(prefix)) {
      continue;
    }
    if (index != nullptr) {
      const char* closing = index->Closing(text.data() + prefix.size() - 1);
      return closing != nullptr && closing < text.data() + text.size() ? function : -1;
    }
    int depth = 1;
    for (std::size_t k = prefix.size(); k < text.size(); ++k) {
      if (text[k] == '(') {
        ++depth;
      } else if (text[k] == ')' && --depth == 0) {
        return function;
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

}  // namespace dervala
