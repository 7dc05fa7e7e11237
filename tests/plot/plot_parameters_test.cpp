// The parameters of the plot: which names they may have, how their values go into a text,
// and how a slider and Play move them; then the dialog that declares them.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <string>
#include <vector>

#include "parameters_dialog.h"
#include "plot_parameters.h"

namespace dervala {
namespace {

TEST(PlotParameters, NamesAreTheLanguagesNamesButForXTheConstantsAndTheFunctions) {
  const struct {
    const char* name;
    const char* fault;  // "" for a name that serves
  } cases[] = {
      {"a", ""},
      {"Speed2", ""},
      {"", "A parameter needs a name"},
      {"2a", "\"2a\" is no name: a name is a letter, then letters and digits"},
      {"a b", "\"a b\" is no name: a name is a letter, then letters and digits"},
      {"x", "x is the variable, not a parameter"},
      {"X", "x is the variable, not a parameter"},
      {"pi", "\"pi\" is a constant, not a parameter"},
      {"e", "\"e\" is a constant, not a parameter"},
      {"sin", "\"sin\" is a function, not a parameter"},
  };
  for (const auto& example : cases) {
    SCOPED_TRACE(example.name);
    EXPECT_EQ(ParameterNameFault(example.name).value_or(""), example.fault);
  }
}

TEST(PlotParameters, ValuesGoInWhereTheTextNamesTheParameter) {
  const std::vector<PlotParameter> parameters = {{.name = "a", .value = -2},
                                                 {.name = "b", .value = 1e-5}};
  const struct {
    const char* text;
    const char* prepared;
  } cases[] = {
      {"a*x^2", "(-2)*x^2"},
      {"A * X + b", "(-2)*x+(0.00001)"},
      {"ab+a2+2a+a", "ab+a2+2a+(-2)"},  // other names, and "2a", which is one name
      {"a b+a", "ab+(-2)"},             // blanks go before names are read
      {"sin(a*x)^b", "sin((-2)*x)^(0.00001)"},
      {"x^2", "x^2"},  // no parameter: the text as given
  };
  for (const auto& example : cases) {
    SCOPED_TRACE(example.text);
    EXPECT_EQ(WithParameterValues(example.text, parameters), example.prepared);
  }
  EXPECT_TRUE(UsesName("3*A", "a"));
  EXPECT_FALSE(UsesName("abs(x)", "a"));
}

TEST(PlotParameters, TheSliderMeetsBothEndsAndPlayTurnsAtThem) {
  const PlotParameter a{.name = "a", .value = 0.3, .minimum = -1, .maximum = 1, .step = 0.1};
  ASSERT_EQ(SliderSteps(a), 20);
  EXPECT_EQ(ValueAtStep(a, 0), -1);
  EXPECT_EQ(ValueAtStep(a, 20), 1);
  EXPECT_EQ(StepOfValue(a, 0.3), 13);
  EXPECT_NEAR(ValueAtStep(a, 13), 0.3, 1e-15);
  // A step finer than the slider can hold is the slider's.
  const PlotParameter fine{.name = "b", .value = 0, .minimum = 0, .maximum = 1, .step = 1e-9};
  EXPECT_EQ(SliderSteps(fine), kMostSliderSteps);

  std::vector<int> positions;
  bool down = false;
  int position = 18;
  for (int frame = 0; frame < 5; ++frame) {
    position = NextPlayStep(a, position, down);
    positions.push_back(position);
  }
  EXPECT_EQ(positions, (std::vector<int>{19, 20, 19, 18, 17}));
  // However many steps, a sweep takes at most kSweepFrames frames each way.
  position = 0;
  down = false;
  int frames = 0;
  while (position < SliderSteps(fine)) {
    position = NextPlayStep(fine, position, down);
    ++frames;
  }
  EXPECT_LE(frames, kSweepFrames);
}

// Every fault stops OK with one message and the focus on the field to mend.
TEST(ParametersDialog, RefusesEachFaultAtItsFieldAndTakesTheRest) {
  const struct {
    int column;
    const char* text;
    const char* message;
  } cases[] = {
      {0, "x", "x is the variable, not a parameter."},
      {0, "A", "a is named in two rows."},
      {1, "two", "Please enter a number."},
      {1, "12abc", "Please enter a number."},
      {2, "5", "The minimum of a must lie below its maximum."},
      {4, "0", "The step of a must be above 0 and at most its range."},
      {1, "7", "The value of a must lie from its minimum to its maximum."},
  };
  for (const auto& example : cases) {
    SCOPED_TRACE(example.text);
    CParametersDialog dialog;
    dialog.m_vParameters = {{.name = "a"}, {.name = "b"}};
    std::vector<QString> messages;
    dialog.SetMessageHandler([&](const QString& message) { messages.push_back(message); });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const int row = example.column == 0 ? 1 : 0;
    dialog.Field(row, example.column)->setText(example.text);
    dialog.OnOkButton();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].toStdString(), example.message);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.Field(row, example.column)->hasFocus());
  }
  CParametersDialog dialog;
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  for (std::size_t k = 0; k < kMaxPlotParameters; ++k) {
    QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
  }
  EXPECT_FALSE(dialog.AddButton()->isEnabled());
  dialog.Field(1, 0)->setText(" Speed ");
  dialog.Field(1, 1)->setText("pi");
  QTest::mouseClick(dialog.RemoveButton(0), Qt::LeftButton);
  dialog.OnOkButton();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(dialog.m_vParameters.size(), kMaxPlotParameters - 1);
  EXPECT_EQ(dialog.m_vParameters[0].name, "speed");
  EXPECT_EQ(dialog.m_vParameters[0].value, 3.141592653589793);
  EXPECT_EQ(dialog.m_vParameters[1].name, "c");
}

}  // namespace
}  // namespace dervala
