#pragma once

#include <memory>
#include <string>
#include <vector>

#include "analysis/analysis.h"

// What the plot asks of its function beyond values: derivatives, tangents and the points
// a range's analysis finds, each formed on first use so that a plot asking none costs nothing.
namespace dervala {

class FunctionDerivatives {
 public:
  explicit FunctionDerivatives(std::string function);
  FunctionDerivatives(const FunctionDerivatives&) = delete;
  FunctionDerivatives& operator=(const FunctionDerivatives&) = delete;

  const std::string& Function() const { return m_strFunction; }

  // f′, f″ and f‴ as the analysis takes them, or null when f is no expression or f″ cannot
  // be formed.
  const AnalysedTexts* Texts();
  // The analyser of those texts, or null where they have none.
  const FunctionAnalyser* Analyser() {
    Texts();
    return m_analyser.get();
  }

  // The tangent at `a`; false with the message when f is no expression or has no
  // derivative, or when f(a), f′(a) or the line has no finite value there.
  bool TangentAt(double a, Tangent& tangent, std::string& message);

  // The points in [from, to] (either order) sampled at `columns` columns, as `dervala
  // points` finds them; empty without texts. The last range asked for is kept.
  const std::vector<MarkedPoint>& Points(double from, double to, int columns);
  // What the last range's list leaves out (IncompleteNote), or nothing.
  const std::string& PointsNote() const { return m_marked.note; }

 private:
  std::string m_strFunction;
  bool m_bFormed = false;
  std::string m_strSyntaxError;  // empty for an expression
  AnalysedTexts m_texts;
  std::unique_ptr<FunctionAnalyser> m_analyser;
  // f′ alone, for tangents where the higher orders fail.
  bool m_bSlopeFormed = false;
  int m_nSlopeFailure = 0;
  std::string m_strSlope;

  struct Marked {
    bool done = false;
    double from = 0;
    double to = 0;
    int columns = 0;
    std::vector<MarkedPoint> points;
    std::string note;
  };
  Marked m_marked;
};

}  // namespace dervala
