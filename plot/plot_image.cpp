/*
 * Paints a plot onto an image or into an SVG file through the same DeviceContext drawing code. For
 * a view, both routes meet in Draw, which fits the view before rendering it; a CCurve renders
 * itself. Failures come back as a null image or as false.
 */
#include "plot_image.h"

#include <QFile>
#include <QSvgGenerator>

#include "curve.h"
#include "device_context.h"
#include "plot_view.h"

namespace dervala {

namespace {

void Draw(CPlotView& view, DeviceContext& dc, QSize size, const QFont& font) {
  view.FitIfNeeded(size);
  // The whole picture is passed as the area to paint.
  const QRect client(QPoint(0, 0), size);
  view.Render(dc, size, client, font);
}

bool WritePng(CPlotView& view, QSize size, const QFont& font, const QString& path) {
  const QImage image = RenderPlotImage(view, size, font);
  // A null image, as from an empty size, is reported as a failure before any file is written.
  return !image.isNull() && image.save(path, "PNG");
}

bool WriteSvg(CPlotView& view, QSize size, const QFont& font, const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    return false;
  }
  QSvgGenerator generator;
  generator.setOutputDevice(&file);
  generator.setSize(size);
  generator.setViewBox(QRect(QPoint(0, 0), size));
  generator.setTitle("Dervala");
  // The resolution of an image, so that text has the size it has in a PNG.
  generator.setResolution(QImage(1, 1, QImage::Format_RGB32).logicalDpiX());
  {
    // The block ends the context before the file is closed, because QSvgGenerator finishes its
    // document when painting ends.
    DeviceContext dc(generator, size);
    Draw(view, dc, size, font);
  }
  file.close();
  // Asked after close(), so that an error while flushing buffered data counts too.
  return file.error() == QFileDevice::NoError;
}

}  // namespace

QImage RenderPlotImage(CPlotView& view, QSize size, const QFont& font) {
  QImage image(size, QImage::Format_RGB32);
  if (image.isNull()) {
    return image;
  }
  {
    // The context lives in its own block, so painting is over before the image is returned.
    DeviceContext dc(image);
    Draw(view, dc, size, font);
  }
  return image;
}

QImage RenderPlotImage(CCurve& curve, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  if (image.isNull()) {
    return image;
  }
  {
    DeviceContext dc(image);
    curve.Render(dc, size);
  }
  return image;
}

bool WritePlotImage(CPlotView& view, QSize size, const QFont& font, const QString& path,
                    PlotImageFormat format) {
  return format == PlotImageFormat::kSvg ? WriteSvg(view, size, font, path)
                                         : WritePng(view, size, font, path);
}

}  // namespace dervala
