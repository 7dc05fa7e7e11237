#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "expression_stack.h"

namespace dervala {

// The value of a subtree for work that writes its results elsewhere.
struct NoValue {};

// The hooks of work that keeps nothing of an operator node until its operands are done and
// has nothing to undo after a failure; such work derives from it.
struct NothingOpen {
  using Open = NoValue;
  Open Enter(CStackItem&, int) { return {}; }
  void Between(Open&, CStackItem&) {}
  void Abandon(Open&, int) {}
};

// The one walk of an expression stack: the node at `cursor`, then its left operand's
// subtree, then its right operand's, in the stack's pre-order, leaving `cursor` just past
// them. The operator nodes that still wait for an operand are kept on a list instead of
// the machine stack, so that a long chain of operators cannot overflow it.
//
// What the walk does at each node is handed in as `work`, which has:
//   Value   what a subtree gives: a number, a derivative, or nothing when the work writes
//           its results elsewhere
//   Open    what it keeps of an operator node until both operands are worked out
//   Open Enter(CStackItem& node, int depth)
//   int Leaf(CStackItem& leaf, int depth, Value& value)
//   void Between(Open& open, CStackItem& node)  the left operand is worked out
//   int Combine(Open& open, CStackItem& node, const CStackItem& left, const CStackItem& right,
//               Value& left value, Value& value)  `value` comes in as the right operand's
//                                                   and leaves as the node's
//   void Abandon(Open& open, int code)  a failure ended the walk with the node open
//   int Missing(Value& value)           the stack has no node at the cursor
// `depth` counts the operator nodes above a node within this walk. A negative code from
// Leaf or Combine ends the walk with that code, after Abandon for every node still open,
// outermost first.
template <class Work>
int WalkStack(ExpressionStack& stack, std::size_t& cursor, Work& work,
              typename Work::Value& value) {
  using Value = typename Work::Value;
  struct Pending {
    std::size_t node;
    std::size_t right;  // where the right operand starts, once the left one is done; 0 before
    [[no_unique_address]] Value left;
    [[no_unique_address]] typename Work::Open open;
  };
  std::vector<Pending> pending;
  pending.reserve(16);
  const auto fail = [&](int code) {
    for (Pending& node : pending) {
      work.Abandon(node.open, code);
    }
    return code;
  };
  for (;;) {
    if (cursor >= stack.size()) {
      return work.Missing(value);
    }
    const std::size_t index = cursor++;
    CStackItem& item = stack[index];
    const int depth = static_cast<int>(pending.size());
    if (item.IsOperator()) {
      pending.push_back({index, 0, Value{}, work.Enter(item, depth)});
      continue;
    }
    Value result{};
    if (const int code = work.Leaf(item, depth, result); code < 0) {
      return fail(code);
    }
    // Hand the result up until an operator still needs its right operand.
    for (;;) {
      if (pending.empty()) {
        value = std::move(result);
        return 0;
      }
      Pending& parent = pending.back();
      CStackItem& node = stack[parent.node];
      if (parent.right == 0) {
        parent.right = cursor;
        parent.left = std::move(result);
        work.Between(parent.open, node);
        break;
      }
      if (const int code = work.Combine(parent.open, node, stack[parent.node + 1],
                                        stack[parent.right], parent.left, result);
          code < 0) {
        return fail(code);
      }
      pending.pop_back();
    }
  }
}

}  // namespace dervala
