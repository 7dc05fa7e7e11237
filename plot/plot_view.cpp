/*
 * Holds the plotted functions and draws them with derivatives, tangents, marks and legend, in the
 * specified or the modern drawing. A change to a text, choice or parameter forms the derivatives
 * first, then the slopes the modern drawing needs, then links curves that can share samples, and
 * ends in Changed. Curves lists what is drawn, and its order is the index that the legend's
 * clipping note and the curve queries use. FitIfNeeded settles the range before Render, which only
 * reads it. Samples, ink, bulks and grouped marks are cached by range and size, and filled from
 * const methods.
 */
#include "plot_view.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <span>

#include "bulk_fit.h"
#include "curve_sampling.h"
#include "differentiate/differentiate.h"
#include "evaluate/evaluate.h"
#include "fit_samples.h"
#include "function_derivatives.h"
#include "language/language.h"
#include "modern_drawing.h"
#include "plot_geometry.h"
#include "plot_overlays.h"
#include "ticks.h"
#include "tidy/tidy.h"

namespace dervala {

namespace {

const QColor kGridColor(224, 224, 224);
const QColor kAxisColor(0, 0, 0);

// Where a label or line would stand beyond kFarOutside, it is not drawn: nothing there
// shows, and the arithmetic on it stays inside 32 bits.
bool Near(int position) { return position > -kFarOutside && position < kFarOutside; }

// The readout of the modern drawing shows one decimal more than its grid's labels would.
TickFormat ReadoutFormat(double from, double to) {
  // A range that gives no step above 0 has no tick format of its own, so the default format is
  // refined instead.
  const double step = RoundStep(to - from, 10);
  return FinerTickFormat(step > 0 ? TickFormatOf(from, to, step) : TickFormat{});
}

}  // namespace

// Index 0 has the colour of the first slot's function; each later index shares that of its first
// derivative.
QColor CurveColor(std::size_t index) {
  return FunctionColor(0, index == 0 ? CurveOrder::kFunction : CurveOrder::kFirst);
}

// Each text prepared once for the "%f" substitution of the fit and the "%.32f" one of the
// drawing, and for the modern drawing its derivative, with the bounds of both over
// intervals.
struct CPlotView::Evaluators {
  // `prepared` is the text with the parameters' values in it, which is evaluated; `text`
  // names the curve.
  Evaluators(const std::string& text, const std::string& prepared)
      : text(text),
        prepared(prepared),
        fitting(prepared, kFitDecimals),
        drawing(prepared, kDrawingDecimals),
        values(drawing) {}

  // The text's tidy form with its notes where one is shown, else the text; worked out on
  // first use.
  const std::string& Tidy() const {
    // Made from `text`, not from `prepared`, so that the legend shows a parameter by its name
    // while the curve is computed with its value.
    if (!tidy) {
      const TidyForm form = TidyResult(text);
      tidy = form.Shown() ? WithNotes(form) : text;
    }
    return *tidy;
  }

  std::string text;
  std::string prepared;
  mutable std::optional<std::string> tidy;
  PointEvaluator fitting;
  PointEvaluator drawing;
  // Built from `drawing`, so it has to stay declared after it: members are initialised in the
  // order they are declared.
  IntervalEvaluator values;
  std::string slopeText;
  std::unique_ptr<PointEvaluator> slope;
  std::unique_ptr<IntervalEvaluator> slopes;
  // Set as soon as the derivative has been tried, also when that failed, so that a text without
  // one is not differentiated on each later change. `slope` is then null.
  bool slopeFormed = false;
  // Another curve drawn whose text is the derivative's (f′ beside f): its samples are the
  // slopes' too.
  const Evaluators* slopeCurve = nullptr;

  // The interval evaluator is built from the point evaluator, so that one is replaced first.
  // Samples and ink already made know nothing of the new slope: FormSlopes empties them before it
  // calls this, and FormDerivatives calls it on evaluators that have none yet.
  void SetSlope(const std::string& text) {
    slopeText = text;
    slope = std::make_unique<PointEvaluator>(text, kDrawingDecimals);
    slopes = std::make_unique<IntervalEvaluator>(*slope);
  }

  CurveFunction Function() const { return CurveFunction{&drawing, slope.get()}; }

  // The samples at the columns of the last range asked for: the fit and the paint that
  // follows it take the same ones.
  const std::vector<CurvePoint>& Columns(double minX, double maxX, int width) const {
    // The range is compared exactly, so the smallest change of a bound samples anew. One range is
    // kept, which is enough for a fit, its paint and the repaints that follow at the same size.
    if (columns.points.empty() || columns.minX != minX || columns.maxX != maxX ||
        columns.width != width) {
      // A curve whose derivative is this one's own text (e^x) does not ask itself back.
      const std::vector<CurvePoint>* slopeSamples = nullptr;
      if (slopeCurve != nullptr && !slopeCurve->columns.sampling) {
        // Set on this curve while the other one samples. With e^x as both f and f′, each is the
        // other's slopeCurve: f asks f′, which finds the flag set on f and samples without ready
        // slopes. Without the flag the two would call each other with no end.
        columns.sampling = true;
        slopeSamples = &slopeCurve->Columns(minX, maxX, width);
        columns.sampling = false;
      }
      columns.points = SampleColumns(Function(), minX, maxX, width, slopeSamples);
      columns.minX = minX;
      columns.maxX = maxX;
      columns.width = width;
    }
    return columns.points;
  }

  // The ink for `frame` begins as the line between each column's ends; the parts of
  // kInkPartColumns columns that InkPart inks then take its place, each from its left. A
  // text without a prepared program is traced whole at once.
  void StartInk(const PlotFrame& frame) const {
    const std::vector<CurvePoint>& points = Columns(frame.minX, frame.maxX, frame.width);
    InkCache& inked = ink;
    // For an unchanged frame the ink stays, with its parts as far as they have come, so that the
    // next paint goes on where the last one stopped.
    if (inked.started && SameFrame(inked.frame, frame)) {
      return;
    }
    inked.started = true;
    inked.frame = frame;
    // The points are the edges of the columns, so there is one more of them than there are
    // columns; no points give no columns.
    const std::size_t columns = points.empty() ? 0 : points.size() - 1;
    inked.parts.clear();
    inked.lines.Clear();
    if (!drawing.Prepared()) {
      // Half the height of a row, in values of y: a frame 10 high on 500 rows has 0.02 to a row
      // and a tolerance of 0.01. `parts` stays empty here, so the curve counts as fully inked at
      // once.
      const double tolerance = std::fabs(frame.top - frame.bottom) / frame.height / 2;
      std::vector<double> edges;
      for (const CurvePoint& point : points) {
        edges.push_back(point.x);
      }
      inked.lines =
          InkOfPieces(TraceCurve(points, Function(), tolerance, frame.bottom, frame.top), edges);
      return;
    }
    QuickInk(points, inked.lines);
    // Rounded up, so that the last part takes the rest: 1000 columns make 8 parts, the last of 104
    // columns. Each begins empty, and `lines` stands in for what it has not inked.
    inked.parts.resize((columns + kInkPartColumns - 1) / kInkPartColumns);
  }
  // The columns of `part` not yet inked, as far as `until` allows.
  void InkPart(std::size_t part, std::chrono::steady_clock::time_point until) const {
    const PlotFrame& frame = ink.frame;
    const std::size_t columns = PartColumns(part);
    ColumnSpans& spans = ink.parts[part];
    // A part may have been cut short by an earlier deadline; its count of spans says where to go
    // on.
    const std::size_t done = spans.Columns();
    if (done >= columns) {
      return;
    }
    const InkFunction function{Function(), &values, slopes.get()};
    // The lower value goes first, also in a frame that stands upside down, and the third number is
    // the height of one row in y.
    const InkScale scale{std::min(frame.bottom, frame.top), std::max(frame.bottom, frame.top),
                         std::fabs(frame.top - frame.bottom) / frame.height};
    const std::span<const CurvePoint> edges(this->columns.points);
    // A stretch of columns needs one edge more than it has columns. With 40 columns of part 2
    // done, it begins at edge 2 * 128 + 40 = 296 and takes 89 edges for the 88 columns left.
    // `this->` is needed above because the local `columns` hides the cache.
    InkColumns(function, edges.subspan(part * kInkPartColumns + done, columns - done + 1), scale,
               spans, until);
  }
  std::size_t PartColumns(std::size_t part) const {
    const std::size_t all = ink.lines.Columns();
    // The inner minimum keeps the unsigned difference from wrapping for a part that would begin
    // beyond the last column; such a part has 0 columns.
    return std::min(kInkPartColumns, all - std::min(all, part * kInkPartColumns));
  }
  // The parts StartInk left that are not inked in full.
  std::vector<std::size_t> UnfinishedParts() const {
    std::vector<std::size_t> unfinished;
    for (std::size_t part = 0; part < ink.parts.size(); ++part) {
      if (ink.parts[part].Columns() < PartColumns(part)) {
        unfinished.push_back(part);
      }
    }
    return unfinished;
  }
  bool InkedFully(const PlotFrame& frame) const {
    return ink.started && SameFrame(ink.frame, frame) && UnfinishedParts().empty();
  }

  static bool SameFrame(const PlotFrame& a, const PlotFrame& b) {
    return a.minX == b.minX && a.maxX == b.maxX && a.bottom == b.bottom && a.top == b.top &&
           a.width == b.width && a.height == b.height;
  }

  // The curve as the modern drawing lays it: the columns' ink as far as it has come, else a
  // dot at each column.
  ModernCurve Curve(const PlotFrame& frame, const QColor& color, bool lines) const {
    ModernCurve curve{{}, color, lines};
    if (lines) {
      StartInk(frame);
      // The curve borrows the ink by pointer and copies nothing, so it must be drawn before this
      // cache is started for another frame.
      curve.ink = InkedColumns{&ink.parts, kInkPartColumns, &ink.lines};
      return curve;
    }
    const std::vector<CurvePoint>& points = Columns(frame.minX, frame.maxX, frame.width);
    CurvePiece& dots = curve.pieces.emplace_back();
    // The last point is the right edge of the last column and no column of its own, so it gets no
    // dot.
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
      if (points[k].valid) {
        dots.push_back(PlotPoint{points[k].x, points[k].value});
      }
    }
    return curve;
  }
  struct ColumnCache {
    double minX = 0;
    double maxX = 0;
    int width = 0;
    std::vector<CurvePoint> points;
    bool sampling = false;
  };
  mutable ColumnCache columns;
  // A part is the unit in which InkCurves takes turns between curves; within one, InkPart can
  // still stop at the deadline and resume.
  static constexpr std::size_t kInkPartColumns = 128;
  struct InkCache {
    bool started = false;
    PlotFrame frame;
    std::vector<ColumnSpans> parts;
    ColumnSpans lines;  // every column's line between its ends, or the trace's ink
  };
  mutable InkCache ink;
};

// What the overlays know of a function: its derivatives, formed on first use, and the
// evaluators of its f″ while that is drawn, with f‴ as the slope the modern drawing tells
// breaks by.
struct CPlotView::Overlays {
  explicit Overlays(const std::string& function) : derivatives(function) {}

  mutable FunctionDerivatives derivatives;
  // Set on the first attempt, successful or not. `second` stays null where f″ could not be formed,
  // so users of it test the pointer as well as the choice.
  bool secondFormed = false;
  std::unique_ptr<Evaluators> second;
};

// One function of the list: its texts (for the first one the expressions handed over, f
// first; for the others f alone), its f′ where none was handed, formed as Differentiate
// forms it, and what the overlays know of it.
struct CPlotView::Function {
  Function(const std::string& text, const std::string& prepared, std::size_t slot)
      : slot(slot), overlays(std::make_unique<Overlays>(prepared)) {
    texts.push_back(std::make_unique<Evaluators>(text, prepared));
  }
  const std::string& Text() const { return texts.front()->text; }

  // Decides colour and dash and stays with the function for life, whereas its index in the list
  // falls when an earlier function is removed.
  std::size_t slot;
  FunctionChoices choices;
  // The front is f and is there from construction on. A second entry is f′ as it was handed over,
  // which FirstOf prefers to a formed one; those after it are further curves.
  std::vector<std::unique_ptr<Evaluators>> texts;
  bool firstFormed = false;
  std::string firstFailure;
  std::unique_ptr<Evaluators> first;
  // Of the text with the parameters' values in it: the marks and tangents are numbers.
  std::unique_ptr<Overlays> overlays;
};

// A curve drawn, with what it belongs to and how it looks.
struct CPlotView::PlottedCurve {
  // Points into a Function's evaluators, so a list of these is good only until the functions
  // change; methods here ask Curves again each time instead of keeping one.
  const Evaluators* evaluators = nullptr;
  std::size_t function = 0;
  CurveOrder order = CurveOrder::kFunction;
  // A text of the first function beyond f and its derivative, named by its text.
  bool further = false;
  QColor color;
  ColumnDash dash;
};

CPlotView::CPlotView() = default;
CPlotView::~CPlotView() = default;

// A new plot keeps no tangent of the old one.
void CPlotView::ClearExpressions() {
  // The bulk cache knows its curves by address. It is emptied whenever evaluators may go or be
  // replaced, because new ones could get an old address and pass for the curves the cache was made
  // for.
  m_bulks = {};
  m_vExpressions.clear();
  m_vFunctions.clear();
  m_vTangents.clear();
  m_vTangentFunctions.clear();
  m_taylor.reset();
  m_grouped = {};
  m_meetings = {};
  Changed();
}

void CPlotView::AddExpression(const std::string& text) {
  m_bulks = {};
  m_vExpressions.push_back(text);
  // The first text opens the list; each later one goes to the first function, even when others are
  // listed behind it. AddFunction is the way to a function of its own.
  if (m_vFunctions.empty()) {
    m_vFunctions.push_back(std::make_unique<Function>(text, Prepared(text), 0));
    // The choice of f″ may have been made before there was a function, so it is taken over here,
    // before FormDerivatives looks at it.
    m_vFunctions.front()->choices.second = m_bSecondDerivative;
    FormDerivatives(*m_vFunctions.front());
  } else {
    Function& first = *m_vFunctions.front();
    first.texts.push_back(std::make_unique<Evaluators>(text, Prepared(text)));
    // The second text handed over counts as f′ and switches its curve on; a third or later one is
    // drawn whatever the choice says.
    if (first.texts.size() == 2) {
      first.choices.first = true;
    }
  }
  // Slopes serve the modern drawing, so the other one is spared the work; SetModern forms them on
  // a switch. Linking follows, since it compares the slopes' texts.
  if (m_bModern) {
    FormSlopes();
  }
  LinkSlopeCurves();
  Changed();
}

bool CPlotView::AddFunction(const std::string& text, FunctionChoices choices) {
  // The first function goes through AddExpression, so that m_vExpressions holds its text too, and
  // gets its choices afterwards.
  if (m_vFunctions.empty()) {
    AddExpression(text);
    SetChoices(0, choices);
    return true;
  }
  if (m_vFunctions.size() >= kMaxFunctions) {
    return false;
  }
  // The lowest slot that no listed function holds, so that each keeps its colour.
  std::size_t slot = 0;
  while (std::any_of(m_vFunctions.begin(), m_vFunctions.end(),
                     [slot](const auto& function) { return function->slot == slot; })) {
    ++slot;
  }
  m_bulks = {};
  m_vFunctions.push_back(std::make_unique<Function>(text, Prepared(text), slot));
  m_vFunctions.back()->choices = choices;
  FormDerivatives(*m_vFunctions.back());
  if (m_bModern) {
    FormSlopes();
  }
  LinkSlopeCurves();
  Changed();
  return true;
}

void CPlotView::RemoveFunction(std::size_t index) {
  if (index >= m_vFunctions.size()) {
    return;
  }
  m_bulks = {};
  // The Taylor overlay refers to its function by index: it goes with its own function and moves
  // down by one when an earlier one is removed.
  if (m_taylor && m_taylor->function == index) {
    m_taylor.reset();
  } else if (m_taylor && m_taylor->function > index) {
    --m_taylor->function;
  }
  // Goes backwards, so that erasing entry k does not shift those still to be looked at. Both
  // vectors are changed together, since entry k of one belongs to entry k of the other. Removing
  // function 1 turns the owners 0, 1, 2 into 0, 1.
  for (std::size_t k = m_vTangents.size(); k-- > 0;) {
    if (m_vTangentFunctions[k] == index) {
      m_vTangents.erase(m_vTangents.begin() + static_cast<std::ptrdiff_t>(k));
      m_vTangentFunctions.erase(m_vTangentFunctions.begin() + static_cast<std::ptrdiff_t>(k));
    } else if (m_vTangentFunctions[k] > index) {
      --m_vTangentFunctions[k];
    }
  }
  m_vFunctions.erase(m_vFunctions.begin() + static_cast<std::ptrdiff_t>(index));
  // The next function moves up to first place, so the expression list and the f″ switch, which
  // mirror the first function, are taken from it.
  if (index == 0) {
    m_vExpressions.clear();
    if (!m_vFunctions.empty()) {
      m_vExpressions.push_back(m_vFunctions.front()->Text());
      m_bSecondDerivative = m_vFunctions.front()->choices.second;
    }
  }
  // Has to follow the erasure: other evaluators may still point to a curve of the removed function
  // as their slopeCurve. The grouped marks are dropped for a like reason, since they hold the
  // functions' addresses.
  LinkSlopeCurves();
  m_grouped = {};
  Changed();
}

// An index beyond the list throws here and in the other accessors that use at(), whereas the
// queries by curve further down answer with a default.
const std::string& CPlotView::FunctionText(std::size_t index) const {
  return m_vFunctions.at(index)->Text();
}

FunctionChoices CPlotView::Choices(std::size_t index) const {
  return m_vFunctions.at(index)->choices;
}

std::size_t CPlotView::ColorSlot(std::size_t index) const { return m_vFunctions.at(index)->slot; }

std::string CPlotView::FirstDerivativeFailure(std::size_t index) const {
  const Function& function = *m_vFunctions.at(index);
  // With an f′ handed over none is formed, so there is no failure to report.
  return function.texts.size() < 2 ? function.firstFailure : std::string();
}

void CPlotView::SetChoices(std::size_t index, FunctionChoices choices) {
  Function& function = *m_vFunctions.at(index);
  if (function.choices == choices) {
    return;
  }
  m_bulks = {};
  function.choices = choices;
  if (index == 0) {
    m_bSecondDerivative = choices.second;
  }
  // Forms what the new choices ask for and was not tried before. Switching a curve off keeps its
  // evaluators, so that switching it on again costs no new derivative.
  FormDerivatives(function);
  if (m_bModern) {
    FormSlopes();
  }
  LinkSlopeCurves();
  m_grouped = {};
  Changed();
}

std::string CPlotView::Prepared(const std::string& text) const {
  return WithParameterValues(text, m_vParameters);
}

void CPlotView::SetParameters(const std::vector<PlotParameter>& parameters) {
  if (parameters == m_vParameters) {
    return;
  }
  // Gathers the names whose value is new, including added parameters. A parameter with just
  // another range or step changes no text, so it is stored without anything being prepared again.
  std::vector<std::string> changed;
  for (const PlotParameter& parameter : parameters) {
    const auto old = std::find_if(m_vParameters.begin(), m_vParameters.end(),
                                  [&](const PlotParameter& p) { return p.name == parameter.name; });
    if (old == m_vParameters.end() || old->value != parameter.value) {
      changed.push_back(parameter.name);
    }
  }
  // A removed name counts as changed as well: texts that use it still have its old value in them.
  for (const PlotParameter& parameter : m_vParameters) {
    if (std::none_of(parameters.begin(), parameters.end(),
                     [&](const PlotParameter& p) { return p.name == parameter.name; })) {
      changed.push_back(parameter.name);
    }
  }
  // Must be stored before PrepareAnew, which reads the values from here through Prepared.
  m_vParameters = parameters;
  PrepareAnew(changed);
}

bool CPlotView::SetParameterValue(std::size_t index, double value) {
  // The result tells whether anything changed, so that a slider reporting the same value again
  // costs nothing.
  if (index >= m_vParameters.size() || m_vParameters[index].value == value) {
    return false;
  }
  m_vParameters[index].value = value;
  PrepareAnew({m_vParameters[index].name});
  return true;
}

bool CPlotView::UsesParameter(std::size_t function, std::size_t parameter) const {
  return parameter < m_vParameters.size() &&
         UsesName(m_vFunctions.at(function)->Text(), m_vParameters[parameter].name);
}

// Each text of a function that names one of them is prepared again, once, with the values
// as they are now; what was formed from it (its f′ and f″, the analysis of its marks and
// tangents, the fit's samples) goes with it and is formed again as it is asked for. The
// range stays, so that a slider moves the curves in a frame that holds still.
void CPlotView::PrepareAnew(const std::vector<std::string>& names) {
  bool any = false;
  for (const std::unique_ptr<Function>& function : m_vFunctions) {
    // Asks the text as given: the prepared one has numbers where the names stood and would never
    // match. One text that uses a name is enough to renew the whole function.
    const bool uses = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
      return std::any_of(function->texts.begin(), function->texts.end(),
                         [&](const auto& text) { return UsesName(text->text, name); });
    });
    if (!uses) {
      continue;
    }
    any = true;
    for (std::unique_ptr<Evaluators>& text : function->texts) {
      text = std::make_unique<Evaluators>(text->text, Prepared(text->text));
    }
    // The flag and the message go together with f′, or FormDerivatives would take the old attempt
    // for the current one and form nothing. The overlays are made last, from the newly prepared f.
    function->first.reset();
    function->firstFormed = false;
    function->firstFailure.clear();
    function->overlays = std::make_unique<Overlays>(function->texts.front()->prepared);
    FormDerivatives(*function);
  }
  // No text uses the names, so curves and caches still hold and no repaint is asked for.
  if (!any) {
    return;
  }
  if (m_bModern) {
    FormSlopes();
  }
  LinkSlopeCurves();
  m_bulks = {};
  m_grouped = {};
  // The Taylor polynomial follows its function's new values, or goes where it has none.
  if (m_taylor) {
    // A copy, because SetTaylor replaces the overlay it is called with. On failure SetTaylor
    // leaves the old polynomial standing, which belongs to the old values, so it is removed here;
    // that also happens when its function is hidden.
    const TaylorOverlay before = *m_taylor;
    std::string message;
    if (!SetTaylor(before.function, before.at, before.order, message)) {
      m_taylor.reset();
    }
  }
  Changed();
}

// f′ as Differentiate forms it, from the calculated form; a text that is no expression, or
// whose derivative fails, has none, and says why.
void CPlotView::FormDerivatives(Function& function) {
  if (function.choices.first && function.texts.size() < 2 && !function.firstFormed) {
    function.firstFormed = true;
    // The syntax is checked on the text as typed, so that the message shows the user's own words;
    // the derivative below is taken of the prepared one.
    if (const SyntaxFault fault = CheckSyntax(function.Text()); fault.code != 0) {
      function.firstFailure = SyntaxErrorText(function.Text(), fault);
    } else {
      const FormedText formed = DerivativeOf(function.texts.front()->prepared);
      if (formed.failure == 0) {
        // The derivative comes from a text with the values already in it, so it is its own
        // prepared form.
        function.first = std::make_unique<Evaluators>(formed.text, formed.text);
      } else {
        function.firstFailure = formed.text;
      }
    }
  }
  Overlays& overlays = *function.overlays;
  if (!function.choices.second || overlays.secondFormed) {
    return;
  }
  // Set before the texts are asked for, so that a function without derivatives is tried once and
  // not on each change.
  overlays.secondFormed = true;
  const AnalysedTexts* texts = overlays.derivatives.Texts();
  if (texts == nullptr) {
    return;
  }
  overlays.second = std::make_unique<Evaluators>(texts->second, texts->second);
  // FormSlopes does not visit f″, so its slope is set here, from f‴ where there is one. Without it
  // f″ is still drawn, by its values.
  if (texts->third) {
    overlays.second->SetSlope(*texts->third);
  }
  overlays.second->slopeFormed = true;
}

const CPlotView::Evaluators* CPlotView::FirstOf(const Function& function) const {
  // An f′ handed over comes before a formed one. The result is null where neither exists.
  return function.texts.size() >= 2 ? function.texts[1].get() : function.first.get();
}

// The derivative of the text's calculated form, as "&Differentiate" forms it; a text that
// is no expression, or whose derivative fails, is drawn without (by its values alone).
void CPlotView::FormSlopes() {
  for (const std::unique_ptr<Function>& function : m_vFunctions) {
    std::vector<Evaluators*> all;
    for (const std::unique_ptr<Evaluators>& text : function->texts) {
      all.push_back(text.get());
    }
    if (function->first) {
      all.push_back(function->first.get());
    }
    for (Evaluators* evaluators : all) {
      if (evaluators->slopeFormed) {
        continue;
      }
      evaluators->slopeFormed = true;
      // Samples and ink made before the slope was known are dropped, or the cache would go on
      // serving them for the same range.
      evaluators->columns = {};
      evaluators->ink = {};
      if (CheckSyntax(evaluators->prepared).code != 0) {
        continue;
      }
      const FormedText formed = DerivativeOf(evaluators->prepared);
      if (formed.failure == 0) {
        evaluators->SetSlope(formed.text);
      }
    }
  }
}

// The evaluators of every function, shown or not, so that none keeps a curve that has gone.
void CPlotView::LinkSlopeCurves() {
  // Curves being drawn are the ones worth linking to, as they are sampled for the paint in any
  // case.
  const std::vector<const Evaluators*> plotted = Plotted();
  for (const std::unique_ptr<Function>& function : m_vFunctions) {
    std::vector<Evaluators*> all;
    for (const std::unique_ptr<Evaluators>& text : function->texts) {
      all.push_back(text.get());
    }
    for (Evaluators* formed : {function->first.get(), function->overlays->second.get()}) {
      if (formed != nullptr) {
        all.push_back(formed);
      }
    }
    for (Evaluators* evaluators : all) {
      // Cleared before the search, so that no pointer to a hidden or deleted curve remains. The
      // match is by exact text: a derivative written in another way is not linked and is computed
      // on its own.
      evaluators->slopeCurve = nullptr;
      for (const Evaluators* other : plotted) {
        if (other != evaluators && evaluators->slope && other->prepared == evaluators->slopeText) {
          evaluators->slopeCurve = other;
          break;
        }
      }
    }
  }
}

// Resetting the range takes the tangents away.
void CPlotView::LoadRange(double minX, double maxX, double maxY) {
  m_vTangents.clear();
  m_vTangentFunctions.clear();
  m_taylor.reset();
  m_dMinX = minX;
  m_dMaxX = maxX;
  m_dMaxY = maxY;
  // A loaded range lies evenly about 0. The loaded bound is also kept apart, since a fit
  // overwrites m_dMaxY while FitY still needs the original limit. Clearing the fitted flag makes
  // the next FitIfNeeded fit again.
  m_dMinY = -maxY;
  m_dLoadedMaxY = maxY;
  m_bRangeFitted = false;
  Changed();
}

// Unlike LoadRange this keeps tangents, the Taylor polynomial and the fitted flag, so a range that
// was already fitted is not fitted over.
void CPlotView::SetRange(double minX, double maxX, double maxY) {
  m_dMinX = minX;
  m_dMaxX = maxX;
  m_dMaxY = maxY;
  m_dMinY = -maxY;
  Changed();
}

void CPlotView::SetXRange(double minX, double maxX, bool refit) {
  m_dMinX = minX;
  m_dMaxX = maxX;
  // Without `refit` the height of the plot stays, as a move along x needs; with it the next
  // FitIfNeeded chooses y anew.
  if (refit) {
    m_bRangeFitted = false;
  }
  Changed();
}

void CPlotView::SetDrawLines(int mode) {
  m_bDrawLines = mode;
  Changed();
}

void CPlotView::SetModern(bool modern) {
  m_bulks = {};
  m_bModern = modern;
  if (modern) {
    FormSlopes();
  }
  LinkSlopeCurves();
  Changed();
}

CPlotView::Range CPlotView::CurrentRange() const {
  return Range{m_dMinX, m_dMaxX, m_dMinY, m_dMaxY, m_bRangeFitted};
}

void CPlotView::RestoreRange(const Range& range) {
  m_dMinX = range.minX;
  m_dMaxX = range.maxX;
  m_dMinY = range.minY;
  m_dMaxY = range.maxY;
  // The flag is restored with the bounds, or the next paint would fit over the range just brought
  // back.
  m_bRangeFitted = range.fitted;
  Changed();
}

void CPlotView::FitIfNeeded(QSize client) {
  // With nothing drawn the flag stays unset, so the fit waits for the first curve. Equal axes come
  // after it, because they replace the fitted height by the one the width demands.
  if (!m_bRangeFitted && !Plotted().empty()) {
    if (m_bModern) {
      FitModernY(client);
    } else {
      FitRange(client);
    }
  }
  KeepEqualAxes(client);
}

void CPlotView::SetEqualAxes(bool on) {
  m_bEqualAxes = on;
  m_bCentreOnF = on;
  Changed();
}

// A height that rounding alone tells from the one shown is that one, so that a paint does
// not change the range that the paint before it set.
void CPlotView::KeepEqualAxes(QSize client) {
  if (!m_bEqualAxes || client.isEmpty()) {
    return;
  }
  // Half the height in y at which a pixel measures the same both ways: 20 units of x on 800 by 400
  // pixels give 20 / 800 * 400 / 2 = 5, so y covers 10.
  const double half = std::fabs(m_dMaxX - m_dMinX) / client.width() * client.height() / 2;
  if (!std::isfinite(half) || half == 0) {
    return;
  }
  const auto same = [half](double a, double b) { return std::fabs(a - b) <= half * 1e-12; };
  // The specified drawing has 0 in its middle row, so its height is simply laid evenly about 0.
  if (!m_bModern) {
    if (!same(m_dMaxY, half)) {
      m_dMaxY = half;
      m_dMinY = -half;
      Changed();
    }
    return;
  }
  // Each bound is halved before the sum, which could overflow for very large ones.
  double middle = m_dMinY / 2 + m_dMaxY / 2;
  if (m_bCentreOnF) {
    // Centring on the curve happens once after a fit or after the switch was set; from then on the
    // middle stays where a zoom or move put it. Curve 0 is the first one drawn, and where it has
    // no finite value the old middle is kept.
    m_bCentreOnF = false;
    double value = 0;
    if (CurveValueAt(0, m_dMinX / 2 + m_dMaxX / 2, value) >= 0 && std::isfinite(value)) {
      middle = value;
    }
  }
  // A range that stands upside down stays so.
  const double direction = m_dMaxY < m_dMinY ? -1 : 1;
  const double low = middle - direction * half;
  const double high = middle + direction * half;
  if (std::isfinite(middle) && !(same(low, m_dMinY) && same(high, m_dMaxY))) {
    m_dMinY = low;
    m_dMaxY = high;
    Changed();
  }
}

bool CPlotView::ZoomY(double y, double scale, bool out) {
  const double factor = out ? scale : 1 / scale;
  double low = -m_dMaxY * factor;
  double high = m_dMaxY * factor;
  // Both bounds move away from `y` by the same factor, so that `y` keeps its row. Zooming 0 to 10
  // out by 2 about 2 gives -2 to 18, with 2 still a fifth of the way up. The specified drawing
  // scales about 0 instead and does not use `y`.
  if (m_bModern) {
    low = y - (y - m_dMinY) * factor;
    high = y + (m_dMaxY - y) * factor;
  }
  const double height = std::fabs(high - low);
  // Refuses a range that overflows, or one so thin beside its values that doubles could hardly
  // tell its rows apart. The old range is then left as it was.
  if (!std::isfinite(low) || !std::isfinite(high) || !std::isfinite(height) ||
      height <= 1e-9 * std::max(std::fabs(low), std::fabs(high)) || height < 1e-300) {
    return false;
  }
  m_dMinY = low;
  m_dMaxY = high;
  Changed();
  return true;
}

bool CPlotView::MoveY(double share) {
  // A share of the height: 0.1 moves 0 to 10 up to 1 to 11. The specified drawing cannot move,
  // since its rows are reckoned from 0 in the middle.
  const double shift = (m_dMaxY - m_dMinY) * share;
  if (!m_bModern || !std::isfinite(m_dMinY + shift) || !std::isfinite(m_dMaxY + shift) ||
      shift == 0) {
    return false;
  }
  m_dMinY += shift;
  m_dMaxY += shift;
  Changed();
  return true;
}

void CPlotView::FitRange(QSize client) {
  const int width = client.width();
  const std::vector<double> xs = ColumnXs(m_dMinX, m_dMaxX, 0, width - 1, width);
  std::vector<double> values(xs.size());
  std::vector<int> codes(xs.size());
  double first = m_dMinX;
  double last = m_dMaxX;
  double peak = 0;
  bool haveFirst = false;
  bool anyBad = false;
  for (const Evaluators* evaluators : Plotted()) {
    evaluators->fitting.EvaluateSweep(xs, values, codes);
    for (std::size_t column = 0; column < xs.size(); ++column) {
      const double value = values[column];
      // Columns without a value, or beyond the bound in force before the fit, count as bad: they
      // are left out of the peak, and they make x shrink below.
      if (codes[column] < 0 || std::fabs(value) > m_dMaxY) {
        anyBad = true;
        continue;
      }
      // The room of a third is added when a value exceeds the peak so far, not at the end: 3 sets
      // it to 4, 3.5 leaves it, and 6 sets it to 8. The order of the values therefore matters to
      // the result.
      if (std::fabs(value) > peak) {
        peak = std::fabs(value) * 4 / 3;
      }
      if (!haveFirst) {
        first = xs[column];
        haveFirst = true;
      } else {
        last = xs[column];
      }
    }
  }
  // With a bad column x is cut to where values were found, with a tenth of that on each side: 0 to
  // 20 becomes -2 to 22. If every column was good, x stays as it is.
  if (anyBad) {
    const double margin = (last - first) / 10;
    m_dMinX = first - margin;
    m_dMaxX = last + margin;
  }
  m_dMaxY = peak;
  m_dMinY = -peak;
  m_bRangeFitted = true;
  Changed();
}

void CPlotView::FitY(QSize client) {
  if (Plotted().empty() || client.isEmpty()) {
    return;
  }
  if (m_bModern) {
    FitModernY(client);
    return;
  }
  const int width = client.width();
  const std::vector<double> xs = ColumnXs(m_dMinX, m_dMaxX, 0, width - 1, width);
  std::vector<double> values(xs.size());
  std::vector<int> codes(xs.size());
  double peak = 0;
  for (const Evaluators* evaluators : Plotted()) {
    evaluators->fitting.EvaluateSweep(xs, values, codes);
    // The limit is the bound as loaded, because m_dMaxY may already be the result of an earlier
    // fit and would cut off values that have grown since. The peak is handed from curve to curve;
    // x is not touched.
    peak = PeakOfValues(values, m_dLoadedMaxY, peak);
  }
  m_dMaxY = peak;
  m_dMinY = -peak;
  m_bRangeFitted = true;
  Changed();
}

// The poles are told with the middle of the values as the scale: a change of a pixel's
// share of it counts.
std::vector<SampledCurve> CPlotView::SampleForFit(
    int width, const std::vector<std::vector<double>>* poles) const {
  // Both lists come from Curves and have the same order, so index k means the same curve in each,
  // and in `poles` too.
  const std::vector<PlottedCurve> described = Curves();
  const std::vector<const Evaluators*> plotted = Plotted();
  std::vector<SampledCurve> curves;
  // Each curve's cached samples, read where they are.
  std::vector<const std::vector<CurvePoint>*> columns;
  std::vector<double> all;
  for (const Evaluators* evaluators : plotted) {
    columns.push_back(&evaluators->Columns(m_dMinX, m_dMaxX, std::max(width, 1)));
    for (const CurvePoint& point : *columns.back()) {
      // Values of all curves go into one list, with a NaN where there is none, as the pole
      // tolerance is shared by them all.
      all.push_back(point.valid ? point.value : std::nan(""));
    }
  }
  std::optional<double> tolerance;
  for (std::size_t k = 0; k < plotted.size(); ++k) {
    SampledCurve curve = SampledOf(*columns[k]);
    curve.leads = described[k].order == CurveOrder::kFunction;
    // Poles that are handed in are used as they are, which spares the costly search; a curve
    // beyond their count is still searched.
    if (poles != nullptr && k < poles->size()) {
      curve.poles = (*poles)[k];
      curves.push_back(std::move(curve));
      continue;
    }
    // Worked out once, and only when some curve really needs a search.
    if (!tolerance) {
      tolerance = PoleTolerance(all, m_nFitHeight);
    }
    curve.poles = PolesForFit(plotted[k]->Function(), *columns[k], m_dMinX, m_dMaxX, *tolerance);
    curves.push_back(std::move(curve));
  }
  return curves;
}

// y to the functions' bulk, and to their derivatives' where they leave the functions room;
// those left out are clipped, which the legend says.
void CPlotView::FitModernY(QSize client) {
  // Stored before the sampling, which takes the pole tolerance from it.
  m_nFitHeight = client.height();
  const std::vector<SampledCurve> curves = SampleForFit(client.width(), nullptr);
  const std::optional<FittedY> fitted = FitCurves(curves, m_dMaxX - m_dMinX);
  // Where no curve offers anything to fit, y runs from -1 to 1, so that the frame can still be
  // drawn.
  m_dMinY = fitted ? fitted->range.low : -1;
  m_dMaxY = fitted ? fitted->range.high : 1;
  m_bCentreOnF = true;
  // Stored under the keys Bulks compares, so that the legend of the paint that follows finds bulks
  // and poles ready. The fit changes y alone, so the x bounds are still right.
  m_bulks = BulkCache{m_dMinX,
                      m_dMaxX,
                      client.width(),
                      Plotted(),
                      fitted ? fitted->bulks : std::vector<std::optional<ValueRange>>{},
                      {}};
  for (const SampledCurve& curve : curves) {
    m_bulks.poles.push_back(curve.poles);
  }
  m_bRangeFitted = true;
  Changed();
}

const std::vector<std::optional<ValueRange>>& CPlotView::Bulks(int width) const {
  const std::vector<const Evaluators*> plotted = Plotted();
  // The y range is no part of the key: zooming or moving along y leaves the bulks as they are, and
  // only the test against the window comes out differently.
  if (m_bulks.minX != m_dMinX || m_bulks.maxX != m_dMaxX || m_bulks.width != width ||
      m_bulks.curves != plotted) {
    // After a move the poles of the last fit serve: they are where f has them, and a move
    // repaints too often to search for them again.
    const bool same = m_bulks.curves == plotted && m_bulks.width == width;
    std::vector<std::vector<double>> poles =
        same ? m_bulks.poles : std::vector<std::vector<double>>{};
    std::vector<std::optional<ValueRange>> bulks;
    for (const SampledCurve& curve : SampleForFit(width, same ? &poles : nullptr)) {
      // The clipping of the later curves is all that asks for a bulk here.
      bulks.push_back(bulks.empty() ? std::nullopt : BulkOf(curve, m_dMaxX - m_dMinX));
      if (!same) {
        poles.push_back(curve.poles);
      }
    }
    m_bulks = BulkCache{m_dMinX, m_dMaxX, width, plotted, std::move(bulks), std::move(poles)};
  }
  return m_bulks.bulks;
}

std::vector<std::size_t> CPlotView::ClippedCurves(QSize client) const {
  std::vector<std::size_t> clipped;
  if (!m_bModern || Plotted().empty()) {
    return clipped;
  }
  const std::vector<std::optional<ValueRange>>& bulks = Bulks(client.width());
  // The first curve is passed over, as the plot is laid out for it. The numbers returned are
  // positions in Curves, which CurveName takes.
  for (std::size_t k = 1; k < bulks.size(); ++k) {
    if (bulks[k] && !HoldsBulk(ValueRange{m_dMinY, m_dMaxY}, *bulks[k])) {
      clipped.push_back(k);
    }
  }
  return clipped;
}

CPlotView::Painted CPlotView::Render(DeviceContext& dc, QSize client, const QRect& update,
                                     const QFont& font) const {
  Painted painted;
  dc.FillRect(update, Qt::white);
  const QFont previous = dc.SelectFont(font);
  if (m_bModern) {
    // The modern drawing is painted whole whatever `update` is; the specified one keeps to it for
    // curves, marks and labels. The caller's font is put back in either case.
    DrawModern(dc, client, painted);
  } else {
    const QRect area(QPoint(0, 0), client);
    DrawGrid(dc, area, painted);
    DrawCurves(dc, area, update);
    DrawOverlays(dc, area, update, painted);
  }
  dc.SelectFont(previous);
  return painted;
}

void CPlotView::DrawGrid(DeviceContext& dc, const QRect& client, Painted& painted) const {
  const int width = client.width();
  const int height = client.height();
  painted.formatX = LabelFormat((m_dMaxX - m_dMinX) / 10);
  painted.formatY = LabelFormat(m_dMaxY * 2 / 10);

  dc.SetTextColor(Qt::black);
  dc.SetBackgroundTransparent();
  const Pen previous = dc.SelectPen(Pen{kGridColor, 1});

  dc.SetTextAlign(kTextAlignCenter | kTextAlignTop);
  const double step = (m_dMaxX - m_dMinX) / 10;
  // Ten lines from the left edge on, none at the right: -20 to 20 has them at -20, -16 and so on
  // up to 16.
  for (int k = 0; k < 10; ++k) {
    const double x = k * step + m_dMinX;
    const std::optional<int> column = ColumnOfX(x, m_dMinX, m_dMaxX, width);
    if (!column || !Near(*column)) {
      continue;
    }
    dc.MoveTo(*column, 0);
    dc.LineTo(*column, height);
    const std::string label = FormatLabel(painted.formatX, x);
    dc.TextOut(*column, height / 2, label);
    const QSize extent = dc.GetTextExtent(label);
    // The text is centred on its column, so its rectangle begins half a width to the left. These
    // rectangles keep the labels of the marks away later.
    painted.gridLabels.push_back(QRect(QPoint(*column - extent.width() / 2, height / 2), extent));
  }

  const std::optional<int> axisX = ColumnOfX(0, m_dMinX, m_dMaxX, width);
  const bool axisNear = axisX && Near(*axisX);
  dc.SetTextAlign(kTextAlignBaseline | kTextAlignLeft);
  for (int k = -4; k <= 4; ++k) {
    if (k == 0) {
      continue;
    }
    // On 400 rows k = -4 gives row 40 and k = 4 gives 360; k = 0 is the x axis, drawn below. The
    // value is read back from the whole-number row, so that the label fits the line where it
    // really is.
    const int row = height * k / 10 + height / 2;
    const double y = ValueOfRow(row, m_dMaxY, height);
    dc.MoveTo(0, row);
    dc.LineTo(width, row);
    // The labels stand beside the y axis; when that is out of view the lines are drawn without
    // them.
    if (axisNear) {
      const std::string label = FormatLabel(painted.formatY, y);
      dc.TextOut(*axisX + 2, row, label);
      painted.gridLabels.push_back(
          QRect(QPoint(*axisX + 2, row - dc.TextAscent()), dc.GetTextExtent(label)));
    }
  }

  // The axes come after the grid, so that their black lies over its grey.
  dc.SelectPen(Pen{kAxisColor, 1});
  if (axisNear) {
    dc.MoveTo(*axisX, 0);
    dc.LineTo(*axisX, height);
  }
  dc.MoveTo(0, height / 2);
  dc.LineTo(width, height / 2);
  dc.SelectPen(previous);
}

void CPlotView::DrawCurves(DeviceContext& dc, const QRect& client, const QRect& update) const {
  const int width = client.width();
  const int height = client.height();
  dc.SetTextAlign(kTextAlignBottom | kTextAlignLeft);
  if (!m_vFunctions.empty() && m_vFunctions.front()->choices.shown) {
    const Function& f = *m_vFunctions.front();
    const Evaluators* first = f.choices.first ? FirstOf(f) : nullptr;
    dc.SetTextColor(FunctionColor(f.slot, CurveOrder::kFunction));
    // With f′ the caption is a statement in two colours, the second part placed by the measured
    // width of the first. With more than two texts there is no caption.
    if (first != nullptr && f.texts.size() <= 2) {
      const std::string statement = "d(" + f.Text() + ")/dx = ";
      dc.TextOut(2, height - 1, statement);
      const int statementWidth = dc.GetTextExtent(statement).width();
      dc.SetTextColor(FunctionColor(f.slot, CurveOrder::kFirst));
      dc.TextOut(2 + statementWidth, height - 1, first->text);
    } else if (f.texts.size() <= 2) {
      dc.TextOut(2, height - 1, f.Text());
    }
  }

  // Columns on either edge of the update rectangle belong to it, so a segment that
  // enters the rectangle from its right neighbour is drawn too. Nothing is evaluated
  // outside it.
  const int firstColumn = std::max(update.left(), 0);
  // One column beyond the rectangle: an update 50 wide from column 100 covers 100 to 149, and 150
  // is evaluated too for the segment leading to it.
  const int lastColumn = std::min(update.left() + update.width(), width - 1);
  const std::vector<double> xs = ColumnXs(m_dMinX, m_dMaxX, firstColumn, lastColumn, width);
  std::vector<double> values(xs.size());
  std::vector<int> codes(xs.size());
  for (const PlottedCurve& curve : Curves()) {
    curve.evaluators->drawing.EvaluateSweep(xs, values, codes);
    DrawColumnCurve(dc, ColumnCurve{firstColumn, values, codes, curve.color, m_dMaxY, height,
                                    m_bDrawLines != 0, curve.dash});
  }
}

// Grid, labels (clear of the legend) on a light ground, the curves over them, so that no
// label hides a piece of a curve; the marks and their labels on a halo (clear of the legend
// and of the grid's labels), and the legend over everything.
void CPlotView::DrawModern(DeviceContext& dc, QSize client, Painted& painted) const {
  const PlotFrame frame{m_dMinX, m_dMaxX, m_dMinY, m_dMaxY, client.width(), client.height()};
  painted.modern = true;
  painted.readoutX = ReadoutFormat(m_dMinX, m_dMaxX);
  painted.readoutY = ReadoutFormat(m_dMinY, m_dMaxY);
  const ModernGrid grid = DrawModernGrid(dc, frame);

  std::vector<ModernCurve> curves;
  if (frame.Drawable()) {
    // Inks as much as the deadline allows before the curves are collected; Curve then finds the
    // frame already started and just points to that ink.
    InkCurves(frame);
    for (const PlottedCurve& curve : Curves()) {
      curves.push_back(curve.evaluators->Curve(frame, curve.color, m_bDrawLines != 0));
      curves.back().dash = curve.dash;
    }
  }

  std::vector<LegendEntry> entries;
  if (!m_vFunctions.empty() && m_vFunctions.front()->choices.shown) {
    const Function& f = *m_vFunctions.front();
    // More than two texts are a plain list of expressions, so each entry then shows its text
    // without a name before it.
    const bool named = f.texts.size() <= 2;
    entries.push_back(LegendEntry{FunctionColor(f.slot, CurveOrder::kFunction),
                                  (named ? "f(x) = " : "") + f.Text()});
    std::vector<const Evaluators*> later;
    if (f.choices.first && FirstOf(f) != nullptr) {
      later.push_back(FirstOf(f));
    }
    for (std::size_t k = 2; k < f.texts.size(); ++k) {
      later.push_back(f.texts[k].get());
    }
    for (const Evaluators* text : later) {
      entries.push_back(LegendEntry{
          FunctionColor(f.slot, CurveOrder::kFirst),
          (named ? "f\xE2\x80\xB2(x) = " : "") + (m_bTidyForms ? text->Tidy() : text->text)});
    }
  }
  for (LegendEntry& entry : OverlayCaptions()) {
    entries.push_back(std::move(entry));
  }
  if (const std::vector<std::size_t> clipped = ClippedCurves(client); !clipped.empty()) {
    std::string names;
    for (std::size_t k = 0; k < clipped.size(); ++k) {
      // Joins the names as in a sentence: three become "f′(x), f″(x) and g(x)", followed by "are".
      names += (k == 0 ? "" : k + 1 == clipped.size() ? " and " : ", ") + CurveName(clipped[k]);
    }
    entries.push_back(LegendEntry{
        kAxisColor,
        names + (clipped.size() == 1 ? " is" : " are") + " clipped at the window's edge", false});
  }
  std::vector<std::string> shown;
  // Laid out here but drawn last: the labels of grid, asymptotes and marks need its rectangle to
  // keep clear of it.
  painted.legend = LayoutLegend(dc, frame, entries, shown);
  for (const LegendEntry& entry : entries) {
    painted.legendText += (painted.legendText.empty() ? "" : "\n") + entry.text;
  }
  std::vector<QRect> reserved;
  if (!painted.legend.isEmpty()) {
    reserved.push_back(painted.legend);
  }
  for (const PlacedLabel& label : DrawModernLabels(dc, frame, grid, reserved)) {
    painted.gridLabels.push_back(label.rect);
  }
  reserved.insert(reserved.end(), painted.gridLabels.begin(), painted.gridLabels.end());
  DrawModernCurves(dc, frame, curves);
  DrawModernOverlays(dc, frame);
  if (frame.Drawable() && !m_vFunctions.empty()) {
    for (const QRect& label : DrawAsymptotes(dc, frame, Asymptotes(), m_halos)) {
      // Added before the marks' labels are laid out, so that these avoid the asymptotes' labels
      // too.
      reserved.push_back(label);
    }
    DrawMarks(dc, frame, MarkGroups(client), QRect(QPoint(0, 0), client), true);
    painted.markLabels = MarkLabels(dc, client, reserved);
    DrawMarkLabels(dc, painted.markLabels, QRect(QPoint(0, 0), client), m_halos);
    // Must follow MarkGroups, which fills the note while it groups the marks.
    DrawMarksNote(dc, client, MarksNote(), true);
  }
  DrawLegend(dc, painted.legend, entries, shown);
}

void CPlotView::SetSecondDerivative(bool on) {
  m_bulks = {};
  // Kept even without a function, since AddExpression hands it on to the first one that comes.
  m_bSecondDerivative = on;
  if (!m_vFunctions.empty()) {
    m_vFunctions.front()->choices.second = on;
    FormDerivatives(*m_vFunctions.front());
    if (m_bModern) {
      FormSlopes();
    }
  }
  LinkSlopeCurves();
  Changed();
}

std::string CPlotView::SecondDerivativeText() const {
  if (m_vFunctions.empty()) {
    return {};
  }
  const Function& f = *m_vFunctions.front();
  if (!f.choices.shown || !f.choices.second || !f.overlays->second) {
    return {};
  }
  return m_bTidyForms ? f.overlays->second->Tidy() : f.overlays->second->text;
}

void CPlotView::SetTidyForms(bool on) {
  m_bTidyForms = on;
  Changed();
}

// The order here is the numbering of curves: for each shown function f, f′, further texts, then
// f″, before the next function. A hidden function takes no number, so hiding one shifts those
// behind it.
std::vector<CPlotView::PlottedCurve> CPlotView::Curves() const {
  std::vector<PlottedCurve> curves;
  for (std::size_t index = 0; index < m_vFunctions.size(); ++index) {
    const Function& function = *m_vFunctions[index];
    if (!function.choices.shown) {
      continue;
    }
    const auto add = [&](const Evaluators* evaluators, CurveOrder order, bool further) {
      curves.push_back(PlottedCurve{evaluators, index, order, further,
                                    FunctionColor(function.slot, order),
                                    FunctionDash(function.slot, order)});
    };
    add(function.texts.front().get(), CurveOrder::kFunction, false);
    // When there are further texts, the second one is no longer named f′ either but by its own
    // text.
    const bool further = function.texts.size() > 2;
    if (function.choices.first && FirstOf(function) != nullptr) {
      add(FirstOf(function), CurveOrder::kFirst, further);
    }
    for (std::size_t k = 2; k < function.texts.size(); ++k) {
      add(function.texts[k].get(), CurveOrder::kFirst, true);
    }
    if (function.choices.second && function.overlays->second) {
      add(function.overlays->second.get(), CurveOrder::kSecond, false);
    }
  }
  return curves;
}

std::vector<const CPlotView::Evaluators*> CPlotView::Plotted() const {
  std::vector<const Evaluators*> plotted;
  for (const PlottedCurve& curve : Curves()) {
    plotted.push_back(curve.evaluators);
  }
  return plotted;
}

bool CPlotView::SetTaylor(std::size_t function, double a, int order, std::string& message) {
  if (function >= m_vFunctions.size() || !m_vFunctions[function]->choices.shown) {
    message = "Nothing is plotted";
    return false;
  }
  // Built aside and stored only on success, so that a failed request leaves the polynomial already
  // drawn in place and fills the message.
  TaylorOverlay taylor{.function = function, .at = a, .order = order, .polynomial = {}};
  const std::string text = PreparedText(function);
  taylor.polynomial = TaylorAt({.function = text, .at = a, .order = order});
  if (taylor.polynomial.failure < 0) {
    message = TaylorFailureText(taylor.polynomial, a);
    return false;
  }
  m_taylor = std::move(taylor);
  Changed();
  return true;
}

void CPlotView::ClearTaylor() {
  if (m_taylor) {
    m_taylor.reset();
    Changed();
  }
}

std::vector<DrawnAsymptote> CPlotView::Asymptotes() const {
  std::vector<DrawnAsymptote> lines;
  if (!m_bMarkPoints) {
    return lines;
  }
  for (std::size_t index = 0; index < m_vFunctions.size(); ++index) {
    if (!m_vFunctions[index]->choices.shown) {
      continue;
    }
    // Taken as a copy, because the function's name is added to its label, as in "... (g)" where
    // several functions are listed.
    for (DrawnAsymptote line : m_asymptotes.Of(PreparedText(index))) {
      if (const std::string of = OfFunction(index); !of.empty()) {
        line.label += " (" + of + ")";
      }
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

std::string CPlotView::PreparedText(std::size_t function) const {
  return function < m_vFunctions.size() ? Prepared(m_vFunctions[function]->Text()) : std::string();
}

bool CPlotView::AddTangent(double a, std::string& message) { return AddTangentTo(0, a, message); }

bool CPlotView::AddTangentTo(std::size_t function, double a, std::string& message) {
  if (function >= m_vFunctions.size() || !m_vFunctions[function]->choices.shown) {
    message = "Nothing is plotted";
    return false;
  }
  Tangent tangent;
  // On failure nothing is stored and `message` comes from the derivatives. On success both vectors
  // grow together, as RemoveFunction relies on.
  if (!m_vFunctions[function]->overlays->derivatives.TangentAt(a, tangent, message)) {
    return false;
  }
  m_vTangents.push_back(tangent);
  m_vTangentFunctions.push_back(function);
  Changed();
  return true;
}

void CPlotView::SetMarkPoints(bool on) {
  m_bMarkPoints = on;
  Changed();
}

const std::vector<MarkedPoint>& CPlotView::Marks(int width) const {
  // A reference is returned, so the empty answer must outlive the call.
  static const std::vector<MarkedPoint> kNone;
  if (!m_bMarkPoints || m_vFunctions.empty() || width <= 0) {
    return kNone;
  }
  return m_vFunctions.front()->overlays->derivatives.Points(m_dMinX, m_dMaxX, width);
}

// The note of the last grouping, so it is current only after MarkGroups has run for this frame.
std::string CPlotView::MarksNote() const { return m_bMarkPoints ? m_grouped.note : std::string(); }

std::string CPlotView::OfFunction(std::size_t index) const {
  // Counts listed functions, hidden ones included, so that names do not come and go as a second
  // function is hidden. Empty means no name is needed.
  return m_vFunctions.size() > 1 ? FunctionName(index) : std::string();
}

// Each shown function's marks grouped on their own, the first function's first, so that
// its labels have the first choice of room. Where several functions are listed, a label
// names its function ("root of g").
const std::vector<MarkGroup>& CPlotView::MarkGroups(QSize client) const {
  static const std::vector<MarkGroup> kNone;
  if (!m_bMarkPoints || m_vFunctions.empty()) {
    return kNone;
  }
  const PlotFrame frame = Frame(client);
  std::vector<const Function*> shown;
  for (const std::unique_ptr<Function>& function : m_vFunctions) {
    if (function->choices.shown) {
      shown.push_back(function.get());
    }
  }
  Grouped& grouped = m_grouped;
  const PlotFrame& last = grouped.frame;
  // The marks are grouped anew when the frame or the set of shown functions differs. They are also
  // redone while meetings are still missing and time is left; once that is used up, the unfinished
  // groups serve as they are.
  if (!grouped.done || last.minX != frame.minX || last.maxX != frame.maxX ||
      last.bottom != frame.bottom || last.top != frame.top || last.width != frame.width ||
      last.height != frame.height || grouped.functions != shown ||
      (!grouped.meetingsComplete && std::chrono::steady_clock::now() < InkDeadline())) {
    grouped.done = true;
    grouped.frame = frame;
    grouped.functions = shown;
    grouped.groups.clear();
    grouped.note.clear();
    // The placed labels belong to the old groups, so MarkLabels has to lay them out again.
    grouped.laidOut = false;
    for (std::size_t index = 0; index < m_vFunctions.size(); ++index) {
      const Function& function = *m_vFunctions[index];
      if (!function.choices.shown || client.width() <= 0) {
        continue;
      }
      FunctionDerivatives& derivatives = function.overlays->derivatives;
      const std::string name = OfFunction(index);
      for (MarkGroup& group :
           GroupMarks(derivatives.Points(m_dMinX, m_dMaxX, client.width()), frame)) {
        group.function = index;
        if (!name.empty()) {
          group.label += " of " + name;
        }
        grouped.groups.push_back(std::move(group));
      }
      if (const std::string& note = derivatives.PointsNote(); !note.empty()) {
        // Notes of several functions are joined by "; ", each led by its function's name where
        // more than one is listed.
        grouped.note +=
            (grouped.note.empty() ? "" : "; ") + (name.empty() ? "" : name + ": ") + note;
      }
    }
    // Comes after all functions' own groups, so meetings stand at the end of the list.
    AddMeetings(frame, grouped);
  }
  return grouped.groups;
}

// Only the modern drawing tells its marks apart by shape. A stepwise paint finds the pairs
// only while its time lasts, so that a slider's frame never waits for them; Inked stays
// false until every pair is found.
void CPlotView::AddMeetings(const PlotFrame& frame, Grouped& grouped) const {
  // Set first, so that a drawing which looks for no meetings counts as complete and does not keep
  // Inked false.
  grouped.meetingsComplete = true;
  std::vector<IntersectionMarks::Shown> shown;
  for (std::size_t index = 0; index < m_vFunctions.size(); ++index) {
    if (m_vFunctions[index]->choices.shown) {
      shown.push_back({index, &m_vFunctions[index]->overlays->derivatives});
    }
  }
  if (!m_bModern || shown.size() < 2 || frame.width <= 0) {
    return;
  }
  // The bounds are put in order, since the range may run from right to left. What was found so far
  // is marked even when the search ran out of time.
  grouped.meetingsComplete = m_meetings.Find(
      shown, std::min(m_dMinX, m_dMaxX), std::max(m_dMinX, m_dMaxX), frame.width, InkDeadline());
  m_meetings.AddMarks(frame, grouped.groups, grouped.note);
}

const std::vector<PlacedLabel>& CPlotView::MarkLabels(DeviceContext& dc, QSize client,
                                                      const std::vector<QRect>& reserved) const {
  static const std::vector<PlacedLabel> kNone;
  const std::vector<MarkGroup>& groups = MarkGroups(client);
  if (groups.empty()) {
    return kNone;
  }
  Grouped& grouped = m_grouped;
  // A sample text measured in the current font: if its size differs from that of the last layout,
  // the labels no longer fit and are placed again, as they are when the reserved rectangles
  // change.
  const QSize probe = MarkLabelExtent(dc, "root, inflection");
  if (!grouped.laidOut || grouped.reserved != reserved || grouped.probe != probe) {
    grouped.laidOut = true;
    grouped.reserved = reserved;
    grouped.probe = probe;
    grouped.labels = LayoutMarkLabels(dc, grouped.frame, groups, reserved);
  }
  return grouped.labels;
}

void CPlotView::AddFunctionCaptions(std::size_t index, std::vector<LegendEntry>& captions) const {
  const Function& function = *m_vFunctions[index];
  const std::string name = FunctionName(index);
  const auto add = [&](CurveOrder order, const std::string& prefix, const std::string& text) {
    captions.push_back(LegendEntry{FunctionColor(function.slot, order), prefix + text, true,
                                   FunctionDash(function.slot, order)});
  };
  add(CurveOrder::kFunction, name + "(x) = ", function.Text());
  // A derivative that was chosen but could not be formed has no evaluators and so gets no line.
  if (const Evaluators* first = FirstOf(function); function.choices.first && first != nullptr) {
    add(CurveOrder::kFirst,
        name + "\xE2\x80\xB2(x) = ", m_bTidyForms ? first->Tidy() : first->text);
  }
  if (const auto& second = function.overlays->second; function.choices.second && second) {
    add(CurveOrder::kSecond,
        name + "\xE2\x80\xB3(x) = ", m_bTidyForms ? second->Tidy() : second->text);
  }
}

std::vector<LegendEntry> CPlotView::OverlayCaptions() const {
  std::vector<LegendEntry> captions;
  if (const std::string second = SecondDerivativeText(); !second.empty()) {
    const std::size_t slot = m_vFunctions.front()->slot;
    captions.push_back(LegendEntry{FunctionColor(slot, CurveOrder::kSecond),
                                   SecondDerivativeCaption(second), true,
                                   FunctionDash(slot, CurveOrder::kSecond)});
  }
  // Starts at 1: the captions of the first function's f and f′ are made by the drawings
  // themselves, and its f″ just above.
  for (std::size_t index = 1; index < m_vFunctions.size(); ++index) {
    if (m_vFunctions[index]->choices.shown) {
      AddFunctionCaptions(index, captions);
    }
  }
  // The colour goes by position k, exactly as where the lines are drawn; both must keep to it for
  // a caption to match its tangent.
  for (std::size_t k = 0; k < m_vTangents.size(); ++k) {
    captions.push_back(LegendEntry{
        TangentColor(k), TangentCaption(m_vTangents[k], OfFunction(m_vTangentFunctions[k]))});
  }
  if (m_taylor) {
    captions.push_back(LegendEntry{
        kTaylorColor, TaylorCaption(*m_taylor, OfFunction(m_taylor->function)), true, kTaylorDash});
  }
  return captions;
}

std::size_t CPlotView::CurveCount() const { return Curves().size(); }

std::string CPlotView::CurveName(std::size_t curve) const {
  const std::vector<PlottedCurve> curves = Curves();
  if (curve >= curves.size()) {
    return {};
  }
  const PlottedCurve& plotted = curves[curve];
  if (plotted.further) {
    return plotted.evaluators->text;
  }
  const std::string name = FunctionName(plotted.function);
  switch (plotted.order) {
    case CurveOrder::kFunction:
      return name + "(x)";
    case CurveOrder::kFirst:
      return name + "\xE2\x80\xB2(x)";
    case CurveOrder::kSecond:
      return name + "\xE2\x80\xB3(x)";
  }
  return name;
}

QColor CPlotView::ColorOfCurve(std::size_t curve) const {
  const std::vector<PlottedCurve> curves = Curves();
  return curve < curves.size() ? curves[curve].color : kSecondDerivativeColor;
}

std::size_t CPlotView::FunctionOfCurve(std::size_t curve) const {
  const std::vector<PlottedCurve> curves = Curves();
  return curve < curves.size() ? curves[curve].function : 0;
}

std::size_t CPlotView::ShownFunctions() const {
  return static_cast<std::size_t>(
      std::count_if(m_vFunctions.begin(), m_vFunctions.end(),
                    [](const auto& function) { return function->choices.shown; }));
}

int CPlotView::CurveValueAt(std::size_t curve, double x, double& value) const {
  const std::vector<const Evaluators*> plotted = Plotted();
  if (curve >= plotted.size()) {
    // A curve number that does not exist gives this code and leaves `value` untouched. Otherwise
    // the code is the evaluator's own, and KeepEqualAxes takes one of 0 or more for a value.
    return kNotNumeric;
  }
  return plotted[curve]->drawing.EvaluateAt(x, value);
}

PlotFrame CPlotView::Frame(QSize client) const {
  return PlotFrame{m_dMinX, m_dMaxX, MinY(), m_dMaxY, client.width(), client.height()};
}

// Over the curves of the specified drawing, within the update rectangle as they are: the
// tangents, the marks, and the lines naming f″, the further functions and the tangents
// above the caption.
void CPlotView::DrawOverlays(DeviceContext& dc, const QRect& client, const QRect& update,
                             Painted& painted) const {
  const PlotFrame frame = Frame(client.size());
  for (std::size_t k = 0; k < m_vTangents.size(); ++k) {
    DrawStraightLine(dc, frame, m_vTangents[k].slope, m_vTangents[k].intercept, TangentColor(k),
                     false);
  }
  if (m_taylor) {
    DrawTaylor(dc, frame, *m_taylor, false);
  }
  // Drawn before the marks because it returns the strip the captions take, which the marks' labels
  // must avoid.
  const QRect captions = DrawCaptionLines(dc, client.size(), OverlayCaptions());
  std::vector<QRect> reserved = painted.gridLabels;
  if (!m_vFunctions.empty()) {
    reserved.push_back(captions);
  }
  // Laid out for the whole window and then drawn within `update`, so that a partial repaint leaves
  // each label where it was.
  const std::vector<PlacedLabel>& labels = MarkLabels(dc, client.size(), reserved);
  DrawMarks(dc, frame, MarkGroups(client.size()), update, false);
  DrawMarkLabels(dc, labels, update, m_halos);
  DrawMarksNote(dc, client.size(), MarksNote(), false);
  painted.markLabels = labels;
}

// The tangents, over the curves.
void CPlotView::DrawModernOverlays(DeviceContext& dc, const PlotFrame& frame) const {
  if (!frame.Drawable()) {
    return;
  }
  for (std::size_t k = 0; k < m_vTangents.size(); ++k) {
    DrawStraightLine(dc, frame, m_vTangents[k].slope, m_vTangents[k].intercept, TangentColor(k),
                     true);
  }
  if (m_taylor) {
    DrawTaylor(dc, frame, *m_taylor, true);
  }
}

void CPlotView::InkCurves(const PlotFrame& frame) const {
  if (m_bDrawLines == 0) {
    return;
  }
  std::vector<std::pair<const Evaluators*, std::size_t>> parts;
  for (const Evaluators* evaluators : Plotted()) {
    // Every curve is started before any part is inked, so that even a paint with no time left has
    // the quick lines of all of them.
    evaluators->StartInk(frame);
    for (const std::size_t part : evaluators->UnfinishedParts()) {
      parts.emplace_back(evaluators, part);
    }
  }
  // From the left, every curve's part of a stretch before the next stretch: a paint cut
  // short by the deadline has the curves inked as far as each other.
  std::stable_sort(parts.begin(), parts.end(),
                   [](const auto& p, const auto& q) { return p.second < q.second; });
  const auto until = InkDeadline();
  for (const auto& [evaluators, part] : parts) {
    evaluators->InkPart(part, until);
    // InkPart watches the deadline too and may leave its part half done; this check keeps the
    // remaining parts from being begun. They stay unfinished for the next paint.
    if (std::chrono::steady_clock::now() >= until) {
      break;
    }
  }
}

std::chrono::steady_clock::time_point CPlotView::InkDeadline() const {
  // Unless the view is stepwise, the deadline is never reached, and one paint inks and searches to
  // the end.
  return m_bStepwise ? m_inkUntil : std::chrono::steady_clock::time_point::max();
}

void CPlotView::SetStepwise(bool stepwise) { m_bStepwise = stepwise; }

bool CPlotView::Inked(QSize client) const {
  const PlotFrame frame = Frame(client);
  if (!m_bModern || !frame.Drawable()) {
    return true;
  }
  // Meetings are still being sought, so another paint is needed even if each curve is inked. The
  // test asks nothing of a view whose marks have not been grouped yet.
  if (m_bMarkPoints && m_grouped.done && !m_grouped.meetingsComplete) {
    return false;
  }
  if (m_bDrawLines == 0) {
    return true;
  }
  for (const Evaluators* evaluators : Plotted()) {
    // The ink must be for this very frame; ink left from another range or size does not count.
    if (!evaluators->InkedFully(frame)) {
      return false;
    }
  }
  return true;
}

void CPlotView::InkFor(std::chrono::nanoseconds time) {
  // The time runs from this call, not from the paint. In a stepwise view the call is repeated,
  // with a paint after each, until Inked is true.
  m_inkUntil = std::chrono::steady_clock::now() + time;
  Changed();
}

double CPlotView::XAt(int column, int width) const {
  return XOfColumn(m_dMinX, m_dMaxX, column, width);
}

double CPlotView::YAt(int row, int height) const {
  // The specified drawing has 0 in its middle row and needs the upper bound alone.
  if (!m_bModern) {
    return ValueOfRow(row, m_dMaxY, height);
  }
  // Row 0 is the top bound and row `height` the bottom one: from -2 to 8 on 500 rows, row 250 is 8
  // - 10 * 250 / 500 = 3. The height must not be 0.
  return m_dMaxY - (m_dMaxY - m_dMinY) * row / height;
}

}  // namespace dervala
