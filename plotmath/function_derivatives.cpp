/*
 * Forms a function's derivatives on first request and keeps the outcome, failures included.
 * TangentAt and Points both go through Texts first. Without the full set of texts, TangentAt falls
 * back to the first derivative alone, while Points gives an empty list.
 */
#include "function_derivatives.h"

#include <algorithm>
#include <utility>

#include "differentiate/differentiate.h"
#include "language/language.h"

namespace dervala {

FunctionDerivatives::FunctionDerivatives(std::string function)
    : m_strFunction(std::move(function)) {}

const AnalysedTexts* FunctionDerivatives::Texts() {
  if (!m_bFormed) {
    // Set before the attempt, so a failed one is not repeated by later calls.
    m_bFormed = true;
    if (const SyntaxFault fault = CheckSyntax(m_strFunction); fault.code != 0) {
      m_strSyntaxError = SyntaxErrorText(m_strFunction, fault);
    } else if (FormAnalysedTexts(m_strFunction, m_texts) == 0) {
      m_analyser = std::make_unique<FunctionAnalyser>(m_texts);
    }
  }
  return m_analyser ? &m_analyser->Texts() : nullptr;
}

// The derivative is the one `dervala tangent` takes: of the calculated form, as
// Differentiate forms it.
bool FunctionDerivatives::TangentAt(double a, Tangent& tangent, std::string& message) {
  const AnalysedTexts* texts = Texts();
  // Read only after Texts(), which fills it; a null result alone does not tell a syntax fault from
  // derivatives that could not be formed.
  if (!m_strSyntaxError.empty()) {
    message = m_strSyntaxError;
    return false;
  }
  if (texts == nullptr && !m_bSlopeFormed) {
    m_bSlopeFormed = true;
    FormedText formed = DerivativeOf(m_strFunction);
    m_nSlopeFailure = formed.failure;
    m_strSlope = std::move(formed.text);
  }
  if (texts == nullptr && m_nSlopeFailure < 0) {
    message = m_strSlope;  // the failure's message
    return false;
  }
  const int code =
      dervala::TangentAt(m_strFunction, texts != nullptr ? texts->first : m_strSlope, a, tangent);
  if (code < 0) {
    message = TangentErrorText(code);
    return false;
  }
  return true;
}

const std::vector<MarkedPoint>& FunctionDerivatives::Points(double from, double to, int columns) {
  const double low = std::min(from, to);
  const double high = std::max(from, to);
  // Ordered ends make (5, 1) reuse the list kept for (1, 5) at the same column count. Another
  // range refills the same vector, changing what earlier returned references show.
  if (!m_marked.done || m_marked.from != low || m_marked.to != high ||
      m_marked.columns != columns) {
    m_marked.done = true;
    m_marked.from = low;
    m_marked.to = high;
    m_marked.columns = columns;
    m_marked.points.clear();
    m_marked.note.clear();
    if (Texts() != nullptr) {
      Analysis analysis = m_analyser->Analyse(low, high, columns);
      // Taken before the points are moved out, while the analysis is still whole.
      m_marked.note = IncompleteNote(analysis);
      m_marked.points = std::move(analysis.points);
    }
  }
  return m_marked.points;
}

}  // namespace dervala
