#pragma once

#include <QWidget>
#include <cstddef>
#include <string>
#include <vector>

#include "plot_parameters.h"

class QGridLayout;
class QLabel;
class QScrollArea;
class QSlider;
class QTimer;
class QToolButton;

namespace dervala {

class CCurve;

// Beside the plot, while it holds more than one function or any parameter: the list of the
// functions, each a row with a check box that shows or hides it (its name, text and
// colour), its f′ and f″, and a button that removes it; then a slider for each parameter,
// with its value and a "Play" button that sweeps it from its minimum to its maximum and
// back until pressed again. Every control takes the keyboard focus in the order shown; the
// panel follows the plot's FunctionsChanged.
class CFunctionPanel : public QWidget {
  Q_OBJECT

 public:
  explicit CFunctionPanel(CCurve& curve, QWidget* parent = nullptr);

  // Whether the panel has anything to show.
  bool HasContent() const;
  // The width it asks for beside the plot, from its font.
  int PreferredWidth() const;
  // One frame of Play for every parameter that plays.
  void OnPlayFrame();
  QSlider* Slider(std::size_t parameter) const;
  QToolButton* PlayButton(std::size_t parameter) const;

 protected:
  void hideEvent(QHideEvent* event) override;

 signals:
  // HasContent may have changed: the owner places the plot and the panel again.
  void ContentChanged();

 private:
  void Refresh();
  void Rebuild();
  // The states of the existing rows, where the list is still the one they show.
  void UpdateRows();
  void AddParameterRows(QGridLayout& grid);
  void OnSliderMoved(std::size_t parameter, int position);
  void StopPlaying();

  CCurve& m_curve;
  QScrollArea* m_scroll = nullptr;
  QWidget* m_rows = nullptr;
  // The texts the rows were built for, so that a change of choices alone keeps the rows
  // (and the control that has the focus).
  std::vector<std::string> m_vShown;
  bool m_bHadContent = false;
  struct ParameterRow {
    QLabel* label = nullptr;
    QSlider* slider = nullptr;
    QToolButton* play = nullptr;
    bool down = false;  // Play's way
  };
  std::vector<ParameterRow> m_vParameters;
  std::vector<PlotParameter> m_vBuiltParameters;
  QTimer* m_pPlayTimer = nullptr;
};

}  // namespace dervala
