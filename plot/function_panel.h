#pragma once

#include <QWidget>
#include <cstddef>
#include <string>
#include <vector>

class QGridLayout;
class QScrollArea;

namespace dervala {

class CCurve;

// Beside the plot, while it holds more than one function: the list of them, each a row with
// a check box that shows or hides it (its name, text and colour), its f′ and f″, and a
// button that removes it. Every control takes the keyboard focus in the order shown; the
// list follows the plot's FunctionsChanged.
class CFunctionPanel : public QWidget {
  Q_OBJECT

 public:
  explicit CFunctionPanel(CCurve& curve, QWidget* parent = nullptr);

  // Whether the panel has anything to show.
  bool HasContent() const;
  // The width it asks for beside the plot, from its font.
  int PreferredWidth() const;

 signals:
  // HasContent may have changed: the owner places the plot and the panel again.
  void ContentChanged();

 private:
  void Refresh();
  void Rebuild();
  // The states of the existing rows, where the list is still the one they show.
  void UpdateRows();

  CCurve& m_curve;
  QScrollArea* m_scroll = nullptr;
  QWidget* m_rows = nullptr;
  // The texts the rows were built for, so that a change of choices alone keeps the rows
  // (and the control that has the focus).
  std::vector<std::string> m_vShown;
  bool m_bHadContent = false;
};

}  // namespace dervala
