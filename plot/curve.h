#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "device_context.h"
#include "point_evaluator.h"
#include "profile.h"

class QMenu;

namespace dervala {

// Commands of the context menu.
inline constexpr int kFirstFunctionCommand = 3796;
inline constexpr int kLastFunctionCommand = 3896;
inline constexpr int kOptionsCommand = 2799;
// The items after the options, beside the specified menu.
inline constexpr int kResetRangeCommand = 2800;
inline constexpr int kPreviousRangeCommand = 2801;
inline constexpr int kSaveImageCommand = 2802;
inline constexpr int kCopyImageCommand = 2803;

// One notch of the wheel, or "+" and "-", zoom by this factor: in to 4/5 of the width,
// out to 5/4 of it.
inline constexpr double kZoomStep = 1.25;
// How many ranges "Previous range" and Backspace can go back.
inline constexpr std::size_t kRangeHistoryDepth = 50;

// The plot window: draws the expressions handed over, entry 0 green, later ones red, fits
// its range to them, zooms to a band dragged with the left button, shows the coordinates
// under the cursor and offers a menu of functions and the options dialog.
//
// Beside that: the wheel zooms around the x under the cursor, and with the keyboard focus
// "+" and "-" zoom around the middle; y is fitted again after these zooms as after a
// band. Left and Right move the range by a tenth of its width and a middle-button drag
// moves it with the mouse, keeping the y scale. Home goes back to the stored range (what
// LoadRange reads), Backspace to the range before the last change. Every change of the
// range by the user (band, wheel, keys, drag, Home, the options dialog) is kept in a
// history of kRangeHistoryDepth ranges, which a new plot (ClearExpressions) empties.
// Each change paints the window once. The menu adds "Reset range", "Previous range",
// "Save image ..." and "Copy image".
//
// The client area lives in an image that every drawing goes into and that the paint
// event only shows, so drawing outside a paint (the readout, the XOR band) works as on a
// window whose pixels stay put, and tests read exact pixels.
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

  // Reloads the range from the profile and removes every expression.
  void ClearExpressions();
  // Appends a copy of `text`, unchanged, and asks for a repaint.
  void AddExpression(const std::string& text);
  const std::vector<std::string>& Expressions() const { return m_vExpressions; }

  double MinX() const { return m_dMinX; }
  double MaxX() const { return m_dMaxX; }
  double MaxY() const { return m_dMaxY; }
  bool RangeFitted() const { return m_bRangeFitted; }
  bool DrawLines() const { return m_bDrawLines != 0; }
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

  // Paints the whole plot for a client area of `size` on `dc`, as a paint of the window
  // would (fitting the range first if it is not fitted), background included.
  void Render(DeviceContext& dc, QSize size);
  // The client area as last drawn.
  const QImage& ClientImage() const { return m_image; }
  // The readout text at a client position, in the formats of the last paint.
  std::string ReadoutText(QPoint position) const;

  // Home: back to the stored range, fitted anew; the range left is kept in the history.
  // Nothing happens when the range is still the stored one.
  void ResetRange();
  // Backspace: back to the range before the last change, exactly as it was shown.
  void PreviousRange();

  // The context menu, built anew: "&Function" with one item per function, "&Options ...",
  // a separator, "Reset range", "Previous range" (greyed when there is none), "Save image
  // ..." and "Copy image".
  std::unique_ptr<QMenu> BuildContextMenu() const;
  // Runs a command of the context menu.
  void OnCommand(int command);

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

 private:
  void LoadRange();
  void OnPaint();
  void Paint(DeviceContext& dc, const QRect& client, const QRect& update);
  void FitRange(const QRect& client);
  void DrawGrid(DeviceContext& dc, const QRect& client);
  void DrawCurves(DeviceContext& dc, const QRect& client, const QRect& update);
  void OnLButtonDown(QPoint position);
  void OnMouseMove(QPoint position);
  void OnLButtonUp(QPoint position);
  void OnRButtonDown(QPoint screenPosition);
  void OnFunction(int command);
  void OnOptions();
  void OnMouseWheel(int notches, QPoint position);
  void OnMButtonDown(QPoint position);
  void OnMButtonMove(QPoint position);
  void OnMButtonUp();
  void OnSaveImage();
  void OnCopyImage();

  // Everything that the history brings back: the range as it was shown.
  struct ShownRange {
    double minX = 0;
    double maxX = 0;
    double maxY = 0;
    bool fitted = false;
    bool stored = false;
    bool operator==(const ShownRange&) const = default;
  };
  ShownRange CurrentRange() const;
  void PushRange(const ShownRange& range);
  // Zooms the x range by `scale` around `x` and fits y again, as after a band zoom.
  void ZoomAround(double x, double scale);
  // Sets a new x range, keeping the y scale; the range left goes into the history.
  void MoveRange(double minX, double maxX);
  // Invalidates the whole window and paints it at once.
  void Repaint();

  // The platform's part: invalidation with erase and an immediate repaint of it.
  void InvalidateRect(const QRect& rect);
  void UpdateWindow();
  bool EnsureImage();
  QFont ParentFont() const;
  void DrawBand(DeviceContext& dc, const BandRect& band);
  // The window area that a band covers, for showing it.
  QRect BandArea(const BandRect& band) const;

  Profile& m_profile;
  std::vector<std::string> m_vExpressions;
  bool m_bRangeFitted = false;
  double m_dMaxY = 0;
  double m_dMinX = 0;
  double m_dMaxX = 0;
  BandRect m_rcBand;
  int m_bDrawLines = 1;
  // The range is still what LoadRange read (fitted or not): Home has nothing to do.
  bool m_bStoredRange = false;
  std::string m_strFormatX;
  std::string m_strFormatY;

  // Each expression prepared once for the "%f" and the "%.32f" substitution.
  struct Evaluators {
    PointEvaluator fitting;
    PointEvaluator drawing;
  };
  std::vector<std::unique_ptr<Evaluators>> m_vEvaluators;
  QImage m_image;
  QRect m_rcInvalid;
  bool m_bCapture = false;
  int m_nPaints = 0;

  // The ranges left, the latest last.
  std::vector<ShownRange> m_vHistory;
  // Wheel turns not yet a whole notch (touchpads report small steps).
  int m_nWheelDelta = 0;
  // The middle-button drag: where it began and the range then.
  bool m_bPanning = false;
  bool m_bPanPushed = false;
  QPoint m_ptPanStart;
  ShownRange m_panStart;
};

}  // namespace dervala
