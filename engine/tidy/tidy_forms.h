#pragma once

#include <unordered_map>
#include <vector>

#include "tidy_algebra.h"
#include "tidy_writer.h"

namespace dervala::tidy {

// The shortest written form of a node, parts first: as it is, multiplied out, common factors
// taken out, or over a common denominator. The chosen form's steps go to the journal.
class FormChooser {
 public:
  FormChooser(Algebra& algebra, Writer& writer) : m_algebra(algebra), m_writer(writer) {}

  NodeId Best(NodeId id);

  // The rewrites on their own.
  NodeId Expand(NodeId id);
  NodeId FactorOut(NodeId id);
  NodeId Together(NodeId id);

 private:
  struct Chosen {
    NodeId node;
    std::vector<Step> steps;
  };
  using Memo = std::unordered_map<NodeId, Chosen>;
  template <class Compute>
  NodeId Remembered(Memo& memo, NodeId id, Compute compute);

  NodeId Rebuild(NodeId id);
  NodeId Shortest(NodeId rebuilt);
  NodeId ExpandNow(NodeId id);
  NodeId FactorOutNow(NodeId id);
  NodeId TogetherNow(NodeId id);
  void SplitExponent(NodeId exponent, Rational& number, NodeId& rest);
  std::vector<NodeId> SharedBases(NodeId sum);
  NodeId Collect(NodeId sum, NodeId base);
  NodeId WithCallsTogether(NodeId product);

  Algebra& m_algebra;
  Writer& m_writer;
  Memo m_vBest;
  Memo m_vExpanded;
  Memo m_vFactored;
  Memo m_vTogether;
};

}  // namespace dervala::tidy
