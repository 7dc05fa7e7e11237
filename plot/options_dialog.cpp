#include "options_dialog.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <array>
#include <charconv>
#include <initializer_list>

#include "dialog_units.h"
#include "language/language.h"

namespace dervala {

namespace {

// Limits both typing and reading: the edits refuse longer text, and ExchangeNumber cuts to the
// same length.
constexpr int kMaxEditText = 399;

// A label or a check box at least as large as its text needs, its left edge and its middle
// where the template puts them; the dialog grows where one would pass its right margin.
void ShowWhole(QWidget* widget, QDialog& dialog, int margin) {
  const QSize needed = widget->sizeHint();
  QRect place = widget->geometry();
  if (needed.width() > place.width()) {
    place.setWidth(needed.width());
  }
  if (needed.height() > place.height()) {
    place.translate(0, -(needed.height() - place.height()) / 2);
    place.setHeight(needed.height());
  }
  widget->setGeometry(place);
  if (place.right() + margin >= dialog.width()) {
    dialog.setFixedSize(place.right() + margin + 1, dialog.height());
  }
}

// All of a field selected with the cursor at its start, so that a number too long for the
// field shows its first digits, not its last ones.
void SelectFromStart(QLineEdit* edit) {
  // The selection begins at the end and has a negative length, which leaves the cursor at position
  // 0.
  edit->setSelection(static_cast<int>(edit->text().size()), -static_cast<int>(edit->text().size()));
}

}  // namespace

std::string FormatDialogNumber(double value) {
  std::array<char, 64> buffer{};
  // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3. Very large values
  // switch to an exponent, so 1e20 shows as 1e+20.
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                          std::chars_format::general, 15);
  if (error != std::errc{}) {
    return {};
  }
  return std::string(buffer.data(), end);
}

bool ScanDialogNumber(const std::string& text, double& value) {
  // The engine's one decimal reader: a point is the separator in every locale.
  double read = 0;
  // A result of 0 means that no number was found; the local keeps `value` untouched in that case.
  if (ReadDecimal(text, read) == 0) {
    return false;
  }
  value = read;
  return true;
}

COptionsDialog::COptionsDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle("Dialog");
  const DialogUnits units(font());
  setFixedSize(units.Rect(0, 0, 186, 74).size());

  // Created in the order of the tab chain.
  auto* ok = new QPushButton("OK", this);
  ok->setGeometry(units.Rect(129, 7, 50, 14));
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setGeometry(units.Rect(129, 24, 50, 14));
  auto* minXLabel = new QLabel("Min x:", this);
  minXLabel->setGeometry(units.Rect(7, 7, 20, 8));
  auto* maxXLabel = new QLabel("Max x:", this);
  maxXLabel->setGeometry(units.Rect(7, 23, 23, 8));
  m_editMinX = new QLineEdit(this);
  m_editMinX->setGeometry(units.Rect(37, 7, 40, 14));
  m_editMaxX = new QLineEdit(this);
  m_editMaxX->setGeometry(units.Rect(38, 23, 40, 14));
  m_checkDrawLines = new QCheckBox("Draw lines", this);
  m_checkDrawLines->setGeometry(units.Rect(7, 57, 49, 10));
  auto* maxYLabel = new QLabel("Max y:", this);
  maxYLabel->setGeometry(units.Rect(7, 39, 23, 8));
  m_editMaxY = new QLineEdit(this);
  m_editMaxY->setGeometry(units.Rect(38, 39, 40, 14));
  // Beside "Draw lines", in the room the template leaves before the buttons.
  m_checkModernDrawing = new QCheckBox("&Modern drawing", this);
  m_checkModernDrawing->setGeometry(units.Rect(60, 57, 64, 10));
  for (QLineEdit* edit : {m_editMinX, m_editMaxX, m_editMaxY}) {
    edit->setMaxLength(kMaxEditText);
  }
  // The template's boxes are those of its font; another font may need more room.
  for (QWidget* text : std::initializer_list<QWidget*>{minXLabel, maxXLabel, maxYLabel,
                                                       m_checkDrawLines, m_checkModernDrawing}) {
    ShowWhole(text, *this, units.X(7));
  }
  minXLabel->setBuddy(m_editMinX);
  maxXLabel->setBuddy(m_editMaxX);
  maxYLabel->setBuddy(m_editMaxY);
  setTabOrder(ok, cancel);
  setTabOrder(cancel, m_editMinX);
  setTabOrder(m_editMinX, m_editMaxX);
  setTabOrder(m_editMaxX, m_checkDrawLines);
  setTabOrder(m_checkDrawLines, m_editMaxY);
  setTabOrder(m_editMaxY, m_checkModernDrawing);

  connect(ok, &QPushButton::clicked, this, &COptionsDialog::OnOkButton);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// An empty handler brings the message box back.
void COptionsDialog::SetMessageHandler(std::function<void(const QString&)> handler) {
  m_messageHandler = std::move(handler);
}

void COptionsDialog::showEvent(QShowEvent* event) {
  // A later show of the same dialog skips this block, so the controls keep what they held and
  // changes to the fields no longer reach them without a call of DoDataExchange(false).
  if (!m_bInitialised) {
    m_bInitialised = true;
    DoDataExchange(false);
    // Typing replaces the first value straight away.
    m_editMinX->setFocus();
    SelectFromStart(m_editMinX);
  }
  QDialog::showEvent(event);
}

bool COptionsDialog::ExchangeNumber(QLineEdit* edit, double& value, bool saveAndValidate) {
  if (!saveAndValidate) {
    edit->setText(QString::fromStdString(FormatDialogNumber(value)));
    edit->setCursorPosition(0);
    return true;
  }
  // On failure `value` keeps its old number, and the text stays in the edit to be corrected.
  const std::string text = edit->text().left(kMaxEditText).toStdString();
  if (!ScanDialogNumber(text, value)) {
    const QString message = "Please enter a number.";
    if (m_messageHandler) {
      m_messageHandler(message);
    } else {
      QMessageBox::warning(this, QGuiApplication::applicationDisplayName(), message);
    }
    // Comes after the message, so that the focus ends up in the faulty edit once a message box has
    // closed.
    edit->setFocus();
    SelectFromStart(edit);
    return false;
  }
  return true;
}

bool COptionsDialog::DoDataExchange(bool saveAndValidate) {
  // The short circuit stops at the first failing edit, so one attempt gives one message. Fields
  // before it are already stored by then: a bad Max y leaves the new Min x, Max x and line mode in
  // place. The fields form a complete set only when this returns true.
  if (!ExchangeNumber(m_editMinX, m_dMinX, saveAndValidate) ||
      !ExchangeNumber(m_editMaxX, m_dMaxX, saveAndValidate)) {
    return false;
  }
  if (saveAndValidate) {
    // Stores 1 or 0, so a mode of 2 comes back as 1.
    m_bDrawLines = m_checkDrawLines->isChecked() ? 1 : 0;
  } else {
    // Any nonzero mode draws lines, so it shows as checked.
    m_checkDrawLines->setChecked(m_bDrawLines != 0);
  }
  if (!ExchangeNumber(m_editMaxY, m_dMaxY, saveAndValidate)) {
    return false;
  }
  if (saveAndValidate) {
    m_bModernDrawing = m_checkModernDrawing->isChecked();
  } else {
    m_checkModernDrawing->setChecked(m_bModernDrawing);
  }
  return true;
}

void COptionsDialog::OnOkButton() {
  if (DoDataExchange(true)) {
    accept();
  }
}

}  // namespace dervala
