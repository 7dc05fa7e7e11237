/*
 * Turns a function's text into a page of HTML statements, and the same sketch into LaTeX for the
 * clipboard. ShowSketch checks the syntax, computes the sketch once and stores either it or a
 * failure text; ShowStatements then builds the page from that stored state. Toggling the
 * explanation therefore only renders again, without a new computation. A non-empty failure text
 * takes precedence over the sketch, both on the page and in the LaTeX.
 */
#include "sketch_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <string_view>

#include "context/context.h"
#include "language/language.h"

namespace dervala {

namespace {

// The choice is read in the constructor and written in OnExplain under these two names; with
// either changed, a saved choice would no longer be found and would read as 0, off.
constexpr std::string_view kSketchSection = "Options\\Sketch";
constexpr std::string_view kExplainValue = "Explain";

// Escaped, its leading blanks kept: an explanation indents what belongs to the line above.
QString Html(const std::string& text) {
  // HTML folds runs of blanks, so each leading one becomes two hard spaces: "  a<b" gives four,
  // then "a&lt;b". Text that is empty or all blanks finds no indent and counts as 0.
  const std::size_t indent = text.find_first_not_of(' ');
  const std::size_t blanks = indent == std::string::npos ? 0 : indent;
  return QStringLiteral("&nbsp;").repeated(static_cast<int>(blanks) * 2) +
         QString::fromStdString(text.substr(blanks)).toHtmlEscaped();
}

// A sign table's row "(-1, 0): f′ < 0, falling (f′(-0.5) = -3)" as its interval and the rest.
std::pair<std::string, std::string> SplitRow(const std::string& row) {
  // npos is the largest value, so the minimum picks whichever closing bracket was found, or the
  // earlier of two. For "(-1, 0): f′ < 0" it is 6: the interval is the first 7 characters, and the
  // rest starts at 9, past "): ". With neither found, the whole row goes into the second part.
  const std::size_t colon = row.find("): ");
  const std::size_t bracket = row.find("]: ");
  const std::size_t end = std::min(colon, bracket);
  if (end == std::string::npos) {
    return {std::string(), row};
  }
  return {row.substr(0, end + 1), row.substr(end + 3)};
}

std::string LinesEndingInNewline(std::string text) {
  std::erase(text, '\r');
  return text;
}

}  // namespace

// The profile is held by reference and must outlive the dialog. The page stays empty until
// ShowSketch is called.
CSketchDialog::CSketchDialog(Profile& profile, QWidget* parent)
    : QDialog(parent), m_profile(profile) {
  setObjectName(QStringLiteral("sketchDialog"));
  setWindowTitle(QStringLiteral("Curve sketch"));
  m_bExplain = m_profile.GetProfileInt(kSketchSection, kExplainValue, 0) != 0;
  m_function = new QLabel(this);
  m_function->setObjectName(QStringLiteral("function"));
  // Plain text, so that a "<" in the function is not taken for markup.
  m_function->setTextFormat(Qt::PlainText);
  m_function->setWordWrap(true);
  m_page = new QTextBrowser(this);
  m_page->setObjectName(QStringLiteral("sketch"));
  m_page->setOpenLinks(false);
  m_explain = new QCheckBox(QStringLiteral("&Explain"), this);
  m_explain->setObjectName(QStringLiteral("explain"));
  m_explain->setChecked(m_bExplain);
  // Connected only after the box has its stored state: an earlier toggle would run OnExplain,
  // which needs m_copy, still null here.
  connect(m_explain, &QCheckBox::toggled, this, &CSketchDialog::OnExplain);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  m_copy = buttons->addButton(QStringLiteral("Copy as &LaTeX"), QDialogButtonBox::ActionRole);
  m_copy->setObjectName(QStringLiteral("copyAsLatex"));
  connect(m_copy, &QPushButton::clicked, this, &CSketchDialog::OnCopyAsLatex);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* below = new QHBoxLayout;
  below->addWidget(m_explain);
  below->addWidget(buttons, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_function);
  layout->addWidget(m_page, 1);
  layout->addLayout(below);
  resize(640, 560);
}

CSketchDialog::~CSketchDialog() = default;

void CSketchDialog::ShowSketch(const std::string& function, std::optional<double> from,
                               std::optional<double> to) {
  m_strFunction = function;
  m_strFailure.clear();
  m_sketch = {};
  m_function->setText(QStringLiteral("f(x) = ") + QString::fromStdString(function));
  if (const SyntaxFault fault = CheckSyntax(function); fault.code != 0) {
    m_strFailure = SyntaxErrorText(function, fault);
  } else {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A range counts only when both ends are given and in order; from 2 to 2, or one end alone,
    // passes neither and leaves the choice to SketchCurve.
    const bool ranged = from && to && *from < *to;
    m_sketch = SketchCurve({.function = function,
                            .from = ranged ? from : std::nullopt,
                            .to = ranged ? to : std::nullopt});
    QApplication::restoreOverrideCursor();
    if (m_sketch.failure < 0) {
      m_strFailure = ErrorText(m_sketch.failure);
    }
  }
  ShowStatements();
}

void CSketchDialog::ShowStatements() {
  m_copy->setEnabled(m_strFailure.empty() && !m_strFunction.empty());
  if (!m_strFailure.empty()) {
    m_page->setPlainText(QString::fromStdString(m_strFailure));
    return;
  }
  QString html;
  // Counts the tables drawn in this call, so the first asks DerivativeName for 1 and the second
  // for 2.
  int tables = 0;
  for (const SketchStatement& statement : SketchStatements(m_sketch, m_bExplain)) {
    html += QStringLiteral("<p style=\"margin-bottom:2px\"><b>") + Html(statement.heading.text) +
            QStringLiteral(":</b> ") + Html(statement.statement.text) + QStringLiteral("</p>");
    if (!statement.latexTable.empty() && !statement.rows.empty()) {
      // The sign tables of f′ and f″, in that order.
      const std::string derivative = DerivativeName(++tables);
      html += QStringLiteral(
                  "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
                  "style=\"margin-left:16px; border-color:#a0a0a0\"><tr><th>x</th><th>") +
              Html("the sign of " + derivative + ", and " + derivative + " at a sample") +
              QStringLiteral("</th></tr>");
      for (const SketchLine& row : statement.rows) {
        const auto [interval, rest] = SplitRow(row.text);
        html += QStringLiteral("<tr><td>") + Html(interval) + QStringLiteral("</td><td>") +
                Html(rest) + QStringLiteral("</td></tr>");
      }
      html += QStringLiteral("</table>");
    } else if (!statement.rows.empty()) {
      html += QStringLiteral("<ul style=\"margin-top:0; margin-bottom:0\">");
      for (const SketchLine& row : statement.rows) {
        html += QStringLiteral("<li>") + Html(row.text) + QStringLiteral("</li>");
      }
      html += QStringLiteral("</ul>");
    }
    if (!statement.how.empty()) {
      QString how;
      for (const SketchLine& line : statement.how) {
        how += (how.isEmpty() ? QString() : QStringLiteral("<br>")) + Html(line.text);
      }
      html += QStringLiteral("<p style=\"margin-top:2px; margin-left:16px; color:#505050\">") +
              how + QStringLiteral("</p>");
    }
  }
  m_page->setHtml(html);
}

void CSketchDialog::OnExplain(bool explain) {
  m_bExplain = explain;
  m_profile.WriteProfileInt(kSketchSection, kExplainValue, explain ? 1 : 0);
  // When called directly rather than by a click, the box may still differ. Setting it emits
  // toggled and enters this method once more, where the states agree, so it goes no deeper.
  if (m_explain->isChecked() != explain) {
    m_explain->setChecked(explain);
  }
  ShowStatements();
}

std::string CSketchDialog::Latex() const {
  return m_strFailure.empty() && !m_strFunction.empty()
             ? LinesEndingInNewline(SketchLatex(m_sketch, m_bExplain))
             : std::string();
}

void CSketchDialog::OnCopyAsLatex() {
  QApplication::clipboard()->setText(QString::fromStdString(Latex()));
}

QString CSketchDialog::ShownText() const { return m_page->toPlainText(); }

}  // namespace dervala
