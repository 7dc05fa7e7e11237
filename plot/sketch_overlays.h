#pragma once

#include <QColor>
#include <QRect>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "device_context.h"
#include "modern_layout.h"
#include "plot_functions.h"

// What the curve sketch and the Taylor polynomials add to the plot: the asymptotes as
// x → ±∞ that the sketch states, drawn with the marks, and a Taylor polynomial of f around
// a clicked x. Each draws through the device context, as the other overlays do.
namespace dervala {

inline const QColor kTaylorColor(200, 0, 120);
// The Taylor polynomial's dashes along its line, and its legend swatch's.
inline constexpr ColumnDash kTaylorDash = {6, 4};

// A horizontal or oblique asymptote, y = slope * x + intercept, named by its equation;
// one found numerically says so in its label.
struct DrawnAsymptote {
  double slope = 0;
  double intercept = 0;
  std::string label;  // "y = x", "y = 0 (numerically)"
  bool operator==(const DrawnAsymptote&) const = default;
};

// The asymptotes that the sketch states as x → -∞ and as x → ∞, one where both ends share
// it. Nothing that the sketch leaves undecided.
std::vector<DrawnAsymptote> AsymptotesOf(const CurveSketch& sketch);

// The asymptotes of each function text, sketched once per text as it is evaluated.
class AsymptoteCache {
 public:
  const std::vector<DrawnAsymptote>& Of(const std::string& text);

 private:
  std::map<std::string, std::vector<DrawnAsymptote>> m_known;
};

// The asymptotes dashed across the frame in the marks' colour, each label near the end of
// its line that it names, on a halo. Returns where the labels went.
std::vector<QRect> DrawAsymptotes(DeviceContext& dc, const PlotFrame& frame,
                                  const std::vector<DrawnAsymptote>& asymptotes, HaloCache& halos);

// The Taylor polynomial drawn around x = at, of one function of the plot.
struct TaylorOverlay {
  std::size_t function = 0;
  double at = 0;
  int order = 0;
  TaylorPolynomial polynomial;
};

// Σ coefficient_k (x - at)^k, by Horner's rule.
double TaylorValue(const TaylorPolynomial& polynomial, double at, double x);
// "T3(x) = x-x^3/6", with " of g" after the name where several functions are listed.
std::string TaylorCaption(const TaylorOverlay& taylor, const std::string& ofFunction);
// The polynomial dashed across the frame: smooth in the modern drawing, column by column
// as the specified drawing draws its curves otherwise.
void DrawTaylor(DeviceContext& dc, const PlotFrame& frame, const TaylorOverlay& taylor,
                bool smooth);

}  // namespace dervala
