#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <functional>
#include <vector>

#include "plot_parameters.h"

class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace dervala {

// "Parameters ...": a row for each parameter, with its name, value, minimum, maximum and
// step, a button that removes it, and "Add" for one more, up to kMaxPlotParameters. OK
// checks every row from the top and stops at the first field at fault, with one message
// and the focus on that field; a name is read in lower case, as the language reads names.
class CParametersDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CParametersDialog(QWidget* parent = nullptr);

  std::vector<PlotParameter> m_vParameters;

  // The parameters into the rows (`saveAndValidate` false) or back, checked (true).
  bool DoDataExchange(bool saveAndValidate);
  void OnOkButton();
  // A row with a name that no row has yet and the default range.
  void OnAdd();
  void SetMessageHandler(std::function<void(const QString&)> handler);

  // The rows' fields, in the order of the columns: name, value, minimum, maximum, step.
  int RowCount() const { return static_cast<int>(m_vRows.size()); }
  QLineEdit* Field(int row, int column) const;
  QToolButton* RemoveButton(int row) const;
  QPushButton* AddButton() const { return m_add; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Row {
    QWidget* widget = nullptr;
    std::array<QLineEdit*, 5> fields = {};
    QToolButton* remove = nullptr;
  };
  void AddRow(const PlotParameter& parameter);
  void RemoveRow(QWidget* row);
  bool Refuse(QLineEdit* field, const QString& message);

  QVBoxLayout* m_rowsLayout = nullptr;
  std::vector<Row> m_vRows;
  QPushButton* m_add = nullptr;
  std::function<void(const QString&)> m_messageHandler;
  bool m_bInitialised = false;
};

}  // namespace dervala
