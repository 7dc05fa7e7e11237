#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "coverage_stroke.h"

class QPaintDevice;

namespace dervala {

// The halos of texts on an image, for a drawing that draws the same few labels again and
// again ("root", "maximum"): each the picture of the halo and where it stands from the
// text's origin, by the text, the font, the colour and the density.
class HaloCache {
 public:
  struct Halo {
    QImage image;
    QPoint offset;
  };
  const Halo* Find(const QString& key) const;
  void Keep(const QString& key, Halo halo);

 private:
  std::map<QString, Halo> m_halos;
};

// Reference point of TextOut, combined from one horizontal and one vertical flag.
enum TextAlignFlags : unsigned {
  kTextAlignLeft = 0,
  kTextAlignCenter = 1,
  kTextAlignTop = 0,
  kTextAlignBaseline = 2,
  kTextAlignBottom = 4,
  kTextAlignRight = 8,
};

// Far beyond any window, yet well inside the range the painter's fixed-point rasterizer
// handles and far from the limits of 32-bit arithmetic: nothing placed further out can
// show, so neither the device context nor the plot hands such a position on.
inline constexpr int kFarOutside = 1 << 20;

// A solid pen.
struct Pen {
  QColor color = Qt::black;
  int width = 1;
  bool operator==(const Pen&) const = default;
};

enum class RasterOperation { kCopy, kXor };

// The drawing operations of the plot in the terms it is written in: a current position,
// a selected pen and font, lines that leave out their end point, text placed by an
// alignment flag. Coordinates are logical pixels of the target; a target image with a
// device pixel ratio gets crisp text and scaled lines. Positions far outside the target
// are never handed to the painter, so no computed coordinate can upset it.
//
// On an image, a line of the width-1 pen is set pixel by pixel, as Windows' LineTo does:
// one pixel for each step along its longer axis, from the current position up to the
// end point, which is left out; so consecutive lines join without a gap or an overlap.
// On any other device (an SVG generator) it is a line through the pixels' centres.
class DeviceContext {
 public:
  // Paints on `image`; raster operations (XOR) and exact pixels need an image.
  explicit DeviceContext(QImage& image);
  // Paints on any device (an SVG generator) of the given logical size.
  DeviceContext(QPaintDevice& device, QSize logicalSize);
  ~DeviceContext();
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;

  QSize Size() const { return m_size; }

  // Limits all later drawing to `rect`, as a paint is limited to its update rectangle.
  void SetClipRect(const QRect& rect);
  // Fills `rect` with `color` whatever the raster operation (erasing the background).
  void FillRect(const QRect& rect, const QColor& color);

  QFont SelectFont(const QFont& font);
  Pen SelectPen(const Pen& pen);
  QColor SetTextColor(const QColor& color);
  void SetBackgroundTransparent();
  unsigned SetTextAlign(unsigned flags);
  RasterOperation SetRasterOperation(RasterOperation operation);

  void MoveTo(int x, int y);
  // A line from the current position up to, not including, (x, y), which becomes the
  // current position. Pixel i of the n = max(|dx|, |dy|) pixels lies i steps along the
  // longer axis and round(i * d / n) along the shorter one (halves rounded up), d being
  // the line's extent on that axis.
  void LineTo(int x, int y);
  void SetPixel(int x, int y, const QColor& color);
  void TextOut(int x, int y, std::string_view text);
  // Width and height of `text` in the selected font.
  QSize GetTextExtent(std::string_view text);
  // The rectangle outlined with a black pen and filled with white, right and bottom
  // edges excluded; in XOR mode that inverts the inside and leaves the outline alone.
  void Rectangle(int left, int top, int right, int bottom);
  // One line of text at the top left of `rect`, clipped to it. With `measure` nothing is
  // drawn and the returned rectangle is `rect` with its right and bottom set to the
  // extent of the text.
  QRect DrawText(std::string_view text, const QRect& rect, bool measure);

  // The smoother drawing beside these: antialiased, in fractional logical pixels, where a
  // pixel x covers x to x + 1.
  //
  // A line through `points`, `width` wide, with round joins and ends. Stretches far outside
  // the target are clipped first. On a 32-bit image of one device pixel a logical pixel, a
  // line of an opaque colour is laid by its coverage straight into the pixels; everywhere
  // else (high density, SVG) the painter strokes it.
  void DrawSmoothPolyline(const std::vector<QPointF>& points, const QColor& color, qreal width);
  // Runs down pixel columns, each from `top` to `bottom` (fractional rows) in column
  // `column`, antialiased at their ends only, so that no ink leaves its column. The runs of
  // one call must not overlap.
  struct ColumnRun {
    int column = 0;
    double top = 0;
    double bottom = 0;
  };
  void DrawColumnRuns(const std::vector<ColumnRun>& runs, const QColor& color);
  // A round dot of `diameter` at each of `points` that is near the target.
  void DrawSmoothDots(const std::vector<QPointF>& points, const QColor& color, qreal diameter);
  // A ring of `diameter` at each of `points` near the target, its line `width` wide, filled
  // inside with `fill`.
  void DrawSmoothRings(const std::vector<QPointF>& points, const QColor& outline,
                       const QColor& fill, qreal diameter, qreal width);
  // A square standing on its corner, `diagonal` from corner to corner, at each of `points`
  // near the target, filled with `fill` and outlined `halo` wide in `outline`.
  void DrawSmoothDiamonds(const std::vector<QPointF>& points, const QColor& fill,
                          const QColor& outline, qreal diagonal, qreal halo);
  // A dashed line one pixel wide down column `column` across the target, dashes and gaps
  // `dash` pixels long.
  void DrawDashedColumn(int column, const QColor& color, int dash);
  // TextOut on a halo: the glyphs' outline widened by `halo` pixels in `background`, so
  // that a line under the text stops short of it. With `halos`, the halo of a text drawn
  // before in the same font, colour and density is taken from there.
  void TextOutWithHalo(int x, int y, std::string_view text, const QColor& background, qreal halo,
                       HaloCache* halos = nullptr);
  // A rectangle with rounded corners, filled and outlined with a line of one pixel.
  void DrawRoundedRect(const QRectF& rect, qreal radius, const QColor& fill, const QColor& outline);
  // `text` cut at its end with "…" so that it fits `width` pixels in the selected font.
  std::string ElideText(std::string_view text, int width);
  // How far the selected font reaches above its baseline.
  int TextAscent();
  // The pixels of `source`, an image of the target's size, within `rect`.
  void CopyImage(const QImage& source, const QRect& rect);

 private:
  void UseLinePen();
  void UseTextPen();
  // Where the painter draws `text` whose reference point, by the alignment, is (x, y).
  QPoint TextOrigin(int x, int y, const QString& text);
  bool Visible(int x, int y, int margin) const;
  void SetLinePixels(QPoint from, QPoint to);
  // The pixels of `rect` in `color`, which the image stores as `pixel` when it is `opaque`.
  void FillPixels(const QRect& rect, const QColor& color, quint32 pixel, bool opaque);
  // The pixels go straight into the image's memory: a 32-bit image, drawn over, not XOR-ed.
  bool Direct() const { return m_pixels != nullptr && m_rasterOperation == RasterOperation::kCopy; }

  QPainter m_painter;
  // The target is an image, whose lines are set pixel by pixel.
  bool m_bRaster = false;
  QSize m_size;
  QFont m_font;
  Pen m_pen;
  QColor m_textColor = Qt::black;
  unsigned m_textAlign = kTextAlignLeft | kTextAlignTop;
  RasterOperation m_rasterOperation = RasterOperation::kCopy;
  QPoint m_position;
  enum class PainterPen { kNone, kLine, kText } m_painterPen = PainterPen::kNone;
  // An image of whole device pixels per logical pixel, 32 bits a pixel, whose lines and
  // pixels of opaque colours are written into its memory rather than filled through the
  // painter: the same pixels, without the painter's work for each of the thousands of short
  // runs a curve is made of. Null for any other target.
  uchar* m_pixels = nullptr;
  qsizetype m_nBytesPerLine = 0;
  int m_nScale = 1;
  // Its pixels blend with an opaque colour as premultiplied ones do (RGB32 among them).
  bool m_bPremultiplied = false;
  // The smooth lines of an image at one device pixel a logical pixel.
  CoverageStroke m_stroke;
  // The image's device pixels, and those of them within the clip rectangle.
  QRect m_rcImage;
  QRect m_rcPixels;
  // The pen's colour as the image stores it when the colour is opaque (the default black).
  quint32 m_nPenPixel = 0xFF000000;
  bool m_bPenOpaque = true;
};

}  // namespace dervala
