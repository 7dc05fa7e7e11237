#pragma once

#include <QImage>
#include <QSize>
#include <array>
#include <cstdint>

class QPainter;
class QRect;
class QSvgRenderer;

namespace dervala {

// The sizes, in pixels, at which the icon is offered to the window system. The build draws
// the icon at each of them ahead (the program dervala-icon-images), so that showing the
// window draws no SVG; any other size is drawn from the SVG when it is asked for.
inline constexpr std::array<int, 7> kIconSizes = {16, 24, 32, 48, 64, 128, 256};

// The icon drawn by `renderer` into a transparent premultiplied ARGB32 image of `size`.
QImage DrawIconImage(QSvgRenderer& renderer, QSize size);

// Lays the pale veil of a disabled icon over what is drawn in `rect`.
void FadeDisabledIcon(QPainter& painter, const QRect& rect);

// One size of the icon as the build drew it: size by size premultiplied ARGB32 pixels,
// row by row, one 32-bit word each.
struct PreparedIconImage {
  int size;
  const std::uint32_t* pixels;
};

// In the order of kIconSizes; defined by the file that dervala-icon-images writes.
extern const std::array<PreparedIconImage, kIconSizes.size()> kPreparedIconImages;

}  // namespace dervala
