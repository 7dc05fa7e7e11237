/*
 * Lays a widget over a plain text edit and paints the edit's text there as mathematics, while
 * text, cursor and selection stay in the edit. LayOut measures with FontMeasure and stores a page
 * of pieces that painting, hit tests and selection all read. A mouse position becomes a piece
 * index, then a byte range, then cursor positions in the edit, whose selection signal repaints the
 * view. Bytes and positions are converted against the copy of the text taken at layout, so the
 * layout must be current first. UpdateVisibility follows each layout, since the new page may not
 * be typeset.
 */
#include "typeset_view.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>

namespace dervala {

namespace {

// Between the frame and the text, as a plain text edit keeps its document's margin.
constexpr double kMargin = 4;

// The sizes of exponents and of their exponents, against the text's. TeX's 0.7 and 0.5
// are for print; on a screen at a dialog's size they would be too small to read.
constexpr std::array<double, 3> kLevelScale = {1.0, 0.78, 0.64};
// No exponent smaller than this, in pixels.
constexpr double kSmallestPixels = 7;

}  // namespace

// The dialog's font at the three sizes, upright and slanted, measured once per text.
class FontMeasure : public TextMeasure {
 public:
  explicit FontMeasure(const QFont& font) {
    const QFontInfo info(font);
    // The resolved pixel size is the base for the em and for the lower limit on exponents; 12
    // stands in if the font reports none, which also keeps the division below from dividing by
    // zero.
    const double pixels = info.pixelSize() > 0 ? info.pixelSize() : 12;
    for (std::size_t level = 0; level < kLevelScale.size(); ++level) {
      QFont sized = font;
      // The limit raises a small scale but never above 1. At 10 pixels level 2 gets max(0.64, 0.7)
      // = 0.7, so 7 pixels; at 20 pixels it keeps 0.64; at 6 pixels every level stays at full
      // size.
      const double scale = std::max(kLevelScale[level], std::min(1.0, kSmallestPixels / pixels));
      // A font set in pixels reports a point size of -1, so it has to be scaled in pixels, rounded
      // and kept at 1 or more.
      if (font.pointSizeF() > 0) {
        sized.setPointSizeF(font.pointSizeF() * scale);
      } else {
        sized.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels * scale))));
      }
      QFont slanted = sized;
      slanted.setItalic(true);
      m_fonts[level] = {sized, slanted};
      const QFontMetricsF metrics(sized);
      SizeMetrics& size = m_sizes[level];
      size.em = pixels * scale;
      size.xHeight = metrics.xHeight();
      const QRectF plus = metrics.tightBoundingRect(QStringLiteral("+"));
      // Font rectangles have y growing downwards from the baseline, so the middle of the plus sign
      // is negated to give a height above it: top -8 and bottom -2 give an axis of 5.
      size.axis = plus.isEmpty() ? size.xHeight / 2 : -(plus.top() + plus.bottom()) / 2;
      size.rule = std::max(metrics.lineWidth(), size.em / 18);
      size.ascent = metrics.ascent();
      size.descent = metrics.descent();
    }
  }

  const QFont& Font(TextStyle style, int level) const {
    const auto& pair = m_fonts[static_cast<std::size_t>(std::clamp(level, 0, 2))];
    return style == TextStyle::kItalic ? pair.second : pair.first;
  }

  // Extents are cached by text, style and level, so a repeated symbol is measured once. The width
  // is the advance, which places the next piece, while the height is that of the ink itself.
  TextExtent Measure(std::string_view text, TextStyle style, int level) const override {
    const auto key = std::make_tuple(std::string(text), static_cast<int>(style), level);
    if (const auto known = m_extents.find(key); known != m_extents.end()) {
      return known->second;
    }
    const QFontMetricsF metrics(Font(style, level));
    const QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QRectF ink = metrics.tightBoundingRect(shown);
    TextExtent extent;
    extent.width = metrics.horizontalAdvance(shown);
    // Ink that lies wholly above the baseline, such as a minus sign, has a negative bottom; its
    // descent is then 0 rather than negative.
    extent.ascent = std::max(0.0, -ink.top());
    extent.descent = std::max(0.0, ink.bottom());
    m_extents.emplace(key, extent);
    return extent;
  }

  SizeMetrics Metrics(int level) const override {
    return m_sizes[static_cast<std::size_t>(std::clamp(level, 0, 2))];
  }

 private:
  std::array<std::pair<QFont, QFont>, 3> m_fonts;
  std::array<SizeMetrics, 3> m_sizes;
  // Mutable because Measure is const. Entries hold for the fonts built in the constructor, so a
  // new font needs a new object.
  mutable std::map<std::tuple<std::string, int, int>, TextExtent> m_extents;
};

namespace {

QRectF RectOf(const DrawnPiece& piece) { return {piece.x, piece.y, piece.width, piece.height}; }

// A tall round bracket as a crescent: thickest in the middle, pointed at the ends.
QPainterPath BracketPath(const DrawnPiece& piece) {
  const double left = piece.x;
  const double right = piece.x + piece.width;
  const double top = piece.y;
  const double bottom = piece.y + piece.height;
  // The middle of a cubic curve is a quarter of the ends' mean plus three quarters of the control
  // points' mean. For '(' that is right / 4 + 3 / 4 * (left - width / 3), which is exactly left.
  const double bulge = piece.width / 3;  // puts the middle of the outer curve at the edge
  // Shifting both control points moves the middle of the curve by three quarters of the shift, so
  // 4/3 of the thickness leaves a gap of one thickness between the outer and inner curves.
  const double inner = piece.thickness * 4 / 3;
  QPainterPath path;
  if (piece.shape == '(') {
    path.moveTo(right, top);
    path.cubicTo(left - bulge, top + piece.height / 4, left - bulge, bottom - piece.height / 4,
                 right, bottom);
    // Back from the bottom to the top along the inner curve, so that the two curves enclose one
    // area to fill.
    path.cubicTo(left - bulge + inner, bottom - piece.height / 4, left - bulge + inner,
                 top + piece.height / 4, right, top);
  } else {
    path.moveTo(left, top);
    path.cubicTo(right + bulge, top + piece.height / 4, right + bulge, bottom - piece.height / 4,
                 left, bottom);
    path.cubicTo(right + bulge - inner, bottom - piece.height / 4, right + bulge - inner,
                 top + piece.height / 4, left, top);
  }
  path.closeSubpath();
  return path;
}

}  // namespace

// The view is a child of its edit, which therefore deletes it and outlives the reference kept
// here. It starts hidden and without a layout until SetShown asks for one.
TypesetView::TypesetView(QPlainTextEdit& edit, bool explanation)
    : QAbstractScrollArea(&edit), m_edit(edit), m_bExplanation(explanation) {
  setObjectName(edit.objectName() + QStringLiteral("Typeset"));
  setFrameStyle(edit.frameStyle());
  // With the vertical bar always there, the viewport's width does not depend on the page's height,
  // so breaking lines at that width cannot make a bar appear and change the width again.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  setGeometry(edit.rect());
  hide();
  edit.installEventFilter(this);
  connect(&edit, &QPlainTextEdit::textChanged, this, &TypesetView::OnTextChanged);
  // The highlight is read from the edit's cursor at each paint, so a selection made from any side
  // has to repaint the viewport.
  connect(&edit, &QPlainTextEdit::selectionChanged, viewport(), qOverload<>(&QWidget::update));
  // In the chain of focus right after its edit, which hands the focus on to it.
  QWidget::setTabOrder(&edit, this);
}

// Defined here, where FontMeasure is complete, as the unique_ptr to it needs for deletion.
TypesetView::~TypesetView() = default;

void TypesetView::SetShown(bool shown) {
  m_bShown = shown;
  if (m_bShown && !m_bLaidOut) {
    LayOut();
  }
  UpdateVisibility();
}

QPointF TypesetView::Origin() const {
  return {kMargin - horizontalScrollBar()->value(), kMargin - verticalScrollBar()->value()};
}

// While the view is not wanted the page is just marked stale, and SetShown lays it out when
// needed.
void TypesetView::OnTextChanged() {
  m_bLaidOut = false;
  if (m_bShown) {
    LayOut();
    UpdateVisibility();
  }
}

void TypesetView::LayOut() {
  if (!m_measure) {
    m_measure = std::make_unique<FontMeasure>(font());
  }
  m_strShown = m_edit.toPlainText();
  m_strText = m_strShown.toStdString();
  // UTF-16 units and UTF-8 bytes are equal in number just when all the text is ASCII: "é" is one
  // unit but two bytes. Offsets then need no conversion.
  m_bAscii = static_cast<std::size_t>(m_strShown.size()) == m_strText.size();
  PageStyle style;
  style.explanation = m_bExplanation;
  m_dLaidOutWidth = std::max(0.0, viewport()->width() - 2 * kMargin);
  style.width = m_bExplanation ? 0 : m_dLaidOutWidth;
  m_page = TypesetText(m_strText, *m_measure, style);
  m_bLaidOut = true;
  // The anchor is an index into the pieces of the page just replaced, so a drag under way ends
  // here.
  m_nAnchor = -1;
  UpdateScrollBars();
  viewport()->update();
}

void TypesetView::UpdateVisibility() {
  const bool visible = m_bShown && m_page.typeset;
  // Visibility is asked relative to the edit, so the answer holds even while the dialog itself is
  // not on screen. The focus proxy must agree too before there is nothing to do.
  if (visible == isVisibleTo(&m_edit) && (m_edit.focusProxy() == this) == visible) {
    return;
  }
  // Read before the proxy and the visibility change, because hiding the focused widget moves the
  // focus elsewhere.
  const bool focused = m_edit.hasFocus() || hasFocus();
  m_edit.setFocusProxy(visible ? this : nullptr);
  setVisible(visible);
  if (visible) {
    raise();
  }
  if (focused) {
    (visible ? static_cast<QWidget*>(this) : &m_edit)->setFocus(Qt::OtherFocusReason);
  }
}

// Each range is the part of the page that does not fit: a page 500 high with its margins in a
// viewport of 300 scrolls from 0 to 200. A page that fits gets an empty range.
void TypesetView::UpdateScrollBars() {
  const QSize area = viewport()->size();
  const int width = static_cast<int>(std::ceil(m_page.width + 2 * kMargin));
  const int height = static_cast<int>(std::ceil(m_page.height + 2 * kMargin));
  horizontalScrollBar()->setRange(0, std::max(0, width - area.width()));
  horizontalScrollBar()->setPageStep(area.width());
  horizontalScrollBar()->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 2));
  verticalScrollBar()->setRange(0, std::max(0, height - area.height()));
  verticalScrollBar()->setPageStep(area.height());
  verticalScrollBar()->setSingleStep(std::max(1, fontMetrics().lineSpacing()));
}

// Keeps the view covering the edit as it is resized. The event is passed on, so the edit still
// handles it.
bool TypesetView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &m_edit && event->type() == QEvent::Resize) {
    setGeometry(m_edit.rect());
  }
  return QAbstractScrollArea::eventFilter(watched, event);
}

// A change of height alone just needs new scroll ranges; LayOut sets them itself when the width
// has changed.
void TypesetView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Results break at the width; an explanation's lines do not depend on it.
  if (m_bLaidOut && !m_bExplanation &&
      std::abs(viewport()->width() - 2 * kMargin - m_dLaidOutWidth) > 0.5) {
    LayOut();
    UpdateVisibility();
  } else {
    UpdateScrollBars();
  }
}

void TypesetView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    // The fonts and the cached extents belong to the old font; LayOut builds a new measure when it
    // finds none.
    m_measure.reset();
    m_bLaidOut = false;
    if (m_bShown) {
      LayOut();
      UpdateVisibility();
    }
  }
}

// Outside ASCII the text before the position is encoded and its bytes counted: in "é+x" position 2
// is byte 3.
std::size_t TypesetView::ToByte(int position) const {
  if (m_bAscii) {
    return static_cast<std::size_t>(position);
  }
  return static_cast<std::size_t>(m_strShown.left(position).toUtf8().size());
}

// The reverse of ToByte, by decoding the bytes before the offset. The offset must fall between
// characters, as one inside a character would decode to a replacement.
int TypesetView::ToPosition(std::size_t byte) const {
  if (m_bAscii) {
    return static_cast<int>(byte);
  }
  return static_cast<int>(QString::fromUtf8(m_strText.data(), static_cast<qsizetype>(byte)).size());
}

std::pair<std::size_t, std::size_t> TypesetView::Selection() const {
  const QTextCursor cursor = m_edit.textCursor();
  // Without a current layout the stored text may differ from the edit's, so its positions could
  // not be converted; an empty range stands for no selection.
  if (!cursor.hasSelection() || !m_bLaidOut) {
    return {0, 0};
  }
  return {ToByte(cursor.selectionStart()), ToByte(cursor.selectionEnd())};
}

void TypesetView::Select(std::size_t begin, std::size_t end) {
  QTextCursor cursor(m_edit.document());
  cursor.setPosition(ToPosition(begin));
  cursor.setPosition(ToPosition(end), QTextCursor::KeepAnchor);
  m_edit.setTextCursor(cursor);
}

// From viewport to page coordinates: scrolled down by 100, the origin is at y = -96, so a click at
// y = 10 falls on the page at 106.
int TypesetView::PieceUnder(const QPoint& position) const {
  const QPointF at = QPointF(position) - Origin();
  return PieceAt(m_page, at.x(), at.y());
}

void TypesetView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QPointF origin = Origin();
  painter.translate(origin);
  const QRectF visible = QRectF(event->rect()).translated(-origin);
  // Lines and bars on whole device pixels, so that a hairline stays sharp.
  const double ratio = devicePixelRatioF();
  const auto snap = [ratio](double value) { return std::round(value * ratio) / ratio; };

  const auto [selectedBegin, selectedEnd] = Selection();
  std::vector<bool> selected(m_page.pieces.size(), false);
  if (selectedEnd > selectedBegin) {
    // One band per row of each line, over the pieces the selection holds.
    std::map<std::pair<int, int>, QRectF> bands;
    for (std::size_t index = 0; index < m_page.pieces.size(); ++index) {
      const PagePiece& piece = m_page.pieces[index];
      // A piece counts as selected when its bytes lie wholly within the selection; pieces that
      // show no bytes are left out.
      if (piece.begin >= selectedBegin && piece.end <= selectedEnd && piece.end > piece.begin) {
        selected[index] = true;
        QRectF& band = bands[{piece.line, piece.drawn.row}];
        // The map creates a null rectangle for a new row, so the first piece sets the band and
        // later ones widen it.
        band = band.isNull() ? RectOf(piece.drawn) : band.united(RectOf(piece.drawn));
      }
    }
    const double pad = fontMetrics().height() / 8.0;
    for (const auto& [row, band] : bands) {
      painter.fillRect(band.adjusted(-pad, -pad, pad, pad), palette().highlight());
    }
  }

  const QColor ink = palette().color(QPalette::Text);
  const QColor selectedInk = palette().color(QPalette::HighlightedText);
  for (std::size_t index = 0; index < m_page.pieces.size(); ++index) {
    const DrawnPiece& piece = m_page.pieces[index].drawn;
    // Two pixels of slack on each side, since ink and antialiased edges can reach past a piece's
    // box.
    if (!RectOf(piece).adjusted(-2, -2, 2, 2).intersects(visible)) {
      continue;
    }
    const QColor& colour = selected[index] ? selectedInk : ink;
    switch (piece.kind) {
      case DrawnPiece::Kind::kText:
        painter.setFont(m_measure->Font(piece.style, piece.level));
        painter.setPen(colour);
        // The baseline is snapped but x is not, so the spacing stays as it was measured.
        painter.drawText(QPointF(piece.x, snap(piece.baseline)),
                         QString::fromStdString(piece.text));
        break;
      case DrawnPiece::Kind::kRule: {
        // At least one device pixel, or a thin rule could round away: at a ratio of 1, 0.3 snaps
        // to 0 and is drawn as 1. The length is not snapped, so that it still meets its
        // neighbours.
        const double thickness = std::max(1 / ratio, snap(std::min(piece.width, piece.height)));
        const bool across = piece.width >= piece.height;
        const QRectF rule(across ? piece.x : snap(piece.x), across ? snap(piece.y) : piece.y,
                          across ? piece.width : thickness, across ? thickness : piece.height);
        painter.fillRect(rule, colour);
        break;
      }
      case DrawnPiece::Kind::kRadical: {
        // A short rising tick, the long stroke down to the bottom, and up to the top right
        // corner where the line over the radicand starts.
        const double x = piece.x;
        const double y = piece.y;
        const double w = piece.width;
        const double h = piece.height;
        QPen pen(colour, piece.thickness, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const QPointF start(x, y + 0.6 * h);
        const QPointF tick(x + 0.24 * w, y + 0.47 * h);
        const QPointF bottom(x + 0.52 * w, y + h);
        // A stroke is centred on its line, so half the thickness down puts its upper edge near the
        // top of the box.
        const QPointF top(x + w, y + piece.thickness / 2);
        painter.drawLine(start, tick);
        pen.setWidthF(piece.thickness * 1.8);
        painter.setPen(pen);
        painter.drawLine(tick, bottom);
        pen.setWidthF(piece.thickness);
        painter.setPen(pen);
        painter.drawLine(bottom, top);
        break;
      }
      case DrawnPiece::Kind::kBracket:
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPath(BracketPath(piece));
        painter.setBrush(Qt::NoBrush);
        break;
    }
  }
}

void TypesetView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  m_nAnchor = PieceUnder(event->position().toPoint());
  m_bDragged = false;
}

// Each move selects from the anchor to the piece under the pointer, even when both are the same
// piece. Above or below the lines there is no piece, and the last selection stays.
void TypesetView::mouseMoveEvent(QMouseEvent* event) {
  if ((event->buttons() & Qt::LeftButton) == 0 || m_nAnchor < 0) {
    return;
  }
  const int current = PieceUnder(event->position().toPoint());
  if (current < 0) {
    return;
  }
  m_bDragged = true;
  const auto [begin, end] = SelectionBetween(m_page, m_nAnchor, current);
  Select(begin, end);
}

void TypesetView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && !m_bDragged) {
    // A click selects nothing, as in the text; the cursor goes before what was clicked.
    const int piece = m_nAnchor;
    QTextCursor cursor = m_edit.textCursor();
    cursor.clearSelection();
    // After a press outside the lines the selection is cleared and the cursor stays where it was.
    if (piece >= 0) {
      cursor.setPosition(ToPosition(m_page.pieces[static_cast<std::size_t>(piece)].begin));
    }
    m_edit.setTextCursor(cursor);
  }
  m_nAnchor = -1;
  event->accept();
}

void TypesetView::mouseDoubleClickEvent(QMouseEvent* event) {
  // The whole expression, or run of words, under the pointer.
  const int piece = PieceUnder(event->position().toPoint());
  if (event->button() != Qt::LeftButton || piece < 0) {
    return;
  }
  const PageSegment& segment = m_page.segments[static_cast<std::size_t>(
      m_page.pieces[static_cast<std::size_t>(piece)].segment)];
  Select(segment.begin, segment.end);
  // The release that ends a double click would otherwise count as a click and clear this
  // selection.
  m_bDragged = true;
}

void TypesetView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    // The edit copies its own selection, so the clipboard gets the source text and not the typeset
    // form.
    m_edit.copy();
    return;
  }
  if (event->matches(QKeySequence::SelectAll)) {
    m_edit.selectAll();
    return;
  }
  QScrollBar* vertical = verticalScrollBar();
  switch (event->key()) {
    case Qt::Key_Up:
      vertical->triggerAction(QAbstractSlider::SliderSingleStepSub);
      return;
    case Qt::Key_Down:
      vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      return;
    case Qt::Key_PageUp:
      vertical->triggerAction(QAbstractSlider::SliderPageStepSub);
      return;
    case Qt::Key_PageDown:
      vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);
      return;
    case Qt::Key_Home:
      vertical->triggerAction(QAbstractSlider::SliderToMinimum);
      return;
    case Qt::Key_End:
      vertical->triggerAction(QAbstractSlider::SliderToMaximum);
      return;
    case Qt::Key_Left:
      horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
      return;
    case Qt::Key_Right:
      horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      return;
    case Qt::Key_Escape:
      event->ignore();  // for the dialog
      return;
    default:
      // A view changes no text: what it does not use must not reach the edit behind it,
      // which would paste or type where no one sees it.
      event->accept();
      return;
  }
}

}  // namespace dervala
