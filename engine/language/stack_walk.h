#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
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

// Room for the operator nodes that walks still work on, shared by the walks of one call: a
// nested walk stacks its nodes above its caller's and leaves the room as it found it.
struct PendingNode {
  alignas(8) unsigned char bytes[48];
};
using PendingNodes = std::vector<PendingNode>;

// The one walk of an expression stack in pre-order from `cursor` (node, left subtree, right
// subtree), leaving `cursor` just past it. Open operator nodes wait in `room`, not on the
// machine stack, so that a long chain of operators cannot overflow it. `work` has:
//   Value   what a subtree gives (a number, a derivative, or NoValue)
//   Open    what it keeps of an operator node until both operands are done
//   Open Enter(CStackItem& node, int depth)
//   int Leaf(CStackItem& leaf, int depth, Value& value)
//   void Between(Open& open, CStackItem& node)  the left operand is done
//   int Combine(Open& open, CStackItem& node, const CStackItem& left, const CStackItem& right,
//               Value& left value, Value& value)  `value`: the right operand's in, the node's out
//   void Abandon(Open& open, int code)  a failure ended the walk with the node open
//   int Missing(Value& value)           the stack has no node at the cursor
// `depth` counts operator nodes above within this walk. A negative code from Leaf or Combine
// ends the walk with it, after Abandon for every open node, outermost first.
template <class Work>
int WalkStack(ExpressionStack& stack, std::size_t& cursor, Work& work, typename Work::Value& value,
              PendingNodes& room) {
  using Value = typename Work::Value;
  struct Pending {
    std::size_t node;
    std::size_t right;  // where the right operand starts, once the left one is done; 0 before
    [[no_unique_address]] Value left;
    [[no_unique_address]] typename Work::Open open;
  };
  static_assert(sizeof(Pending) <= sizeof(PendingNode) &&
                alignof(Pending) <= alignof(PendingNode) && std::is_trivially_copyable_v<Pending> &&
                std::is_trivially_destructible_v<Pending>);
  // Nested walks may move the room: a node is found by its place, never kept by reference
  // across a leaf.
  const std::size_t base = room.size();
  const auto pending = [&](std::size_t k) -> Pending& {
    return *std::launder(reinterpret_cast<Pending*>(room[k].bytes));
  };
  const auto end = [&](int code) {
    for (std::size_t k = base; k < room.size(); ++k) {
      work.Abandon(pending(k).open, code);
    }
    room.resize(base);
    return code;
  };
  for (;;) {
    if (cursor >= stack.size()) {
      room.resize(base);
      return work.Missing(value);
    }
    const std::size_t index = cursor++;
    CStackItem& item = stack[index];
    const int depth = static_cast<int>(room.size() - base);
    if (item.IsOperator()) {
      typename Work::Open open = work.Enter(item, depth);
      room.emplace_back();
      new (room.back().bytes) Pending{index, 0, Value{}, open};
      continue;
    }
    Value result{};
    if (const int code = work.Leaf(item, depth, result); code < 0) {
      return end(code);
    }
    // Hand the result up until an operator still needs its right operand.
    for (;;) {
      if (room.size() == base) {
        value = std::move(result);
        return 0;
      }
      Pending& parent = pending(room.size() - 1);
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
        return end(code);
      }
      room.pop_back();
    }
  }
}

}  // namespace dervala
