#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tidy_algebra.h"
#include "tidy_domain.h"
#include "tidy_writer.h"
#include "tree_facts.h"

// What the tree facts and the tree limits share: a text read into the algebra, and the
// few questions both ask of its nodes.
namespace dervala::tree {

using tidy::Algebra;
using tidy::NodeId;
using tidy::Rational;

// The text read as the tidy form reads it, with what reading it asks of x. False for a
// text the algebra has no node for, one longer than the tidy form's limit, or one whose
// reading ran out of room.
struct ReadTree {
  tidy::Algebra algebra;
  NodeId root = -1;
  std::vector<tidy::Restriction> restrictions;
};
bool ReadTreeOf(std::string_view text, ReadTree& tree);

// Whether a node holds x, remembered per node.
class VariableFinder {
 public:
  explicit VariableFinder(const Algebra& algebra) : m_algebra(algebra) {}
  bool Holds(NodeId id);

 private:
  const Algebra& m_algebra;
  std::unordered_map<NodeId, bool> m_vHolds;
};

// The node with another node for x, through the algebra's constructors (so -x for x turns
// sin(-x) into -sin(x)). Remembered per node.
class Substitution {
 public:
  Substitution(Algebra& algebra, VariableFinder& finder, NodeId forX)
      : m_algebra(algebra), m_finder(finder), m_nFor(forX) {}
  NodeId Of(NodeId id);

 private:
  Algebra& m_algebra;
  VariableFinder& m_finder;
  NodeId m_nFor;
  std::unordered_map<NodeId, NodeId> m_vMade;
};

// "3*pi/2" as it is read: "3π/2".
std::string ShownText(std::string_view text);
// A node without x as an exact number, written by `writer`.
ExactNumber ExactOf(Algebra& algebra, tidy::Writer& writer, NodeId constant);
// rational + pi * piPart.
ExactNumber ExactOf(Rational rational, Rational piPart);

}  // namespace dervala::tree
