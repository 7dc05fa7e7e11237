#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device_context.h"
#include "plot_actions.h"
#include "plot_geometry.h"
#include "plot_settings.h"
#include "plot_view.h"
#include "profile.h"
#include "trace.h"

class QMenu;

namespace dervala {

// The frame that shows the keyboard focus, in pixels.
inline constexpr int kFocusFrameWidth = 2;
// Shift+Left and Shift+Right move the trace this many columns.
inline constexpr int kFarTraceStep = 10;
// How many ranges "Previous range" and Backspace can go back.
inline constexpr std::size_t kRangeHistoryDepth = 50;
// A message shown in the readout's place (a tangent refused) stays while the cursor stays
// within this many pixels of where it was asked for.
inline constexpr int kMessageHold = 4;

// The plot window: draws the expressions handed over, entry 0 green, later ones red, fits
// its range to them, zooms to a band dragged with the left button, shows the coordinates
// under the cursor and offers a menu of functions and the options dialog.
//
// Beside that: the wheel zooms around the x under the cursor, and with the keyboard focus
// "+" and "-" zoom around the middle, within kNarrowestZoom and kWidestZoom; these zooms
// keep exactly the x range asked for and fit y alone to the values in it (FitY), so a
// notch out and one in give back the range, and the x under the cursor stays there. Left
// and Right move the range by a tenth of its width and a middle-button drag moves it with
// the mouse, keeping the y scale. Escape while a button drags cancels the drag. Home goes
// back to the stored range (what LoadRange reads), Backspace to the range before the last
// change. With Ctrl the wheel and "+" and "-" zoom y alone; with Shift the wheel and Up
// and Down move y (the modern drawing's), and Shift+F10 or the menu key open the menu.
// Every change of the range by the user (band, wheel, keys, drag, Home, the options
// dialog) is kept in a history of kRangeHistoryDepth ranges, which a new plot
// (ClearExpressions) empties. Each change paints the window once. The menu adds "Reset
// range", "Previous range", "Save image ...", "Copy image", "Modern drawing" and "Equal
// axes", the last two remembered in the profile. Menu items, keys and switches are the
// rows of plot_actions.h; a frame shows while the plot has the keyboard focus.
//
// The plot also answers questions about f, its first expression, each remembered in the
// profile and off by default: "Second derivative" draws f″ as one more curve; "Trace" (or
// T) shows, instead of the x and y under the cursor, the values of the curves at the
// cursor's column, with a marker on the curve nearest the cursor; "Mark points" marks
// f's roots, extrema and inflection points in the range, which the trace goes to when the
// cursor comes near. Ctrl+click and "Tangent here" draw the tangent to f at that x (at
// the trace's x while tracing); tangents stay until the range is reset or a new plot
// begins. A tangent that f has not there is refused with the engine's message in the
// readout's place. With Trace on, Left and Right move the trace by a column (Shift: ten)
// instead of the range; a click on a mark shows its coordinates there.
//
// The range, the texts and the drawing are the plot view's (CPlotView); the window holds
// the events, the menu and the dialogs. Its client area lives in an image that every
// drawing goes into and that the paint event only shows, so drawing outside a paint (the
// readout, the XOR band) works as on a window whose pixels stay put, and tests read exact
// pixels. The modern drawing keeps the plot without readout and band in a second image,
// which repaints the readout's corner and the band from.
class CCurve : public QWidget {
  Q_OBJECT

 public:
  // A rectangle by its edges, right and bottom exclusive, in either order.
  struct BandRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
  };

 public:
  // Runs the first-run step and reads the drawing mode from `profile`, which must outlive
  // the window. The range is loaded here too, since the window exists from construction.
  explicit CCurve(Profile& profile, QWidget* parent = nullptr);
  ~CCurve() override;

  // Reloads the range from the profile and removes every expression, and every function
  // that "Add to plot" added.
  void ClearExpressions();
  // Appends a copy of `text`, unchanged, and asks for a repaint.
  void AddExpression(const std::string& text);
  const std::vector<std::string>& Expressions() const { return m_view.Expressions(); }

  // "Add to plot": `text` as one more function, y fitted anew (x stays). Past kMaxFunctions
  // it is refused, with the message in the readout's place. The list and its choices are
  // written to the profile (plot_settings.h) whenever they change, and read back when the
  // window is made.
  bool AddFunction(const std::string& text);
  void RemoveFunction(std::size_t index);
  // Shows or hides a function and its derivatives; the first function's f″ is the "Second
  // derivative" switch.
  void SetFunctionChoices(std::size_t index, FunctionChoices choices);
  // A message in the readout's place, until the cursor moves away from where it is.
  void ShowNote(const std::string& message);

  // The parameters, kept in the profile and read back when the window is made; the list
  // beside the plot gives each a slider. A new plot keeps them.
  void SetParameters(const std::vector<PlotParameter>& parameters);
  // A slider moved: every function that uses the parameter is drawn again at once, the
  // range as it was.
  void SetParameterValue(std::size_t index, double value);

  const CPlotView& View() const { return m_view; }
  double MinX() const { return m_view.MinX(); }
  double MaxX() const { return m_view.MaxX(); }
  double MaxY() const { return m_view.MaxY(); }
  bool RangeFitted() const { return m_view.RangeFitted(); }
  bool DrawLines() const { return m_view.DrawLinesMode() != 0; }
  bool ModernDrawing() const { return m_view.Modern(); }
  const std::string& FormatX() const { return m_strFormatX; }
  const std::string& FormatY() const { return m_strFormatY; }
  const BandRect& Band() const { return m_rcBand; }
  bool HasCapture() const { return m_bCapture; }
  // A middle-button drag is moving the range.
  bool IsPanning() const { return m_bPanning; }
  // There is a range that Backspace and "Previous range" go back to.
  bool HasPreviousRange() const { return !m_vHistory.empty(); }
  // How often the client area has been painted, for tests of "each change paints once".
  int PaintCount() const { return m_nPaints; }
  // Sets the range as the options dialog does: the fitted state stays as it is.
  void SetRange(double minX, double maxX, double maxY);
  void SetDrawLines(bool drawLines);
  // Switches between the specified and the modern drawing, fits y anew for it (x stays)
  // and writes the choice to the profile.
  void SetModernDrawing(bool modern);
  // The switches of f″ (which fits y anew, as the modern drawing's does), the trace and
  // the marks, each written to the profile.
  void SetSecondDerivative(bool on);
  bool SecondDerivative() const { return m_view.SecondDerivative(); }
  void SetTrace(bool on);
  bool Trace() const { return m_bTrace; }
  void SetMarkPoints(bool on);
  bool MarkPoints() const { return m_view.MarkPoints(); }
  // The main dialog's "Show tidy form", which the legend and the f″ line follow.
  void SetTidyForms(bool on);
  // "Equal axes": one unit as long in y as in x; written to the profile. Switched off, y is
  // fitted anew.
  void SetEqualAxes(bool on);
  bool EqualAxes() const { return m_view.EqualAxes(); }
  // The tangent to f at the x of a client position, drawn at once; false when refused,
  // with the message shown in the readout's place.
  bool AddTangentAt(QPoint position);
  // The Taylor polynomial of the function nearest a client position around its x, of the
  // order chosen (TaylorOrder), in place of the one before; false when refused, with the
  // engine's message in the readout's place.
  bool AddTaylorAt(QPoint position);
  // "Taylor order": 0 to kMaxTaylorOrder, written to the profile; a polynomial drawn is
  // made again of the new order.
  void SetTaylorOrder(int order);
  int TaylorOrder() const { return m_nTaylorOrder; }
  // "Table of values ...": the table of the function nearest `position` over the x range.
  void OnTableOfValues(QPoint position);
  // The labels of the marks as the last full paint drew them.
  const std::vector<PlacedLabel>& MarkLabels() const { return m_vMarkLabels; }
  // The text last drawn in the readout's corner, and where the trace's marker is shown.
  const std::string& ShownReadout() const { return m_strReadout; }
  bool TraceMarkerShown() const { return m_bMarkerShown; }
  QPoint TraceMarkerAt() const { return m_ptMarker; }

  // Paints the whole plot for a client area of `size` on `dc`, as a paint of the window
  // would (fitting the range first if it is not fitted), background included.
  void Render(DeviceContext& dc, QSize size);
  // The font every text of the plot is drawn in: the parent window's.
  QFont ParentFont() const;
  // The client area as last drawn.
  const QImage& ClientImage() const { return m_image; }
  // Where the last paint put the modern drawing's legend (empty for none), whose full text
  // is the tooltip there.
  QRect LegendRect() const { return m_rcLegend; }
  // The readout text at a client position, in the formats of the last paint; while
  // tracing, the trace's text there.
  std::string ReadoutText(QPoint position) const;

  // Home: back to the stored range, fitted anew; the range left is kept in the history.
  // Nothing happens when the range is still the stored one.
  void ResetRange();
  // Backspace: back to the range before the last change, exactly as it was shown.
  void PreviousRange();

  // The context menu, built anew: "&Function" with one item per function, "&Options ...",
  // a separator, "Reset range", "Previous range" (greyed when there is none), "Save image
  // ...", "Copy image" and the checkable "Modern drawing"; a separator, the checkable
  // "Second derivative", "Trace" and "Mark points", and "Tangent here" (greyed with
  // nothing plotted); a separator and the checkable "Equal axes". All but the functions
  // come from the rows of plot_actions.h.
  std::unique_ptr<QMenu> BuildContextMenu() const;
  // Runs a command of the context menu.
  void OnCommand(int command);
  // Runs a row of the plot's actions, as its menu item or its key does.
  void RunAction(PlotAction action);

 signals:
  // The functions, their choices or the parameters changed (not a parameter's value): the
  // list beside the plot follows.
  void FunctionsChanged();
  // "Add to plot": the owner hands the input to AddFunction, after its checks.
  void AddToPlotRequested();
  // "Curve sketch ...": the owner shows the sketch of `function` (as it is evaluated) over
  // `from` to `to`.
  void SketchRequested(const QString& function, double from, double to);

 public:
  // A switch's state, and whether an action can run now (as the menu greys it).
  bool SwitchOn(PlotAction action) const;
  bool ActionEnabled(PlotAction action) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void LoadRange();
  void OnPaint();
  // Fits the range if it is not yet, draws, and keeps what the paint tells the readout.
  void Paint(DeviceContext& dc, const QRect& client, const QRect& update);
  void InkStepwise();
  void ContinueInking();
  // The modern drawing's plot without overlays, drawn anew when the view has changed.
  const QImage& CleanImage();
  void OnLButtonDown(QPoint position);
  void OnMouseMove(QPoint position);
  void OnLButtonUp(QPoint position);
  void OnRButtonDown(QPoint screenPosition);
  void OnFunction(int command);
  void OnOptions();
  // "Parameters ...": the dialog of the parameters, whose OK sets them.
  void OnParameters();
  // The wheel zooms around the x under the cursor; with Ctrl, y alone around the y there;
  // with Shift, it moves y, up for a turn away from the user.
  void OnMouseWheel(int notches, QPoint position, Qt::KeyboardModifiers modifiers);
  void OnMButtonDown(QPoint position);
  void OnMButtonMove(QPoint position);
  void OnMButtonUp();
  void OnSaveImage();
  void OnCopyImage();
  // Escape while the left or the middle button drags: the drag ends as if it had not begun.
  void OnCancelDrag();
  void RemoveBand();
  // Where the trace's marker goes for a reading (none while the band is dragged), the old
  // and the new place marked for repainting.
  void MoveTraceMarker(const TraceReading* reading);
  // A click without a band: on a mark, its coordinates in the readout's place.
  void OnMarkClick(QPoint position);
  // The readout's place shows `message` until the cursor leaves the spot.
  void ShowMessage(const std::string& message, QPoint position);

  // Everything that the history brings back: the range as it was shown.
  struct ShownRange {
    CPlotView::Range range;
    bool stored = false;
    bool operator==(const ShownRange&) const = default;
  };
  ShownRange CurrentRange() const;
  void PushRange(const ShownRange& range);
  // Zooms the x range around `x`, out by `scale` or in by its inverse, and fits y alone.
  void ZoomAround(double x, double scale, bool out);
  // Zooms y alone around `y` (with equal axes both, as the wheel does), out by `scale` or
  // in by its inverse; the range left goes into the history.
  void ZoomYAround(double y, double scale, bool out);
  // Sets a new x range, keeping the y scale; the range left goes into the history.
  void MoveRange(double minX, double maxX);
  // Moves y by `share` of its height, in the modern drawing.
  void MoveYRange(double share);
  // The trace `columns` columns to the right (left for a negative count), from where the
  // cursor or the last move left it.
  void MoveTrace(int columns);
  // Invalidates the whole window and paints it at once.
  void Repaint();
  // After the functions changed: y fitted anew where it was fitted, the list written to the
  // profile, the window repainted and FunctionsChanged.
  void FunctionsEdited();
  void RestoreFunctions();

  // The platform's part: invalidation with erase and an immediate repaint of it.
  void InvalidateRect(const QRect& rect);
  void UpdateWindow();
  bool EnsureImage();
  void DrawBand(DeviceContext& dc, const BandRect& band);
  // The window area that a band covers, for showing it.
  QRect BandArea(const BandRect& band) const;

  Profile& m_profile;
  CPlotView m_view;
  BandRect m_rcBand;
  // The range is still what LoadRange read (fitted or not): Home has nothing to do.
  bool m_bStoredRange = false;
  // What the last paint drew with: the readout's formats, the legend.
  std::string m_strFormatX;
  std::string m_strFormatY;
  bool m_bModernReadout = false;
  TickFormat m_readoutX;
  TickFormat m_readoutY;
  QRect m_rcLegend;
  std::string m_strLegend;
  std::vector<PlacedLabel> m_vMarkLabels;
  QImage m_image;
  // The modern drawing's plot without overlays, and the view's state it shows.
  QImage m_cleanImage;
  std::uint64_t m_nCleanGeneration = 0;
  QRect m_rcInvalid;
  bool m_bCapture = false;
  // The trace: on or off, its marker as last drawn and the view's state it was read in,
  // the readout's area as last drawn, a message held in its place, and the last cursor
  // position seen.
  bool m_bTrace = false;
  bool m_bMarkerShown = false;
  QPoint m_ptMarker;
  QColor m_markerColor;
  std::uint64_t m_nMarkerGeneration = 0;
  std::string m_strReadout;
  QRect m_rcReadout;
  std::string m_strMessage;
  QPoint m_ptMessage;
  std::optional<QPoint> m_ptMouse;
  // The readout is being moved by the keys, which go to a mark in its column only.
  bool m_bKeyTrace = false;
  // Where a left press with Ctrl was, which without a drag asks for a tangent, and where
  // the menu opened.
  std::optional<QPoint> m_ptTangentPress;
  // The same with Shift and Ctrl, which asks for a Taylor polynomial.
  std::optional<QPoint> m_ptTaylorPress;
  int m_nTaylorOrder = kDefaultTaylorOrder;
  QPoint m_ptMenu;
  int m_nPaints = 0;
  // Inking the curves frame by frame after a zoom or a move (plot_view.h: SetStepwise).
  static constexpr std::chrono::milliseconds kInkStep{10};
  bool m_bInkStepwise = false;
  bool m_bInkQueued = false;

  // The ranges left, the latest last.
  std::vector<ShownRange> m_vHistory;
  // Wheel turns not yet a whole notch (touchpads report small steps).
  int m_nWheelDelta = 0;
  // The middle-button drag: where it began and the range then.
  bool m_bPanning = false;
  bool m_bPanPushed = false;
  QPoint m_ptPanStart;
  ShownRange m_panStart;
  // Where "Save image ..." saved last, where the next one starts.
  QString m_strImageFolder;
};

}  // namespace dervala
