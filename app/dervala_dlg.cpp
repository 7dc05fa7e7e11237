#include "dervala_dlg.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <array>
#include <memory>

#include "about_dlg.h"
#include "application_icon.h"
#include "base_combo_box.h"
#include "curve.h"
#include "dialog_units.h"
#include "differentiate/differentiate.h"
#include "explain/explain.h"
#include "function_panel.h"
#include "help_sections.h"
#include "language/language.h"
#include "mnemonic_guard.h"
#include "sketch_dialog.h"
#include "tidy/tidy.h"
#include "typeset_view.h"

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX  // keeps std::max usable
#endif
#include <windows.h>
#endif

namespace dervala {

namespace {

constexpr std::string_view kOptionsSection = "Options";
constexpr std::string_view kInputSection = "Options\\Input";
constexpr std::string_view kTabValue = "Tab";
constexpr std::string_view kExplainValue = "Explain";
constexpr std::string_view kTypesetValue = "Typeset";
constexpr std::string_view kExplainCalculationValue = "ExplainCalculation";
constexpr std::string_view kExplainAllStepsValue = "ExplainAllSteps";
constexpr std::string_view kTidyFormValue = "TidyForm";
constexpr const char* kCaption = "Dervala v0.90071";
constexpr const char* kAboutMenuText = "&About Dervala...";
constexpr const char* kCopyAsLatexText = "Copy as &LaTeX";
constexpr const char* kExplainStepsText = "&Explain steps";
constexpr const char* kTypesetText = "T&ypeset";
constexpr const char* kMainStepsText = "&Main steps";
constexpr const char* kAllStepsText = "&All steps";
constexpr const char* kShowTidyFormText = "Show &tidy form";
constexpr const char* kCurveSketchText = "Curve &sketch ...";
constexpr int kDifferentiationStackPage = kIdDifferentiationStack - kIdDerivative;
constexpr int kCalculationStackPage = kIdCalculationStack - kIdDerivative;

// The dialog template, in dialog units.
constexpr int kDialogWidth = 320;
constexpr int kDialogHeight = 182;

struct ControlPlace {
  int id;
  int x, y, width, height;
};

constexpr ControlPlace kDifferentiatePlace = {kIdDifferentiate, 263, 7, 50, 16};
constexpr ControlPlace kTabPlace = {kIdTabPages, 7, 43, 306, 132};
constexpr ControlPlace kPagePlace = {0, 9, 58, 301, 115};
// 264 is the height with the list open.
constexpr ControlPlace kInputPlace = {kIdInput, 7, 25, 250, 264};
constexpr ControlPlace kLabelPlace = {0, 7, 16, 59, 8};
constexpr ControlPlace kDrawPlace = {kIdDraw, 263, 24, 50, 14};

constexpr std::array<const char*, kPageCount> kPageTexts = {
    "Differentiation", "Differentiation Stack", "Calculation", "Calculation Stack", "Draw", "Help"};

// Anchor bits: 1 keeps the left edge, 2 the top edge; 4 moves the bottom edge and 8 the
// right edge with the dialog's.
constexpr int kAnchorLeft = 1;
constexpr int kAnchorTop = 2;
constexpr int kAnchorBottom = 4;
constexpr int kAnchorRight = 8;

struct ControlAnchor {
  int id;
  int anchors;
};

// In the order in which the controls are moved.
constexpr std::array<ControlAnchor, 10> kAnchors = {{
    {kIdInput, kAnchorLeft | kAnchorTop | kAnchorRight},
    {kIdTabPages, kAnchorLeft | kAnchorTop | kAnchorBottom | kAnchorRight},
    {kIdDerivative, kAnchorLeft | kAnchorTop | kAnchorBottom | kAnchorRight},
    {kIdDifferentiationStack, kAnchorLeft | kAnchorTop | kAnchorBottom | kAnchorRight},
    {kIdCalculation, kAnchorLeft | kAnchorTop | kAnchorBottom | kAnchorRight},
    {kIdCalculationStack, kAnchorLeft | kAnchorTop | kAnchorBottom | kAnchorRight},
    {kIdHelp, kAnchorLeft | kAnchorTop | kAnchorBottom | kAnchorRight},
    {kIdCurve, kAnchorLeft | kAnchorTop | kAnchorBottom | kAnchorRight},
    {kIdDraw, kAnchorTop | kAnchorRight},
    {kIdDifferentiate, kAnchorTop | kAnchorRight},
}};

// The pages that "Typeset" shows as mathematics: the results, and the explanations that
// "Explain steps" shows in place of the listings. The listings themselves stay as they are.
struct TypesetPlace {
  int id;
  bool explanation;
};
constexpr std::array<TypesetPlace, 4> kTypesetPlaces = {{
    {kIdDerivative, false},
    {kIdCalculation, false},
    {kIdDifferentiationStack, true},
    {kIdCalculationStack, true},
}};

constexpr std::array<const char*, 5> kDefaultHistory = {"sin(10*x)", "sign(cos(x))", "log(x)",
                                                        "x^sin(x)", "sin(x)/x"};

// The texts keep "\r\n" line ends; the edits show "\n".
QString ToDisplay(const std::string& text) {
  return QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

std::string FromDisplay(QString text) {
  return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toStdString();
}

// What "Show tidy form" puts under a result that succeeded: the tidy form with the points
// it added to the domain, or why there is none.
std::string TidyFormLines(const std::string& result) {
  const TidyForm form = TidyResult(result);
  std::string lines = "\r\n\r\nTidy form: ";
  if (!form.Shown()) {
    return lines + "none (" + std::string(WithheldText(form.outcome)) + ")";
  }
  return lines + WithNotes(form);
}

QRect PlaceRect(const DialogUnits& units, const ControlPlace& place) {
  return units.Rect(place.x, place.y, place.width, place.height);
}

// Shows a wait cursor while a button's work holds up the window.
class WaitCursor {
 public:
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// The typeset view only shows its page: of the edit's entries it keeps those that read
// (Copy, Select All), and no separator stands at an end or beside another.
void OnlyReadingItems(QMenu& menu) {
  for (QAction* action : menu.actions()) {
    const QString name = action->objectName();
    if (name == "edit-undo" || name == "edit-redo" || name == "edit-cut" || name == "edit-paste" ||
        name == "edit-delete") {
      menu.removeAction(action);
    }
  }
  bool previousSeparator = true;
  for (QAction* action : menu.actions()) {
    if (action->isSeparator() && previousSeparator) {
      menu.removeAction(action);
    }
    previousSeparator = action->isSeparator();
  }
}

}  // namespace

std::string BuildHelpText() {
  std::string help =
      "Supported constants:\r\n"
      "e = 2.7182818284590452353602874713527\r\n"
      "pi = 3.1415926535897932384626433832795\r\n"
      "\r\nSupported functions:\r\n";
  for (int index = 1; index < kFunctionCount; ++index) {
    help += FunctionOfX(index);
    help += "\r\n";
  }
  return help;
}

CDervalaDlg::CDervalaDlg(Profile& profile, QWidget* parent)
    : QDialog(parent), m_profile(profile), m_strHelp(BuildHelpText() + HelpSections()) {
  new CMnemonicGuard(this);
  m_hIcon = ApplicationIcon();
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QString::fromLatin1(kCaption));
  CreateControls();
  OnInitDialog();
}

CDervalaDlg::~CDervalaDlg() {
  // A dialog that is destroyed without being ended still keeps what the user did.
  if (!m_bDestroyed) {
    OnDestroy();
  }
}

void CDervalaDlg::CreateControls() {
  const DialogUnits units(font());
  const QSize size(units.X(kDialogWidth), units.Y(kDialogHeight));
  resize(size);
  // Smaller than the template the anchored controls would overlap.
  setMinimumSize(size);

  // Created in the order of the template, which is also the tab order and puts the
  // page edits above the tab control.
  auto* differentiate = new QPushButton(QStringLiteral("&Differentiate"), this);
  differentiate->setObjectName(QStringLiteral("differentiate"));
  differentiate->setDefault(true);
  differentiate->setGeometry(PlaceRect(units, kDifferentiatePlace));
  connect(differentiate, &QPushButton::clicked, this, &CDervalaDlg::OnDifferentiate);

  m_tabPages = new QTabWidget(this);
  m_tabPages->setObjectName(QStringLiteral("pages"));
  m_tabPages->setGeometry(PlaceRect(units, kTabPlace));
  m_tabPages->setElideMode(Qt::ElideNone);
  m_tabPages->setUsesScrollButtons(true);

  const auto makeEdit = [&](int id, const char* name) {
    auto* edit = new QPlainTextEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(PlaceRect(units, kPagePlace));
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit->setTabChangesFocus(true);
    // Tab stops every eight average characters, so nested listings line up.
    edit->setTabStopDistance(units.X(32));
    edit->setProperty("dialogId", id);
    return edit;
  };
  QWidget* derivative = makeEdit(kIdDerivative, "derivative");
  QWidget* differentiationStack = makeEdit(kIdDifferentiationStack, "differentiationStack");

  m_cbInput = new CBaseComboBox(this);
  m_cbInput->setObjectName(QStringLiteral("input"));
  m_cbInput->setEditable(true);
  m_cbInput->setInsertPolicy(QComboBox::NoInsert);
  // An inline completion would replace what the user typed with an older entry.
  m_cbInput->setCompleter(nullptr);
  {
    const QRect place = PlaceRect(units, kInputPlace);
    const int height = m_cbInput->sizeHint().height();
    m_cbInput->setGeometry(place.x(), place.y(), place.width(), height);
    const int itemHeight = std::max(1, QFontMetrics(font()).height() + 2);
    m_cbInput->setMaxVisibleItems(std::max(1, (place.height() - height) / itemHeight));
  }

  QWidget* calculation = makeEdit(kIdCalculation, "calculation");
  QWidget* calculationStack = makeEdit(kIdCalculationStack, "calculationStack");

  auto* label = new QLabel(QStringLiteral("Input expression:"), this);
  m_wndInputLabel = label;
  {
    // The label may be wider than its template box in a wider font; it only needs to
    // stay clear of the input below it.
    const QRect place = PlaceRect(units, kLabelPlace);
    label->setGeometry(place.x(), place.y(), std::max(place.width(), label->sizeHint().width()),
                       std::max(place.height(), label->sizeHint().height()));
  }
  label->setBuddy(m_cbInput);
  label->setObjectName(QStringLiteral("inputLabel"));

  // The notes stand in the free part of the label's row, up to the input's right edge.
  m_wndNotes = new QLabel(this);
  m_wndNotes->setObjectName(QStringLiteral("notes"));
  m_wndNotes->setAccessibleName(QStringLiteral("Notes"));
  m_wndNotes->setTextFormat(Qt::PlainText);

  QWidget* help = makeEdit(kIdHelp, "help");

  auto* draw = new QPushButton(QStringLiteral("D&raw"), this);
  draw->setObjectName(QStringLiteral("draw"));
  draw->setGeometry(PlaceRect(units, kDrawPlace));
  connect(draw, &QPushButton::clicked, this, &CDervalaDlg::OnDraw);

  QWidget::setTabOrder(differentiate, m_tabPages);
  QWidget::setTabOrder(m_tabPages, derivative);
  QWidget::setTabOrder(derivative, differentiationStack);
  QWidget::setTabOrder(differentiationStack, m_cbInput);
  QWidget::setTabOrder(m_cbInput, calculation);
  QWidget::setTabOrder(calculation, calculationStack);
  QWidget::setTabOrder(calculationStack, help);
  QWidget::setTabOrder(help, draw);

  auto* about = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(about, &QShortcut::activated, this, [this] { OnSysCommand(kIdAboutBox); });

  // The pages with results offer them as LaTeX, the listing page its explanation, in their
  // context menus. "Explain steps" also answers its key anywhere in the window while its
  // page is shown.
  for (const int id :
       {kIdDerivative, kIdDifferentiationStack, kIdCalculation, kIdCalculationStack}) {
    QWidget* page = GetDlgItem(id);
    page->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(page, &QWidget::customContextMenuRequested, this,
            [this, id](const QPoint& position) { OnPageContextMenu(id, position); });
  }
  m_actExplainSteps = new QAction(QString::fromLatin1(kExplainStepsText), this);
  m_actExplainSteps->setObjectName(QStringLiteral("explainSteps"));
  m_actExplainSteps->setCheckable(true);
  // Alt and a letter, as the buttons are pressed: the input takes Ctrl+E as End.
  m_actExplainSteps->setShortcut(QKeySequence(Qt::ALT | Qt::Key_E));
  m_actExplainSteps->setShortcutContext(Qt::WindowShortcut);
  addAction(m_actExplainSteps);
  connect(m_actExplainSteps, &QAction::toggled, this, &CDervalaDlg::OnExplainSteps);
  CreateTypesetViews();
  CreateExplanationItems();
  m_actShowTidyForm = new QAction(QString::fromLatin1(kShowTidyFormText), this);
  m_actShowTidyForm->setObjectName(QStringLiteral("showTidyForm"));
  m_actShowTidyForm->setCheckable(true);
  connect(m_actShowTidyForm, &QAction::toggled, this, &CDervalaDlg::OnShowTidyForm);

  // The pages are siblings of the tab control, so its own Ctrl+Tab would not reach it
  // from a page or the input; the window turns the pages instead, as a click on a tab.
  const auto turnPages = [this](int step) {
    m_tabPages->setCurrentIndex((m_tabPages->currentIndex() + step + kPageCount) % kPageCount);
  };
  for (const QKeySequence& keys :
       {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}) {
    connect(new QShortcut(keys, this), &QShortcut::activated, this, [turnPages] { turnPages(1); });
  }
  for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                                   QKeySequence(Qt::CTRL | Qt::Key_PageUp)}) {
    connect(new QShortcut(keys, this), &QShortcut::activated, this, [turnPages] { turnPages(-1); });
  }
}

void CDervalaDlg::OnInitDialog() {
  UpdateData(false);
#ifdef Q_OS_WIN
  if (HMENU systemMenu = ::GetSystemMenu(reinterpret_cast<HWND>(winId()), FALSE)) {
    ::AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(systemMenu, MF_STRING, kIdAboutBox,
                  reinterpret_cast<const wchar_t*>(QString::fromLatin1(kAboutMenuText).utf16()));
  }
#endif
  setWindowIcon(m_hIcon);

  m_wndCurve = new CCurve(m_profile, this);
  m_wndCurve->setObjectName(QStringLiteral("curve"));
  m_wndCurve->setGeometry(GetDlgItem(kIdDerivative)->geometry());
  m_wndCurve->setFocusPolicy(Qt::StrongFocus);
  m_wndCurve->setCursor(Qt::CrossCursor);
  m_wndCurve->hide();
  QWidget::setTabOrder(GetDlgItem(kIdDraw), m_wndCurve);
  m_wndFunctions = new CFunctionPanel(*m_wndCurve, this);
  m_wndFunctions->hide();
  connect(m_wndCurve, &CCurve::AddToPlotRequested, this, &CDervalaDlg::OnAddToPlot);
  connect(m_wndCurve, &CCurve::SketchRequested, this,
          [this](const QString& function, double from, double to) {
            OnCurveSketch(function.toStdString(), from, to);
          });
  connect(m_wndFunctions, &CFunctionPanel::ContentChanged, this, [this] {
    OnSize(width(), height(), isMinimized());
    ShowCurrentPage();
  });

  m_cbInput->LoadHistory(m_profile, kInputSection);
  if (m_cbInput->count() == 0) {
    for (const char* entry : kDefaultHistory) {
      m_cbInput->AddToHistory(entry);
    }
  }

  {
    const QSignalBlocker blocker(m_tabPages);
    for (const char* text : kPageTexts) {
      m_tabPages->addTab(new QWidget, QString::fromLatin1(text));
    }
    m_bExplain = m_profile.GetProfileInt(kOptionsSection, kExplainValue, 0) != 0;
    const QSignalBlocker explainBlocker(m_actExplainSteps);
    m_actExplainSteps->setChecked(m_bExplain);
    m_bTypeset = m_profile.GetProfileInt(kOptionsSection, kTypesetValue, 0) != 0;
    const QSignalBlocker typesetBlocker(m_actTypeset);
    m_actTypeset->setChecked(m_bTypeset);
    LoadExplanationChoices();
    m_bShowTidyForm = m_profile.GetProfileInt(kOptionsSection, kTidyFormValue, 0) != 0;
    const QSignalBlocker tidyBlocker(m_actShowTidyForm);
    m_actShowTidyForm->setChecked(m_bShowTidyForm);
    m_wndCurve->SetTidyForms(m_bShowTidyForm);
    const int page = m_profile.GetProfileInt(kOptionsSection, kTabValue, 0);
    // A damaged or foreign value opens the first page rather than none.
    m_tabPages->setCurrentIndex(page >= 0 && page < kPageCount ? page : 0);
  }
  connect(m_tabPages, &QTabWidget::currentChanged, this, &CDervalaDlg::OnSelchangeTab);
  FitStackPageToItsText();
  FitPagesToTabs();
  if (m_wndFunctions->HasContent()) {
    OnSize(width(), height(), false);
  }
  PlaceNotes();
  ShowCurrentPage();
  ShowTypeset();
  // The user types first; the framework would have started on the first button.
  m_cbInput->setFocus();
}

void CDervalaDlg::FitPagesToTabs() {
  QStyleOptionTabWidgetFrame option;
  option.initFrom(m_tabPages);
  const int frame =
      m_tabPages->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, m_tabPages);
  const QSize tabs = m_tabPages->tabBar()->sizeHint();

  // The page controls start below the tabs, however tall the font makes them.
  const int top = m_tabPages->y() + tabs.height() + frame;
  for (int page = 0; page < kPageCount; ++page) {
    QWidget* control = GetDlgItem(kIdDerivative + page);
    const QRect place = control->geometry();
    if (place.top() < top) {
      control->setGeometry(place.adjusted(0, top - place.top(), 0, 0));
    }
  }

  RecordPlacement();

  // Where the tab texts are wider than the template's tab control, the window opens wider
  // so that no page hides behind the scroll arrows; the controls follow their anchors as
  // in any resize.
  const int extra = tabs.width() + 2 * frame + 2 - m_tabPages->width();
  if (extra <= 0) {
    return;
  }
  resize(width() + extra, height());
  OnSize(width(), height(), false);
}

void CDervalaDlg::RecordPlacement() {
  static_assert(std::tuple_size_v<decltype(m_rcPlaced)> == kAnchors.size());
  m_szPlaced = size();
  for (std::size_t index = 0; index < kAnchors.size(); ++index) {
    const QWidget* control = GetDlgItem(kAnchors[index].id);
    m_rcPlaced[index] = control != nullptr ? control->geometry() : QRect();
  }
}

QWidget* CDervalaDlg::GetDlgItem(int id) const {
  switch (id) {
    case kIdDifferentiate:
      return findChild<QPushButton*>(QStringLiteral("differentiate"), Qt::FindDirectChildrenOnly);
    case kIdTabPages:
      return m_tabPages;
    case kIdCurve:
      return m_wndCurve;
    case kIdInput:
      return m_cbInput;
    case kIdDraw:
      return findChild<QPushButton*>(QStringLiteral("draw"), Qt::FindDirectChildrenOnly);
    default:
      break;
  }
  for (QPlainTextEdit* edit : findChildren<QPlainTextEdit*>(Qt::FindDirectChildrenOnly)) {
    if (edit->property("dialogId").toInt() == id) {
      return edit;
    }
  }
  return nullptr;
}

QPlainTextEdit* CDervalaDlg::PageEdit(int id) const {
  return static_cast<QPlainTextEdit*>(GetDlgItem(id));
}

void CDervalaDlg::UpdateData(bool saveAndValidate) {
  const std::array<std::pair<int, std::string*>, 5> pages = {{
      {kIdDerivative, &m_strDerivative},
      {kIdDifferentiationStack, m_bExplain ? &m_strExplanation : &m_strDifferentiationStack},
      {kIdCalculation, &m_strCalculation},
      {kIdCalculationStack,
       m_bExplainCalculation ? &m_strCalculationExplanation : &m_strCalculationStack},
      {kIdHelp, &m_strHelp},
  }};
  if (saveAndValidate) {
    m_strInput = m_cbInput->currentText().toStdString();
    for (const auto& [id, field] : pages) {
      *field = PageResult(id);
    }
    return;
  }
  const QString input = QString::fromStdString(m_strInput);
  if (m_cbInput->currentText() != input) {
    m_cbInput->setEditText(input);
  }
  for (const auto& [id, field] : pages) {
    QPlainTextEdit* edit = PageEdit(id);
    const std::string* tidy = TidyFormOf(id);
    const QString text = ToDisplay(tidy != nullptr ? *field + *tidy : *field);
    // Setting an unchanged text would only lose the reader's scroll position.
    if (edit->toPlainText() != text) {
      edit->setPlainText(text);
    }
  }
}

void CDervalaDlg::OnDifferentiate() {
  const WaitCursor wait;
  UpdateData(true);
  m_cbInput->AddToHistory(m_strInput);
  if (RejectMalformedInput()) {
    return;
  }
  ShowNotes(ReadingNotes(m_strInput));
  // The names declared in "Parameters ..." are constants: d(a)/dx = 0.
  const Parameters declared =
      m_wndCurve != nullptr ? EngineParameters(m_wndCurve->View().Parameters()) : Parameters();
  CalculatedDerivative formed = CalculateAndDifferentiate(
      m_strInput, {.listings = true,
                   .explanation = m_bExplain ? &m_derivationSteps : nullptr,
                   .parameters = declared.Empty() ? nullptr : &declared});
  m_strDifferentiated = formed.calculationFailure == 0 ? formed.calculation : std::string();
  m_strExplainedDerivative = formed.derivative;
  if (!m_bExplain || m_strDifferentiated.empty()) {
    m_derivationSteps = {};
  }
  m_bExplanationFormed = m_bExplain || m_strDifferentiated.empty();
  // A failure is the explanation's one step, in its words: "calculation: 1/0, fails:
  // Divide by zero".
  m_strFailedStep.clear();
  if (formed.failure != 0) {
    const bool calculation = formed.calculationFailure != 0;
    m_strFailedStep = std::string(calculation ? "calculation: " : "differentiation: ") +
                      (calculation ? m_strInput : formed.calculation) +
                      ", fails: " + formed.derivative + "\r\n";
  }
  m_strCalculated = m_strInput;
  m_bCalculationExplanationFormed = false;
  FormCalculationExplanation();
  m_strCalculation = std::move(formed.calculation);
  m_strCalculationStack = std::move(formed.calculationListing);
  m_strDerivative = std::move(formed.derivative);
  m_strDifferentiationStack = std::move(formed.derivativeListing);
  m_bCalculationSucceeded = formed.calculationFailure == 0;
  m_bDerivativeSucceeded = formed.failure == 0;
  FormTidyForms();
  m_wndCurve->ClearExpressions();
  m_wndCurve->AddExpression(m_strInput);
  if (formed.failure == 0) {
    m_wndCurve->AddExpression(m_strDerivative);
  }
  UpdateData(false);
}

void CDervalaDlg::OnAddToPlot() {
  const WaitCursor wait;
  UpdateData(true);
  m_cbInput->AddToHistory(m_strInput);
  if (const SyntaxFault fault = CheckSyntax(m_strInput); fault.code != 0) {
    ShowNotes({});
    m_wndCurve->ShowNote(SyntaxErrorText(m_strInput, fault));
    m_cbInput->setFocus();
    m_cbInput->lineEdit()->setCursorPosition(static_cast<int>(fault.position - 1));
    return;
  }
  DrawInput(true);
}

void CDervalaDlg::OnDraw() {
  const WaitCursor wait;
  UpdateData(true);
  m_cbInput->AddToHistory(m_strInput);
  if (RejectMalformedInput()) {
    return;
  }
  DrawInput(false);
}

void CDervalaDlg::DrawInput(bool add) {
  ShowNotes(ReadingNotes(m_strInput));
  FormedText calculated = Calculate(m_strInput, {.listings = true});
  m_strCalculation = std::move(calculated.text);
  m_strCalculationStack = std::move(calculated.listing);
  m_bCalculationSucceeded = calculated.failure == 0;
  m_strCalculated = m_strInput;
  m_bCalculationExplanationFormed = false;
  FormCalculationExplanation();
  FormTidyForms();
  if (add) {
    m_wndCurve->AddFunction(m_strInput);
  } else {
    m_wndCurve->ClearExpressions();
    m_wndCurve->AddExpression(m_strInput);
  }
  {
    // Selecting a page from the program is no selection change of the user's.
    const QSignalBlocker blocker(m_tabPages);
    m_tabPages->setCurrentIndex(kDrawPage);
  }
  ShowCurrentPage();
  UpdateData(false);
}

// A text that is no expression gets its message on both result pages instead of a
// made-up result, no listing and no curve. The message stays in sight: a page that shows
// neither result gives way to "Calculation". The input keeps its text and takes the focus,
// with the cursor before the character at fault.
bool CDervalaDlg::RejectMalformedInput() {
  const SyntaxFault fault = CheckSyntax(m_strInput);
  if (fault.code == 0) {
    return false;
  }
  ShowNotes({});
  m_strCalculation = SyntaxErrorText(m_strInput, fault);
  m_strDerivative = m_strCalculation;
  m_strCalculationStack.clear();
  m_strDifferentiationStack.clear();
  m_strExplanation.clear();
  m_strFailedStep.clear();
  m_strDifferentiated.clear();
  m_bExplanationFormed = true;
  m_derivationSteps = {};
  m_strCalculationExplanation.clear();
  m_strCalculated.clear();
  m_calculationSteps = {};
  m_bCalculationExplanationFormed = true;
  m_bCalculationSucceeded = false;
  m_bDerivativeSucceeded = false;
  FormTidyForms();
  m_wndCurve->ClearExpressions();
  constexpr int kDerivativePage = 0;
  constexpr int kCalculationPage = kIdCalculation - kIdDerivative;
  const int page = m_tabPages->currentIndex();
  if (page != kDerivativePage && page != kCalculationPage) {
    const QSignalBlocker blocker(m_tabPages);
    m_tabPages->setCurrentIndex(kCalculationPage);
  }
  ShowCurrentPage();
  UpdateData(false);
  m_cbInput->setFocus();
  // Every character before the fault is one of the language's, all ASCII, so the
  // position counts the edit's UTF-16 units as well.
  m_cbInput->lineEdit()->setCursorPosition(static_cast<int>(fault.position - 1));
  return true;
}

void CDervalaDlg::OnSelchangeTab() { ShowCurrentPage(); }

void CDervalaDlg::ShowCurrentPage() {
  const int current = m_tabPages->currentIndex();
  for (int page = 0; page < kPageCount; ++page) {
    if (QWidget* control = GetDlgItem(kIdDerivative + page)) {
      control->setVisible(page == current);
    }
  }
  m_wndFunctions->setVisible(current == kDrawPage && m_wndFunctions->HasContent());
  EnableExplanationItems(current);
}

void CDervalaDlg::OnExplainSteps(bool explain) {
  if (explain == m_bExplain) {
    return;
  }
  // What the page holds now, with the reader's own changes, stays with what it shows.
  UpdateData(true);
  m_bExplain = explain;
  ShowExplanations();
}

// An explanation keeps a step to a line, so that its indent shows where it belongs also
// when the line is long; the listing wraps as it always has.
void CDervalaDlg::FitStackPageToItsText() {
  PageEdit(kIdDifferentiationStack)
      ->setLineWrapMode(m_bExplain ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
  PageEdit(kIdCalculationStack)
      ->setLineWrapMode(m_bExplainCalculation ? QPlainTextEdit::NoWrap
                                              : QPlainTextEdit::WidgetWidth);
}

void CDervalaDlg::FormExplanation() {
  if (!m_bExplanationFormed) {
    const WaitCursor wait;
    m_strExplainedDerivative =
        Differentiate(m_strDifferentiated, {.explanation = &m_derivationSteps}).text;
    m_bExplanationFormed = true;
  }
  WriteExplanations();
}

void CDervalaDlg::OnShowTidyForm(bool show) {
  if (show == m_bShowTidyForm) {
    return;
  }
  UpdateData(true);
  m_bShowTidyForm = show;
  m_wndCurve->SetTidyForms(show);
  FormTidyForms();
  UpdateData(false);
}

void CDervalaDlg::FormTidyForms() {
  m_strDerivativeTidy.clear();
  m_strCalculationTidy.clear();
  if (!m_bShowTidyForm) {
    return;
  }
  if (m_bDerivativeSucceeded) {
    m_strDerivativeTidy = TidyFormLines(m_strDerivative);
  }
  if (m_bCalculationSucceeded) {
    m_strCalculationTidy = TidyFormLines(m_strCalculation);
  }
}

const std::string* CDervalaDlg::TidyFormOf(int id) const {
  if (id == kIdDerivative) {
    return &m_strDerivativeTidy;
  }
  return id == kIdCalculation ? &m_strCalculationTidy : nullptr;
}

// The page's text without the tidy form under it, as long as the reader left that alone.
std::string CDervalaDlg::PageResult(int id) const {
  std::string text = FromDisplay(PageEdit(id)->toPlainText());
  const std::string* tidy = TidyFormOf(id);
  if (tidy != nullptr && !tidy->empty() && text.ends_with(*tidy)) {
    text.resize(text.size() - tidy->size());
  }
  return text;
}

void CDervalaDlg::CreateTypesetViews() {
  m_actTypeset = new QAction(QString::fromLatin1(kTypesetText), this);
  m_actTypeset->setObjectName(QStringLiteral("typeset"));
  m_actTypeset->setCheckable(true);
  connect(m_actTypeset, &QAction::toggled, this, &CDervalaDlg::OnTypeset);
  for (std::size_t index = 0; index < kTypesetPlaces.size(); ++index) {
    const int id = kTypesetPlaces[index].id;
    auto* view = new TypesetView(*PageEdit(id), kTypesetPlaces[index].explanation);
    m_wndTypeset[index] = view;
    // The view offers the menu of the page it shows, with the page's own edit behind it.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, [this, id, view](const QPoint& at) {
      QWidget* page = PageEdit(id)->viewport();
      OnPageContextMenu(id, page->mapFromGlobal(view->viewport()->mapToGlobal(at)), true);
    });
  }
}

void CDervalaDlg::OnTypeset(bool typeset) {
  m_bTypeset = typeset;
  ShowTypeset();
}

void CDervalaDlg::ShowTypeset() {
  for (std::size_t index = 0; index < kTypesetPlaces.size(); ++index) {
    m_wndTypeset[index]->SetShown(m_bTypeset && TypesetApplies(kTypesetPlaces[index].id));
  }
}

bool CDervalaDlg::TypesetApplies(int id) const {
  switch (id) {
    case kIdDifferentiationStack:
      return m_bExplain;
    case kIdCalculationStack:
      return m_bExplainCalculation;
    default:
      return true;
  }
}

// In a group of its own after the edit's entries. On a listing's page the item waits for
// the explanation, which is what it typesets there.
void CDervalaDlg::AddTypesetItem(QMenu& menu, int id) {
  m_actTypeset->setEnabled(TypesetApplies(id));
  menu.addSeparator();
  menu.addAction(m_actTypeset);
}

void CDervalaDlg::OnPageContextMenu(int id, const QPoint& position, bool typeset) {
  QPlainTextEdit* edit = PageEdit(id);
  const std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
  if (typeset) {
    OnlyReadingItems(*menu);
  }
  AddTypesetItem(*menu, id);
  menu->addSeparator();
  if (id == kIdDifferentiationStack || id == kIdCalculationStack) {
    AddExplanationItems(*menu, id);
  } else {
    if (id == kIdDerivative) {
      // The input as the buttons last took it, else as it stands.
      const std::string function =
          m_strInput.empty() ? m_cbInput->currentText().trimmed().toStdString() : m_strInput;
      QAction* sketch = menu->addAction(QString::fromLatin1(kCurveSketchText), this,
                                        [this, function] { OnCurveSketch(function); });
      sketch->setObjectName(QStringLiteral("curveSketch"));
      sketch->setEnabled(!function.empty());
    }
    menu->addAction(m_actShowTidyForm);
    menu->addSeparator();
    // The selection, or the whole result; a text that is no expression (a message, a
    // note of the reader's) has no LaTeX.
    const QString selected = edit->textCursor().selectedText();
    const std::string text =
        (selected.isEmpty() ? ToDisplay(PageResult(id)) : selected).trimmed().toStdString();
    const std::string latex = LatexOf(text);
    QAction* copy = menu->addAction(QString::fromLatin1(kCopyAsLatexText), this, [latex] {
      QGuiApplication::clipboard()->setText(QString::fromStdString(latex));
    });
    copy->setEnabled(!latex.empty());
  }
  menu->exec(edit->viewport()->mapToGlobal(position));
}

void CDervalaDlg::OnCurveSketch(const std::string& function, std::optional<double> from,
                                std::optional<double> to) {
  if (m_dlgSketch == nullptr) {
    m_dlgSketch = new CSketchDialog(m_profile, this);
  }
  m_dlgSketch->ShowSketch(function, from, to);
  m_dlgSketch->show();
  m_dlgSketch->raise();
  m_dlgSketch->activateWindow();
}

void CDervalaDlg::CreateExplanationItems() {
  m_actExplainCalculation = new QAction(QString::fromLatin1(kExplainStepsText), this);
  m_actExplainCalculation->setObjectName(QStringLiteral("explainCalculation"));
  m_actExplainCalculation->setCheckable(true);
  // Each page's item answers Alt+E while its page is shown, and only then.
  m_actExplainCalculation->setShortcut(QKeySequence(Qt::ALT | Qt::Key_E));
  m_actExplainCalculation->setShortcutContext(Qt::WindowShortcut);
  m_actExplainCalculation->setEnabled(false);
  addAction(m_actExplainCalculation);
  connect(m_actExplainCalculation, &QAction::toggled, this, &CDervalaDlg::OnExplainCalculation);

  auto* levels = new QActionGroup(this);
  m_actMainSteps = levels->addAction(QString::fromLatin1(kMainStepsText));
  m_actMainSteps->setObjectName(QStringLiteral("mainSteps"));
  m_actAllSteps = levels->addAction(QString::fromLatin1(kAllStepsText));
  m_actAllSteps->setObjectName(QStringLiteral("allSteps"));
  for (QAction* level : {m_actMainSteps, m_actAllSteps}) {
    level->setCheckable(true);
  }
  m_actMainSteps->setChecked(true);
  connect(m_actAllSteps, &QAction::toggled, this, &CDervalaDlg::OnExplanationLevel);
}

void CDervalaDlg::LoadExplanationChoices() {
  m_bExplainCalculation =
      m_profile.GetProfileInt(kOptionsSection, kExplainCalculationValue, 0) != 0;
  m_bAllSteps = m_profile.GetProfileInt(kOptionsSection, kExplainAllStepsValue, 0) != 0;
  // The handlers see nothing to change: the choices are already made.
  m_actExplainCalculation->setChecked(m_bExplainCalculation);
  (m_bAllSteps ? m_actAllSteps : m_actMainSteps)->setChecked(true);
}

void CDervalaDlg::SaveExplanationChoices() {
  m_profile.WriteProfileInt(kOptionsSection, kExplainCalculationValue,
                            m_bExplainCalculation ? 1 : 0);
  m_profile.WriteProfileInt(kOptionsSection, kExplainAllStepsValue, m_bAllSteps ? 1 : 0);
}

void CDervalaDlg::EnableExplanationItems(int page) {
  m_actExplainSteps->setEnabled(page == kDifferentiationStackPage);
  m_actExplainCalculation->setEnabled(page == kCalculationStackPage);
}

void CDervalaDlg::AddExplanationItems(QMenu& menu, int id) {
  const bool calculation = id == kIdCalculationStack;
  menu.addAction(calculation ? m_actExplainCalculation : m_actExplainSteps);
  menu.addAction(m_actMainSteps);
  menu.addAction(m_actAllSteps);
  menu.addSeparator();
  QAction* copy = menu.addAction(QString::fromLatin1(kCopyAsLatexText), this, [this, id] {
    QGuiApplication::clipboard()->setText(QString::fromStdString(ExplanationLatexOf(id)));
  });
  const bool explained = calculation ? m_bExplainCalculation && !m_strCalculated.empty()
                                     : m_bExplain && !m_strDifferentiated.empty();
  copy->setEnabled(explained);
}

void CDervalaDlg::OnExplainCalculation(bool explain) {
  if (explain == m_bExplainCalculation) {
    return;
  }
  UpdateData(true);
  m_bExplainCalculation = explain;
  ShowExplanations();
}

void CDervalaDlg::OnExplanationLevel(bool allSteps) {
  if (allSteps == m_bAllSteps) {
    return;
  }
  UpdateData(true);
  m_bAllSteps = allSteps;
  // A level chosen where the listing shows is a wish to see the explanation.
  const int page = m_tabPages->currentIndex();
  if (page == kDifferentiationStackPage && !m_bExplain) {
    const QSignalBlocker blocker(m_actExplainSteps);
    m_actExplainSteps->setChecked(true);
    m_bExplain = true;
  } else if (page == kCalculationStackPage && !m_bExplainCalculation) {
    const QSignalBlocker blocker(m_actExplainCalculation);
    m_actExplainCalculation->setChecked(true);
    m_bExplainCalculation = true;
  }
  ShowExplanations();
}

void CDervalaDlg::ShowExplanations() {
  if (m_bExplain) {
    FormExplanation();
  }
  FormCalculationExplanation();
  FitStackPageToItsText();
  UpdateData(false);
  ShowTypeset();
}

void CDervalaDlg::FormCalculationExplanation() {
  if (m_bExplainCalculation && !m_bCalculationExplanationFormed) {
    const WaitCursor wait;
    m_strExplainedCalculation =
        Calculate(m_strCalculated, {.explanation = &m_calculationSteps}).text;
    m_bCalculationExplanationFormed = true;
  }
  WriteExplanations();
}

void CDervalaDlg::WriteExplanations() {
  const ExplanationLevel level = m_bAllSteps ? ExplanationLevel::kAll : ExplanationLevel::kMain;
  if (m_bExplain) {
    m_strExplanation = !m_strFailedStep.empty() ? m_strFailedStep
                       : m_strDifferentiated.empty()
                           ? std::string()
                           : ExplanationText(m_derivationSteps, m_strExplainedDerivative, level);
  }
  if (m_bExplainCalculation) {
    m_strCalculationExplanation =
        m_strCalculated.empty()
            ? std::string()
            : ExplanationText(m_calculationSteps, m_strExplainedCalculation, level);
  }
}

std::string CDervalaDlg::ExplanationLatexOf(int id) const {
  const ExplanationLevel level = m_bAllSteps ? ExplanationLevel::kAll : ExplanationLevel::kMain;
  return id == kIdCalculationStack
             ? ExplanationLatex(m_calculationSteps, m_strExplainedCalculation, level)
             : ExplanationLatex(m_derivationSteps, m_strExplainedDerivative, level);
}

void CDervalaDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  OnSize(event->size().width(), event->size().height(), isMinimized());
}

// Every size is laid out from the placement at the dialog's own size, so the layout after
// any sequence of sizes is the one for the last size: shrinking the window below its
// minimum (which a window system without a window manager allows) and restoring it brings
// every control back. A minimised window reports no size and moves nothing; coming back
// from it places the controls for the size it comes back with.
void CDervalaDlg::OnSize(int cx, int cy, bool minimized) {
  if (minimized || cx <= 0 || cy <= 0 || m_szPlaced.isEmpty()) {
    return;
  }
  for (std::size_t index = 0; index < kAnchors.size(); ++index) {
    MoveControl(kAnchors[index].id, kAnchors[index].anchors, m_rcPlaced[index], m_szPlaced,
                QSize(cx, cy));
  }
  PlaceNotes();
  m_wndCurve->raise();
}

// The rectangle `placed` that the control had at the size `from`, with its edges moved by
// the change to `to` as the anchors say. A control squeezed below nothing gets no size.
void CDervalaDlg::MoveControl(int id, int anchors, const QRect& placed, QSize from, QSize to) {
  QWidget* control = GetDlgItem(id);
  if (control == nullptr) {
    return;
  }
  const int dx = to.width() - from.width();
  const int dy = to.height() - from.height();
  int left = placed.x();
  int top = placed.y();
  int right = left + placed.width();
  int bottom = top + placed.height();
  if ((anchors & kAnchorLeft) == 0) {
    left += dx;
  }
  if ((anchors & kAnchorRight) != 0) {
    right += dx;
  }
  if ((anchors & kAnchorTop) == 0) {
    top += dy;
  }
  if ((anchors & kAnchorBottom) != 0) {
    bottom += dy;
  }
  QRect geometry(left, top, std::max(0, right - left), std::max(0, bottom - top));
  if (id == kIdCurve) {
    geometry = PlaceFunctionPanel(geometry);
  }
  if (control->geometry() != geometry) {
    control->setGeometry(geometry);
    control->update();
  }
}

QRect CDervalaDlg::PlaceFunctionPanel(const QRect& place) {
  if (m_wndFunctions == nullptr || !m_wndFunctions->HasContent()) {
    return place;
  }
  const int gap = fontMetrics().averageCharWidth() / 2;
  const int width = std::min(m_wndFunctions->PreferredWidth(), place.width() / 2);
  m_wndFunctions->setGeometry(place.right() + 1 - width, place.top(), width, place.height());
  return place.adjusted(0, 0, -width - gap, 0);
}

void CDervalaDlg::PlaceNotes() {
  const QWidget* label = m_wndInputLabel;
  const int left = label->geometry().right() + 1 + label->fontMetrics().averageCharWidth();
  const int right = m_cbInput->geometry().right();
  m_wndNotes->setGeometry(left, label->y(), std::max(0, right - left + 1), label->height());
  ShowNotes(std::move(m_vNotes));
}

// One line beside the label: the first note, elided to the room there, and how many more
// there are; the tooltips give them all, one a line.
void CDervalaDlg::ShowNotes(std::vector<ReadingNote> notes) {
  m_vNotes = std::move(notes);
  QStringList lines;
  for (const ReadingNote& note : m_vNotes) {
    lines.append(QString::fromStdString(ReadingNoteText(note)));
  }
  const QString all = lines.join(QLatin1Char('\n'));
  m_cbInput->setToolTip(all);
  m_wndNotes->setToolTip(all);
  if (lines.isEmpty()) {
    m_wndNotes->clear();
    return;
  }
  const QString more =
      lines.size() == 1 ? QString() : QStringLiteral("  (%1 more)").arg(lines.size() - 1);
  const QFontMetrics metrics(m_wndNotes->font());
  const int room = std::max(0, m_wndNotes->width() - metrics.horizontalAdvance(more));
  m_wndNotes->setText(metrics.elidedText(lines.front(), Qt::ElideRight, room) + more);
}

void CDervalaDlg::OnSysCommand(int id) {
  if ((id & 0xFFF0) == kIdAboutBox) {
    CAboutDlg about(m_hIcon, this);
    about.exec();
  }
}

void CDervalaDlg::contextMenuEvent(QContextMenuEvent* event) {
  // Where there is no system menu to hold it, the About item is offered here.
  QMenu menu(this);
  menu.addAction(QString::fromLatin1(kAboutMenuText), this, [this] { OnSysCommand(kIdAboutBox); });
  menu.exec(event->globalPos());
}

bool CDervalaDlg::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
#ifdef Q_OS_WIN
  if (eventType == "windows_generic_MSG") {
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message == WM_SYSCOMMAND && (msg->wParam & 0xFFF0) == kIdAboutBox) {
      OnSysCommand(static_cast<int>(msg->wParam));
      *result = 0;
      return true;
    }
  }
#endif
  return QDialog::nativeEvent(eventType, message, result);
}

void CDervalaDlg::done(int result) {
  if (!m_bDestroyed) {
    OnDestroy();
  }
  QDialog::done(result);
}

void CDervalaDlg::OnDestroy() {
  m_bDestroyed = true;
  UpdateData(true);
  m_cbInput->SaveHistory(m_profile, kInputSection, kHistoryLimit);
  m_profile.WriteProfileInt(kOptionsSection, kTabValue, m_tabPages->currentIndex());
  m_profile.WriteProfileInt(kOptionsSection, kExplainValue, m_bExplain ? 1 : 0);
  m_profile.WriteProfileInt(kOptionsSection, kTypesetValue, m_bTypeset ? 1 : 0);
  SaveExplanationChoices();
  m_profile.WriteProfileInt(kOptionsSection, kTidyFormValue, m_bShowTidyForm ? 1 : 0);
}

}  // namespace dervala
