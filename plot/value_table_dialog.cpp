/*
 * Shows a function's values in a table that is remade whenever an edit of the range or step is
 * finished. The constructor fills the fields from DefaultTableSpan and runs OnUpdate once; after
 * that, each finished edit runs it again. OnUpdate checks the function and the fields, then stores
 * the result in m_table, which the model reads through a pointer. Each failure goes through
 * Refuse, which empties the table, shows the reason and disables copying.
 */
#include "value_table_dialog.h"

#include <QAbstractTableModel>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>
#include <optional>

#include "context/context.h"
#include "language/language.h"
#include "ticks.h"

namespace dervala {

// Holds a pointer to the dialog's table, not a copy, so SetTable must be called after each change
// of the contents, even though the address stays the same.
class ValueTableModel : public QAbstractTableModel {
 public:
  explicit ValueTableModel(QObject* parent) : QAbstractTableModel(parent) {}

  void SetTable(const ValueTable* table) {
    // The reset makes the view drop its old row count and indexes and ask for everything again.
    beginResetModel();
    m_table = table;
    endResetModel();
  }

  int rowCount(const QModelIndex& parent) const override {
    // The table is flat: a valid parent is a cell, and cells have no child rows.
    return parent.isValid() || m_table == nullptr ? 0 : static_cast<int>(m_table->rows.size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 4; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (m_table == nullptr || !index.isValid() ||
        (role != Qt::DisplayRole && role != Qt::TextAlignmentRole)) {
      return {};
    }
    const TableRow& row = m_table->rows[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    // Column 0 is x, so column 1 reads values[0]. Testing the column first keeps x from reading
    // values[-1]. A cell with a nonzero code holds a message, which is aligned left, where numbers
    // are aligned right.
    const bool failed = column > 0 && row.values[column - 1].code != 0;
    if (role == Qt::TextAlignmentRole) {
      return QVariant::fromValue(failed ? Qt::AlignLeft | Qt::AlignVCenter
                                        : Qt::AlignRight | Qt::AlignVCenter);
    }
    return QString::fromStdString(column == 0 ? RoundTripNumber(row.x)
                                              : TableCellText(row.values[column - 1]));
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    // The escapes are UTF-8 bytes, hence fromUtf8 below. The "(" after each is no hex digit, so it
    // ends the escape.
    static const char* const kHeaders[] = {"x", "f(x)", "f\xE2\x80\xB2(x)", "f\xE2\x80\xB3(x)"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 3) {
      return QAbstractTableModel::headerData(section, orientation, role);
    }
    return QString::fromUtf8(kHeaders[section]);
  }

 private:
  const ValueTable* m_table = nullptr;
};

namespace {

// A whole field as one finite number, whatever the locale: "0.5", "-2", "1e-3".
std::optional<double> FieldNumber(const QString& text) {
  // from_chars takes no leading spaces, hence the trimming, and no leading "+". It stops at the
  // comma of "1,5", short of the end, so that is refused; "inf" parses but fails the finite test.
  const std::string trimmed = text.trimmed().toStdString();
  double value = 0;
  const char* end = trimmed.data() + trimmed.size();
  const auto [stop, error] = std::from_chars(trimmed.data(), end, value);
  if (trimmed.empty() || error != std::errc{} || stop != end || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

TableSpan DefaultTableSpan(double from, double to) {
  const double step = RoundStep(to - from, 20);
  // Written as negations so that a NaN, for which each comparison is false, also ends in the
  // fallback span.
  if (!(step > 0) || !std::isfinite(from) || !std::isfinite(to) || !(from < to)) {
    return {"-10", "10", "1"};
  }
  const int decimals = StepDecimals(step);
  // Both ends move inward to multiples of the step: with a step of 0.5, -6.3 gives ceil(-12.6) =
  // -12 and so -6, and 6.3 gives 6.
  double first = std::ceil(from / step) * step;
  double last = std::floor(to / step) * step;
  // With no multiple between the ends, first would lie above last; the range is then kept as
  // given.
  if (!(first <= last)) {
    first = from;
    last = to;
  }
  // "-6", not "-6.0": each written with no more decimals than it has.
  const auto written = [decimals](double value) {
    std::string text = TickLabel(value, decimals);
    // Only text with a point loses zeros, or "10" would become "1". "0.50" becomes "0.5"; "-6.0"
    // becomes "-6." and then loses its point.
    if (text.find('.') != std::string::npos) {
      text.erase(text.find_last_not_of('0') + 1);
      if (text.back() == '.') {
        text.pop_back();
      }
    }
    return text;
  };
  return {written(first), written(last), written(step)};
}

CValueTableDialog::CValueTableDialog(const std::string& function, double from, double to,
                                     QWidget* parent)
    : QDialog(parent), m_strFunction(function) {
  setObjectName(QStringLiteral("valueTableDialog"));
  setWindowTitle(QStringLiteral("Table of values of f(x) = ") + QString::fromStdString(function));
  const TableSpan span = DefaultTableSpan(from, to);
  const auto field = [this](const std::string& text, const char* name) {
    auto* edit = new QLineEdit(QString::fromStdString(text), this);
    edit->setObjectName(QString::fromLatin1(name));
    // editingFinished comes on Return or when the field loses focus, not on each key, so
    // half-typed numbers are not judged.
    connect(edit, &QLineEdit::editingFinished, this, [this] { OnUpdate(); });
    return edit;
  };
  m_from = field(span.from, "from");
  m_to = field(span.to, "to");
  m_step = field(span.step, "step");
  auto* fields = new QHBoxLayout;
  for (const auto& [label, edit] :
       {std::pair{"&From:", m_from}, std::pair{"&To:", m_to}, std::pair{"&Step:", m_step}}) {
    auto* name = new QLabel(QString::fromLatin1(label), this);
    name->setBuddy(edit);
    fields->addWidget(name);
    fields->addWidget(edit, 1);
  }
  m_message = new QLabel(this);
  m_message->setObjectName(QStringLiteral("message"));
  m_message->setWordWrap(true);
  // Messages quote what was typed; as plain text, a typed tag is shown and not interpreted.
  m_message->setTextFormat(Qt::PlainText);
  m_message->hide();
  m_model = new ValueTableModel(this);
  m_view = new QTableView(this);
  m_view->setObjectName(QStringLiteral("rows"));
  m_view->setModel(m_model);
  m_view->verticalHeader()->hide();
  m_view->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  m_view->setWordWrap(false);
  m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  m_view->horizontalHeader()->setStretchLastSection(true);
  m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  m_copy = buttons->addButton(QStringLiteral("Copy as &CSV"), QDialogButtonBox::ActionRole);
  m_copy->setObjectName(QStringLiteral("copyAsCsv"));
  // Push buttons in a dialog are auto-default unless told otherwise, and Return in a field would
  // press one.
  m_copy->setAutoDefault(false);
  connect(m_copy, &QPushButton::clicked, this, &CValueTableDialog::OnCopyAsCsv);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Return in a field makes the table; it closes nothing.
  buttons->button(QDialogButtonBox::Close)->setAutoDefault(false);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(m_message);
  layout->addWidget(m_view, 1);
  layout->addWidget(buttons);
  resize(760, 520);
  // Must come last: it reads the three fields and uses the message, the model and the copy button.
  OnUpdate();
}

CValueTableDialog::~CValueTableDialog() = default;

// Returns false so that OnUpdate can refuse and return in one statement. The table is emptied
// first, so no rows of an earlier request stay beside the message.
bool CValueTableDialog::Refuse(const QString& message) {
  m_table = {};
  m_model->SetTable(&m_table);
  m_message->setText(message);
  m_message->show();
  m_copy->setEnabled(false);
  return false;
}

bool CValueTableDialog::OnUpdate() {
  if (const SyntaxFault fault = CheckSyntax(m_strFunction); fault.code != 0) {
    return Refuse(QString::fromStdString(SyntaxErrorText(m_strFunction, fault)));
  }
  const std::optional<double> from = FieldNumber(m_from->text());
  const std::optional<double> to = FieldNumber(m_to->text());
  const std::optional<double> step = FieldNumber(m_step->text());
  // Checked in the order of the fields, so the message names the first one at fault.
  for (const auto& [value, edit, name] :
       {std::tuple{from, m_from, "From"}, std::tuple{to, m_to, "To"},
        std::tuple{step, m_step, "Step"}}) {
    if (!value) {
      return Refuse(QString::fromLatin1(name) + QStringLiteral(" needs a finite number, not '") +
                    edit->text().trimmed() + QStringLiteral("'"));
    }
  }
  // Equal ends are accepted.
  if (!(*from <= *to)) {
    return Refuse(QStringLiteral("From may not be above To"));
  }
  if (!(*step > 0)) {
    return Refuse(QStringLiteral("Step must be above 0"));
  }
  const std::string fromText = m_from->text().trimmed().toStdString();
  const std::string toText = m_to->text().trimmed().toStdString();
  const std::string stepText = m_step->text().trimmed().toStdString();
  const ValueTableRequest request{.function = m_strFunction,
                                  .from = *from,
                                  .to = *to,
                                  .step = *step,
                                  .fromText = fromText,
                                  .toText = toText,
                                  .stepText = stepText};
  // Counted before anything is evaluated: 0 to 1 by 1e-9 would be about a billion rows.
  if (TableRowCount(request) > kMaxTableRows) {
    return Refuse(QStringLiteral("The step gives more than 100,000 rows; take a larger step"));
  }
  m_table = TableOfValues(request);
  // The failed result is already in m_table here; Refuse clears it again.
  if (m_table.failure < 0) {
    return Refuse(QString::fromStdString(ErrorText(m_table.failure)));
  }
  m_model->SetTable(&m_table);
  m_message->hide();
  m_copy->setEnabled(true);
  return true;
}

void CValueTableDialog::OnCopyAsCsv() {
  QGuiApplication::clipboard()->setText(QString::fromStdString(TableText(m_table, true)));
}

QString CValueTableDialog::Message() const {
  // isHidden tells whether the label itself was hidden. isVisible would also be false while the
  // dialog has not been shown, and the message of the constructor's update would be lost.
  return m_message->isHidden() ? QString() : m_message->text();
}

}  // namespace dervala
