#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "call_context.h"
#include "recorded_steps.h"

namespace dervala {

inline std::size_t TextSize(const DerivationStep& step) {
  return step.expression.size() + step.form.size() + step.derivative.size();
}
inline std::size_t TextSize(const CalculationStep& step) {
  return step.expression.size() + step.result.size();
}

// The step of a walk that records none.
struct NoStep {};

// The steps a walk records for an explanation, held to the size of a listing: each step of a
// long chain repeats the text below it, so steps grow with the square of the text's length.
template <class Explained>
class StepRecorder {
 public:
  using Step = typename decltype(Explained::steps)::value_type;

  explicit StepRecorder(Explained& explained) : m_explained(explained) {
    m_explained.steps.clear();
    m_explained.tooLong = false;
  }
  StepRecorder(const StepRecorder&) = delete;
  StepRecorder& operator=(const StepRecorder&) = delete;

  // A new step at `depth`; returns its number.
  std::size_t Open(int depth, std::string_view expression) {
    Step& step = m_explained.steps.emplace_back();
    step.depth = depth;
    if (Fits(expression.size())) {
      step.expression = expression;
    }
    return m_explained.steps.size() - 1;
  }
  Step& operator[](std::size_t number) { return m_explained.steps[number]; }

  // Whether `size` more characters fit; once they do not, nothing more is kept.
  bool Fits(std::size_t size) {
    m_nLength += size;
    m_bFull = m_bFull || m_nLength > kMaxListingLength;
    return !m_bFull;
  }

  // Where the steps stand, and a return there: the steps of an attempt that gave way
  // to another are no part of the explanation.
  std::size_t Mark() const { return m_explained.steps.size(); }
  void Return(std::size_t mark) {
    for (std::size_t k = mark; k < m_explained.steps.size(); ++k) {
      m_nLength -= TextSize(m_explained.steps[k]);
    }
    m_explained.steps.resize(mark);
  }

  // The end of the walk: steps that lost their texts to the bound are dropped, and so are
  // all when `drop` says so (a walk that met a limit of the engine and has no result).
  void Finish(bool drop) {
    if (m_bFull || drop) {
      m_explained.steps.clear();
    }
    m_explained.tooLong = m_bFull && !drop;
  }

 private:
  Explained& m_explained;
  std::size_t m_nLength = 0;
  bool m_bFull = false;
};

}  // namespace dervala
