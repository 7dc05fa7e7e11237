#include "coverage_stroke.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

namespace dervala {

namespace {

// floor and ceil without a call to the library, of values held within the range of int: a
// segment that the clip brings back from far outside can still end far beyond the window
// (the clip's arithmetic loses the window's digits beside those of 1e20).
constexpr double kFar = 1 << 30;

int FloorToInt(double value) {
  const int truncated = static_cast<int>(std::min(std::max(value, -kFar), kFar));
  return truncated - (value < truncated ? 1 : 0);
}

int CeilToInt(double value) {
  const int truncated = static_cast<int>(std::min(std::max(value, -kFar), kFar));
  return truncated + (value > truncated ? 1 : 0);
}

}  // namespace

void CoverageStroke::Begin(uchar* pixels, qsizetype bytesPerLine, const QRect& clip, double width) {
  m_pixels = reinterpret_cast<quint32*>(pixels);
  m_nStride = bytesPerLine / 4;
  m_rcClip = clip;
  m_dReach = width / 2 + 0.5;
  if (m_dLevelWidth != width) {
    // The coverage by the square of the distance, a pixel's fall-off over one pixel's
    // distance in many steps: the table's step is a small part of a level even where the
    // distance changes fastest with its square.
    m_dLevelWidth = width;
    m_dLevelScale = kLevels / (m_dReach * m_dReach);
    for (int k = 0; k < kLevels; ++k) {
      const double distance = std::sqrt((k + 0.5) / m_dLevelScale);
      const double cover = std::min(std::max(m_dReach - distance, 0.0), 1.0);
      m_nLevel[static_cast<std::size_t>(k)] = static_cast<quint8>(cover * 255 + 0.5);
    }
    m_nLevel[kLevels] = 0;
  }
  m_vSegments.clear();
}

void CoverageStroke::AddSegment(QPointF from, QPointF to) {
  m_vSegments.push_back({from.x(), from.y(), to.x() - from.x(), to.y() - from.y()});
}

void CoverageStroke::Blend(QRgb color) {
  if (m_vSegments.empty() || m_rcClip.isEmpty()) {
    m_vSegments.clear();
    return;
  }
  const double reach = m_dReach;
  double left = m_vSegments.front().x0;
  double right = left;
  double top = m_vSegments.front().y0;
  double bottom = top;
  for (const Segment& segment : m_vSegments) {
    left = std::min({left, segment.x0, segment.x0 + segment.dx});
    right = std::max({right, segment.x0, segment.x0 + segment.dx});
    top = std::min({top, segment.y0, segment.y0 + segment.dy});
    bottom = std::max({bottom, segment.y0, segment.y0 + segment.dy});
  }
  m_rcBox = QRect(QPoint(FloorToInt(left - reach), FloorToInt(top - reach)),
                  QPoint(CeilToInt(right + reach), CeilToInt(bottom + reach)))
                .intersected(m_rcClip);
  if (m_rcBox.isEmpty()) {
    m_vSegments.clear();
    return;
  }
  // The segments sorted into the bands they reach: counted, then placed.
  const int bands = (m_rcBox.height() + kBandHeight - 1) / kBandHeight;
  const auto bandsOf = [&](const Segment& segment, int& first, int& last) {
    const double low = std::min(segment.y0, segment.y0 + segment.dy);
    const double high = std::max(segment.y0, segment.y0 + segment.dy);
    const int firstRow = std::max(m_rcBox.top(), CeilToInt(low - reach - 0.5));
    const int lastRow = std::min(m_rcBox.bottom(), FloorToInt(high + reach - 0.5));
    first = (firstRow - m_rcBox.top()) / kBandHeight;
    last = (lastRow - m_rcBox.top()) / kBandHeight;
    return firstRow <= lastRow;
  };
  m_vBandStart.assign(static_cast<std::size_t>(bands) + 1, 0);
  for (const Segment& segment : m_vSegments) {
    int first = 0;
    int last = 0;
    if (bandsOf(segment, first, last)) {
      for (int band = first; band <= last; ++band) {
        ++m_vBandStart[static_cast<std::size_t>(band) + 1];
      }
    }
  }
  for (std::size_t band = 1; band < m_vBandStart.size(); ++band) {
    m_vBandStart[band] += m_vBandStart[band - 1];
  }
  m_vBandSegments.resize(m_vBandStart.back());
  m_vNext.assign(m_vBandStart.begin(), m_vBandStart.end() - 1);
  for (std::size_t index = 0; index < m_vSegments.size(); ++index) {
    int first = 0;
    int last = 0;
    if (bandsOf(m_vSegments[index], first, last)) {
      for (int band = first; band <= last; ++band) {
        m_vBandSegments[m_vNext[static_cast<std::size_t>(band)]++] = static_cast<quint32>(index);
      }
    }
  }
  const std::size_t size = CoverageStride() * kBandHeight;
  if (m_vCoverage.size() < size) {
    m_vCoverage.resize(size);
  }
  for (int band = 0; band < bands; ++band) {
    const int bandTop = m_rcBox.top() + band * kBandHeight;
    const int lastRow = std::min(m_rcBox.bottom(), bandTop + kBandHeight - 1);
    m_nFirstColumn.fill(INT_MAX);
    m_nLastColumn.fill(INT_MIN);
    for (quint32 k = m_vBandStart[static_cast<std::size_t>(band)];
         k < m_vBandStart[static_cast<std::size_t>(band) + 1]; ++k) {
      Cover(m_vSegments[m_vBandSegments[k]], bandTop, lastRow);
    }
    BlendBand(bandTop, lastRow, color);
  }
  m_vSegments.clear();
}

// Over the band's rows within reach of the segment, and in each over the columns within reach.
// A pixel's distance is to the nearest point of the segment (an end beyond the ends, which
// rounds joins and ends), reckoned without a branch: whether a pixel is near an end is not
// foreseeable.
void CoverageStroke::Cover(const Segment& segment, int bandTop, int lastRow) {
  const double reach = m_dReach;
  const double x0 = segment.x0;
  const double y0 = segment.y0;
  const double dx = segment.dx;
  const double dy = segment.dy;
  const double lengthSquared = dx * dx + dy * dy;
  // Where a pixel's centre falls along the segment, 0 to 1 between its ends (0 for a
  // segment of no length).
  const double alongX = lengthSquared > 0 ? dx / lengthSquared : 0;
  const double alongY = lengthSquared > 0 ? dy / lengthSquared : 0;
  const double length = std::sqrt(lengthSquared);
  const double acrossX = lengthSquared > 0 ? dy / length : 0;
  const double acrossY = lengthSquared > 0 ? -dx / length : 0;
  const std::size_t stride = CoverageStride();
  const int boxLeft = m_rcBox.left();
  const double scale = m_dLevelScale;
  const quint8* levels = m_nLevel.data();
  // The columns that may be covered, as pixels' left edges: within reach of the line at the
  // row's middle (the reach over the cosine of its angle to the vertical), of the segment's
  // columns and of the box, whose columns are not negative, so that truncating rounds down.
  const double slope = dy != 0 ? dx / dy : 0;
  const double sideways = dy != 0 ? reach * length / std::fabs(dy) : kFar;
  const double lowest = std::max(std::min(x0, x0 + dx) - reach - 0.5, static_cast<double>(boxLeft));
  const double highest =
      std::min(std::max(x0, x0 + dx) + reach - 0.5, static_cast<double>(m_rcBox.right()));
  if (!(lowest <= highest)) {
    return;
  }
  const int firstRow = std::max(bandTop, FloorToInt(std::min(y0, y0 + dy) - reach));
  const int endRow = std::min(lastRow, FloorToInt(std::max(y0, y0 + dy) + reach));
  for (int row = firstRow; row <= endRow; ++row) {
    const double centreY = row + 0.5 - y0;
    const double middle = x0 - 0.5 + slope * centreY;
    double left = middle - sideways;
    left = left > lowest ? left : lowest;
    double right = middle + sideways;
    right = right < highest ? right : highest;
    if (!(left <= right)) {
      continue;
    }
    const int firstColumn = static_cast<int>(left);
    const int lastColumn = static_cast<int>(right);
    const int line = row - bandTop;
    quint8* coverage =
        m_vCoverage.data() + static_cast<std::size_t>(line) * stride + (firstColumn - boxLeft);
    const double firstX = firstColumn + 0.5 - x0;
    const int count = lastColumn - firstColumn + 1;
    const double firstAlong = firstX * alongX + centreY * alongY;
    const double lastAlong = firstAlong + (count - 1) * alongX;
    if (std::min(firstAlong, lastAlong) >= 0 && std::max(firstAlong, lastAlong) <= 1) {
      // Every pixel of the row falls between the ends: its distance is the one across.
      const double firstAcross = firstX * acrossX + centreY * acrossY;
      for (int k = 0; k < count; ++k) {
        const double across = firstAcross + k * acrossX;
        double index = across * across * scale;
        index = index < kLevels ? index : kLevels;
        const quint8 level = levels[static_cast<int>(index)];
        coverage[k] = level > coverage[k] ? level : coverage[k];
      }
    } else {
      for (int k = 0; k < count; ++k) {
        const double centreX = firstX + k;
        double along = centreX * alongX + centreY * alongY;
        along = along > 0 ? along : 0;
        along = along < 1 ? along : 1;
        const double offX = centreX - along * dx;
        const double offY = centreY - along * dy;
        double index = (offX * offX + offY * offY) * scale;
        index = index < kLevels ? index : kLevels;
        const quint8 level = levels[static_cast<int>(index)];
        coverage[k] = level > coverage[k] ? level : coverage[k];
      }
    }
    m_nFirstColumn[line] = std::min(m_nFirstColumn[line], firstColumn);
    m_nLastColumn[line] = std::max(m_nLastColumn[line], lastColumn);
  }
}

// Row after row, so that the image's memory is read in order; eight pixels' coverage at a
// time, and of those only the pixels that the line covers.
void CoverageStroke::BlendBand(int bandTop, int lastRow, QRgb color) {
  constexpr bool kLittle = std::endian::native == std::endian::little;
  const std::size_t stride = CoverageStride();
  for (int row = bandTop; row <= lastRow; ++row) {
    const int line = row - bandTop;
    if (m_nFirstColumn[line] > m_nLastColumn[line]) {
      continue;
    }
    quint8* coverage = m_vCoverage.data() + static_cast<std::size_t>(line) * stride;
    quint32* pixels = m_pixels + row * m_nStride + m_rcBox.left();
    const int first = m_nFirstColumn[line] - m_rcBox.left();
    const int last = m_nLastColumn[line] - m_rcBox.left();
    for (int chunk = first / 8 * 8; chunk <= last; chunk += 8) {
      quint64 eight = 0;
      std::memcpy(&eight, coverage + chunk, sizeof eight);
      while (eight != 0) {
        const int bit = kLittle ? std::countr_zero(eight) : 63 - std::countl_zero(eight);
        const int column = chunk + (kLittle ? bit / 8 : 7 - bit / 8);
        const quint32 level = coverage[column];
        pixels[column] = level == 255 ? color : MixCoverage(pixels[column], color, level);
        eight &= ~(quint64{0xFF} << (bit / 8 * 8));
      }
    }
    std::memset(coverage + first, 0, static_cast<std::size_t>(last - first + 1));
  }
}

}  // namespace dervala
