#pragma once

#include <QPointF>
#include <QRect>
#include <QRgb>
#include <array>
#include <vector>

namespace dervala {

// `coverage` of 255 parts of the opaque `color` over `pixel`, two channels at a time; the
// alpha channel too, which an opaque colour over a premultiplied pixel blends the same way.
inline quint32 MixCoverage(quint32 pixel, quint32 color, quint32 coverage) {
  const quint32 rest = 255 - coverage;
  quint32 low = (color & 0x00FF00FF) * coverage + (pixel & 0x00FF00FF) * rest + 0x00800080;
  low = ((low + ((low >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
  quint32 high =
      ((color >> 8) & 0x00FF00FF) * coverage + ((pixel >> 8) & 0x00FF00FF) * rest + 0x00800080;
  high = (high + ((high >> 8) & 0x00FF00FF)) & 0xFF00FF00;
  return low | high;
}

// An antialiased line with round joins and ends, set straight into the 32-bit pixels of an
// image (premultiplied, or without alpha) at one pixel a unit. Coverage is full within half
// the width less half a pixel and falls off over one pixel beyond, as the painter's does. Each
// pixel keeps the most any segment covers, so that where segments meet nothing is laid twice.
// Segments are laid band by band, a band's coverage staying in the cache: a curve crossing
// the window a hundred times costs about one pass over the image.
class CoverageStroke {
 public:
  // Starts a line `width` wide over the pixels of an image, row y at `pixels` + y *
  // `bytesPerLine`, drawn within `clip` (pixels of the image).
  void Begin(uchar* pixels, qsizetype bytesPerLine, const QRect& clip, double width);
  void AddSegment(QPointF from, QPointF to);
  // Lays the line in `color` and ends it.
  void Blend(QRgb color);

 private:
  // Rows a band: small enough for its coverage to stay in the cache.
  static constexpr int kBandHeight = 16;
  struct Segment {
    double x0 = 0;
    double y0 = 0;
    double dx = 0;
    double dy = 0;
  };
  // The coverage of `segment` within the rows of the band from `bandTop` to `lastRow`.
  void Cover(const Segment& segment, int bandTop, int lastRow);
  // Bytes a row of the band's coverage: the box's width, read eight at a time.
  std::size_t CoverageStride() const {
    return (static_cast<std::size_t>(m_rcBox.width()) + 7) / 8 * 8;
  }
  // The covered pixels of the band into the image, leaving its coverage all 0.
  void BlendBand(int bandTop, int lastRow, QRgb color);

  quint32* m_pixels = nullptr;
  qsizetype m_nStride = 0;
  QRect m_rcClip;
  // The pixels that the line may reach, within the clip.
  QRect m_rcBox;
  // How far from the line's middle a pixel's centre still takes some of it.
  double m_dReach = 0;
  // A pixel's coverage by the square of its distance from the line's middle, times
  // m_dLevelScale, for lines m_dLevelWidth wide; the last entry for any distance beyond.
  static constexpr int kLevels = 1024;
  double m_dLevelWidth = 0;
  double m_dLevelScale = 0;
  std::array<quint8, kLevels + 1> m_nLevel{};
  std::vector<Segment> m_vSegments;
  // The segments that reach each band, band after band, where each band's begin, and
  // where the next of a band goes while they are sorted.
  std::vector<quint32> m_vBandSegments;
  std::vector<quint32> m_vBandStart;
  std::vector<quint32> m_vNext;
  // The band's coverage, 0 to 255, a row of the box for each of its rows; all 0 between
  // bands.
  std::vector<quint8> m_vCoverage;
  // For each row of the band, the columns that the line reaches.
  std::array<int, kBandHeight> m_nFirstColumn{};
  std::array<int, kBandHeight> m_nLastColumn{};
};

}  // namespace dervala
