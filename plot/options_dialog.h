#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <string>

class QCheckBox;
class QLineEdit;

namespace dervala {

// "%.*g" with 15 significant digits, with a decimal point whatever the locale.
std::string FormatDialogNumber(double value);
// Reads like sscanf's "%lf" in the C locale, through the engine's ReadDecimal: the longest
// decimal number at the start of the text (after blanks), whatever follows. False, with
// `value` unchanged, when the text does not begin with a number.
bool ScanDialogNumber(const std::string& text, double& value);

// The dialog of the plot's range and drawing mode, with the check box of the modern drawing.
// Each number shows from its start.
class COptionsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit COptionsDialog(QWidget* parent = nullptr);

  double m_dMinX = 0;
  double m_dMaxX = 0;
  int m_bDrawLines = 1;
  double m_dMaxY = 0;
  bool m_bModernDrawing = false;

  // Fields into the controls (`saveAndValidate` false) or back (true). Reading stops at
  // the first edit that holds no number, after the one message and with the focus on it.
  bool DoDataExchange(bool saveAndValidate);
  void OnOkButton();

  // Where the message goes; by default a message box.
  void SetMessageHandler(std::function<void(const QString&)> handler);

  QLineEdit* MinXEdit() const { return m_editMinX; }
  QLineEdit* MaxXEdit() const { return m_editMaxX; }
  QLineEdit* MaxYEdit() const { return m_editMaxY; }
  QCheckBox* DrawLinesCheck() const { return m_checkDrawLines; }
  QCheckBox* ModernDrawingCheck() const { return m_checkModernDrawing; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool ExchangeNumber(QLineEdit* edit, double& value, bool saveAndValidate);

  QLineEdit* m_editMinX = nullptr;
  QLineEdit* m_editMaxX = nullptr;
  QCheckBox* m_checkDrawLines = nullptr;
  QLineEdit* m_editMaxY = nullptr;
  QCheckBox* m_checkModernDrawing = nullptr;
  std::function<void(const QString&)> m_messageHandler;
  bool m_bInitialised = false;
};

}  // namespace dervala
