#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <string>

#include "analysis/analysis.h"
#include "profile.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTextBrowser;

namespace dervala {

// "Curve sketch": the sketch of a function as `dervala sketch` states it, one statement a
// paragraph, the sign tables of f′ and f″ as tables, and with "Explain" (kept in the
// profile) how each was found. "Copy as LaTeX" copies what `dervala sketch --latex` prints
// (with --explain while "Explain" is on). Escape closes it; the window keeps it for the next
// sketch.
class CSketchDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CSketchDialog(Profile& profile, QWidget* parent = nullptr);
  ~CSketchDialog() override;

  // Sketches `function` over `from` to `to`, or over the range the sketch chooses, and
  // shows it, with a wait cursor while it works.
  void ShowSketch(const std::string& function, std::optional<double> from = std::nullopt,
                  std::optional<double> to = std::nullopt);
  void OnExplain(bool explain);
  void OnCopyAsLatex();

  const CurveSketch& Sketch() const { return m_sketch; }
  // The failure shown instead of a sketch, or empty.
  const std::string& Failure() const { return m_strFailure; }
  // The LaTeX that Copy as LaTeX copies, lines ending in "\n".
  std::string Latex() const;
  // What the page shows, as plain text.
  QString ShownText() const;

 private:
  void ShowStatements();

  Profile& m_profile;
  std::string m_strFunction;
  CurveSketch m_sketch;
  std::string m_strFailure;
  bool m_bExplain = false;
  QLabel* m_function = nullptr;
  QTextBrowser* m_page = nullptr;
  QCheckBox* m_explain = nullptr;
  QPushButton* m_copy = nullptr;
};

}  // namespace dervala
