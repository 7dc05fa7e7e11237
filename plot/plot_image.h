#pragma once

#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

namespace dervala {

class CCurve;
class CPlotView;

enum class PlotImageFormat { kPng, kSvg };

// The plot as a picture of `size` pixels, in `font`: what a paint of a window of that size
// shows, without the readout or a band, drawn by the view (fitted first when it is not).
// "Save image ...", "Copy image" and the `dervala plot` command all draw through here.
QImage RenderPlotImage(CPlotView& view, QSize size, const QFont& font);
// The same for the window's plot, in the window's font.
QImage RenderPlotImage(CCurve& curve, QSize size);

// Writes the picture of `size` to `path` as PNG or as SVG (a view box of `size`, text in
// the size it has in the PNG). False when the file cannot be written.
bool WritePlotImage(CPlotView& view, QSize size, const QFont& font, const QString& path,
                    PlotImageFormat format);

}  // namespace dervala
