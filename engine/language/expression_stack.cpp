#include "expression_stack.h"

#include <algorithm>

#include "text_index.h"

namespace dervala {

namespace {

// FindOperator's scan from the right. For a text without an operator it also tells whether
// the first "(" is closed: counting from the end, the count before it falls to the start's.
struct Scan {
  int split = -1;
  bool firstOpenCloses = false;
};

// The scan takes the rightmost operator of a group, which is where the text splits only
// because every operator groups from the left.
constexpr bool EveryOperatorGroupsFromTheLeft() {
  for (const char c : {'+', '-', '*', '/', '^', '%'}) {
    if (Binding(OperatorOf(c)).grouping != Grouping::kLeft) {
      return false;
    }
  }
  return true;
}
static_assert(EveryOperatorGroupsFromTheLeft());

// What each character is to the scan: an operator's group as the table gives it, a
// bracket, or -1 for nothing.
constexpr std::int8_t kOpening = kOperatorGroups;
constexpr std::int8_t kClosing = kOperatorGroups + 1;
constexpr std::int8_t kLoosestGroup = static_cast<std::int8_t>(Precedence::kSum);

constexpr std::array<std::int8_t, 256> kScanClass = [] {
  std::array<std::int8_t, 256> classes{};
  for (std::size_t c = 0; c < classes.size(); ++c) {
    classes[c] = static_cast<std::int8_t>(OperatorGroup(static_cast<char>(c)));
  }
  classes[static_cast<unsigned char>('(')] = kOpening;
  classes[static_cast<unsigned char>(')')] = kClosing;
  return classes;
}();

std::int8_t ScanClass(char c) { return kScanClass[static_cast<unsigned char>(c)]; }

Scan ScanFromTheRight(std::string_view text) {
  static_assert(kOperatorGroups == 3, "the scan keeps the rightmost of each tighter group");
  constexpr std::int8_t kMiddleGroup = static_cast<std::int8_t>(Precedence::kProduct);
  constexpr std::int8_t kTightestGroup = static_cast<std::int8_t>(Precedence::kPower);
  int middle = -1;
  int tightest = -1;
  int depth = 0;
  int lowest = 0;            // the lowest count so far
  int lowestBeforeOpen = 0;  // the lowest before the last "(" taken
  for (std::size_t k = text.size(); k-- > 0;) {
    switch (ScanClass(text[k])) {
      case kClosing:
        ++depth;
        break;
      case kOpening:
        lowestBeforeOpen = lowest;
        --depth;
        lowest = depth < lowest ? depth : lowest;
        break;
      case kLoosestGroup:
        // Nothing can beat the first one taken; a sign is not taken.
        if (depth == 0 && k > 0 && !SignMayFollow(text[k - 1])) {
          return {static_cast<int>(k), false};
        }
        break;
      case kMiddleGroup:
        if (depth == 0 && middle < 0) {
          middle = static_cast<int>(k);
        }
        break;
      case kTightestGroup:
        if (depth == 0 && tightest < 0) {
          tightest = static_cast<int>(k);
        }
        break;
      default:
        break;
    }
  }
  return {middle >= 0 ? middle : tightest, lowestBeforeOpen <= depth};
}

bool IsNameCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// A name of at most eight characters as one number, so that names compare at once.
std::uint64_t NameKey(std::string_view name) {
  std::uint64_t key = 0;
  for (const char c : name) {
    key = key << 8 | static_cast<unsigned char>(c);
  }
  return key;
}

// The functions by the length of their names: a name is compared with a few, not all.
struct FunctionsByNameLength {
  static constexpr std::size_t kLongest = 8;  // the bytes of a name's key
  static_assert(std::all_of(kFunctionTable.begin(), kFunctionTable.end(),
                            [](const FunctionEntry& entry) {
                              return entry.prefix.size() <= kLongest + 1;
                            }),
                "every function's name fits in a key");
  FunctionsByNameLength() {
    for (int function = 1; function < kFunctionCount; ++function) {
      const std::string_view prefix = kFunctionTable[static_cast<std::size_t>(function)].prefix;
      const std::string_view name = prefix.substr(0, prefix.size() - 1);
      entries[name.size()].push_back({NameKey(name), static_cast<std::int8_t>(function)});
    }
  }
  struct Entry {
    std::uint64_t key;
    std::int8_t function;
  };
  std::array<std::vector<Entry>, kLongest + 1> entries;
};

// The function the leaf text calls, with the sign as FindFunction writes it: only the name
// before the first "(" can match, and `closes` is asked only for a function's name.
template <class Closes>
int FunctionOfLeaf(std::string_view text, std::int32_t& sign, Closes&& closes) {
  if (!text.empty() && text.front() == '-') {
    sign = -1;
    text.remove_prefix(1);
  } else if (!text.empty() && text.front() == '+') {
    sign = 1;
    text.remove_prefix(1);
  }
  std::size_t open = 0;
  while (open < text.size() && IsNameCharacter(text[open])) {
    ++open;
  }
  if (open == text.size() || text[open] != '(') {
    return -1;
  }
  const int function = FunctionNamed(text.substr(0, open));
  return function >= 0 && closes(text, open) ? function : -1;
}

}  // namespace

int FunctionNamed(std::string_view name) {
  if (name.empty()) {
    return 0;
  }
  static const FunctionsByNameLength table;
  if (name.size() > FunctionsByNameLength::kLongest) {
    return -1;
  }
  const std::uint64_t key = NameKey(name);
  for (const FunctionsByNameLength::Entry& entry : table.entries[name.size()]) {
    if (entry.key == key) {
      return entry.function;
    }
  }
  return -1;
}

// An explicit work list, so that a long chain of operators cannot exhaust the machine stack.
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
    Scan scan;
    if (index != nullptr) {
      scan.split = index->FindOperator(part);
    } else {
      scan = ScanFromTheRight(part);
    }
    if (scan.split >= 0) {
      const auto split = static_cast<std::size_t>(scan.split);
      item.m_cOperator = static_cast<Operator>(part[split]);
      // The right operand waits until the whole left operand has been laid out.
      pending.push_back(part.substr(split + 1));
      pending.push_back(part.substr(0, split));
    } else if (index != nullptr) {
      item.m_nFunction = FindFunction(part, item.m_nSign, index);
    } else {
      // The scan has seen the whole leaf: its first "(" is the call's.
      item.m_nFunction = FunctionOfLeaf(
          part, item.m_nSign, [&](std::string_view, std::size_t) { return scan.firstOpenCloses; });
    }
  }
  return 0;
}

// Scans once from the right; the first taken "+" or "-" ends the scan, since nothing can
// beat it, and otherwise the rightmost operator of the loosest group found is the split.
int FindOperator(std::string_view text) { return ScanFromTheRight(text).split; }

int FindFunction(std::string_view text, std::int32_t& sign, const TextIndex* index) {
  return FunctionOfLeaf(text, sign, [&](std::string_view name, std::size_t open) {
    if (index != nullptr) {
      const char* closing = index->Closing(name.data() + open);
      return closing != nullptr && closing < name.data() + name.size();
    }
    int depth = 1;
    for (std::size_t k = open + 1; k < name.size(); ++k) {
      if (name[k] == '(') {
        ++depth;
      } else if (name[k] == ')' && --depth == 0) {
        return true;
      }
    }
    return false;
  });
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
