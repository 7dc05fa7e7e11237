#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace dervala {

class CCurve;

enum class PlotImageFormat { kPng, kSvg };

// The plot as a picture of `size` pixels: what a paint of the window at that size shows,
// without the readout or a band, drawn by the window's own painting (CCurve::Render).
// "Save image ...", "Copy image" and the `dervala plot` command all draw through here.
QImage RenderPlotImage(CCurve& curve, QSize size);

// Writes the picture of `size` to `path` as PNG or as SVG (a view box of `size`, text in
// the size it has in the PNG). False when the file cannot be written.
bool WritePlotImage(CCurve& curve, QSize size, const QString& path, PlotImageFormat format);

}  // namespace dervala
