#pragma once

#include <QDialog>
#include <QIcon>
#include <QRect>
#include <QSize>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "explain/explain.h"
#include "language/language.h"
#include "profile.h"

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPoint;
class QTabWidget;

namespace dervala {

class CBaseComboBox;
class CCurve;
class CFunctionPanel;
class CSketchDialog;
class TypesetView;

// Control ids of the main dialog; page i of the tab control shows control 1002 + i.
inline constexpr int kIdDifferentiate = 1;
inline constexpr int kIdTabPages = 1001;
inline constexpr int kIdDerivative = 1002;
inline constexpr int kIdDifferentiationStack = 1003;
inline constexpr int kIdCalculation = 1004;
inline constexpr int kIdCalculationStack = 1005;
inline constexpr int kIdCurve = 1006;
inline constexpr int kIdHelp = 1007;
inline constexpr int kIdInput = 1009;
inline constexpr int kIdDraw = 1013;
inline constexpr int kPageCount = 6;
inline constexpr int kDrawPage = 4;
// The About item of the window's system menu.
inline constexpr int kIdAboutBox = 0x0010;

// The main window: the input with its history, "&Differentiate" and "D&raw", and the
// tab pages with the results, the listings, the plot and the help text. Reads its
// history and page from `profile` when it opens and writes them back when it ends.
class CDervalaDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CDervalaDlg(Profile& profile, QWidget* parent = nullptr);
  ~CDervalaDlg() override;

  // The control with a dialog id, or nullptr.
  QWidget* GetDlgItem(int id) const;

  // Copies the controls into the fields (true) or the fields into the controls (false).
  void UpdateData(bool saveAndValidate);

  void OnDifferentiate();
  void OnDraw();
  // "Add to plot": the input, checked as "D&raw" checks it, as one more function of the
  // plot, which keeps what it shows. A text that is no expression is refused with its
  // message in the plot's readout place, and the input takes the focus at the fault.
  void OnAddToPlot();
  void OnSelchangeTab();
  void ShowCurrentPage();
  // Places every control for a client area of cx by cy, as the anchors put it relative to
  // where it stood at the dialog's own size; a minimised window (or no size) moves nothing.
  void OnSize(int cx, int cy, bool minimized);
  void OnSysCommand(int id);
  void OnDestroy();
  // "Explain steps": the "Differentiation Stack" page shows the derivation explained in
  // words instead of the listing.
  void OnExplainSteps(bool explain);
  // "Typeset": the results, and the explanation where it is shown, as two-dimensional
  // mathematics over their pages; the pages keep their texts.
  void OnTypeset(bool typeset);
  // "Explain steps" on the "Calculation Stack" page: the calculation explained in words.
  void OnExplainCalculation(bool explain);
  // "All steps" (true) or "Main steps": the level both pages explain at. Choosing it on a
  // page that shows its listing explains that page.
  void OnExplanationLevel(bool allSteps);
  // "Show tidy form": the "Differentiation" and "Calculation" pages show the tidy form of
  // their result under it.
  void OnShowTidyForm(bool show);
  // "Curve sketch ...": the sketch of `function` over `from` to `to` (or the range it
  // chooses) in its dialog, which stays open beside the window.
  void OnCurveSketch(const std::string& function, std::optional<double> from = std::nullopt,
                     std::optional<double> to = std::nullopt);
  CSketchDialog* SketchDialog() const { return m_dlgSketch; }

 protected:
  void done(int result) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  void CreateControls();
  void OnInitDialog();
  void FitPagesToTabs();
  // Takes the controls' rectangles at the current size as the layout's starting point.
  void RecordPlacement();
  void MoveControl(int id, int anchors, const QRect& placed, QSize from, QSize to);
  // The plot's part of its place, the panel placed in the rest.
  QRect PlaceFunctionPanel(const QRect& place);
  bool RejectMalformedInput();
  // What "D&raw" does with an input that is an expression: the calculation page, and the
  // input plotted alone or, with `add`, beside what the plot shows.
  void DrawInput(bool add);
  QPlainTextEdit* PageEdit(int id) const;
  // The standard menu of a page edit, and after a separator what the page offers besides;
  // over its typeset view, the standard entries that read only.
  void OnPageContextMenu(int id, const QPoint& position, bool typeset = false);
  // The explanation of the derivative the last "&Differentiate" formed, made now if it
  // was not made then.
  void FormExplanation();
  void FitStackPageToItsText();
  // The notes of what the language reads otherwise in the input the buttons worked on:
  // beside the input's label, and as the input's tooltip. Nothing moves for them.
  void ShowNotes(std::vector<ReadingNote> notes);
  void PlaceNotes();
  void CreateTypesetViews();
  // Shows each page's typeset view where "Typeset" applies to what the page shows: a
  // result, or an explanation in place of a listing.
  void ShowTypeset();
  bool TypesetApplies(int id) const;
  void AddTypesetItem(QMenu& menu, int id);
  // The explanation items of the stack pages, their state from the profile and back.
  void CreateExplanationItems();
  void LoadExplanationChoices();
  void SaveExplanationChoices();
  void EnableExplanationItems(int page);
  // "Explain steps", the levels and "Copy as LaTeX" of the explanation, in a stack page's
  // menu.
  void AddExplanationItems(QMenu& menu, int id);
  // The explanation of the calculation the last button formed, made now if it was not.
  void FormCalculationExplanation();
  // The texts of both explanations at the chosen level, from the steps kept.
  void WriteExplanations();
  // Each stack page with what it is to show now, its explanation formed if it needs one.
  void ShowExplanations();
  // The explanation a stack page shows, as a LaTeX align* environment.
  std::string ExplanationLatexOf(int id) const;
  // The lines under each result that succeeded, while "Show tidy form" is checked.
  void FormTidyForms();
  const std::string* TidyFormOf(int id) const;
  std::string PageResult(int id) const;

  Profile& m_profile;
  QIcon m_hIcon;
  // The layout is always computed from one starting point, the controls' rectangles at
  // the dialog's own size, and never from where the previous size change left them: a
  // size below the minimum squeezes a control to nothing, and that would be lost.
  QSize m_szPlaced;
  std::array<QRect, 10> m_rcPlaced;
  bool m_bDestroyed = false;
  CCurve* m_wndCurve = nullptr;
  // Beside the plot on the "Draw" page while it has something to show; the plot gives it
  // the right part of its place.
  CFunctionPanel* m_wndFunctions = nullptr;
  QTabWidget* m_tabPages = nullptr;
  std::string m_strInput;
  std::string m_strDerivative;
  std::string m_strDifferentiationStack;
  std::string m_strCalculation;
  std::string m_strCalculationStack;
  std::string m_strHelp;
  CBaseComboBox* m_cbInput = nullptr;
  QLabel* m_wndInputLabel = nullptr;  // "Input expression:", beside which the notes stand
  QLabel* m_wndNotes = nullptr;
  std::vector<ReadingNote> m_vNotes;
  QAction* m_actExplainSteps = nullptr;
  bool m_bExplain = false;
  // What "Explain steps" shows: the explanation of the derivative of m_strDifferentiated,
  // the text the last "&Differentiate" differentiated (none when it failed), once formed.
  std::string m_strExplanation;
  std::string m_strDifferentiated;
  bool m_bExplanationFormed = true;
  QAction* m_actTypeset = nullptr;
  bool m_bTypeset = false;
  std::array<TypesetView*, 4> m_wndTypeset = {};
  // Its steps, with the derivative they end in.
  ExplainedDerivation m_derivationSteps;
  std::string m_strExplainedDerivative;
  // When the last "&Differentiate" failed, what its explanation shows: the failure.
  std::string m_strFailedStep;
  // The same for the "Calculation Stack" page: the calculation of m_strCalculated, the
  // text the last button calculated.
  QAction* m_actExplainCalculation = nullptr;
  bool m_bExplainCalculation = false;
  std::string m_strCalculationExplanation;
  std::string m_strCalculated;
  bool m_bCalculationExplanationFormed = true;
  ExplainedCalculation m_calculationSteps;
  std::string m_strExplainedCalculation;
  QAction* m_actMainSteps = nullptr;
  QAction* m_actAllSteps = nullptr;
  bool m_bAllSteps = false;
  QAction* m_actShowTidyForm = nullptr;
  bool m_bShowTidyForm = false;
  bool m_bDerivativeSucceeded = false;
  bool m_bCalculationSucceeded = false;
  std::string m_strDerivativeTidy;
  std::string m_strCalculationTidy;
  CSketchDialog* m_dlgSketch = nullptr;
};

// "Supported constants:" with e and pi, then "Supported functions:" with one line per
// function of the function table.
std::string BuildHelpText();

}  // namespace dervala
