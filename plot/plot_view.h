#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QThreadPool>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "bulk_fit.h"
#include "device_context.h"
#include "intersection_marks.h"
#include "modern_drawing.h"
#include "plot_functions.h"
#include "plot_overlays.h"
#include "plot_parameters.h"
#include "sketch_overlays.h"
#include "ticks.h"

namespace dervala {

// The colour of curve `index` of the first function's texts: the first green, every later
// one red.
QColor CurveColor(std::size_t index);

// The plot apart from any window: the texts to plot, each prepared once for evaluation, the
// visible range, the drawing mode and the drawing itself. Fitting sets the range; drawing
// only reads it, so one view draws the window, a picture file and a test's image alike.
//
// Beside the specified drawing there is the modern one: round ticks, y fitted to the bulk
// of the values and not necessarily symmetric (MinY() to MaxY()), no lines across poles and
// jumps, more points on steep stretches, smooth curves two pixels wide and a legend. There
// every fit keeps the x range as it is and fits y alone.
class CPlotView {
 public:
  CPlotView();
  ~CPlotView();
  CPlotView(const CPlotView&) = delete;
  CPlotView& operator=(const CPlotView&) = delete;

  void ClearExpressions();
  // Appends a copy of `text`, unchanged, to the texts of the first function: the first text
  // is f, a second its derivative, shown as f′.
  void AddExpression(const std::string& text);
  const std::vector<std::string>& Expressions() const { return m_vExpressions; }

  // Several functions side by side: the first is f, made of the expressions above; "Add to
  // plot" adds more, each in its own colour slot (plot_functions.h), with its f′ and f″ where
  // chosen, shown or hidden. Every question to the plot (trace, tangents, marks) goes to the
  // shown ones. With one function the plot is the single plot it always was.
  std::size_t FunctionCount() const { return m_vFunctions.size(); }
  // Appends a function, as the first one when there is none; false, with nothing changed,
  // when kMaxFunctions are listed.
  bool AddFunction(const std::string& text, FunctionChoices choices = {});
  // Removes function `index`, its tangents with it; the next one takes the place of a first
  // one removed, its f″ choice becoming SecondDerivative().
  void RemoveFunction(std::size_t index);
  const std::string& FunctionText(std::size_t index) const;
  // The first function's `first` is its derivative shown (the one handed, else formed as
  // Differentiate forms it) and its `second` is SecondDerivative().
  FunctionChoices Choices(std::size_t index) const;
  void SetChoices(std::size_t index, FunctionChoices choices);
  std::size_t ColorSlot(std::size_t index) const;
  // Why function `index` has no f′ to show ("Divide by zero"), or nothing.
  std::string FirstDerivativeFailure(std::size_t index) const;

  // The parameters, whose values every text that names them is evaluated with: each text is
  // prepared once per change of a value it uses, never per point. A change keeps the range.
  void SetParameters(const std::vector<PlotParameter>& parameters);
  const std::vector<PlotParameter>& Parameters() const { return m_vParameters; }
  // False, with nothing changed, for no such parameter or the value it has.
  bool SetParameterValue(std::size_t index, double value);
  bool UsesParameter(std::size_t function, std::size_t parameter) const;

  double MinX() const { return m_dMinX; }
  double MaxX() const { return m_dMaxX; }
  // The value at the top row; the specified drawing shows -MaxY() at the bottom.
  double MaxY() const { return m_dMaxY; }
  double MinY() const { return m_bModern ? m_dMinY : -m_dMaxY; }
  bool RangeFitted() const { return m_bRangeFitted; }
  int DrawLinesMode() const { return m_bDrawLines; }
  bool Modern() const { return m_bModern; }

  // The range as the profile holds it, not yet fitted. Its maxY also stays the limit of the
  // values that FitY counts in the specified drawing, as it is the limit of the first fit.
  void LoadRange(double minX, double maxX, double maxY);
  // As the options dialog sets it: y from -maxY to maxY, fitted or not as before.
  void SetRange(double minX, double maxX, double maxY);
  // A new x range with y as it is; with `refit`, the next FitIfNeeded fits anew, as after a
  // band zoom.
  void SetXRange(double minX, double maxX, bool refit);
  void SetDrawLines(int mode);
  // The first switch to the modern drawing forms the derivatives it tells breaks with.
  void SetModern(bool modern);
  // Equal axes: one unit is as long on the y axis as on the x axis. Every paint sets the
  // height of y from the x scale and the client's size around the middle of y: after a fit,
  // or when switched on, f's value at the middle of x (where it has one), else the middle
  // as it was; 0 in the specified drawing, which is symmetric about it.
  void SetEqualAxes(bool on);
  bool EqualAxes() const { return m_bEqualAxes; }
  // y alone, around `y`, out by `scale` or in by its inverse; the specified drawing zooms
  // around 0, where its middle stays. False, with nothing changed, where the new range would
  // not be finite or would be narrower than doubles can tell apart.
  bool ZoomY(double y, double scale, bool out);
  // The modern drawing's y range moved up by `share` of its height (down for a negative
  // one); false in the specified drawing, whose middle is 0.
  bool MoveY(double share);

  // Beside the expressions, more of the function f that the first one is: the curve of f″,
  // formed from f as Differentiate forms each order, which the fits count as they count
  // the other curves; tangents to f; and the roots, extrema and inflection points of f in
  // the x range, marked. None of them is shown until asked for; they are drawn over the
  // curves (plot_overlays.h) and named below the caption, or in the legend.
  void SetSecondDerivative(bool on);
  bool SecondDerivative() const { return m_bSecondDerivative; }
  // The text of the f″ drawn, in its tidy form where those are shown; empty when none is
  // (off, no f, or no f″ to be formed).
  std::string SecondDerivativeText() const;
  // "Show tidy form": the legend and the f″ line name the derivatives by their tidy forms
  // (with their notes), where one is shown; f stays as typed.
  void SetTidyForms(bool on);
  bool TidyForms() const { return m_bTidyForms; }
  // The tangent to f at `a`, kept until LoadRange or ClearExpressions; false with the
  // engine's message where it has none.
  bool AddTangent(double a, std::string& message);
  // The same for function `function` of the list.
  bool AddTangentTo(std::size_t function, double a, std::string& message);
  const std::vector<Tangent>& Tangents() const { return m_vTangents; }
  void SetMarkPoints(bool on);
  bool MarkPoints() const { return m_bMarkPoints; }
  // f's points in the x range that the marks show, found by the analysis over the columns
  // of a client area `width` wide; none while marking is off. Kept until the range or the
  // width changes.
  const std::vector<MarkedPoint>& Marks(int width) const;
  // The points of every shown function as a client area of `client` shows them, one group
  // a pixel and function; in the modern drawing, with two or more shown, after them where
  // each pair meets. Kept until the range, the size or the functions change.
  const std::vector<MarkGroup>& MarkGroups(QSize client) const;
  // What the marks of the last range leave out, or nothing (after MarkGroups).
  std::string MarksNote() const;
  // The Taylor polynomial of order `order` of function `function` around `a`
  // (sketch_overlays.h), in place of the one drawn before; false with the engine's message
  // where there is none. It goes as the tangents go, and with ClearTaylor.
  bool SetTaylor(std::size_t function, double a, int order, std::string& message);
  void ClearTaylor();
  const std::optional<TaylorOverlay>& Taylor() const { return m_taylor; }
  // The horizontal and oblique asymptotes of the shown functions that their sketches state,
  // while marking is on; the modern drawing draws them with the marks.
  std::vector<DrawnAsymptote> Asymptotes() const;
  // The text of a function as it is evaluated: the parameters' values in it.
  std::string PreparedText(std::size_t function) const;
  // The lines that name f″, the further functions with their derivatives, and the tangents,
  // in their colours.
  std::vector<LegendEntry> OverlayCaptions() const;

  // The curves after the first (by their index among CurveCount) whose bulk of values the
  // y range does not hold: the modern drawing clips them at its edge, and says so.
  std::vector<std::size_t> ClippedCurves(QSize client) const;

  // The curves drawn: of each shown function in the list's order, the function, its f′ and
  // its f″; for the first one its texts (the expressions), then f″. The value of one at x
  // comes from the very evaluator that draws it.
  std::size_t CurveCount() const;
  // "f(x)" for the first curve, "f′(x)" for the second of two (the derivative), "f″(x)" for
  // the curve of f″, "g(x)", "g′(x)" and "g″(x)" for the next function's; a further text of
  // the first function by its text.
  std::string CurveName(std::size_t curve) const;
  QColor ColorOfCurve(std::size_t curve) const;
  // The function that a curve belongs to, by its index in the list.
  std::size_t FunctionOfCurve(std::size_t curve) const;
  // How many functions are shown.
  std::size_t ShownFunctions() const;
  int CurveValueAt(std::size_t curve, double x, double& value) const;
  // Where values stand in a client area of `client`, as the drawing in use places them.
  PlotFrame Frame(QSize client) const;

  // What shows the range, so that it can be given back exactly.
  struct Range {
    double minX = 0;
    double maxX = 0;
    double minY = 0;
    double maxY = 0;
    bool fitted = false;
    bool operator==(const Range&) const = default;
  };
  Range CurrentRange() const;
  void RestoreRange(const Range& range);

  // What the first paint after LoadRange or a band zoom does when there are texts: FitRange
  // in the specified drawing, y to the bulk of the values in the modern one. With equal
  // axes, every paint then sets y's height from the x scale.
  void FitIfNeeded(QSize client);
  // The specified fit over `client`'s columns: x shrunk to the stretch with values when some
  // point has none or passes MaxY(), and MaxY() 4/3 of the peak.
  void FitRange(QSize client);
  // y alone, to the values over the x range as it is, which stays exactly: the peak rule
  // of FitRange with the loaded limit in the specified drawing, the bulk in the modern one.
  void FitY(QSize client);

  // What a paint drew beside its pixels.
  struct Painted {
    // The label formats ("%.0f"), which the readout uses; in the modern drawing the
    // readout's formats instead, one decimal finer than its labels.
    std::string formatX;
    std::string formatY;
    bool modern = false;
    TickFormat readoutX;
    TickFormat readoutY;
    QRect legend;                         // empty when there is none
    std::string legendText;               // the legend's texts in full, a line each
    std::vector<PlacedLabel> markLabels;  // the labels of the marks drawn
    std::vector<QRect> gridLabels;        // where the grid's labels stand
  };
  // Draws the plot for a client area of `client`, background included, within `update`, in
  // `font`.
  Painted Render(DeviceContext& dc, QSize client, const QRect& update, const QFont& font) const;

  // x at a column and y at a row, as the readout gives them.
  double XAt(int column, int width) const;
  double YAt(int row, int height) const;

  // Stepwise, a modern Render inks the curves' columns only until the time InkFor last
  // gave, and draws the rest of each column as the line between its ends; the window
  // calls InkFor again, between frames, until Inked. Otherwise (files, tests) every Render
  // inks every column.
  void SetStepwise(bool stepwise);
  bool Inked(QSize client) const;
  // The next Render may ink for `time` from now; what it draws changes.
  void InkFor(std::chrono::nanoseconds time);

  // Changes whenever what Render would draw changes.
  std::uint64_t Generation() const { return m_nGeneration; }

 private:
  struct Evaluators;
  struct Overlays;
  struct Function;
  struct PlottedCurve;
  struct Grouped;

  void Changed() { ++m_nGeneration; }
  std::chrono::steady_clock::time_point InkDeadline() const;
  // Inks what is left of the curves' columns for `frame`, until InkDeadline.
  void InkCurves(const PlotFrame& frame) const;
  void FormSlopes();
  // `text` with the parameters' values in it, as it is evaluated.
  std::string Prepared(const std::string& text) const;
  void PrepareAnew(const std::vector<std::string>& names);
  // Which curve's samples are another's slopes, after the curves drawn change.
  void LinkSlopeCurves();
  // Every curve drawn, in CurveCount's order, and their evaluators alone.
  std::vector<PlottedCurve> Curves() const;
  std::vector<const Evaluators*> Plotted() const;
  // A function's f′ and f″ evaluators, where its choices ask for them and they can be formed.
  void FormDerivatives(Function& function);
  const Evaluators* FirstOf(const Function& function) const;
  // The lines that name a further function and its derivatives.
  void AddFunctionCaptions(std::size_t index, std::vector<LegendEntry>& captions) const;
  // The name "of g" that marks and tangents add where several functions are listed.
  std::string OfFunction(std::size_t index) const;
  void DrawOverlays(DeviceContext& dc, const QRect& client, const QRect& update,
                    Painted& painted) const;
  void DrawModernOverlays(DeviceContext& dc, const PlotFrame& frame) const;
  // Where the marks' labels go, laid out again only when the marks, the font or `reserved`
  // have changed.
  // Where the shown functions meet, added to `grouped` as far as the ink's time allows.
  void AddMeetings(const PlotFrame& frame, Grouped& grouped) const;
  const std::vector<PlacedLabel>& MarkLabels(DeviceContext& dc, QSize client,
                                             const std::vector<QRect>& reserved) const;
  void FitModernY(QSize client);
  void KeepEqualAxes(QSize client);
  // Every curve's samples across `width` columns with the poles found between them, or
  // those of `poles` (one list a curve) where it is given.
  std::vector<SampledCurve> SampleForFit(int width,
                                         const std::vector<std::vector<double>>* poles) const;
  // Each later curve's bulk (bulk_fit.h) over the range as it is, kept until it changes;
  // the first one's only where a fit made it.
  const std::vector<std::optional<ValueRange>>& Bulks(int width) const;
  void DrawGrid(DeviceContext& dc, const QRect& client, Painted& painted) const;
  void DrawCurves(DeviceContext& dc, const QRect& client, const QRect& update) const;
  void DrawModern(DeviceContext& dc, QSize client, Painted& painted) const;

  std::vector<std::string> m_vExpressions;
  std::vector<std::unique_ptr<Function>> m_vFunctions;
  std::vector<PlotParameter> m_vParameters;
  bool m_bRangeFitted = false;
  double m_dMaxY = 0;
  double m_dMinX = 0;
  double m_dMaxX = 0;
  double m_dMinY = 0;
  double m_dLoadedMaxY = 0;
  int m_bDrawLines = 1;
  bool m_bModern = false;
  bool m_bEqualAxes = false;
  bool m_bCentreOnF = false;  // the next paint with equal axes centres y on f
  bool m_bTidyForms = false;
  std::uint64_t m_nGeneration = 0;
  bool m_bSecondDerivative = false;
  bool m_bMarkPoints = false;
  std::vector<Tangent> m_vTangents;
  std::vector<std::size_t> m_vTangentFunctions;  // the function of each tangent
  std::optional<TaylorOverlay> m_taylor;
  mutable AsymptoteCache m_asymptotes;
  // The marks of the shown functions as the last frame asked for them, and where their labels
  // went in the last drawing's font (told by the size of a label) beside the area `reserved`.
  struct Grouped {
    bool done = false;
    PlotFrame frame;
    std::vector<const Function*> functions;
    std::vector<MarkGroup> groups;
    std::string note;
    bool laidOut = false;
    std::vector<QRect> reserved;
    QSize probe;
    std::vector<PlacedLabel> labels;
    // False while pairs are left whose meetings a stepwise paint had no time for.
    bool meetingsComplete = true;
  };
  mutable Grouped m_grouped;
  mutable IntersectionMarks m_meetings;
  mutable HaloCache m_halos;
  bool m_bStepwise = false;
  std::chrono::steady_clock::time_point m_inkUntil;
  // The height of the last fit, which sets what change of value the pole search passes by.
  int m_nFitHeight = 1;
  struct BulkCache {
    double minX = 0;
    double maxX = 0;
    int width = -1;
    std::vector<const Evaluators*> curves;
    std::vector<std::optional<ValueRange>> bulks;
    std::vector<std::vector<double>> poles;  // each curve's, as the last search found them
  };
  mutable BulkCache m_bulks;
};

}  // namespace dervala
