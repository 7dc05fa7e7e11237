#pragma once

#include <QDialog>
#include <QString>
#include <string>

#include "analysis/analysis.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace dervala {

class ValueTableModel;

// The step a table of `from` to `to` starts with: about a twentieth of the width, rounded
// to 1, 2 or 5 times a power of ten; the ends are the multiples of it within the range.
struct TableSpan {
  std::string from;
  std::string to;
  std::string step;
};
TableSpan DefaultTableSpan(double from, double to);

// "Table of values ...": x, f(x), f′(x) and f″(x) from "From:" to "To:" by "Step:", each
// value as `dervala table` writes it or the engine's message where it fails. A field
// edited makes the table anew; one at fault leaves it empty with the message below.
// "Copy as CSV" copies what `dervala table --csv` prints.
class CValueTableDialog : public QDialog {
  Q_OBJECT

 public:
  // `function` as it is evaluated; the span from DefaultTableSpan over `from` to `to`.
  CValueTableDialog(const std::string& function, double from, double to, QWidget* parent = nullptr);
  ~CValueTableDialog() override;

  // Reads the fields and makes the table; false, with the message shown, for a field at
  // fault or a function without derivatives.
  bool OnUpdate();
  void OnCopyAsCsv();

  const ValueTable& Table() const { return m_table; }
  QString Message() const;
  QLineEdit* FromField() const { return m_from; }
  QLineEdit* ToField() const { return m_to; }
  QLineEdit* StepField() const { return m_step; }
  QTableView* View() const { return m_view; }

 private:
  bool Refuse(const QString& message);

  std::string m_strFunction;
  ValueTable m_table;
  QLineEdit* m_from = nullptr;
  QLineEdit* m_to = nullptr;
  QLineEdit* m_step = nullptr;
  QLabel* m_message = nullptr;
  QTableView* m_view = nullptr;
  QPushButton* m_copy = nullptr;
  ValueTableModel* m_model = nullptr;
};

}  // namespace dervala
