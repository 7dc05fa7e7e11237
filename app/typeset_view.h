#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <memory>
#include <string>

#include "typeset_page.h"

class QPlainTextEdit;

namespace dervala {

class FontMeasure;

// A page edit's text typeset, shown over the edit itself while the reader wants it: the
// edit keeps the text and the selection, and the view only shows them. A selection made
// on the view is made in the edit, so that copying (Ctrl+C, or the edit's own menu) gives
// the text as it stands. A text too long or too deep to typeset leaves the edit in sight.
class TypesetView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // An explanation's page keeps a step to a line; the results' lines break at the width.
  TypesetView(QPlainTextEdit& edit, bool explanation);
  ~TypesetView() override;

  void SetShown(bool shown);
  bool IsShown() const { return m_bShown; }
  const TypesetPage& Page() const { return m_page; }
  // Where the page's point (0, 0) stands in the viewport.
  QPointF Origin() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnTextChanged();
  void LayOut();
  void UpdateVisibility();
  void UpdateScrollBars();
  int PieceUnder(const QPoint& position) const;
  // Selects the bytes from `begin` to `end` of the text in the edit.
  void Select(std::size_t begin, std::size_t end);
  // The edit's selection, in bytes of the text.
  std::pair<std::size_t, std::size_t> Selection() const;
  std::size_t ToByte(int position) const;
  int ToPosition(std::size_t byte) const;

  QPlainTextEdit& m_edit;
  bool m_bExplanation;
  bool m_bShown = false;
  bool m_bLaidOut = false;
  QString m_strShown;  // the edit's text that the page was laid out from
  std::string m_strText;
  bool m_bAscii = true;
  std::unique_ptr<FontMeasure> m_measure;
  TypesetPage m_page;
  double m_dLaidOutWidth = -1;
  int m_nAnchor = -1;
  bool m_bDragged = false;
};

}  // namespace dervala
