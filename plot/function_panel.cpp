/*
 * Builds a scrollable list of controls for the plot's functions and parameters and keeps it in
 * step with the plot. The state belongs to the CCurve: a box or a remove button calls a method
 * there, and FunctionsChanged then leads through Refresh, which updates the boxes in place or
 * builds all rows anew. A slider goes its own way, as a parameter's value sets off no such signal:
 * its handler sets the value in the plot and writes the label itself. One timer plays the
 * parameters by moving their sliders. Rows are tied to the plot by index, so they hold only until
 * the list changes.
 */
#include "function_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "curve.h"
#include "language/language.h"
#include "plot_functions.h"
#include "plot_overlays.h"

namespace dervala {

namespace {

// The panel's width in average characters of its font.
constexpr int kPanelCharacters = 32;
// Play's frames, 25 a second.
constexpr std::chrono::milliseconds kPlayFrame{40};

// A short line in a function's colour and dashes, as the legend draws it, at the screen's
// pixel ratio.
QIcon Swatch(const QColor& color, ColumnDash dash, int size, qreal ratio) {
  // The pixmap is sized in device pixels, and the ratio set on it lets the painter work in logical
  // ones: size 16 at ratio 2 gives 32 by 32 pixels, while the line still runs from (0, 8) to (16,
  // 8).
  QPixmap pixmap(QSize(size, size) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(color, 2.5);
  pen.setCapStyle(Qt::FlatCap);
  // QPen counts dashes in pen widths, so pixel lengths are divided by the width: 5 pixels on at
  // width 2.5 become 2. With `on` at zero the line stays solid.
  if (dash.on > 0) {
    pen.setDashPattern({dash.on / pen.widthF(), dash.off / pen.widthF()});
  }
  painter.setPen(pen);
  painter.drawLine(QPointF(0, size / 2.0), QPointF(size, size / 2.0));
  return QIcon(pixmap);
}

}  // namespace

// The scroll area and the timer have to exist before Rebuild, which puts the rows into the one and
// stops the other. m_bHadContent is taken last, so that Refresh reports only later changes. The
// panel refers to `curve` throughout and owns nothing of it.
CFunctionPanel::CFunctionPanel(CCurve& curve, QWidget* parent) : QWidget(parent), m_curve(curve) {
  setObjectName(QStringLiteral("functionPanel"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_scroll = new QScrollArea(this);
  m_scroll->setWidgetResizable(true);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(m_scroll);
  m_pPlayTimer = new QTimer(this);
  m_pPlayTimer->setInterval(kPlayFrame);
  connect(m_pPlayTimer, &QTimer::timeout, this, &CFunctionPanel::OnPlayFrame);
  connect(&m_curve, &CCurve::FunctionsChanged, this, &CFunctionPanel::Refresh);
  Rebuild();
  m_bHadContent = HasContent();
}

// A single function without parameters counts as no content; the list starts to matter with the
// second function or the first parameter.
bool CFunctionPanel::HasContent() const {
  return m_curve.View().FunctionCount() > 1 || !m_curve.View().Parameters().empty();
}

int CFunctionPanel::PreferredWidth() const {
  return fontMetrics().averageCharWidth() * kPanelCharacters;
}

// Rows stay, and with them focus and scroll position, when the texts and parameters are those they
// were built from; then only the boxes can differ. ContentChanged goes out only when the panel
// turns from empty to filled or back, not on each edit.
void CFunctionPanel::Refresh() {
  std::vector<std::string> texts;
  for (std::size_t k = 0; k < m_curve.View().FunctionCount(); ++k) {
    texts.push_back(m_curve.View().FunctionText(k));
  }
  if (texts == m_vShown && HasContent() && m_vBuiltParameters == m_curve.View().Parameters()) {
    UpdateRows();
  } else {
    Rebuild();
  }
  if (HasContent() != m_bHadContent) {
    m_bHadContent = HasContent();
    emit ContentChanged();
  }
}

// A row of the list is rebuilt from the plot's state; a control that had the focus hands it
// to the one of the same name in the new rows (the next row's, after a removal).
void CFunctionPanel::Rebuild() {
  // The name is taken now, while the old rows are still in place; object names are a kind and an
  // index, such as "remove2".
  QString focused;
  if (QWidget* focus = QApplication::focusWidget();
      focus != nullptr && m_rows != nullptr && m_rows->isAncestorOf(focus)) {
    focused = focus->objectName();
  }
  m_vShown.clear();
  const CPlotView& view = m_curve.View();
  auto* rows = new QWidget;
  auto* grid = new QGridLayout(rows);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->setVerticalSpacing(0);
  const int swatch = fontMetrics().height();
  const qreal ratio = devicePixelRatioF();
  // Beside the box, the swatch and the remove button.
  const int room = PreferredWidth() - 4 * swatch - 16;
  // Has to come before the clear: unchecking a Play button runs its toggled handler, which indexes
  // m_vParameters.
  StopPlaying();
  m_vParameters.clear();
  m_vBuiltParameters = view.Parameters();
  // A single function gets no row, and m_vShown then stays empty.
  const bool listed = view.FunctionCount() > 1;
  for (std::size_t k = 0; listed && k < view.FunctionCount(); ++k) {
    m_vShown.push_back(view.FunctionText(k));
    const std::size_t slot = view.ColorSlot(k);
    const QString name = QString::fromStdString(FunctionName(k));
    const QString number = QString::number(k);
    const QString text = name + "(x) = " + QString::fromStdString(view.FunctionText(k));

    auto* shown = new QCheckBox(fontMetrics().elidedText(text, Qt::ElideRight, room));
    shown->setObjectName("shown" + number);
    shown->setToolTip(text);
    shown->setIcon(Swatch(FunctionColor(slot, CurveOrder::kFunction), {}, swatch, ratio));
    shown->setAccessibleName("Show " + text);
    // The row takes the panel's width, whatever the text: its tooltip holds it whole.
    shown->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* first = new QCheckBox(name + "\u2032");
    first->setObjectName("first" + number);
    first->setIcon(Swatch(FunctionColor(slot, CurveOrder::kFirst),
                          FunctionDash(slot, CurveOrder::kFirst), swatch, ratio));
    first->setAccessibleName("Draw " + name + "\u2032");
    auto* second = new QCheckBox(name + "\u2033");
    second->setObjectName("second" + number);
    second->setIcon(Swatch(FunctionColor(slot, CurveOrder::kSecond),
                           FunctionDash(slot, CurveOrder::kSecond), swatch, ratio));
    second->setAccessibleName("Draw " + name + "\u2033");
    auto* remove = new QToolButton;
    remove->setObjectName("remove" + number);
    remove->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    remove->setAutoRaise(true);
    remove->setToolTip("Remove " + name);
    remove->setAccessibleName("Remove " + text);
    remove->setFocusPolicy(Qt::StrongFocus);

    // Each function takes two grid rows, its box and remove button above, its derivatives below:
    // function 1 has rows 2 and 3.
    const int row = static_cast<int>(2 * k);
    grid->addWidget(shown, row, 0, 1, 3);
    grid->addWidget(remove, row, 3);
    grid->addWidget(first, row + 1, 1);
    grid->addWidget(second, row + 1, 2);

    // The choices are read from the plot at the moment of the click, so changing one flag leaves
    // the other two as they are now, not as they were when the row was built. Holding `k` is sound
    // because a removal changes the list of texts, which makes Refresh build new rows.
    const auto choose = [this, k](auto change) {
      FunctionChoices choices = m_curve.View().Choices(k);
      change(choices);
      m_curve.SetFunctionChoices(k, choices);
    };
    connect(shown, &QCheckBox::toggled, this,
            [choose](bool on) { choose([on](FunctionChoices& c) { c.shown = on; }); });
    connect(first, &QCheckBox::toggled, this,
            [choose](bool on) { choose([on](FunctionChoices& c) { c.first = on; }); });
    connect(second, &QCheckBox::toggled, this,
            [choose](bool on) { choose([on](FunctionChoices& c) { c.second = on; }); });
    connect(remove, &QToolButton::clicked, this, [this, k] { m_curve.RemoveFunction(k); });
  }
  AddParameterRows(*grid);
  grid->setColumnMinimumWidth(0, swatch);
  grid->setColumnStretch(2, 1);
  // The empty row after the last one takes the spare height, which keeps the others together at
  // the top. It has to follow AddParameterRows, which adds rows.
  grid->setRowStretch(grid->rowCount(), 1);
  // setWidget would delete the widget it replaces at once, so the old rows are taken out first and
  // their deletion is left to the code below.
  QWidget* old = m_scroll->takeWidget();
  m_scroll->setWidget(rows);
  m_rows = rows;
  // Looks the boxes up in m_rows, so it needs the new rows assigned already.
  UpdateRows();
  if (old != nullptr) {
    // The control whose signal removed a row may still be on the stack.
    old->hide();
    old->deleteLater();
  }
  // With three functions, removing the last turns "remove2" into kind "remove" and index min(2,
  // 1), so "remove1" gets the focus. If no functions are listed any more the index is -1, no
  // control has that name, and the plot takes the focus.
  if (!focused.isEmpty()) {
    const int count = static_cast<int>(m_vShown.size());
    QString kind = focused;
    kind.remove(QRegularExpression("[0-9]+$"));
    const int index = std::min(focused.mid(kind.size()).toInt(), count - 1);
    if (QWidget* next = rows->findChild<QWidget*>(kind + QString::number(index))) {
      next->setFocus();
    } else {
      m_curve.setFocus();
    }
  }
}

// Below the functions: the name and value over the slider, Play beside it.
void CFunctionPanel::AddParameterRows(QGridLayout& grid) {
  const std::vector<PlotParameter>& parameters = m_curve.View().Parameters();
  for (std::size_t k = 0; k < parameters.size(); ++k) {
    const PlotParameter& parameter = parameters[k];
    const QString number = QString::number(k);
    const QString name = QString::fromStdString(parameter.name);
    ParameterRow row;
    row.label = new QLabel;
    row.label->setObjectName("value" + number);
    row.label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row.slider = new QSlider(Qt::Horizontal);
    row.slider->setObjectName("slider" + number);
    // Slider positions are whole steps from 0, not values; StepOfValue and ValueAtStep convert
    // between the two.
    row.slider->setRange(0, SliderSteps(parameter));
    // A tenth of the range, but at least 1: 200 steps give 20, while 5 would give 0 and make the
    // page keys do nothing.
    row.slider->setPageStep(std::max(1, SliderSteps(parameter) / 10));
    // Set before valueChanged is connected, so building a row sends nothing back to the plot; for
    // the same reason the label's first text is written by hand below.
    row.slider->setValue(StepOfValue(parameter, parameter.value));
    row.slider->setAccessibleName("Parameter " + name);
    row.slider->setFocusPolicy(Qt::StrongFocus);
    row.slider->setMinimumWidth(fontMetrics().averageCharWidth() * 6);
    row.label->setBuddy(row.slider);
    row.label->setText(QString::fromStdString(parameter.name + " = " +
                                              SignificantNumber(parameter.value, kReadoutDigits)));
    row.play = new QToolButton;
    row.play->setObjectName("play" + number);
    row.play->setCheckable(true);
    row.play->setText("Play");
    row.play->setAccessibleName("Play " + name);
    row.play->setToolTip("Sweep " + name + " from its minimum to its maximum and back");
    row.play->setFocusPolicy(Qt::StrongFocus);
    // Read anew for each parameter, so its two rows go below whatever the grid holds by then.
    const int top = grid.rowCount();
    grid.addWidget(row.label, top, 0, 1, 4);
    grid.addWidget(row.slider, top + 1, 0, 1, 3);
    grid.addWidget(row.play, top + 1, 3);
    connect(row.slider, &QSlider::valueChanged, this,
            [this, k](int position) { OnSliderMoved(k, position); });
    // The handler finds its row by index, since `row` is a local that is copied into m_vParameters
    // and gone when the button is pressed. The timer is shared: the first button pressed starts
    // it, and it stops only when none is left checked.
    connect(row.play, &QToolButton::toggled, this, [this, k](bool on) {
      ParameterRow& played = m_vParameters[k];
      played.play->setText(on ? "Stop" : "Play");
      const bool any = std::any_of(m_vParameters.begin(), m_vParameters.end(),
                                   [](const ParameterRow& r) { return r.play->isChecked(); });
      if (any && !m_pPlayTimer->isActive()) {
        m_pPlayTimer->start();
      } else if (!any) {
        m_pPlayTimer->stop();
      }
    });
    m_vParameters.push_back(row);
  }
}

// Runs for a drag, a key and a Play frame alike. The label comes after SetParameterValue because
// its text is made from the parameter's value, not from `position`.
void CFunctionPanel::OnSliderMoved(std::size_t parameter, int position) {
  const std::vector<PlotParameter>& parameters = m_curve.View().Parameters();
  if (parameter >= parameters.size() || parameter >= m_vParameters.size()) {
    return;
  }
  m_curve.SetParameterValue(parameter, ValueAtStep(parameters[parameter], position));
  m_vParameters[parameter].label->setText(
      QString::fromStdString(parameters[parameter].name + " = " +
                             SignificantNumber(parameters[parameter].value, kReadoutDigits)));
}

// Only the slider is moved here; its valueChanged reaches the plot and the label through
// OnSliderMoved. Each step starts from the slider's present position, so one dragged while playing
// goes on from there, and each row has its own `down`, so several can sweep independently.
void CFunctionPanel::OnPlayFrame() {
  const std::vector<PlotParameter>& parameters = m_curve.View().Parameters();
  for (std::size_t k = 0; k < m_vParameters.size() && k < parameters.size(); ++k) {
    ParameterRow& row = m_vParameters[k];
    if (row.play->isChecked()) {
      row.slider->setValue(NextPlayStep(parameters[k], row.slider->value(), row.down));
    }
  }
}

// Unchecking puts each button's text back to "Play" through its toggled handler. The rows must
// still be alive here.
void CFunctionPanel::StopPlaying() {
  for (ParameterRow& row : m_vParameters) {
    row.play->setChecked(false);
  }
  m_pPlayTimer->stop();
}

// Null for an index without a row. The pointer is good only until the next Rebuild, which replaces
// the controls.
QSlider* CFunctionPanel::Slider(std::size_t parameter) const {
  return parameter < m_vParameters.size() ? m_vParameters[parameter].slider : nullptr;
}

QToolButton* CFunctionPanel::PlayButton(std::size_t parameter) const {
  return parameter < m_vParameters.size() ? m_vParameters[parameter].play : nullptr;
}

// Nothing plays where nobody sees it.
void CFunctionPanel::hideEvent(QHideEvent* event) {
  StopPlaying();
  QWidget::hideEvent(event);
}

// Brings the boxes to the plot's choices; both bounds are needed, as m_vShown is empty when the
// plot has a single function.
void CFunctionPanel::UpdateRows() {
  const CPlotView& view = m_curve.View();
  for (std::size_t k = 0; k < m_vShown.size() && k < view.FunctionCount(); ++k) {
    const FunctionChoices choices = view.Choices(k);
    const QString number = QString::number(k);
    const auto set = [&](const QString& name, bool on) {
      if (auto* box = m_rows->findChild<QCheckBox*>(name + number)) {
        // Without the blocker setChecked would emit toggled, and the choice just read would be
        // sent back to the plot as if the user had made it.
        const QSignalBlocker blocker(box);
        box->setChecked(on);
      }
    };
    set("shown", choices.shown);
    set("first", choices.first);
    set("second", choices.second);
    if (auto* first = m_rows->findChild<QCheckBox*>("first" + number)) {
      const std::string failure = view.FirstDerivativeFailure(k);
      // An empty failure clears the tooltip, so an earlier message does not linger.
      first->setToolTip(failure.empty() ? QString()
                                        : "No derivative: " + QString::fromStdString(failure));
    }
  }
}

}  // namespace dervala
