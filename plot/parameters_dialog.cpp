/*
 * Edits a list of plot parameters as rows of text fields and gives it back only when every row is
 * valid. The first show fills the rows from m_vParameters; OnAdd and RemoveRow then change rows
 * alone, and OK reads them back through DoDataExchange, which replaces m_vParameters as a whole or
 * not at all. So the list has to be set before the first show, and Cancel leaves it as it was. A
 * refused field gets a message and the focus, and the dialog stays open.
 */
#include "parameters_dialog.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "differentiate/differentiate.h"
#include "language/language.h"

namespace dervala {

namespace {

// The order fixes the field indices used below: 0 is the name and 1 to 4 are the numbers, and the
// field of a ParameterFault is used as the same index.
constexpr std::array<const char*, 5> kColumns = {"Name", "Value", "Minimum", "Maximum", "Step"};
// The fields' widths in average characters of the dialog's font.
constexpr std::array<int, 5> kColumnWidths = {8, 10, 10, 10, 10};

int ColumnWidth(const QWidget& widget, std::size_t column) {
  // Header labels and fields share this width, which keeps them in line: at 7 pixels a character,
  // a column of 10 gets 78.
  return widget.fontMetrics().averageCharWidth() * kColumnWidths[column] + 8;
}

// A decimal number with an optional exponent, or e or pi with a sign, and nothing else.
bool ReadField(const QString& text, double& value) {
  const std::string trimmed = text.trimmed().toStdString();
  std::string unsigned_ = trimmed;
  // One sign is taken off for the comparison only; ReadNumber gets the text with its sign, so
  // "-pi" keeps its minus.
  if (!unsigned_.empty() && (unsigned_.front() == '-' || unsigned_.front() == '+')) {
    unsigned_.erase(0, 1);
  }
  if (unsigned_ == "e" || unsigned_ == "pi") {
    value = ReadNumber(trimmed);
    return true;
  }
  double read = 0;
  // The number must use up the whole text: "1.5x" stops after 3 of 4 characters and is refused,
  // with value unchanged.
  if (trimmed.empty() || ReadDecimal(trimmed, read) != trimmed.size()) {
    return false;
  }
  value = read;
  return true;
}

}  // namespace

CParametersDialog::CParametersDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle("Parameters");
  auto* layout = new QVBoxLayout(this);
  auto* header = new QHBoxLayout;
  for (std::size_t column = 0; column < kColumns.size(); ++column) {
    auto* label = new QLabel(kColumns[column], this);
    label->setFixedWidth(ColumnWidth(*this, column));
    header->addWidget(label);
  }
  header->addStretch(1);
  layout->addLayout(header);
  m_rowsLayout = new QVBoxLayout;
  m_rowsLayout->setSpacing(2);
  layout->addLayout(m_rowsLayout);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // ActionRole raises neither accepted nor rejected, so the button has its own connection; without
  // auto-default it does not become the default button on taking the focus.
  m_add = buttons->addButton("&Add", QDialogButtonBox::ActionRole);
  m_add->setAutoDefault(false);
  layout->addStretch(1);
  layout->addWidget(buttons);
  // The dialog keeps to its layout's size hint, so it grows and shrinks with the rows.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(buttons, &QDialogButtonBox::accepted, this, &CParametersDialog::OnOkButton);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(m_add, &QPushButton::clicked, this, &CParametersDialog::OnAdd);
}

void CParametersDialog::SetMessageHandler(std::function<void(const QString&)> handler) {
  m_messageHandler = std::move(handler);
}

void CParametersDialog::showEvent(QShowEvent* event) {
  if (!m_bInitialised) {
    m_bInitialised = true;
    DoDataExchange(false);
    if (!m_vRows.empty()) {
      m_vRows.front().fields[1]->setFocus();
      m_vRows.front().fields[1]->selectAll();
    } else {
      m_add->setFocus();
    }
  }
  QDialog::showEvent(event);
}

QLineEdit* CParametersDialog::Field(int row, int column) const {
  // at() throws std::out_of_range for a missing row; a negative index becomes a huge one in the
  // cast and throws as well.
  return m_vRows.at(static_cast<std::size_t>(row)).fields.at(static_cast<std::size_t>(column));
}

QToolButton* CParametersDialog::RemoveButton(int row) const {
  return m_vRows.at(static_cast<std::size_t>(row)).remove;
}

void CParametersDialog::AddRow(const PlotParameter& parameter) {
  Row row;
  row.widget = new QWidget(this);
  auto* line = new QHBoxLayout(row.widget);
  line->setContentsMargins(0, 0, 0, 0);
  const std::array<QString, 5> texts = {QString::fromStdString(parameter.name),
                                        QString::fromStdString(RoundTripNumber(parameter.value)),
                                        QString::fromStdString(RoundTripNumber(parameter.minimum)),
                                        QString::fromStdString(RoundTripNumber(parameter.maximum)),
                                        QString::fromStdString(RoundTripNumber(parameter.step))};
  for (std::size_t column = 0; column < texts.size(); ++column) {
    auto* field = new QLineEdit(texts[column], row.widget);
    field->setFixedWidth(ColumnWidth(*this, column));
    field->setCursorPosition(0);
    field->setAccessibleName(kColumns[column]);
    line->addWidget(field);
    row.fields[column] = field;
  }
  row.remove = new QToolButton(row.widget);
  row.remove->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  row.remove->setToolTip("Remove this parameter");
  row.remove->setAccessibleName("Remove this parameter");
  row.remove->setFocusPolicy(Qt::StrongFocus);
  row.remove->setAutoRaise(true);
  line->addWidget(row.remove);
  line->addStretch(1);
  // The widget identifies the row, because its index shifts when an earlier row is removed.
  QWidget* widget = row.widget;
  connect(row.remove, &QToolButton::clicked, this, [this, widget] { RemoveRow(widget); });
  // The tab chain runs through the rows in order and ends at the buttons.
  if (!m_vRows.empty()) {
    // This has to run before push_back, while back() is still the previous row.
    setTabOrder(m_vRows.back().remove, row.fields[0]);
  }
  m_rowsLayout->addWidget(row.widget);
  m_vRows.push_back(row);
  m_add->setEnabled(m_vRows.size() < kMaxPlotParameters);
}

// The focus goes to the next row, or to "Add".
void CParametersDialog::RemoveRow(QWidget* widget) {
  const auto found = std::find_if(m_vRows.begin(), m_vRows.end(),
                                  [widget](const Row& row) { return row.widget == widget; });
  if (found == m_vRows.end()) {
    return;
  }
  const auto next = m_vRows.erase(found);
  widget->hide();
  // The click comes from a button inside this widget, so deleting it at once would destroy the
  // sender during its own signal; it is hidden now and deleted later from the event loop.
  widget->deleteLater();
  // Enabled before the focus may go to it, since a disabled widget cannot take the focus.
  m_add->setEnabled(true);
  if (next != m_vRows.end()) {
    next->fields[0]->setFocus();
  } else {
    m_add->setFocus();
  }
}

void CParametersDialog::OnAdd() {
  if (m_vRows.size() >= kMaxPlotParameters) {
    return;
  }
  // The first of a, b, c, … that no row names.
  PlotParameter parameter;
  // Names are compared as DoDataExchange will read them, so a field holding " A " already takes a.
  // If no letter is free, the row is still added, with the name a new PlotParameter starts with.
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const QString name(letter);
    if (ParameterNameFault(std::string(1, letter)) ||
        std::any_of(m_vRows.begin(), m_vRows.end(), [&](const Row& row) {
          return row.fields[0]->text().trimmed().toLower() == name;
        })) {
      continue;
    }
    parameter.name = name.toStdString();
    break;
  }
  AddRow(parameter);
  m_vRows.back().fields[0]->setFocus();
  m_vRows.back().fields[0]->selectAll();
}

bool CParametersDialog::Refuse(QLineEdit* field, const QString& message) {
  if (m_messageHandler) {
    m_messageHandler(message);
  } else {
    QMessageBox::warning(this, QGuiApplication::applicationDisplayName(), message);
  }
  field->setFocus();
  field->selectAll();
  return false;
}

bool CParametersDialog::DoDataExchange(bool saveAndValidate) {
  if (!saveAndValidate) {
    for (const Row& row : m_vRows) {
      row.widget->deleteLater();
    }
    m_vRows.clear();
    for (const PlotParameter& parameter : m_vParameters) {
      AddRow(parameter);
    }
    return true;
  }
  std::vector<PlotParameter> parameters;
  for (const Row& row : m_vRows) {
    PlotParameter parameter;
    parameter.name = row.fields[0]->text().trimmed().toLower().toStdString();
    if (const std::optional<std::string> fault = ParameterNameFault(parameter.name)) {
      return Refuse(row.fields[0], QString::fromStdString(*fault + "."));
    }
    // Compared with earlier rows only, so the later of two equal names is refused; "K" and "k "
    // are equal once trimmed and lower-cased.
    if (std::any_of(parameters.begin(), parameters.end(),
                    [&](const PlotParameter& p) { return p.name == parameter.name; })) {
      return Refuse(row.fields[0],
                    QString::fromStdString(parameter.name + " is named in two rows."));
    }
    double* numbers[] = {&parameter.value, &parameter.minimum, &parameter.maximum, &parameter.step};
    for (std::size_t column = 1; column < row.fields.size(); ++column) {
      if (!ReadField(row.fields[column]->text(), *numbers[column - 1])) {
        return Refuse(row.fields[column], "Please enter a number.");
      }
    }
    // The range is judged only once all four numbers are read, as the check takes the whole
    // parameter.
    if (const std::optional<ParameterFault> fault = ParameterRangeFault(parameter)) {
      return Refuse(row.fields[static_cast<std::size_t>(fault->field)],
                    QString::fromStdString(fault->message + "."));
    }
    parameters.push_back(parameter);
  }
  m_vParameters = std::move(parameters);
  return true;
}

void CParametersDialog::OnOkButton() {
  if (DoDataExchange(true)) {
    accept();
  }
}

}  // namespace dervala
